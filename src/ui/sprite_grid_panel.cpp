// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sprite_grid_panel.h"

#include <wx/dcbuffer.h>
#include <wx/dnd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "document/frame_order.h"
#include "document/frame_scale.h"
#include "document/sprite_document.h"
#include "shell/appearance.h"
#include "ui/checkerboard.h"
#include "ui/theme/theme.h"

namespace {

// Hands dropped files and the insert position under the pointer to the grid's
// owner; the grid owns it through SetDropTarget.
class GridDropTarget : public wxFileDropTarget {
 public:
  // A plain pointer is enough here, because the target is destroyed along with the grid that owns
  // it.
  explicit GridDropTarget(SpriteGridPanel* grid) : grid(grid) {}

  // Without a handler the drop is still accepted and the files are ignored. The position is an
  // insert index from 0 to the frame count, not the index of a frame.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override {
    if (!grid->onFilesDropped) return true;
    const int position = grid->InsertPositionAt(wxPoint(x, y));
    std::vector<wxString> paths(filenames.begin(), filenames.end());
    grid->onFilesDropped(paths, position);
    return true;
  }

 private:
  SpriteGridPanel* grid;
};

}  // namespace

// Fits a frame into a square of side available and keeps its proportions. Enlarging uses whole
// factors only, so pixels stay evenly sized: 30 x 20 in 100 has a scale of 3.33 and becomes 90 x
// 60. Shrinking uses the exact scale: 200 x 100 in 86 becomes 86 x 43. A very thin frame keeps at
// least 1 pixel per side.
wxSize ThumbnailSize(int width, int height, int available) {
  if (width <= 0 || height <= 0) return wxSize(0, 0);
  if (available < 9) available = 8;
  const double s = std::min(static_cast<double>(available) / width, static_cast<double>(available) / height);
  if (s >= 1) {
    const int k = std::max(1, static_cast<int>(std::floor(s)));
    return wxSize(width * k, height * k);
  }
  // std::lround rounds halves away from zero.
  return wxSize(std::max(1L, std::lround(s * width)), std::max(1L, std::lround(s * height)));
}

const char* const kEmptyGridHint = "Drop pictures or sprite files here, or use File > Import Frames";

// Maps a key to the frame it leads to. kNoMove means a navigation key with nowhere to go,
// kNotNavigation any other key, which the caller passes on. With no current frame (from is -1)
// only Home and End lead anywhere.
int GridKeyTarget(int keyCode, int from, int n, int columns, int rowsInView) {
  columns = std::max(1, columns);
  const int page = std::max(1, rowsInView) * columns;
  int target = kNoMove;
  switch (keyCode) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: target = from >= 1 ? from - 1 : kNoMove; break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: target = from >= 0 && from < n - 1 ? from + 1 : kNoMove; break;
    case WXK_UP:
    // Up and Down keep the column or do nothing. With 10 frames in 4 columns, Down from 5 gives 9,
    // but Down from 7 would give 11 and stays put.
    case WXK_NUMPAD_UP: target = from >= 0 && from - columns >= 0 ? from - columns : kNoMove; break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: target = from >= 0 && from + columns < n ? from + columns : kNoMove; break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: target = n > 0 ? 0 : kNoMove; break;
    case WXK_END:
    case WXK_NUMPAD_END: target = n > 0 ? n - 1 : kNoMove; break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: target = from >= 0 ? std::max(0, from - page) : kNoMove; break;
    case WXK_PAGEDOWN:
    // Paging stops at the ends instead of keeping the column: with 10 frames, 4 columns and 2 rows
    // in view, Page Down from 5 aims at 13 and lands on 9.
    case WXK_NUMPAD_PAGEDOWN: target = from >= 0 ? std::min(n - 1, from + page) : kNoMove; break;
    default: return kNotNavigation;
  }
  // Home on the first frame or Page Down on the last counts as no move, so the caller leaves the
  // selection alone.
  return target == from ? kNoMove : target;
}

wxImage MakeThumbnailImage(const wxImage& frame, int available) {
  if (!frame.IsOk()) return wxImage();
  const wxSize size = ThumbnailSize(frame.GetWidth(), frame.GetHeight(), available);
  return ScaleFrame(frame, size.x, size.y);
}

// clang-format off
wxBEGIN_EVENT_TABLE(SpriteGridPanel, wxScrolled<wxWindow>)
  EVT_PAINT(SpriteGridPanel::OnPaint)
  EVT_SIZE(SpriteGridPanel::OnSize)
  EVT_LEFT_DOWN(SpriteGridPanel::OnLeftDown)
  EVT_LEFT_UP(SpriteGridPanel::OnLeftUp)
  EVT_MOTION(SpriteGridPanel::OnMotion)
  EVT_LEFT_DCLICK(SpriteGridPanel::OnLeftDClick)
  EVT_RIGHT_DOWN(SpriteGridPanel::OnRightDown)
  EVT_KEY_DOWN(SpriteGridPanel::OnKeyDown)
  EVT_MOUSE_CAPTURE_LOST(SpriteGridPanel::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

SpriteGridPanel::SpriteGridPanel(wxWindow* parent, SpriteDocument* document)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      document(document) {
  thumbSize = FromDIP(96);
  labelHeight = FromDIP(20);
  cellSpacing = FromDIP(12);
  // Half the spacing lies on each side of the thumbnail. At 100% scale a cell is 12 + 96 = 108
  // wide and 108 + 20 = 128 high.
  cellWidth = cellSpacing + thumbSize;
  cellHeight = cellWidth + labelHeight;
  // wxAutoBufferedPaintDC requires this style; OnPaint then clears the whole background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(CurrentPalette().background);
  SetScrollRate(0, FromDIP(16));
  SetDropTarget(new GridDropTarget(this));
  // Needs the cell sizes set above, since the layout divides by them.
  RefreshFrames(false);
}

SpriteGridPanel::~SpriteGridPanel() = default;

int SpriteGridPanel::FrameCount() const { return document ? static_cast<int>(document->FrameCount()) : 0; }

// The binary search relies on selection being sorted, so code that changes selection has to keep
// it in ascending order.
bool SpriteGridPanel::IsSelected(int index) const {
  return index >= 0 && std::binary_search(selection.begin(), selection.end(), static_cast<uint64_t>(index));
}

void SpriteGridPanel::NotifySelectionChanged() {
  if (onSelectionChanged) onSelectionChanged();
}

void SpriteGridPanel::UpdateLayout() {
  const int width = GetClientSize().x;
  // A window narrower than one cell still gets one column, so later divisions by columns are never
  // by zero.
  columns = std::max(1, std::max(width, cellWidth) / cellWidth);
  // Rounds up so that a partly filled last row counts: 10 frames in 4 columns give 13 / 4 = 3
  // rows.
  const int rows = std::max(1, (FrameCount() + columns - 1) / columns);
  SetVirtualSize(cellWidth * columns, rows * cellHeight);
}

// Returns the frame whose cell holds the point, spacing and label included, or -1 right of the
// last column or past the last frame.
int SpriteGridPanel::FrameAt(const wxPoint& clientPos) const {
  const wxPoint p = CalcUnscrolledPosition(clientPos);
  // Checked before dividing, because -5 / 108 is 0 and would hit the first column.
  if (p.x < 0 || p.y < 0) return -1;
  const int column = p.x / cellWidth;
  if (column >= columns) return -1;
  const int64_t index = column + static_cast<int64_t>(p.y / cellHeight) * columns;
  return index < FrameCount() ? static_cast<int>(index) : -1;
}

// Returns the gap nearest the pointer, from 0 (before the first frame) to n (after the last).
int SpriteGridPanel::InsertPositionAt(const wxPoint& clientPos) const {
  const int n = FrameCount();
  if (n == 0) return 0;
  const wxPoint p = CalcUnscrolledPosition(clientPos);
  // The right half of a cell means the gap after it. With cells 108 wide, x = 170 is column 1 with
  // 62 left over, more than 54, so the gap is 2.
  const int column = p.x / cellWidth + (p.x % cellWidth > cellWidth / 2 ? 1 : 0);
  const int rows = (n + columns - 1) / columns;
  // Points above or below the frames count as the first or last row, so a drop there still gets a
  // position.
  const int row = std::clamp(p.y / cellHeight, 0, rows - 1);
  const int64_t position = std::clamp(column, 0, columns) + static_cast<int64_t>(row) * columns;
  return static_cast<int>(std::clamp<int64_t>(position, 0, n));
}

void SpriteGridPanel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!document) return;
  const int n = FrameCount();
  if (n == 0) {
    PaintEmptyHint(dc);
    return;
  }
  // Shifts the origin by the scroll position, so that the cells below can be drawn at their
  // unscrolled coordinates. The empty hint is drawn before this because it is placed in window
  // coordinates.
  DoPrepareDC(dc);
  // PaintCell indexes this cache by frame, so it must be as long as the frame list. Resizing keeps
  // the bitmaps already made.
  thumbnails.resize(n);
  const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
  // Only rows in view are painted, and thumbnails are made during painting, so a long list costs
  // nothing for frames not yet scrolled to.
  const int firstRow = std::max(0, top / cellHeight);
  const int lastRow = (top + GetClientSize().y) / cellHeight;
  dc.SetFont(GetFont());
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int64_t index = static_cast<int64_t>(row) * columns + column;
      if (index >= n) break;
      PaintCell(dc, static_cast<int>(index), column * cellWidth, row * cellHeight);
    }
  }
  if (dragging && dropIndex >= 0) {
    dc.SetPen(wxPen(CurrentPalette().dropMarker, FromDIP(3)));
    // The marker stands at the left edge of the cell at dropIndex. The gap after the last column
    // is therefore shown at the start of the next row: with 4 columns, gap 4 is drawn at column 0
    // of row 1.
    const int x = (dropIndex % columns) * cellWidth;
    const int y = (dropIndex / columns) * cellHeight;
    const int inset = FromDIP(2);
    dc.DrawLine(x, y + inset, x, y + cellHeight - inset);
  }
}

void SpriteGridPanel::PaintEmptyHint(wxDC& dc) {
  // Word-wrapped to the width, centred in the window.
  const wxSize client = GetClientSize();
  const int margin = FromDIP(16);
  const int width = std::max(1, client.x - 2 * margin);
  dc.SetFont(GetFont());
  dc.SetTextForeground(CurrentPalette().text);
  wxString lines;
  wxString line;
  // The '\0' turns off wxSplit's escape character, which is a backslash by default.
  for (const wxString& word : wxSplit(kEmptyGridHint, ' ', '\0')) {
    const wxString longer = line.empty() ? word : line + " " + word;
    // A word wider than the window still gets a line of its own, as an empty line accepts any
    // word.
    if (!line.empty() && dc.GetTextExtent(longer).x > width) {
      lines += (lines.empty() ? "" : "\n") + line;
      line = word;
    } else {
      line = longer;
    }
  }
  lines += (lines.empty() ? "" : "\n") + line;
  dc.DrawLabel(lines, wxRect(margin, 0, width, client.y), wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
}

void SpriteGridPanel::PaintCell(wxDC& dc, int index, int x, int y) {
  const ThemePalette& palette = CurrentPalette();
  const bool selected = IsSelected(index);
  const int radius = FromDIP(4);
  // The small insets and pen widths are device-independent like the cell
  // itself, so the cell keeps its proportions at every display scale.
  const int inset = FromDIP(2);
  if (selected) {
    const wxColour& accent = palette.accent;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(accent.Red(), accent.Green(), accent.Blue(), 60)));
    dc.DrawRoundedRectangle(x + inset, y + inset, cellWidth - 2 * inset, cellHeight - 2 * inset, radius);
  }
  const wxRect area(x + cellSpacing / 2, y + cellSpacing / 2, thumbSize, thumbSize);
  DrawCheckerboard(dc, area, std::max(1, FromDIP(8)), palette.checkerLight, palette.checkerDark);

  const wxImage& frame = document->Frames()[index];
  wxBitmap& thumbnail = thumbnails[index];
  // Made on first paint and kept until RefreshFrames empties the cache. A frame that is not OK
  // shows just the checkerboard and a 0x0 label.
  if (!thumbnail.IsOk() && frame.IsOk()) {
    wxImage image = MakeThumbnailImage(frame, thumbSize - FromDIP(10));
    if (image.IsOk()) thumbnail = wxBitmap(image);
  }
  if (thumbnail.IsOk()) {
    dc.DrawBitmap(thumbnail, area.x + (thumbSize - thumbnail.GetWidth()) / 2,
                  area.y + (thumbSize - thumbnail.GetHeight()) / 2, true);
  }
  // The current frame has the thicker outline, even when it is not selected, as after a Ctrl-click
  // that removed it.
  if (selected || index == current) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(palette.accent, FromDIP(index == current ? 2 : 1)));
    dc.DrawRoundedRectangle(wxRect(area).Inflate(inset), radius);
  }
  const int width = frame.IsOk() ? frame.GetWidth() : 0;
  const int height = frame.IsOk() ? frame.GetHeight() : 0;
  const wxRect band(x, y + cellSpacing / 2 + thumbSize + FromDIP(1), cellWidth, labelHeight);
  dc.SetTextForeground(palette.text);
  dc.DrawLabel(wxString::Format("%d  %dx%d", index, width, height), band,
               wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
}

void SpriteGridPanel::OnSize(wxSizeEvent& event) {
  UpdateLayout();
  Refresh();
  event.Skip();
}

// Applies a click to the selection. A negative index clears it; Shift selects from current to
// index and leaves current as the anchor, so with current 5 a Shift-click on 2 selects 2 to 5;
// Ctrl toggles one frame and makes it current. Shift without a current frame falls through to the
// other cases.
void SpriteGridPanel::SelectIndex(int index, bool ctrl, bool shift) {
  if (index < 0) {
    selection.clear();
    current = -1;
  } else if (shift && current >= 0) {
    selection.clear();
    for (int i = std::min(index, current); i <= std::max(index, current); ++i) selection.push_back(i);
  } else if (ctrl) {
    // The lower bound is both where the index would be found and where inserting it keeps the
    // order.
    auto it = std::lower_bound(selection.begin(), selection.end(), static_cast<uint64_t>(index));
    if (it != selection.end() && *it == static_cast<uint64_t>(index)) {
      selection.erase(it);
    } else {
      selection.insert(it, index);
    }
    current = index;
  } else {
    selection.assign(1, index);
    current = index;
  }
  std::sort(selection.begin(), selection.end());
  Refresh();
  NotifySelectionChanged();
}

// A plain press on a frame may begin a drag, so an existing selection is not narrowed until
// OnLeftUp knows that no drag followed. Presses with Ctrl or Shift, or on empty space, take effect
// at once.
void SpriteGridPanel::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  // A stale press (its release went elsewhere, e.g. to a dialog opened by a
  // double click) must not turn a later Ctrl or Shift press into a drag.
  mouseDownPending = false;
  const int index = FrameAt(event.GetPosition());
  const bool ctrl = event.ControlDown();
  const bool shift = event.ShiftDown();
  if (index >= 0 && !ctrl && !shift) {
    if (!IsSelected(index)) {
      SelectIndex(index, false, false);
    } else {
      current = index;  // a drag from here moves the whole selection
    }
    downIndex = index;
    mouseDownPending = true;
    downPos = event.GetPosition();
    return;
  }
  SelectIndex(index, ctrl, shift);
}

void SpriteGridPanel::OnMotion(wxMouseEvent& event) {
  if (!event.LeftIsDown()) return;
  if (mouseDownPending && !dragging) {
    const wxPoint moved = event.GetPosition() - downPos;
    const int threshold = FromDIP(6);
    // Small movements of the hand during a click must not reorder frames, so a drag starts only
    // beyond this distance on either axis.
    if (std::abs(moved.x) > threshold || std::abs(moved.y) > threshold) {
      dragging = true;
      // With the mouse captured, motion and the release reach the grid even outside its window.
      if (!HasCapture()) CaptureMouse();
    }
  }
  if (dragging) {
    dropIndex = InsertPositionAt(event.GetPosition());
    Refresh();
  }
}

void SpriteGridPanel::OnLeftUp(wxMouseEvent& event) {
  if (dragging) {
    if (HasCapture()) ReleaseMouse();
    const int position = InsertPositionAt(event.GetPosition());
    // The drag state is cleared before the move, which can throw or call the owner's handlers, so
    // no drag is left in progress then.
    mouseDownPending = false;
    dragging = false;
    dropIndex = -1;
    MoveSelectionTo(position);
    Refresh();
  } else if (mouseDownPending) {
    // The press turned out to be a click, so a larger selection narrows to the pressed frame.
    mouseDownPending = false;
    // The frame pressed may be gone (Delete pressed while the button was
    // held); narrowing to it would leave an index past the end selected.
    if (downIndex >= 0 && downIndex < FrameCount()) {
      selection.assign(1, downIndex);
      current = downIndex;
    }
    Refresh();
    NotifySelectionChanged();
  }
}

void SpriteGridPanel::OnCaptureLost(wxMouseCaptureLostEvent&) { CancelDrag(); }

// Does not release the mouse: when the capture is lost it is already gone, and the Escape path in
// OnKeyDown releases it first.
void SpriteGridPanel::CancelDrag() {
  mouseDownPending = false;
  dragging = false;
  dropIndex = -1;
  Refresh();
}

void SpriteGridPanel::OnLeftDClick(wxMouseEvent& event) {
  const int index = FrameAt(event.GetPosition());
  if (index >= 0 && onActivateFrame) onActivateFrame(index);
}

void SpriteGridPanel::OnRightDown(wxMouseEvent& event) {
  SetFocus();
  const int index = FrameAt(event.GetPosition());
  // A right press on a selected frame keeps the whole selection for the menu to act on. On empty
  // space the selection also stays, and the menu handler gets -1.
  if (index >= 0 && !IsSelected(index)) {
    selection.assign(1, index);
    current = index;
    Refresh();
    NotifySelectionChanged();
  }
  if (onContextMenu) onContextMenu(index, ClientToScreen(event.GetPosition()));
}

// Expects a valid index. Clearing extendEnd makes the next Shift+key start a new range from here.
void SpriteGridPanel::MoveCurrentTo(int index) {
  selection.assign(1, index);
  current = index;
  extendEnd = -1;
  ScrollToFrame(index);
  Refresh();
  NotifySelectionChanged();
}

// Leaves current in place as the anchor. From current 3, Shift+Right twice selects 3 to 5 with
// extendEnd 5; Shift+Left then shrinks it to 3 to 4.
void SpriteGridPanel::ExtendTo(int index) {
  selection.clear();
  for (int i = std::min(index, current); i <= std::max(index, current); ++i) selection.push_back(i);
  extendEnd = index;
  ScrollToFrame(index);
  Refresh();
  NotifySelectionChanged();
}

// Counts whole rows only, but at least one.
int SpriteGridPanel::RowsInView() const { return std::max(1, GetClientSize().y / cellHeight); }

void SpriteGridPanel::OnKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == WXK_BACK || code == WXK_DELETE || code == WXK_NUMPAD_DELETE) {
    if (onDeleteRequested) onDeleteRequested();
    return;
  }
  // With a modifier or without a handler, Space goes on to GridKeyTarget, which does not know it,
  // and so is skipped to the default handling.
  if (code == WXK_SPACE && !event.HasAnyModifiers() && onPlayPauseRequested) {
    onPlayPauseRequested();
    return;
  }
  if (code == WXK_ESCAPE) {
    if (dragging || mouseDownPending) {
      if (HasCapture()) ReleaseMouse();
      CancelDrag();
    } else {
      event.Skip();
    }
    return;
  }
  // Shift grows the range from current, which stays its anchor, as with
  // Shift-click; its moving end carries on from where the last Shift+key left it.
  const bool extend = event.ShiftDown() && current >= 0;
  int from = current;
  // The mouse handlers change selection without resetting extendEnd, so it is used only if the
  // selection's size and first index still fit the range. For current 3 and extendEnd 5 that means
  // 3 entries starting at 3; otherwise the range starts again from current.
  if (extend && extendEnd >= 0 && selection.size() == static_cast<size_t>(std::abs(extendEnd - current)) + 1 &&
      static_cast<int>(selection.front()) == std::min(current, extendEnd)) {
    from = extendEnd;
  }
  const int target = GridKeyTarget(code, from, FrameCount(), columns, RowsInView());
  if (target == kNotNavigation) {
    event.Skip();
    return;
  }
  if (target == kNoMove) return;
  if (extend) {
    ExtendTo(target);
  } else {
    MoveCurrentTo(target);
  }
}

void SpriteGridPanel::RefreshFrames(bool keepSelection) {
  const size_t n = static_cast<size_t>(FrameCount());
  RefreshFrames(keepSelection ? SelectionKept(std::vector<size_t>(selection.begin(), selection.end()), current, n)
                              : FirstFrameSelection(n));
}

// Call it after the document's frames change: it drops every thumbnail, takes over the chosen
// selection and lays the grid out again.
void SpriteGridPanel::RefreshFrames(const FrameSelection& chosen) {
  const int n = FrameCount();
  thumbnails.assign(n, wxBitmap());
  selection.clear();
  for (size_t index : chosen.indices) {
    // Indices past the end are dropped, then sorting and removing duplicates restores the order
    // that IsSelected needs.
    if (index < static_cast<size_t>(n)) selection.push_back(index);
  }
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  // Falls back to the last frame, which gives -1 when there are no frames.
  current = chosen.current < n ? chosen.current : n - 1;
  // Must precede the scrolling, which uses the new column count and virtual height.
  UpdateLayout();
  ScrollToFrame(current);
  Refresh();
  NotifySelectionChanged();
}

void SpriteGridPanel::ScrollToFrame(int index) {
  if (index < 0 || index >= FrameCount()) return;
  int unitX = 0;
  int unitY = 0;
  GetScrollPixelsPerUnit(&unitX, &unitY);
  if (unitY <= 0) return;
  const int top = (index / columns) * cellHeight;
  const int bottom = top + cellHeight;
  const int viewTop = CalcUnscrolledPosition(wxPoint(0, 0)).y;
  const int viewHeight = GetClientSize().y;
  if (top < viewTop) {
    // Rounding down to a scroll unit keeps the cell's top edge in view; -1 leaves the horizontal
    // position alone.
    Scroll(-1, top / unitY);
  } else if (bottom > viewTop + viewHeight) {
    // Just far enough for the bottom edge, but never past the top edge (a
    // cell taller than the view shows its top).
    const int wanted = (bottom - viewHeight + unitY - 1) / unitY;
    // Rounded up so the bottom edge is not cut off: for a cell from 384 to 512, a view 300 high
    // and units of 16, (212 + 15) / 16 = 14 units, which shows 224 to 524.
    Scroll(-1, std::min(wanted, top / unitY));
  }
}

void SpriteGridPanel::SelectAll() {
  const int n = FrameCount();
  selection.resize(n);
  for (int i = 0; i < n; ++i) selection[i] = i;
  if (current == -1 && n > 0) current = 0;
  Refresh();
  NotifySelectionChanged();
}

// An index out of range clears the selection. Passing notify as false changes it without calling
// onSelectionChanged.
void SpriteGridPanel::SetSingleSelection(int index, bool notify) {
  if (index >= 0 && index < FrameCount()) {
    selection.assign(1, index);
    current = index;
  } else {
    selection.clear();
    current = -1;
  }
  Refresh();
  if (notify) NotifySelectionChanged();
}

// Moves only the current frame; the selection stays as it is and nobody is notified.
void SpriteGridPanel::SetCurrentFrame(int index) {
  if (index < 0 || index >= FrameCount()) return;
  current = index;
  ScrollToFrame(index);
  Refresh();
}

// Moves the selected frames as one block to the gap insertPosition. An empty order from MoveBlock
// ends it with nothing changed.
void SpriteGridPanel::MoveSelectionTo(int insertPosition) {
  if (!document || selection.empty()) return;
  const BlockMove move = MoveBlock(document->FrameCount(), selection, static_cast<size_t>(std::max(0, insertPosition)));
  if (move.order.empty()) return;

  const size_t moved = static_cast<size_t>(
      std::count_if(selection.begin(), selection.end(), [&](uint64_t i) { return i < document->FrameCount(); }));
  // Thrown before selection and current are touched, so they still hold their old values.
  if (document->ReorderFrames(move.order) == EditResult::OutOfMemory) throw std::bad_alloc();
  // The moved frames now lie side by side from move.first: if 1 and 4 land at 2, the selection
  // becomes 2 and 3.
  selection.clear();
  for (size_t i = 0; i < moved; ++i) selection.push_back(move.first + i);
  current = static_cast<int>(move.first);
  // Rebuilds thumbnails and layout first, so that onFramesReordered finds the grid matching the
  // new order.
  RefreshFrames(true);
  if (onFramesReordered) onFramesReordered();
}

// A repaint is enough for the other colours, since painting reads the palette afresh each time.
void SpriteGridPanel::ApplyTheme() {
  SetBackgroundColour(CurrentPalette().background);
  Refresh();
}
