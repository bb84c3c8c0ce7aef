// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/checkerboard.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include <algorithm>

namespace {

// Rounds down to a multiple of side, also for negative values.
int FloorToMultiple(int value, int side) {
  int q = value / side;
  if (value % side != 0 && value < 0) --q;
  return q * side;
}

}  // namespace

void DrawCheckerboard(wxDC& dc, const wxRect& rect, int side, const wxColour& even, const wxColour& odd) {
  if (rect.width <= 0 || rect.height <= 0) return;
  side = std::max(1, side);
  const wxPen oldPen = dc.GetPen();
  const wxBrush oldBrush = dc.GetBrush();
  dc.SetPen(*wxTRANSPARENT_PEN);
  // The even colour fills the whole area; only the odd squares are drawn on
  // top, each cut to rect, so the caller's clipping stays untouched.
  dc.SetBrush(wxBrush(even));
  dc.DrawRectangle(rect);
  dc.SetBrush(wxBrush(odd));
  const int right = rect.x + rect.width;
  const int bottom = rect.y + rect.height;
  for (int y = FloorToMultiple(rect.y, side); y < bottom; y += side) {
    const int top = std::max(y, rect.y);
    const int height = std::min(y + side, bottom) - top;
    int x = FloorToMultiple(rect.x, side);
    if ((((x / side) + (y / side)) & 1) == 0) x += side;  // first odd square of the row
    for (; x < right; x += 2 * side) {
      const int left = std::max(x, rect.x);
      const int width = std::min(x + side, right) - left;
      dc.DrawRectangle(left, top, width, height);
    }
  }
  dc.SetBrush(oldBrush);
  dc.SetPen(oldPen);
}
