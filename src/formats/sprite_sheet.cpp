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
constexpr size_t kMaxJsonValues = size_t{65535} * 32;

// Whether text nests deeper than kMaxJsonDepth or holds more than
// kMaxJsonValues values (what lies inside strings aside), found in one pass
// before any parser builds a tree of it.
bool TooLargeAList(const std::string& text) {
  int depth = 0;
  size_t values = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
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

bool IntegerField(const Json& object, const char* name, int64_t lowest, int64_t& value) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return false;
  value = it->get<int64_t>();
  return value >= lowest && value <= INT32_MAX;
}

}  // namespace

int DefaultSheetColumns(size_t frameCount) {
  if (frameCount == 0) return 1;
  int columns = static_cast<int>(std::sqrt(static_cast<double>(frameCount)));
  while (static_cast<size_t>(columns) * columns < frameCount) ++columns;
  while (columns > 1 && static_cast<size_t>(columns - 1) * (columns - 1) >= frameCount) --columns;
  return columns;
}

bool LayOutSheet(const FrameList& frames, int columns, SheetLayout& layout, wxString& error) {
  layout = SheetLayout();
  if (frames.empty()) {
    error = "There are no frames to export.";
    return false;
  }
  const size_t n = frames.size();
  if (columns <= 0) columns = DefaultSheetColumns(n);
  if (static_cast<size_t>(columns) > n) columns = static_cast<int>(n);
  int cellWidth = 1, cellHeight = 1;
  for (const wxImage& frame : frames) {
    if (!frame.IsOk()) continue;
    cellWidth = std::max(cellWidth, frame.GetWidth());
    cellHeight = std::max(cellHeight, frame.GetHeight());
  }
  const int rows = static_cast<int>((n + columns - 1) / columns);
  const uint64_t width = uint64_t(cellWidth) * columns, height = uint64_t(cellHeight) * rows;
  if (width > INT32_MAX || height > INT32_MAX || !limits::CheckPictureSize(width, height, "The sheet", error))
    return false;
  layout.columns = columns;
  layout.rows = rows;
  layout.cell = wxSize(cellWidth, cellHeight);
  layout.size = wxSize(static_cast<int>(width), static_cast<int>(height));
  for (size_t i = 0; i < n; ++i) {
    const int x = static_cast<int>(i % columns) * cellWidth, y = static_cast<int>(i / columns) * cellHeight;
    const wxImage& frame = frames[i];
    layout.rects.emplace_back(x, y, frame.IsOk() ? frame.GetWidth() : 0, frame.IsOk() ? frame.GetHeight() : 0);
  }
  return true;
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

bool SaveSheet(const wxString& pngPath, const FrameList& frames, int columns, const wxString& name, int durationMs,
               wxString& error, const ProgressCallback& progress) {
  // The frame list lies beside the real sheet, wherever a link to it points from.
  const wxString target = ResolveSymbolicLinks(pngPath), jsonPath = SheetJsonPath(target);
  if (jsonPath == target) {
    error = wxString::Format("The sheet and its frame list would both be written to %s. Name the sheet with .png.",
                             pngPath);
    return false;
  }
  SheetLayout layout;
  if (!LayOutSheet(frames, columns, layout, error)) return false;
  wxImage sheet;
  if (!CreateBlankFrame(layout.size.GetWidth(), layout.size.GetHeight(), sheet)) {
    error = "Not enough memory for the sheet.";
    return false;
  }
  const size_t n = frames.size();
  for (size_t i = 0; i < n; ++i) {
    if (!ReportProgress(progress, i, n + 1, wxString::Format("Placing frame %zu of %zu", i + 1, n), error))
      return false;
    const wxRect& r = layout.rects[i];
    if (frames[i].IsOk()) CopyPixels(frames[i], 0, 0, sheet, r.x, r.y, r.width, r.height);
  }
  if (!ReportProgress(progress, n, n + 1, "Writing the sheet", error)) return false;
  std::vector<uint8_t> png;
  if (!EncodePng(sheet, png)) {
    error = "Could not encode the sheet as PNG.";
    return false;
  }
  const std::string json = SheetJson(layout, name, durationMs, wxFileName(pngPath).GetFullName());
  // Both files as one save: neither is replaced unless both could be written.
  const std::vector<FileReplacement> files = {
      {pngPath, png.data(), png.size()},
      {jsonPath, reinterpret_cast<const uint8_t*>(json.data()), json.size()}};
  const Failure failure = WriteWholeFiles(files);
  if (!failure) return true;
  error = wxString::Format("Could not write %s. %s", failure.detail.path, failure.Text());
  return false;
}

bool ParseSheetJson(const std::string& text, const wxString& jsonName, int width, int height, std::vector<wxRect>& out,
                    wxString& error) {
  out.clear();
  std::vector<wxRect> rects;
  if (text.size() > kMaxJsonBytes || TooLargeAList(text)) {
    error = wxString::Format("%s is too large or too deeply nested to be a frame list.", jsonName);
    return false;
  }
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = wxString::Format("%s is not valid JSON.", jsonName);
    return false;
  }
  const auto frames = root.is_object() ? root.find("frames") : root.end();
  if (frames == root.end() || !(frames->is_array() || frames->is_object()) || frames->empty()) {
    error = wxString::Format("%s has no \"frames\" list.", jsonName);
    return false;
  }
  if (frames->size() > kMaxSheetFrames) {
    error = wxString::Format("%s lists %zu frames; at most %zu are read.", jsonName, frames->size(), kMaxSheetFrames);
    return false;
  }
  size_t index = 0;
  for (const Json& entry : *frames) {
    const auto frame = entry.is_object() ? entry.find("frame") : entry.end();
    int64_t x = 0, y = 0, w = 0, h = 0;
    if (frame == entry.end() || !frame->is_object() || !IntegerField(*frame, "x", 0, x) ||
        !IntegerField(*frame, "y", 0, y) || !IntegerField(*frame, "w", 1, w) || !IntegerField(*frame, "h", 1, h)) {
      error = wxString::Format("Frame %zu in %s has no \"frame\" with whole numbers x, y, w and h.", index, jsonName);
      return false;
    }
    const auto rotated = entry.find("rotated");
    if (rotated != entry.end() && rotated->is_boolean() && rotated->get<bool>()) {
      error = wxString::Format("Frame %zu in %s is stored rotated, which Tessaloom does not read.", index, jsonName);
      return false;
    }
    if (x + w > width || y + h > height) {
      error = wxString::Format("Frame %zu in %s (%lld, %lld, %lld x %lld) lies outside the %d x %d picture.", index,
                               jsonName, static_cast<long long>(x), static_cast<long long>(y),
                               static_cast<long long>(w), static_cast<long long>(h), width, height);
      return false;
    }
    rects.emplace_back(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    ++index;
  }
  out = std::move(rects);
  return true;
}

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
    companion.error = wxString::Format("%s is too large to be a frame list.", companion.jsonName);
    return companion;
  }
  ByteBuffer bytes;
  if (!ReadWholeFile(jsonPath, bytes, companion.error)) {
    companion.error = wxString::Format("%s could not be read: %s", companion.jsonName, companion.error);
    return companion;
  }
  ParseSheetJson(std::string(bytes.begin(), bytes.end()), companion.jsonName, picture.GetWidth(), picture.GetHeight(),
                 companion.rects, companion.error);
  return companion;
}

bool CutSheet(const wxImage& picture, const std::vector<wxRect>& rects, FrameList& frames, wxString& error) {
  frames.clear();
  limits::PixelBudget budget;
  for (size_t i = 0; i < rects.size(); ++i) {
    const wxRect& r = rects[i];
    if (!budget.Take(r.width, r.height, wxString::Format("Frame %zu", i), error)) return false;
  }
  frames.reserve(rects.size());
  for (const wxRect& r : rects) {
    wxImage frame = CropFrame(picture, r.x, r.y, r.width, r.height);
    if (!frame.IsOk()) {
      frames.clear();
      error = "Not enough memory to cut the picture.";
      return false;
    }
    frames.push_back(frame);
  }
  return true;
}
