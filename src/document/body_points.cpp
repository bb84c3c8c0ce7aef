// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/body_points.h"

#include <wx/filename.h>

#include <algorithm>

#include "formats/registry.h"

// Moves attachment points between the file beside a sprite and a table with one line per frame. On
// loading, the frame sizes serve to check the file and to set the table's length, and the file's
// own lines stay in layout. On saving, the table is compared with that layout to decide whether a
// shorter, shared set of lines can be written again, or whether a file is needed at all. An
// unreadable frame counts as 0 x 0, so sizes keep the frames' indices.
std::vector<wxSize> FrameSizes(const FrameList& frames) {
  std::vector<wxSize> sizes;
  sizes.reserve(frames.size());
  for (const wxImage& frame : frames) sizes.push_back(frame.IsOk() ? frame.GetSize() : wxSize(0, 0));
  return sizes;
}

BodyPoints LoadPointsBeside(const wxString& spritePath, const std::vector<wxSize>& frameSizes) {
  BodyPoints points;
  points.path = FindAttBeside(spritePath);
  if (points.path.empty()) return points;
  const wxString name = wxFileName(points.path).GetFullName();
  ByteBuffer bytes;
  uint64_t fileSize = 0;
  if (const Failure failure = ReadFileStart(points.path, kMaxAttBytes + 1, bytes, fileSize)) {
    points.notice = name + ": " + failure.Text();
    return points;
  }
  // A file larger than any attachment file arrives one byte too long, and is refused.
  AttReadResult read = ReadAtt(bytes.data(), bytes.size(), AttPointCounts(BodyPartLetter(spritePath)));
  CheckAttAgainstFrames(read.att, frameSizes, read.report);
  points.notice = AttReportText(read.report, name);
  points.layout = read.att;
  const AttFile& att = points.layout;
  // The path, layout and notice are still returned, but with an empty table, which callers take as
  // no points.
  if (att.pointsPerLine == 0) return points;
  const size_t lines = att.lines.size();
  const bool repeat = AttLinesRepeat(lines, frameSizes.size());
  points.frames.reserve(frameSizes.size());
  for (size_t f = 0; f < frameSizes.size(); ++f) {
    if (repeat) {
      points.frames.push_back(att.lines[f % lines]);
    } else {
      points.frames.push_back(f < lines ? att.lines[f] : AttLine(att.pointsPerLine));
    }
  }
  return points;
}

std::vector<uint8_t> PointsFileBytes(const PointTable& frames, const AttFile& layout) {
  AttFile out = layout;
  const size_t lines = layout.lines.size();
  // With 2 lines and 4 frames, frame 2 is compared with 0 and frame 3 with 1. If only frame 3 was
  // moved, sharing ends and all 4 lines are written.
  bool shared = AttLinesRepeat(lines, frames.size());
  for (size_t f = 0; shared && f < frames.size(); ++f) shared = frames[f] == frames[f % lines];
  out.lines.assign(frames.begin(), shared ? frames.begin() + static_cast<std::ptrdiff_t>(lines) : frames.end());
  return WriteAtt(out);
}

bool FormatKeepsPoints(SpriteFormat format) {
  const FileFormat* entry = FindFormat(format);
  return entry && entry->caps.frames && !entry->caps.tiles;
}

std::vector<CompanionFile> PointsCompanion(const PointTable& points, const AttFile& layout, const PointTable& onDisk,
                                           const wxString& diskPath, const wxString& spritePath, SpriteFormat format) {
  if (points.empty() || !FormatKeepsPoints(format)) return {};
  const wxString target = AttPathFor(spritePath);
  // Both conditions are needed: unchanged points saved under another name still need their own
  // file there.
  if (points == onDisk && !diskPath.empty() && wxFileName(target).SameAs(wxFileName(diskPath))) return {};
  return {CompanionFile{target, PointsFileBytes(points, layout)}};
}

std::vector<size_t> FramesSharingPoints(size_t frame, size_t frameCount, const AttFile& layout) {
  const size_t lines = layout.lines.size();
  if (!AttLinesRepeat(lines, frameCount)) return {frame};
  std::vector<size_t> shared;
  // Starts at the first frame using the line: with 2 lines and 6 frames, frame 5 gives 1, 3 and 5.
  for (size_t f = frame % lines; f < frameCount; f += lines) shared.push_back(f);
  return shared;
}

AttPoint ClampToFrame(AttPoint point, wxSize frame) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // frame 10 wide gives 0 to 9, an empty one gives 0.
  return {std::clamp(point.x, 0, std::max(0, frame.x - 1)), std::clamp(point.y, 0, std::max(0, frame.y - 1))};
}
