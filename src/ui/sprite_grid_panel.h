// SPDX-License-Identifier: GPL-3.0-or-later
// The scrolled grid of frame thumbnails: holds the frame selection and the
// current frame, reorders frames by dragging, accepts dropped files and hands
// double clicks, context clicks and the Delete key to its owner.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "document/edit_selection.h"

class SpriteDocument;

// Size of the thumbnail of a width x height frame that has `available`
// pixels in both directions (8 when below 9): small frames grow by the
// largest whole factor that fits, large ones shrink to fit keeping the aspect.
wxSize ThumbnailSize(int width, int height, int available);

// The thumbnail picture itself: nearest-neighbour when enlarging, area
// averaging when reducing. An invalid image gives an invalid image.
wxImage MakeThumbnailImage(const wxImage& frame, int available);

// The frame a navigation key moves to from frame `from` (-1: none) among n
// frames laid out `columns` to a row with `rowsInView` rows in view: arrows
// by one cell, Home and End to the ends, Page Up and Page Down by the rows in
// view. kNoMove when the key cannot move (an edge, no frame), kNotNavigation
// for any other key.
constexpr int kNoMove = -1;
constexpr int kNotNavigation = -2;
int GridKeyTarget(int keyCode, int from, int n, int columns, int rowsInView);

// The text an empty grid shows.
extern const char* const kEmptyGridHint;

class SpriteGridPanel : public wxScrolled<wxWindow> {
 public:
  // document is not owned and may be null (no frames).
  SpriteGridPanel(wxWindow* parent, SpriteDocument* document);
  ~SpriteGridPanel() override;

  // Bound by the owner after construction; each may stay empty.
  std::function<void()> onSelectionChanged;
  std::function<void(int index)> onActivateFrame;
  // index is -1 over empty space.
  std::function<void(int index, const wxPoint& screenPos)> onContextMenu;
  std::function<void()> onFramesReordered;
  std::function<void()> onDeleteRequested;
  // Space: play or pause the preview.
  std::function<void()> onPlayPauseRequested;
  std::function<void(const std::vector<wxString>& paths, int insertPosition)> onFilesDropped;

  // After every change of the frame list. keepSelection keeps the selected
  // indices that still exist; otherwise frame 0 becomes the selection.
  void RefreshFrames(bool keepSelection);
  // The same, selecting `chosen` (indices past the end are dropped) and
  // scrolling its current frame into view.
  void RefreshFrames(const FrameSelection& chosen);
  // Scrolls so that the whole cell of frame index is in view, if it is not.
  void ScrollToFrame(int index);
  void SelectAll();
  // {index} with current = index for a valid index, else nothing selected.
  void SetSingleSelection(int index, bool notify);
  // Moves the current frame to index (a frame) without changing the
  // selection or telling anyone.
  void SetCurrentFrame(int index);
  // Moves the selected frames as one block before insertPosition among the
  // others (one undo step), selecting the moved block.
  void MoveSelectionTo(int insertPosition);
  void ApplyTheme();

  // Sorted ascending, no duplicates.
  const std::vector<uint64_t>& Selection() const { return selection; }
  // The current frame, -1 for none; also the anchor of Shift-click ranges.
  int Current() const { return current; }

  // Geometry, in client coordinates of the grid.
  int Columns() const { return columns; }
  int CellWidth() const { return cellWidth; }
  int CellHeight() const { return cellHeight; }
  int ThumbSize() const { return thumbSize; }
  // The frame under a point, -1 for none.
  int FrameAt(const wxPoint& clientPos) const;
  // Where frames dropped at a point would be inserted: 0 ... frame count.
  int InsertPositionAt(const wxPoint& clientPos) const;

  // Drag state and the lazily made thumbnails (an invalid bitmap: not made yet).
  bool IsDragging() const { return dragging; }
  int DropIndex() const { return dropIndex; }
  const std::vector<wxBitmap>& Thumbnails() const { return thumbnails; }

 private:
  int FrameCount() const;
  bool IsSelected(int index) const;
  void UpdateLayout();
  void NotifySelectionChanged();
  // The click rule: plain, Ctrl toggles, Shift extends from current.
  void SelectIndex(int index, bool ctrl, bool shift);
  void MoveCurrentTo(int index);
  // Shift with a navigation key: the range from current (the anchor) to index.
  void ExtendTo(int index);
  void CancelDrag();
  int RowsInView() const;
  void PaintEmptyHint(wxDC& dc);
  void PaintCell(wxDC& dc, int index, int x, int y);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  SpriteDocument* document;
  std::vector<wxBitmap> thumbnails;
  std::vector<uint64_t> selection;
  int current = -1;
  int columns = 1;
  bool mouseDownPending = false;
  bool dragging = false;
  int downIndex = -1;
  wxPoint downPos{0, 0};
  int dropIndex = -1;
  int extendEnd = -1;  // the moving end of a Shift+key range
  int thumbSize;
  int labelHeight;
  int cellSpacing;
  int cellWidth;
  int cellHeight;

  wxDECLARE_EVENT_TABLE();
};
