// SPDX-License-Identifier: GPL-3.0-or-later
// The frame grid on a real window: layout, thumbnails, the click rule, drag
// reordering, keys, context clicks and dropped files, all driven through the
// grid's own event handling.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdio>
#include <memory>

#include "document/sprite_document.h"
#include "fixtures.h"
#include "gui_test.h"
#include "ui/checkerboard.h"
#include "ui/sprite_grid_panel.h"

namespace {

using Indices = std::vector<uint64_t>;

// Shows a real frame with a SpriteGridPanel on the fixture's document. Tests fill the document,
// send synthetic events straight to the grid, then compare its selection, current frame and drop
// index with the document's frame order. The handlers run inside these calls, so results can be
// checked at once; only layout, painting and window destruction need the event loop, which
// guitest::Pump runs. Code that changes the document directly must call RefreshFrames afterwards
// so that the grid follows.
class GridTest : public ::testing::Test {
 protected:
  // The callbacks only count their calls. The pump lets the window get its size before a test asks
  // for columns or positions.
  void SetUp() override {
    window = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(600, 500));
    grid = new SpriteGridPanel(window, &document);
    grid->onSelectionChanged = [this] { ++selectionChanges; };
    grid->onFramesReordered = [this] { ++reorders; };
    window->Show();
    guitest::Pump();
  }

  void TearDown() override {
    // A test that stops in the middle of a drag leaves the mouse captured, and wxWidgets does not
    // allow a window to be destroyed in that state.
    if (grid->HasCapture()) grid->ReleaseMouse();
    // Destroying a top-level window is put off until the event loop is idle. The pump gets it done
    // while the document, which the grid points to, still exists.
    window->Destroy();
    guitest::Pump();
  }

  // n frames, each a different picture, so the order can be read back.
  void Fill(int n, wxSize size = wxSize(32, 32)) {
    // The seed 100 + i makes each picture different; Order() relies on that.
    FrameList frames;
    for (int i = 0; i < n; ++i) frames.push_back(fixtures::PatternImage(size.x, size.y, 100 + i));
    originals = frames;
    document.InsertFrames(frames, -1);
    document.SetModified(false);  // so that any later edit shows
    // Passing false resets the selection to frame 0, so a test starts there and not with nothing
    // selected.
    grid->RefreshFrames(false);
    // Cleared last, so that calls caused by the refresh do not count.
    selectionChanges = 0;
  }

  // The frames now in the document as indices into originals.
  std::vector<int> Order() const {
    // Each frame gets the index of the first original with the same pixels, or -1 if none matches.
    // After moving frame 0 to the end of three, the result is {1, 2, 0}.
    std::vector<int> order;
    for (const wxImage& frame : document.Frames()) {
      int found = -1;
      for (size_t i = 0; i < originals.size() && found < 0; ++i) {
        if (fixtures::SameImage(frame, originals[i])) found = static_cast<int>(i);
      }
      order.push_back(found);
    }
    return order;
  }

  // Client position of a point at (dx, dy) inside the cell of a frame.
  wxPoint InCell(int index, int dx, int dy) const {
    // With 3 columns, index 4 is column 1 of row 1. The result is a client position that allows
    // for scrolling, so it can lie outside the window for a cell out of view. The index may be
    // past the last frame, which is how tests reach empty cells.
    const int c = grid->Columns();
    return grid->CalcScrolledPosition(
        wxPoint((index % c) * grid->CellWidth() + dx, (index / c) * grid->CellHeight() + dy));
  }
  wxPoint Centre(int index) const { return InCell(index, grid->CellWidth() / 2, grid->CellHeight() / 2); }
  // Three pixels from the cell's left edge is well inside its left half, where an insertion goes
  // before the frame; RightPart gives the half where it goes after.
  wxPoint LeftPart(int index) const { return InCell(index, 3, grid->CellHeight() / 2); }
  wxPoint RightPart(int index) const { return InCell(index, grid->CellWidth() - 3, grid->CellHeight() / 2); }

  // Bit flags, so kCtrl | kShift means both keys.
  enum Modifiers { kNone = 0, kCtrl = 1, kShift = 2 };

  // A press sets the left button by itself. For a motion that belongs to a drag the caller must
  // pass leftHeld, since the event does not read the real mouse.
  void Mouse(wxEventType type, const wxPoint& pos, int modifiers = kNone, bool leftHeld = false) {
    wxMouseEvent event(type);
    event.SetPosition(pos);
    event.SetControlDown(modifiers & kCtrl);
    event.SetShiftDown(modifiers & kShift);
    event.SetLeftDown(leftHeld || type == wxEVT_LEFT_DOWN);
    event.SetEventObject(grid);
    grid->ProcessWindowEvent(event);
  }
  void Click(int index, int modifiers = kNone) {
    // -1: a cell of the row after the last frame, which is empty.
    const int empty = static_cast<int>(document.FrameCount()) + grid->Columns();
    // With 6 frames in 4 columns, empty is 10, in row 2, while the last frame is in row 1.
    const wxPoint pos = index >= 0 ? Centre(index) : InCell(empty, 5, 5);
    Mouse(wxEVT_LEFT_DOWN, pos, modifiers);
    Mouse(wxEVT_LEFT_UP, pos, modifiers);
  }
  // Two motions, halfway and at the end, imitate a real drag, which reports positions on its way
  // before the release.
  void Drag(const wxPoint& from, const wxPoint& to) {
    Mouse(wxEVT_LEFT_DOWN, from);
    Mouse(wxEVT_MOTION, (from + to) / 2, kNone, true);
    Mouse(wxEVT_MOTION, to, kNone, true);
    Mouse(wxEVT_LEFT_UP, to);
  }
  // Returns true if the grid handled the key and false if it passed it on. The key code is written
  // to the event's public member, as wxKeyEvent has no setter for it.
  bool Key(int code, bool shift = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.SetEventObject(grid);
    return grid->ProcessWindowEvent(event);
  }
  // Whether the whole cell of frame index is in view.
  bool InView(int index) const {
    // Row top and view top are both in unscrolled coordinates. A cell cut off at either edge does
    // not count as in view.
    const int top = (index / grid->Columns()) * grid->CellHeight();
    const int viewTop = grid->CalcUnscrolledPosition(wxPoint(0, 0)).y;
    return top >= viewTop && top + grid->CellHeight() <= viewTop + grid->GetClientSize().y;
  }
  // Resizes the window so that the grid's client area is width wide.
  void SetGridWidth(int width) {
    // The grid is the frame's only child, so it fills the client area. The first resize may bring
    // up a scroll bar, whose width is known only after layout; the second then adds it.
    window->SetClientSize(width, 500);
    guitest::Pump();
    // Allow for a vertical scroll bar taking part of the width.
    const int bar = grid->GetSize().x - grid->GetClientSize().x;
    if (bar > 0) window->SetClientSize(width + bar, 500);
    guitest::Pump();
  }
  // Calls the grid's drop target directly and returns the insert position its callback reports.
  // The start value of -100 makes a callback that never ran show up as a wrong position.
  int DropAt(const wxPoint& pos, const std::vector<wxString>& names) {
    auto* target = dynamic_cast<wxFileDropTarget*>(grid->GetDropTarget());
    EXPECT_NE(target, nullptr);
    wxArrayString files;
    for (const wxString& name : names) files.Add(name);
    int position = -100;
    dropped.clear();
    grid->onFilesDropped = [&](const std::vector<wxString>& paths, int insertPosition) {
      dropped = paths;
      position = insertPosition;
    };
    EXPECT_TRUE(target->OnDropFiles(pos.x, pos.y, files));
    return position;
  }

  // The grid works on this object through a pointer, so it must outlive the window.
  SpriteDocument document;
  FrameList originals;
  wxFrame* window = nullptr;
  SpriteGridPanel* grid = nullptr;
  int selectionChanges = 0;
  int reorders = 0;
  std::vector<wxString> dropped;
};

}  // namespace

TEST(Checkerboard, SquaresLieOnTheGridAndStayInside) {
  // A depth of 24 bits leaves out alpha, so the colours read back are those drawn.
  wxBitmap bitmap(40, 40, 24);
  wxMemoryDC dc(bitmap);
  // Blue is neither square colour, so any pixel painted outside the area shows.
  dc.SetBackground(*wxBLUE_BRUSH);
  dc.Clear();
  // The clip is smaller than the bitmap but contains the whole area, so it hides no square and a
  // lost or changed clip can be seen afterwards.
  dc.SetClippingRegion(wxRect(0, 0, 38, 38));
  // The area starts off the 8-pixel grid on purpose. Squares are counted from the origin, not from
  // the area's corner: (5, 3) is in square 0, 0 and white, while (8, 3) is in square 1, 0 and
  // black.
  const wxRect area(5, 3, 20, 17);
  DrawCheckerboard(dc, area, 8, *wxWHITE, *wxBLACK);
  wxRect clip;
  dc.GetClippingBox(clip);
  EXPECT_EQ(clip, wxRect(0, 0, 38, 38)) << "the caller's clipping stays";
  // The bitmap must be released from the DC before its pixels are read.
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const wxColour expected = !area.Contains(x, y) ? *wxBLUE : ((x / 8 + y / 8) % 2 == 0 ? *wxWHITE : *wxBLACK);
      ASSERT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), expected) << x << "," << y;
    }
  }
}

TEST(GridThumbnail, SizeTable) {
  struct Case {
    // Size of the picture, side of the square area available, and the expected thumbnail.
    // Enlarging uses whole factors only: 40 x 10 in 86 gives 86 / 40 = 2, so 80 x 20. Reducing
    // keeps the aspect: 300 x 150 becomes 86 x 43.
    int w, h, available, tw, th;
  } cases[] = {
      {32, 32, 86, 64, 64},    // 86 / 32 = 2.69: factor 2
      {300, 150, 86, 86, 43},  // reduced to fit, aspect kept
      {86, 86, 86, 86, 86},    // exactly fits
      {1, 1, 86, 86, 86},      // a single pixel grows to the whole area
      {40, 10, 86, 80, 20},    // the wider side decides the factor
      {1000, 1, 86, 86, 1},    // never below one pixel
      {4, 4, 5, 8, 8},         // an area below 9 counts as 8
      {171, 86, 86, 86, 43},   // 42.77 ... rounds to 43
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.available);
    EXPECT_EQ(ThumbnailSize(c.w, c.h, c.available), wxSize(c.tw, c.th));
    // The image made must have the size ThumbnailSize promises, as the two are separate calls.
    wxImage thumb = MakeThumbnailImage(fixtures::PatternImage(c.w, c.h), c.available);
    EXPECT_EQ(thumb.GetSize(), wxSize(c.tw, c.th));
  }
  // An invalid image gives an invalid thumbnail.
  EXPECT_FALSE(MakeThumbnailImage(wxImage(), 86).IsOk());
}

TEST(GridThumbnail, EnlargementKeepsPixelsSharp) {
  // A 2 x 2 picture enlarged by a whole factor repeats each pixel exactly.
  wxImage small = fixtures::PatternImage(2, 2, 7);
  // The factor is 86 / 2 = 43, so columns 0 to 42 show source column 0 and columns 43 to 85 show
  // column 1. Samples at 40 and 45 lie close to that seam, where smoothing would blend the pixels.
  wxImage thumb = MakeThumbnailImage(small, 86);
  ASSERT_EQ(thumb.GetSize(), wxSize(86, 86));
  for (int y = 0; y < 86; y += 5) {
    for (int x = 0; x < 86; x += 5) {
      const int sx = x * 2 / 86, sy = y * 2 / 86;
      EXPECT_EQ(thumb.GetRed(x, y), small.GetRed(sx, sy)) << x << "," << y;
      EXPECT_EQ(thumb.GetAlpha(x, y), small.GetAlpha(sx, sy)) << x << "," << y;
    }
  }
}

TEST_F(GridTest, GeometryAndLayout) {
  // Cell sizes are given in DIPs, so tests take them from the grid and never use fixed pixels.
  EXPECT_EQ(grid->CellWidth(), grid->FromDIP(108));
  EXPECT_EQ(grid->CellHeight(), grid->FromDIP(128));
  // An empty document is one cell high (seen in a window lower than that).
  window->SetClientSize(400, grid->CellHeight() / 2);
  guitest::Pump();
  // GetVirtualSize is never less than the client area, so the one-cell height shows only in a
  // window lower than a cell.
  EXPECT_EQ(grid->GetVirtualSize().y, grid->CellHeight());
  EXPECT_TRUE(grid->Selection().empty());
  EXPECT_EQ(grid->Current(), -1);

  Fill(10);
  // Three and a half cells: the half that is left over must not become a column.
  SetGridWidth(grid->CellWidth() * 3 + grid->CellWidth() / 2);
  EXPECT_EQ(grid->Columns(), 3);
  // Ten frames in 3 columns need 4 rows, the last with one frame.
  EXPECT_EQ(grid->GetVirtualSize().y, grid->CellHeight() * 4);

  SetGridWidth(grid->CellWidth() / 2);
  // A grid narrower than a cell still has one column; zero would break every division by the
  // column count, InCell's included.
  EXPECT_EQ(grid->Columns(), 1);
  EXPECT_EQ(grid->GetVirtualSize().y, grid->CellHeight() * 10);
}

TEST_F(GridTest, HitTestAndInsertPositions) {
  Fill(7);
  // The 10 extra pixels leave a strip right of the columns, where the point below must hit
  // nothing.
  SetGridWidth(grid->CellWidth() * 3 + 10);
  ASSERT_EQ(grid->Columns(), 3);
  EXPECT_EQ(grid->FrameAt(Centre(4)), 4);
  EXPECT_EQ(grid->FrameAt(InCell(8, 5, 5)), -1);                        // past the last frame
  EXPECT_EQ(grid->FrameAt(wxPoint(grid->CellWidth() * 3 + 5, 5)), -1);  // right of the columns
  EXPECT_EQ(grid->InsertPositionAt(LeftPart(4)), 4);
  EXPECT_EQ(grid->InsertPositionAt(RightPart(4)), 5);
  EXPECT_EQ(grid->InsertPositionAt(RightPart(2)), 3);  // right half of a full row: next row's first
  EXPECT_EQ(grid->InsertPositionAt(RightPart(6)), 7);  // after the last frame
  // Cell 8 is in the last row but holds no frame, so the position is the end.
  EXPECT_EQ(grid->InsertPositionAt(InCell(8, 5, 5)), 7);
  // The row is limited to the last one; x = 2 is in the left half of frame 6, so the insertion
  // goes before it.
  EXPECT_EQ(grid->InsertPositionAt(wxPoint(2, 20000)), 6);  // below the rows: the last row
}

TEST_F(GridTest, ClickRule) {
  Fill(6);
  struct Step {
    int index;
    int modifiers;
  };
  // The selection and the current frame are checked separately because they can differ: after
  // "ctrl removes", frame 1 is current though no longer selected.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Indices selection;
    int current;
  } cases[] = {
      {"plain", {{1, kNone}, {4, kNone}}, {4}, 4},
      {"ctrl adds", {{1, kNone}, {3, kCtrl}}, {1, 3}, 3},
      {"ctrl removes", {{1, kNone}, {3, kCtrl}, {1, kCtrl}}, {3}, 1},
      {"shift range keeps the anchor", {{1, kNone}, {4, kShift}}, {1, 2, 3, 4}, 1},
      {"shift backwards", {{4, kNone}, {2, kShift}}, {2, 3, 4}, 4},
      {"shift wins over ctrl", {{1, kNone}, {3, kCtrl | kShift}}, {1, 2, 3}, 1},
      {"shift without current is plain", {{-1, kNone}, {2, kShift}}, {2}, 2},
      {"shift and ctrl without current toggle", {{-1, kNone}, {2, kCtrl | kShift}}, {2}, 2},
      {"ctrl on the only selected frame", {{2, kNone}, {2, kCtrl}}, {}, 2},
      {"empty space clears", {{2, kNone}, {-1, kNone}}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with frame 0 selected and current. The cases that need no current frame
    // therefore click empty space first.
    grid->SetSingleSelection(0, false);
    selectionChanges = 0;
    for (const Step& step : c.steps) Click(step.index, step.modifiers);
    EXPECT_EQ(grid->Selection(), c.selection);
    EXPECT_EQ(grid->Current(), c.current);
    // Each click must report at least once; the exact number of calls is left open.
    EXPECT_GE(selectionChanges, static_cast<int>(c.steps.size()));
  }
}

TEST_F(GridTest, PressOnGroupNarrowsOnReleaseOnly) {
  Fill(6);
  grid->SelectAll();
  selectionChanges = 0;
  // Pressing on a frame that is already selected changes only the current frame. The group must
  // survive until the release, as the press may start a drag of all of it.
  Mouse(wxEVT_LEFT_DOWN, Centre(2));
  EXPECT_EQ(grid->Selection(), (Indices{0, 1, 2, 3, 4, 5}));  // a drag from here would move all
  EXPECT_EQ(grid->Current(), 2);
  EXPECT_EQ(selectionChanges, 0);
  Mouse(wxEVT_LEFT_UP, Centre(2));
  EXPECT_EQ(grid->Selection(), Indices{2});
  EXPECT_EQ(selectionChanges, 1);

  // Delete pressed while the button is still held on the last frame: the
  // release must not select the frame that is gone.
  Mouse(wxEVT_LEFT_DOWN, Centre(5));
  // The document has 5 frames now and the refresh selects frame 0. The release then lands on a
  // cell that is empty.
  document.DeleteFrames({5});
  grid->RefreshFrames(false);
  Mouse(wxEVT_LEFT_UP, Centre(5));
  EXPECT_EQ(grid->Selection(), Indices{0});
  EXPECT_EQ(grid->Current(), 0);
}

TEST_F(GridTest, DragMovesSelectedBlock) {
  Fill(6);
  SetGridWidth(grid->CellWidth() * 4 + 10);
  Click(1);
  Click(3, kCtrl);
  ASSERT_EQ(grid->Selection(), (Indices{1, 3}));

  Mouse(wxEVT_LEFT_DOWN, Centre(1));
  // Both axes move by exactly this much below, the largest move that still counts as a click.
  const int threshold = grid->FromDIP(6);
  Mouse(wxEVT_MOTION, Centre(1) + wxPoint(threshold, threshold), kNone, true);
  EXPECT_FALSE(grid->IsDragging()) << "a move of exactly the threshold is still a click";
  Mouse(wxEVT_MOTION, LeftPart(5), kNone, true);
  EXPECT_TRUE(grid->IsDragging());
  // The left half of frame 5 means "before frame 5", counted in the order before the move.
  EXPECT_EQ(grid->DropIndex(), 5);
  Mouse(wxEVT_LEFT_UP, LeftPart(5));

  // Taking out 1 and 3 leaves 0, 2, 4, 5. Both stood before position 5, so the block goes in at 5
  // - 2 = 3 and ends up at 3 and 4, keeping its own order.
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 4, 1, 3, 5}));
  EXPECT_EQ(grid->Selection(), (Indices{3, 4}));
  // The pressed frame stays current and is followed to its new place.
  EXPECT_EQ(grid->Current(), 3);
  EXPECT_EQ(reorders, 1);
  EXPECT_TRUE(document.IsModified());
  EXPECT_FALSE(grid->IsDragging());
  EXPECT_EQ(grid->DropIndex(), -1);
  EXPECT_FALSE(grid->HasCapture());
}

TEST_F(GridTest, DropWhereTheSelectionIsChangesNothing) {
  Fill(6);
  // The two halves of frame 2 give positions 2 and 3, just before and just after it. Both leave
  // the frame where it is.
  for (wxPoint target : {LeftPart(2), RightPart(2)}) {
    Click(2);
    Drag(Centre(2) + wxPoint(0, -20), target);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(reorders, 0);
    EXPECT_EQ(grid->DropIndex(), -1);
  }
  // No undo step either: one undo goes back past the frames' insertion.
  SpriteDocument copy = document;
  // Had the drop recorded a step, this undo would take back only that and leave 6 frames. It runs
  // on a copy so that the grid's document keeps its frames for the next drag.
  copy.Undo();
  EXPECT_EQ(copy.FrameCount(), 0u);
  // Moving to the end and back uses the same path and does change the order.
  Drag(Centre(2), RightPart(5));
  // The right half of frame 5 is position 6; with the moved frame taken out before it, it lands at
  // 5.
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 3, 4, 5, 2}));
  EXPECT_EQ(grid->Selection(), Indices{5});
}

TEST_F(GridTest, CaptureLossCancelsDrag) {
  Fill(6);
  Click(0);
  Mouse(wxEVT_LEFT_DOWN, Centre(0));
  Mouse(wxEVT_MOTION, Centre(4), kNone, true);
  ASSERT_TRUE(grid->IsDragging());
  if (grid->HasCapture()) grid->ReleaseMouse();  // what the toolkit does before telling us
  // The event is built by hand, since no real capture loss takes place here.
  wxMouseCaptureLostEvent lost(grid->GetId());
  lost.SetEventObject(grid);
  grid->ProcessWindowEvent(lost);
  EXPECT_FALSE(grid->IsDragging());
  EXPECT_EQ(grid->DropIndex(), -1);
  // The release that follows a cancelled drag must neither move frames nor select frame 4.
  Mouse(wxEVT_LEFT_UP, Centre(4));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(grid->Selection(), Indices{0});
}

TEST_F(GridTest, MoveSelectionToForMoveUpAndDown) {
  Fill(5);
  grid->SetSingleSelection(0, false);
  grid->MoveSelectionTo(0);  // Move Up of frame 0: nothing
  EXPECT_FALSE(document.IsModified());
  Click(1);
  Click(2, kCtrl);
  // Positions are counted before the move, so 4 means before frame 4. Two moved frames stood
  // before it, so the block lands at 4 - 2 = 2.
  grid->MoveSelectionTo(4);  // Move Down: last selected + 2
  EXPECT_EQ(Order(), (std::vector<int>{0, 3, 1, 2, 4}));
  EXPECT_EQ(grid->Selection(), (Indices{2, 3}));
  EXPECT_EQ(grid->Current(), 2);
  grid->SetSingleSelection(-1, false);
  grid->MoveSelectionTo(0);  // nothing selected: nothing
  // Only the middle call moved anything, so the callback ran once.
  EXPECT_EQ(reorders, 1);
}

TEST_F(GridTest, Keys) {
  Fill(7);
  SetGridWidth(grid->CellWidth() * 3 + 10);
  ASSERT_EQ(grid->Columns(), 3);
  int deletes = 0;
  grid->onDeleteRequested = [&] { ++deletes; };
  // The rows are 0 to 2, 3 to 5, and 6 alone. Down from 4 would be 7, which does not exist, so the
  // current frame stays; Down from 3 reaches 6. With no current frame the arrows do nothing.
  struct Case {
    int start, key, expected;
  } cases[] = {
      {0, WXK_LEFT, 0}, {3, WXK_LEFT, 2}, {6, WXK_RIGHT, 6}, {2, WXK_RIGHT, 3},  {1, WXK_UP, 1},
      {4, WXK_UP, 1},   {4, WXK_DOWN, 4}, {3, WXK_DOWN, 6},  {-1, WXK_DOWN, -1}, {-1, WXK_RIGHT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
    grid->SetSingleSelection(c.start, false);
    selectionChanges = 0;
    // An arrow counts as handled even when it cannot move, so it is not passed on.
    EXPECT_TRUE(Key(c.key));
    EXPECT_EQ(grid->Current(), c.expected);
    // A key that moves nothing must not report a change.
    EXPECT_EQ(selectionChanges, c.expected != c.start ? 1 : 0);
    if (c.expected >= 0) {
      EXPECT_EQ(grid->Selection(), Indices{static_cast<uint64_t>(c.expected)});
    }
  }
  EXPECT_TRUE(Key(WXK_DELETE));
  // Backspace asks for deletion just as Delete does. The grid only reports the request; no frame
  // is removed here.
  EXPECT_TRUE(Key(WXK_BACK));
  EXPECT_EQ(deletes, 2);
  EXPECT_FALSE(Key('A')) << "other keys are passed on";
}

TEST(GridKeys, TargetOfEachNavigationKey) {
  // 10 frames, 3 to a row, 2 rows in view (a page is 6 frames).
  struct Case {
    // from is the current frame, or -1 for none. kNoMove means the key is the grid's but leads
    // nowhere; kNotNavigation means it is not a navigation key. Pages stop at the ends: Page Down
    // from 5 would be 11 and gives 9, Page Up from 4 would be -2 and gives 0. Down is not limited
    // like that: from 7 it would be 10, so there is no move.
    int key, from, expected;
  } cases[] = {
      {WXK_HOME, 7, 0},           {WXK_END, 2, 9},         {WXK_HOME, -1, 0},        {WXK_END, -1, 9},
      {WXK_HOME, 0, kNoMove},     {WXK_END, 9, kNoMove},   {WXK_PAGEDOWN, 1, 7},     {WXK_PAGEDOWN, 5, 9},
      {WXK_PAGEDOWN, 9, kNoMove}, {WXK_PAGEUP, 8, 2},      {WXK_PAGEUP, 4, 0},       {WXK_PAGEUP, 0, kNoMove},
      {WXK_PAGEUP, -1, kNoMove},  {WXK_LEFT, 0, kNoMove},  {WXK_RIGHT, 3, 4},        {WXK_UP, 4, 1},
      {WXK_DOWN, 7, kNoMove},     {WXK_NUMPAD_DOWN, 6, 9}, {'A', 3, kNotNavigation}, {WXK_ESCAPE, 3, kNotNavigation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridKeyTarget(c.key, c.from, 10, 3, 2), c.expected) << "key " << c.key << " from " << c.from;
  }
  // With no frames End has no last frame to go to, and must not return -1 as a target by computing
  // 0 - 1.
  EXPECT_EQ(GridKeyTarget(WXK_END, -1, 0, 3, 2), kNoMove) << "no frames";
}

TEST_F(GridTest, HomeEndAndPagesMoveScrollAndShiftExtends) {
  Fill(40);
  SetGridWidth(grid->CellWidth() * 3 + 10);
  ASSERT_EQ(grid->Columns(), 3);
  // Whole rows only, the same count the grid's page is expected to use.
  const int rows = grid->GetClientSize().y / grid->CellHeight();
  ASSERT_GE(rows, 1);
  grid->SetSingleSelection(0, false);
  // If frame 39 were in view already, the check after End would prove nothing about scrolling.
  ASSERT_FALSE(InView(39));

  EXPECT_TRUE(Key(WXK_END));
  EXPECT_EQ(grid->Current(), 39);
  EXPECT_EQ(grid->Selection(), Indices{39});
  EXPECT_TRUE(InView(39)) << "the view follows the keyboard";
  EXPECT_TRUE(Key(WXK_HOME));
  EXPECT_EQ(grid->Current(), 0);
  EXPECT_TRUE(InView(0));
  EXPECT_TRUE(Key(WXK_PAGEDOWN));
  EXPECT_EQ(grid->Current(), rows * 3);
  EXPECT_TRUE(InView(rows * 3));
  // The 40 frames fill 14 rows. Even if a page is one row, 12 steps from row 1 reach row 13, the
  // last; steps beyond it change nothing.
  for (int i = 0; i < 12; ++i) Key(WXK_DOWN);
  EXPECT_EQ(grid->Current(), 39 - (39 - rows * 3) % 3) << "the last row reachable by Down";
  EXPECT_TRUE(InView(grid->Current()));
  EXPECT_TRUE(Key(WXK_PAGEUP));
  EXPECT_TRUE(InView(grid->Current()));

  // Shift extends from current, which stays the anchor, as Shift-click does.
  grid->SetSingleSelection(4, false);
  EXPECT_TRUE(Key(WXK_RIGHT, true));
  EXPECT_TRUE(Key(WXK_RIGHT, true));
  // The moving end goes from 4 to 5 to 6 while 4 stays current.
  EXPECT_EQ(grid->Selection(), (Indices{4, 5, 6}));
  EXPECT_EQ(grid->Current(), 4);
  EXPECT_TRUE(Key(WXK_UP, true));
  EXPECT_EQ(grid->Selection(), (Indices{3, 4})) << "the moving end went from 6 to 3";
  EXPECT_TRUE(Key(WXK_HOME, true));
  // The range now runs from the moving end at 0 up to the anchor at 4.
  EXPECT_EQ(grid->Selection(), (Indices{0, 1, 2, 3, 4}));
  EXPECT_TRUE(Key(WXK_END, true));
  // Frames 4 to 39 are 36 frames; the range has turned around the anchor.
  EXPECT_EQ(grid->Selection().size(), 36u);
  EXPECT_TRUE(InView(39));
  // Plain Left starts from the current frame 4, not from the moving end at 39, and drops the
  // range.
  EXPECT_TRUE(Key(WXK_LEFT));
  EXPECT_EQ(grid->Selection(), Indices{3}) << "without Shift, one step from current";
}

TEST_F(GridTest, EscapeCancelsADrag) {
  Fill(6);
  Click(0);
  Mouse(wxEVT_LEFT_DOWN, Centre(0));
  Mouse(wxEVT_MOTION, Centre(4), kNone, true);
  ASSERT_TRUE(grid->IsDragging());
  // Escape is handled here because it ends a drag, with the capture given back at once.
  EXPECT_TRUE(Key(WXK_ESCAPE));
  EXPECT_FALSE(grid->IsDragging());
  EXPECT_EQ(grid->DropIndex(), -1);
  EXPECT_FALSE(grid->HasCapture());
  // The button is still down when Escape is pressed, so its release arrives later and must not
  // drop anything.
  Mouse(wxEVT_LEFT_UP, Centre(4));
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(document.IsModified());
  EXPECT_FALSE(Key(WXK_ESCAPE)) << "without a drag Escape is passed on";
}

TEST_F(GridTest, DoubleAndRightClicks) {
  Fill(4);
  std::vector<int> activated;
  grid->onActivateFrame = [&](int index) { activated.push_back(index); };
  Mouse(wxEVT_LEFT_DCLICK, Centre(2));
  // With 4 frames cell 7 is empty, so this double click activates nothing.
  Mouse(wxEVT_LEFT_DCLICK, InCell(7, 5, 5));
  EXPECT_EQ(activated, std::vector<int>{2});

  int menuIndex = -100;
  wxPoint menuPos;
  // The position arrives in screen coordinates, hence the ClientToScreen in the comparison.
  grid->onContextMenu = [&](int index, const wxPoint& screenPos) {
    menuIndex = index;
    menuPos = screenPos;
  };
  grid->SelectAll();
  Mouse(wxEVT_RIGHT_DOWN, Centre(1));  // inside the selection: unchanged
  EXPECT_EQ(menuIndex, 1);
  EXPECT_EQ(menuPos, grid->ClientToScreen(Centre(1)));
  EXPECT_EQ(grid->Selection().size(), 4u);
  Click(0);
  selectionChanges = 0;
  Mouse(wxEVT_RIGHT_DOWN, Centre(3));  // outside: selects it
  EXPECT_EQ(grid->Selection(), Indices{3});
  EXPECT_EQ(selectionChanges, 1);
  // A right click on empty space reports -1 and keeps the selection, unlike a left click there,
  // which clears it.
  Mouse(wxEVT_RIGHT_DOWN, InCell(7, 5, 5));  // empty space
  EXPECT_EQ(menuIndex, -1);
  EXPECT_EQ(grid->Selection(), Indices{3});
}

TEST_F(GridTest, FileDropPositions) {
  // Runs before Fill, while the document has no frames and any point is empty space.
  EXPECT_EQ(DropAt(wxPoint(200, 200), {"a.png"}), 0) << "an empty grid inserts at 0";
  Fill(5);
  SetGridWidth(grid->CellWidth() * 3 + 10);
  EXPECT_EQ(DropAt(LeftPart(1), {"b.png", "a.c16"}), 1);
  // The names arrive in the order they were dropped, not sorted.
  EXPECT_EQ(dropped, (std::vector<wxString>{"b.png", "a.c16"}));
  EXPECT_EQ(DropAt(RightPart(2), {"c.png"}), 3);
  EXPECT_EQ(DropAt(InCell(8, 5, 5), {"d.png"}), 5);

  // Calling an empty std::function throws, so the grid has to check for it. The drop is still
  // accepted.
  grid->onFilesDropped = nullptr;
  auto* target = dynamic_cast<wxFileDropTarget*>(grid->GetDropTarget());
  wxArrayString files;
  files.Add("e.png");
  EXPECT_TRUE(target->OnDropFiles(5, 5, files));
}

TEST_F(GridTest, RefreshFramesKeepsOrResetsSelection) {
  Fill(6);
  Click(2);
  Click(5, kCtrl);
  document.DeleteFrames({4, 5});
  grid->RefreshFrames(true);
  // Passing true keeps the selected frames that still exist: 2 stays and 5 goes.
  EXPECT_EQ(grid->Selection(), Indices{2});
  EXPECT_EQ(grid->Current(), 3);  // current was 5, now past the end
  grid->RefreshFrames(false);
  EXPECT_EQ(grid->Selection(), Indices{0});
  EXPECT_EQ(grid->Current(), 0);

  grid->SetSingleSelection(-1, false);
  grid->SelectAll();
  EXPECT_EQ(grid->Selection(), (Indices{0, 1, 2, 3}));
  EXPECT_EQ(grid->Current(), 0);
  selectionChanges = 0;
  // An index past the last frame selects nothing, as -1 does. Passing true has the change
  // reported.
  grid->SetSingleSelection(9, true);
  EXPECT_TRUE(grid->Selection().empty());
  EXPECT_EQ(grid->Current(), -1);
  EXPECT_EQ(selectionChanges, 1);
}

TEST_F(GridTest, ThumbnailsAreMadeOnlyForCellsPainted) {
  // Ten thousand frames sharing one picture: opening costs nothing per frame.
  FrameList frames(10000, fixtures::PatternImage(32, 32));
  // wxImage shares its pixel data between copies, so the 10,000 frames take the memory of one
  // picture.
  document.InsertFrames(frames, -1);
  grid->RefreshFrames(false);
  // Counts the thumbnails made so far; the entries not yet painted are invalid bitmaps.
  auto made = [this] {
    size_t count = 0;
    for (const wxBitmap& b : grid->Thumbnails()) count += b.IsOk();
    return count;
  };
  ASSERT_TRUE(guitest::WaitFor([&] { return grid->Thumbnails()[0].IsOk(); })) << "the grid was never painted";
  // The 2 extra rows stand for those partly visible at the top and at the bottom.
  const size_t visibleRows = grid->GetClientSize().y / grid->CellHeight() + 2;
  EXPECT_LE(made(), visibleRows * grid->Columns());
  EXPECT_EQ(grid->Thumbnails()[0].GetSize(), ThumbnailSize(32, 32, grid->ThumbSize() - grid->FromDIP(10)));
  EXPECT_FALSE(grid->Thumbnails()[9999].IsOk());

  // The target lies beyond the end on purpose; wxWidgets limits it to the lowest position.
  grid->Scroll(0, grid->GetVirtualSize().y);
  ASSERT_TRUE(guitest::WaitFor([&] { return grid->Thumbnails()[9999].IsOk(); }));
  // Thumbnails from the first view may be kept, so up to two views' worth can exist.
  EXPECT_LE(made(), 2 * visibleRows * grid->Columns());
  grid->RefreshFrames(true);
  EXPECT_FALSE(grid->Thumbnails()[9999].IsOk()) << "a refresh invalidates every thumbnail";
}

// Not a test: the first paint of 10,000 frames against 100, reported in
// docs/performance.md. Run with --gtest_also_run_disabled_tests.
TEST_F(GridTest, DISABLED_FirstPaintTime) {
  // Times the paint handler alone by sitting in front of the grid's handlers.
  struct PaintTimer : wxEvtHandler {
    double milliseconds = 0;
    int paints = 0;
    // Other events pass straight through. For a paint, the base call goes on to the grid's own
    // handler, so the stopwatch covers the whole painting.
    bool ProcessEvent(wxEvent& event) override {
      if (event.GetEventType() != wxEVT_PAINT) return wxEvtHandler::ProcessEvent(event);
      wxStopWatch watch;
      bool done = wxEvtHandler::ProcessEvent(event);
      // Adds up, so several paints between two resets count together.
      milliseconds += watch.TimeInMicro().ToDouble() / 1000.0;
      ++paints;
      return done;
    }
  } timer;
  grid->PushEventHandler(&timer);
  // Waits for a first paint through the timer, so that the window's opening is not part of the
  // measurements.
  ASSERT_TRUE(guitest::WaitFor([&] { return timer.paints > 0; }));
  const wxImage picture = fixtures::PatternImage(64, 64);
  // Repeating both sizes in turn shows how much the times vary between rounds.
  for (int round = 0; round < 5; ++round) {
    for (int count : {100, 10000}) {
      document.Reset();
      document.InsertFrames(FrameList(count, picture), -1);
      // Reset just before the refresh, so that the wait below ends with a paint of the new frames.
      timer.milliseconds = 0;
      timer.paints = 0;
      wxStopWatch open;
      grid->RefreshFrames(false);
      const double refresh = open.TimeInMicro().ToDouble() / 1000.0;
      ASSERT_TRUE(guitest::WaitFor([&] { return timer.paints > 0; }));
      std::printf("frames %5d: RefreshFrames %.3f ms, first paint %.3f ms\n", count, refresh, timer.milliseconds);
    }
  }
  // The timer is a local object, so it must leave the window's handler chain before it goes out of
  // scope. Called without an argument, this does not delete it.
  grid->PopEventHandler();
}
