// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite sheets for other engines: one PNG of all frames in a grid with a JSON
// frame list beside it (the array form most sheet tools read and write), and
// the way back, cutting a picture by such a list.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

#include "formats/sprite_file.h"

// The square root of the frame count, rounded up: as many columns as rows, or one more.
int DefaultSheetColumns(size_t frameCount);

struct SheetLayout {
  int columns = 0;
  int rows = 0;
  wxSize cell;                // the largest frame's width and height
  wxSize size;                // the whole sheet
  std::vector<wxRect> rects;  // each frame's own size at the top-left of its cell, row by row
};

// Fails when there are no frames or the sheet would be larger than one
// picture may be. columns <= 0 (or more than the frames) is taken as the
// default or the frame count.
Failure LayOutSheet(const FrameList& frames, int columns, SheetLayout& layout);

// The JSON text: frames named "<name> <index>", each with its rectangle, its
// size and durationMs; meta with the image's file name, size, "RGBA8888" and
// no frame tags.
std::string SheetJson(const SheetLayout& layout, const wxString& name, int durationMs, const wxString& imageName);

// The JSON file beside a sheet picture: the same name ending in .json.
wxString SheetJsonPath(const wxString& picturePath);

// Writes the PNG at pngPath and the JSON beside it; the frames are named after
// `name`. Each file is replaced whole or left as it was.
Failure SaveSheet(const wxString& pngPath, const FrameList& frames, int columns, const wxString& name, int durationMs,
                  const ProgressCallback& progress);

// Reads a frame list from JSON text (the array form, or the form keyed by
// frame name) for a picture of the given size. Fails, naming jsonName, when
// the text is not JSON, lacks a field, or a rectangle lies outside the picture.
Failure ParseSheetJson(const std::string& text, const wxString& jsonName, int width, int height,
                       std::vector<wxRect>& rects);

// The frame list found beside a picture: none, one that fits, or one refused.
struct SheetCompanion {
  bool present = false;       // a .json of the same name is there
  wxString jsonName;          // its file name, for messages
  Failure failure;            // why it cannot be used; none when it fits
  std::vector<wxRect> rects;  // the frames, when it fits
};

// Looks for the JSON beside a PNG picture and reads it against the picture's size.
SheetCompanion FindSheetCompanion(const wxString& picturePath, const wxImage& picture);

// The frames cut from the picture by the rectangles; fails when memory or the
// pixel limits do not allow them.
Failure CutSheet(const wxImage& picture, const std::vector<wxRect>& rects, FrameList& frames);
