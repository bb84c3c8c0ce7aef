// SPDX-License-Identifier: GPL-3.0-or-later
// The creature the open body part belongs to, put together from the parts
// beside it in the standing pose of each of the four facings, the open part
// outlined. It follows the open part's frames and points as they change;
// parts that are not there are named below, never made up.
#pragma once

#include <wx/frame.h>

#include <array>

#include "document/creature.h"

class wxStaticText;
class wxWindow;

class CreaturePreviewFrame : public wxFrame {
 public:
  CreaturePreviewFrame(wxWindow* parent, const wxString& partPath);
  ~CreaturePreviewFrame() override;

  // Reads the sibling parts of the body part at partPath again.
  void LoadParts(const wxString& partPath);
  // The open part as the document has it now.
  void ShowOpenPart(const FrameList& frames, const PointTable& points);
  void ApplyTheme();

  const CreaturePicture& Picture(CreatureFacing facing) const { return pictures[static_cast<int>(facing)]; }
  char OpenPart() const { return openLetter; }
  const wxString& PartPath() const { return partPath; }
  wxStaticText* MissingLabel() const { return missingLabel; }
  wxWindow* Canvas() const { return canvas; }

 private:
  void Assemble();
  void OnPaintCanvas();

  CreatureParts parts;
  char openLetter = 0;
  wxString partPath;
  std::array<CreaturePicture, kCreatureFacings> pictures;
  wxWindow* canvas = nullptr;
  wxStaticText* missingLabel = nullptr;
};
