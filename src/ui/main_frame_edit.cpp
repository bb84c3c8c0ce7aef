// SPDX-License-Identifier: GPL-3.0-or-later
// Frame editing commands, zoom, pixel format and the grid's context menu.
#include <wx/menu.h>

#include <algorithm>
#include <new>
#include <vector>

#include "document/edit_selection.h"
#include "document/frame_order.h"
#include "ui/command_ids.h"
#include "ui/commands.h"
#include "ui/main_frame.h"
#include "ui/plain_menu_item.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"

// Turns frame commands into document edits and then brings the views up to date. Delete, Duplicate
// and Reverse Order read the grid's selection, ask the document for the change and pass the result
// through Applied, so that the grid, title, status bar and body part views are refreshed only
// after a real change. The selection shown next is worked out from the indices read before the
// edit. Zoom and pixel format leave the frames alone, and the context menu is assembled from the
// command table.
bool MainFrame::Applied(EditResult result) {
  if (result == EditResult::OutOfMemory) throw std::bad_alloc();
  return result == EditResult::Changed;
}

void MainFrame::RefreshAfterFrameChange(bool keepSelection) {
  if (grid) grid->RefreshFrames(keepSelection);
  UpdateTitle();
  UpdateStatus();
  RefreshBodyPartViews();
}

void MainFrame::RefreshAfterFrameChange(const FrameSelection& selection) {
  if (grid) grid->RefreshFrames(selection);
  UpdateTitle();
  UpdateStatus();
  RefreshBodyPartViews();
}

void MainFrame::OnDelete(wxCommandEvent&) {
  std::vector<size_t> selected = SelectedIndices();
  if (selected.empty()) return;
  if (!Applied(document.DeleteFrames(selected))) return;
  // The indices name frames as they stood before the deletion, while the count is read after it
  // and is already the reduced one.
  RefreshAfterFrameChange(SelectionAfterDelete(selected, document.FrameCount()));
}

void MainFrame::OnDuplicate(wxCommandEvent&) {
  std::vector<size_t> selected = SelectedIndices();
  if (selected.empty()) return;
  if (!Applied(document.DuplicateFrames(selected))) return;
  RefreshAfterFrameChange(SelectionAfterDuplicate(selected));
}

void MainFrame::MoveSelection(int direction) {
  std::vector<size_t> selected = SelectedIndices();
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end());
  // No null check is needed for the grid: without one SelectedIndices is empty and the return
  // above has been taken. The grid carries out the move, so nothing is refreshed here.
  grid->MoveSelectionTo(static_cast<int>(StepPosition(document.FrameCount(), selected, direction)));
}

void MainFrame::OnMoveUp(wxCommandEvent&) { MoveSelection(-1); }

void MainFrame::OnMoveDown(wxCommandEvent&) { MoveSelection(+1); }

void MainFrame::OnReverseOrder(wxCommandEvent&) {
  // Both order and moved are worked out before the document changes, because they start from the
  // old positions. With one frame or none selected, the whole list is reversed.
  const std::vector<size_t> order = ReversedOrder(document.FrameCount(), ChosenOrAllIndices());
  // The selection goes with its frames.
  const FrameSelection moved = SelectionAfterReorder(order, SelectedIndices(), CurrentFrameIndex());
  if (!Applied(document.ReorderFrames(order, "Reverse Order"))) return;
  RefreshAfterFrameChange(moved);
}

void MainFrame::OnSelectAll(wxCommandEvent&) {
  if (grid) grid->SelectAll();
}

void MainFrame::OnUndo(wxCommandEvent&) {
  if (!document.CanUndo()) return;
  document.Undo();
  RefreshAfterFrameChange(true);
}

void MainFrame::OnRedo(wxCommandEvent&) {
  if (!document.CanRedo()) return;
  document.Redo();
  RefreshAfterFrameChange(true);
}

void MainFrame::OnZoomIn(wxCommandEvent&) {
  if (preview) preview->ZoomIn();
}

void MainFrame::OnZoomOut(wxCommandEvent&) {
  if (preview) preview->ZoomOut();
}

void MainFrame::OnZoomFit(wxCommandEvent&) {
  if (preview) preview->ZoomFit();
}

void MainFrame::OnPixelFormat(wxCommandEvent& event) {
  // Not an edit: it only decides how the next 16-bit save lays out pixels.
  document.SetPixelFormat(event.GetId() == ID_PIXEL_565 ? PixelFormat16::RGB565 : PixelFormat16::RGB555);
  if (preview) preview->RedrawFrame();  // Preview as Saved shows the new layout
}

void MainFrame::ShowFrameContextMenu(int index, const wxPoint& screenPos) {
  // The commands the table offers here, in their places; a separator between
  // groups (the places' tens).
  const bool overFrame = index >= 0;
  const bool single = SelectedCount() == 1;
  std::vector<const EditorCommand*> offered;
  for (const EditorCommand& command : EditorCommands()) {
    // With three frames selected and index 2 under the pointer, OverFrame commands are offered and
    // OverOneFrame commands are not. A negative index leaves only the Anywhere ones.
    const bool shown = command.context == ContextOffer::Anywhere ||
                       (command.context == ContextOffer::OverFrame && overFrame) ||
                       (command.context == ContextOffer::OverOneFrame && overFrame && single);
    if (shown) offered.push_back(&command);
  }
  // std::sort promises no order among equal places, so commands offered together need different
  // contextPlace values to keep a fixed order.
  std::sort(offered.begin(), offered.end(),
            [](const EditorCommand* a, const EditorCommand* b) { return a->contextPlace < b->contextPlace; });
  wxMenu menu;
  for (size_t i = 0; i < offered.size(); ++i) {
    // Places 12 and 18 both divide to 1 and stay together; 18 followed by 21 goes from 1 to 2 and
    // gets a separator.
    if (i > 0 && offered[i]->contextPlace / 10 != offered[i - 1]->contextPlace / 10) menu.AppendSeparator();
    AppendPlainItem(&menu, offered[i]->id, offered[i]->contextLabel);
  }
  const wxPoint clientPos = ScreenToClient(screenPos);
  // The menu is a local, so a replacement must be done with the reference by the time it returns.
  if (showPopupMenu) {
    showPopupMenu(menu, clientPos);
  } else {
    PopupMenu(&menu, clientPos);
  }
}
