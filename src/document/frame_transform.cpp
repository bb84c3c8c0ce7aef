// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/frame_transform.h"

#include <algorithm>

#include "formats/frame_image.h"

// Flips, rotates and trims whole frames, and moves attachment points to match. ContentBounds finds
// the visible rectangle of one frame and CommonContentBounds unites those of a list; both feed the
// two trims. TransformFrameList and TransformFramePoints must work from the same rectangle or
// points would drift off their pixels, so the common bounds given to the latter have to come from
// the same frames before their change.
wxRect ContentBounds(const wxImage& frame) {
  if (!frame.IsOk()) return wxRect();
  const int width = frame.GetWidth(), height = frame.GetHeight();
  const unsigned char* alpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
  if (!alpha) return wxRect(0, 0, width, height);
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = alpha + static_cast<size_t>(y) * width;
    int first = 0;
    while (first < width && row[first] == 0) ++first;
    // Skipping a wholly transparent row also guarantees that the scan from the right below meets a
    // visible pixel before it runs off the row.
    if (first == width) continue;
    int last = width - 1;
    while (row[last] == 0) --last;
    if (first < left) left = first;
    if (last > right) right = last;
    // top still equals height until the first row with content; bottom is overwritten by each
    // later one.
    if (top == height) top = y;
    bottom = y;
  }
  if (right < 0) return wxRect();
  // The edges are inclusive, hence the + 1: columns 2 to 5 are 4 wide.
  return wxRect(left, top, right - left + 1, bottom - top + 1);
}

namespace {

wxImage TrimTo(const wxImage& frame, const wxRect& bounds) {
  if (bounds.IsEmpty() || bounds == wxRect(0, 0, frame.GetWidth(), frame.GetHeight())) return frame;
  return CropFrame(frame, bounds.x, bounds.y, bounds.width, bounds.height);
}

}  // namespace

wxRect CommonContentBounds(const FrameList& frames) {
  wxRect common;
  for (const wxImage& frame : frames) {
    const wxRect bounds = ContentBounds(frame);
    if (bounds.IsEmpty()) continue;
    // The first non-empty bounds replace the empty start value. Joining (2, 2, 3, 3) and (4, 1, 4,
    // 2) then gives (2, 1, 6, 4).
    common = common.IsEmpty() ? bounds : common.Union(bounds);
  }
  return common;
}

FrameList TransformFrameList(const FrameList& frames, FrameTransform transform) {
  FrameList result;
  result.reserve(frames.size());
  const wxRect common = transform == FrameTransform::TrimCommon ? CommonContentBounds(frames) : wxRect();
  for (const wxImage& frame : frames) {
    if (!frame.IsOk()) {
      // An invalid frame keeps its place, so result[i] still belongs to frames[i].
      result.push_back(frame);
      continue;
    }
    switch (transform) {
      case FrameTransform::FlipHorizontal: result.push_back(frame.Mirror(true)); break;
      case FrameTransform::FlipVertical: result.push_back(frame.Mirror(false)); break;
      case FrameTransform::RotateClockwise: result.push_back(frame.Rotate90(true)); break;
      case FrameTransform::RotateAnticlockwise: result.push_back(frame.Rotate90(false)); break;
      case FrameTransform::Trim: result.push_back(TrimTo(frame, ContentBounds(frame))); break;
      case FrameTransform::TrimCommon:
        // Not clipped to the frame: a frame smaller than the union grows with
        // transparent pixels, so that every frame comes out the same size.
        result.push_back(TrimTo(frame, common));
        break;
    }
  }
  return result;
}

AttLine TransformFramePoints(const AttLine& points, const wxImage& before, FrameTransform transform,
                             const wxRect& common) {
  if (!before.IsOk()) return points;
  const int w = before.GetWidth(), h = before.GetHeight();
  wxSize after(w, h);
  wxPoint cut;
  if (transform == FrameTransform::Trim || transform == FrameTransform::TrimCommon) {
    // The same rectangle TrimTo cuts, or none when it leaves the frame alone.
    const wxRect bounds = transform == FrameTransform::Trim ? ContentBounds(before) : common;
    if (!bounds.IsEmpty() && bounds != wxRect(0, 0, w, h)) {
      cut = bounds.GetTopLeft();
      after = bounds.GetSize();
    }
  } else if (transform == FrameTransform::RotateClockwise || transform == FrameTransform::RotateAnticlockwise) {
    after = wxSize(h, w);
  }
  AttLine moved;
  moved.reserve(points.size());
  for (const AttPoint& p : points) {
    AttPoint q = p;
    switch (transform) {
      // Pixels run from 0 to w - 1, so in a frame 10 wide x 0 becomes 9.
      case FrameTransform::FlipHorizontal: q.x = w - 1 - p.x; break;
      case FrameTransform::FlipVertical: q.y = h - 1 - p.y; break;
      // In a frame 4 wide and 3 high, the top right point (3, 0) goes to (2, 3), the bottom right
      // of the new 3 by 4 frame. Anticlockwise it goes to (0, 0).
      case FrameTransform::RotateClockwise: q = {h - 1 - p.y, p.x}; break;
      case FrameTransform::RotateAnticlockwise: q = {p.y, w - 1 - p.x}; break;
      case FrameTransform::Trim:
      case FrameTransform::TrimCommon: q = {p.x - cut.x, p.y - cut.y}; break;
    }
    // A point in a trimmed margin is pulled to the nearest edge pixel. The inner max keeps the
    // upper limit from falling below 0, which std::clamp requires.
    q.x = std::clamp(q.x, 0, std::max(0, after.x - 1));
    q.y = std::clamp(q.y, 0, std::max(0, after.y - 1));
    moved.push_back(q);
  }
  return moved;
}
