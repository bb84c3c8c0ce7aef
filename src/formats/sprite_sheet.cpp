// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sprite_sheet.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "formats/file_io.h"
#include "formats/frame_image.h"
#include "formats/limits.h"

namespace {

using Json = nlohmann::ordered_json;

// More rectangles than any sprite holds means the file is not meant for us.
constexpr size_t kMaxSheetFrames = limits::kMaxHedFrames;
// The frame list this program writes for 65,535 frames takes under 40 MiB
// even with the longest name a file may have; a larger file is none.
constexpr unsigned long long kMaxJsonBytes = 64ull << 20;
// A frame list nests four deep and holds about ten values a frame; far more
// is no frame list, and parsing it would cost memory and time in proportion.
constexpr int kMaxJsonDepth = 32;
// 65535 * 32 is 2,097,120, about three times what a full list at ten values a frame holds.
constexpr size_t kMaxJsonValues = size_t{65535} * 32;

// Whether text nests deeper than kMaxJsonDepth or holds more than
// kMaxJsonValues values (what lies inside strings aside), found in one pass
// before any parser builds a tree of it.
bool TooLargeAList(const std::string& text) {
  // Values are estimated without parsing: an opening bracket stands for its first element and a
  // comma for each further one. {"a":[1,2]} counts 3, two brackets and one comma, for the array
  // and its two numbers.
  int depth = 0;
  size_t values = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string. A
      // backslash at the very end of the text just ends the loop.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth || ++values > kMaxJsonValues) return true;
    } else if (c == ',') {
      if (++values > kMaxJsonValues) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Reads a required whole number from lowest to INT32_MAX. A number written as 3.0 is refused,
// because the parser holds it as floating point. The upper bound lets callers add two values in 64
// bits and later narrow them to int. value may have been overwritten even when this returns false.
bool IntegerField(const Json& object, const char* name, int64_t lowest, int64_t& value) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return false;
  value = it->get<int64_t>();
  return value >= lowest && value <= INT32_MAX;
}

}  // namespace

// The truncated square root is only a first guess, and the two loops correct it in either
// direction, including any floating-point rounding. For 10 frames the guess 3 is too small (9 <
// 10), so the result is 4; for 9 it stays 3.
int DefaultSheetColumns(size_t frameCount) {
  if (frameCount == 0) return 1;
  int columns = static_cast<int>(std::sqrt(static_cast<double>(frameCount)));
  while (static_cast<size_t>(columns) * columns < frameCount) ++columns;
  while (columns > 1 && static_cast<size_t>(columns - 1) * (columns - 1) >= frameCount) --columns;
  return columns;
}

// Gives every frame a rectangle, even an invalid one (0 by 0), so that rects[i] belongs to
// frames[i]; SaveSheet relies on this. The layout is reset first and filled only after the size
// check, so a failure leaves it empty.
Failure LayOutSheet(const FrameList& frames, int columns, SheetLayout& layout) {
  layout = SheetLayout();
  if (frames.empty()) return {FileError::NoFramesToExport, {}};
  const size_t n = frames.size();
  if (columns <= 0) columns = DefaultSheetColumns(n);
  if (static_cast<size_t>(columns) > n) columns = static_cast<int>(n);
  // Starting at 1 keeps the sheet from having a zero side when no frame is valid.
  int cellWidth = 1, cellHeight = 1;
  for (const wxImage& frame : frames) {
    if (!frame.IsOk()) continue;
    cellWidth = std::max(cellWidth, frame.GetWidth());
    cellHeight = std::max(cellHeight, frame.GetHeight());
  }
  // Division rounded up, so a part-filled last row counts: 10 frames in 4 columns give (10 + 3) /
  // 4 = 3 rows.
  const int rows = static_cast<int>((n + columns - 1) / columns);
  // Widened to 64 bits before multiplying, so that an oversized sheet reaches the limit check with
  // its true size instead of an overflowed one.
  const uint64_t width = uint64_t(cellWidth) * columns, height = uint64_t(cellHeight) * rows;
  // Within the one-picture limit, each side is far below INT32_MAX.
  Failure tooLarge;
  if (!limits::CheckPictureSize(width, height, "The sheet", tooLarge)) return tooLarge;
  layout.columns = columns;
  layout.rows = rows;
  layout.cell = wxSize(cellWidth, cellHeight);
  layout.size = wxSize(static_cast<int>(width), static_cast<int>(height));
  for (size_t i = 0; i < n; ++i) {
    // With 4 columns, frame 5 goes to column 5 % 4 = 1 and row 5 / 4 = 1, counted from 0.
    const int x = static_cast<int>(i % columns) * cellWidth, y = static_cast<int>(i / columns) * cellHeight;
    const wxImage& frame = frames[i];
    layout.rects.emplace_back(x, y, frame.IsOk() ? frame.GetWidth() : 0, frame.IsOk() ? frame.GetHeight() : 0);
  }
  return {};
}

std::string SheetJson(const SheetLayout& layout, const wxString& name, int durationMs, const wxString& imageName) {
  Json frames = Json::array();
  for (size_t i = 0; i < layout.rects.size(); ++i) {
    const wxRect& r = layout.rects[i];
    frames.push_back({{"filename", std::string(wxString::Format("%s %zu", name, i).utf8_str())},
                      {"frame", {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}},
                      {"sourceSize", {{"w", r.width}, {"h", r.height}}},
                      {"duration", durationMs}});
  }
  Json meta = {{"image", std::string(imageName.utf8_str())},
               {"size", {{"w", layout.size.GetWidth()}, {"h", layout.size.GetHeight()}}},
               {"format", "RGBA8888"},
               {"frameTags", Json::array()}};
  return Json{{"frames", frames}, {"meta", meta}}.dump(2) + "\n";
}

wxString SheetJsonPath(const wxString& picturePath) {
  wxFileName name(picturePath);
  name.SetExt("json");
  return name.GetFullPath();
}

Failure SaveSheet(const wxString& pngPath, const FrameList& frames, int columns, const wxString& name, int durationMs,
                  const ProgressCallback& progress) {
  // The frame list lies beside the real sheet, wherever a link to it points from.
  const wxString target = ResolveSymbolicLinks(pngPath), jsonPath = SheetJsonPath(target);
  // A picture path that itself ends in .json would make both files the same one, so it is refused
  // before any work is done.
  if (jsonPath == target) return {FileError::SheetNamesClash, Named(pngPath)};
  SheetLayout layout;
  if (Failure failure = LayOutSheet(frames, columns, layout)) return failure;
  wxImage sheet;
  if (!CreateBlankFrame(layout.size.GetWidth(), layout.size.GetHeight(), sheet))
    return {FileError::SheetOutOfMemory, {}};
  const size_t n = frames.size();
  Failure cancelled;
  for (size_t i = 0; i < n; ++i) {
    // The total is n + 1 because writing the files is the last step: 10 frames report 0 to 9, and
    // the writing reports 10 of 11.
    if (!ReportProgress(progress, i, n + 1, wxString::Format("Placing frame %zu of %zu", i + 1, n), cancelled))
      return cancelled;
    const wxRect& r = layout.rects[i];
    if (frames[i].IsOk()) CopyPixels(frames[i], 0, 0, sheet, r.x, r.y, r.width, r.height);
  }
  if (!ReportProgress(progress, n, n + 1, "Writing the sheet", cancelled)) return cancelled;
  std::vector<uint8_t> png;
  if (!EncodePng(sheet, png)) return {FileError::SheetPngUnwritable, {}};
  const std::string json = SheetJson(layout, name, durationMs, wxFileName(pngPath).GetFullName());
  // Both files as one save: neither is replaced unless both could be written.
  const std::vector<FileReplacement> files = {
      {pngPath, png.data(), png.size()},
      {jsonPath, reinterpret_cast<const uint8_t*>(json.data()), json.size()}};
  Failure failure = WriteWholeFiles(files);
  // A Failure tests true when something went wrong, so this returns the empty one that means
  // success.
  if (!failure) return failure;
  return {FileError::SheetFileUnwritable, Because(failure.detail.path, failure)};
}

// Rectangles are gathered in a local list and handed over only once all have passed, so out is
// empty after any failure.
Failure ParseSheetJson(const std::string& text, const wxString& jsonName, int width, int height,
                       std::vector<wxRect>& out) {
  out.clear();
  std::vector<wxRect> rects;
  // Both limits must be checked before the parse, which builds the whole tree in memory.
  if (text.size() > kMaxJsonBytes || TooLargeAList(text)) return {FileError::FrameListTooDeep, Named(jsonName)};
  // The false turns exceptions off; malformed text then comes back as a discarded value.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return {FileError::FrameListNotJson, Named(jsonName)};
  const auto frames = root.is_object() ? root.find("frames") : root.end();
  if (frames == root.end() || !(frames->is_array() || frames->is_object()) || frames->empty())
    return {FileError::FrameListNoFrames, Named(jsonName)};
  if (frames->size() > kMaxSheetFrames)
    return {FileError::FrameListTooLong, Named(jsonName, frames->size(), kMaxSheetFrames)};
  size_t index = 0;
  // Iterating a JSON object visits its values, so the array form and the form keyed by name share
  // this loop.
  for (const Json& entry : *frames) {
    const auto frame = entry.is_object() ? entry.find("frame") : entry.end();
    int64_t x = 0, y = 0, w = 0, h = 0;
    if (frame == entry.end() || !frame->is_object() || !IntegerField(*frame, "x", 0, x) ||
        !IntegerField(*frame, "y", 0, y) || !IntegerField(*frame, "w", 1, w) || !IntegerField(*frame, "h", 1, h))
      return {FileError::FrameListNoRectangle, Named(jsonName, index)};
    // The field is optional: when absent or not a boolean, the frame counts as upright.
    const auto rotated = entry.find("rotated");
    if (rotated != entry.end() && rotated->is_boolean() && rotated->get<bool>())
      return {FileError::FrameListRotated, Named(jsonName, index)};
    // A rectangle may touch the edge: in a picture 100 wide, x 60 with w 40 fits and w 41 does
    // not.
    if (x + w > width || y + h > height) {
      ErrorDetail detail = Named(jsonName, index);
      const int64_t numbers[] = {x, y, w, h, width, height};
      for (size_t k = 0; k < 6; ++k) detail.n[k + 1] = static_cast<uint64_t>(numbers[k]);
      return {FileError::FrameListOutside, detail};
    }
    rects.emplace_back(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    ++index;
  }
  out = std::move(rects);
  return {};
}

// The links are resolved as in SaveSheet, so the list is looked for where a save puts it. With
// present false there is no list to use; otherwise failure tells whether rects can be used.
SheetCompanion FindSheetCompanion(const wxString& picturePath, const wxImage& picture) {
  SheetCompanion companion;
  if (wxFileName(picturePath).GetExt().Lower() != "png" || !picture.IsOk()) return companion;
  const wxString jsonPath = SheetJsonPath(ResolveSymbolicLinks(picturePath));
  if (!wxFileName::FileExists(jsonPath)) return companion;
  companion.present = true;
  companion.jsonName = wxFileName(jsonPath).GetFullName();
  // Far more than any frame list needs; a larger file is not one.
  const wxULongLong size = wxFileName::GetSize(jsonPath);
  if (size == wxInvalidSize || size > kMaxJsonBytes) {
    companion.failure = {FileError::FrameListTooLarge, Named(companion.jsonName)};
    return companion;
  }
  ByteBuffer bytes;
  if (Failure failure = ReadWholeFile(jsonPath, bytes)) {
    companion.failure = {FileError::FrameListUnreadable, Because(companion.jsonName, failure)};
    return companion;
  }
  companion.failure = ParseSheetJson(std::string(bytes.begin(), bytes.end()), companion.jsonName, picture.GetWidth(),
                                     picture.GetHeight(), companion.rects);
  return companion;
}

// Works in two passes: every rectangle is charged to one pixel budget before any is cropped, so a
// list over the limit fails before frame memory is taken. Overlapping or repeated rectangles are
// charged each time, since each becomes its own frame.
Failure CutSheet(const wxImage& picture, const std::vector<wxRect>& rects, FrameList& frames) {
  frames.clear();
  limits::PixelBudget budget;
  Failure failure;
  for (size_t i = 0; i < rects.size(); ++i) {
    const wxRect& r = rects[i];
    if (!budget.Take(r.width, r.height, wxString::Format("Frame %zu", i), failure)) return failure;
  }
  frames.reserve(rects.size());
  for (const wxRect& r : rects) {
    wxImage frame = CropFrame(picture, r.x, r.y, r.width, r.height);
    if (!frame.IsOk()) {
      // Frames already cut are dropped, so the caller gets all of them or none.
      frames.clear();
      return {FileError::SheetCutOutOfMemory, {}};
    }
    frames.push_back(frame);
  }
  return {};
}
