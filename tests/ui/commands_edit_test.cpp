// SPDX-License-Identifier: GPL-3.0-or-later
// Delete, Duplicate, Move Up and Down, Reverse Order, Select All, Undo and
// Redo, zoom, the pixel format, the grid's context menu, and every command's
// enabling as its entry in the table says.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>

#include "command_test_support.h"
#include "fixtures.h"
#include "ui/command_ids.h"
#include "ui/commands.h"
#include "ui/preview_panel.h"

namespace {

using cmdtest::Join;

// Fixture for the edit tests: each one starts with the same five distinguishable frames and
// compares the document's order as a short string, so a wrong move shows up as readable letters.
class EditCommands : public cmdtest::MainFrameTest {
 protected:
  // Frames A B C D E (0 ... 4), told apart by their pixels.
  void SetUp() override {
    MainFrameTest::SetUp();
    // The widths run from 4 to 8, so a frame's size identifies it too: C is 6 x 3, which the
    // status bar check relies on.
    for (unsigned i = 0; i < 5; ++i) letters.push_back(fixtures::PatternImage(4 + i, 3, 50 + i));
    SetFrames(letters);
  }
  // The document's frames as letters, e.g. "ACBDE".
  std::string Order() {
    std::string order;
    for (const wxImage& f : Doc().Frames()) {
      // A frame that matches none of the originals shows as '?', so altered pixels fail a
      // comparison of orders. Copies share the letter of their source, as in "ACEAE".
      char c = '?';
      for (size_t i = 0; i < letters.size(); ++i) {
        if (fixtures::SameImage(f, letters[i])) c = static_cast<char>('A' + i);
      }
      order += c;
    }
    return order;
  }
  FrameList letters;
};

TEST_F(EditCommands, DeleteAndDuplicateWorkOnTheSelectionAndKeepTheUsersPlace) {
  // Index -1 clears the selection. Delete must then do nothing at all, not even mark the document
  // as modified.
  Grid()->SetSingleSelection(-1, true);
  Send(wxID_DELETE);
  EXPECT_EQ(Order(), "ABCDE");
  EXPECT_FALSE(Doc().IsModified());

  SelectFrames({1, 3});
  // The grid's Delete key reaches the same command.
  wxKeyEvent key(wxEVT_KEY_DOWN);
  // The event goes straight to the grid's own handler, so this covers the grid's key handling and
  // needs neither focus nor the menu's accelerators.
  key.m_keyCode = WXK_DELETE;
  key.SetEventObject(Grid());
  Grid()->ProcessWindowEvent(key);
  EXPECT_EQ(Order(), "ACE");
  // The frame now at the first deleted position: C.
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{1}));
  EXPECT_EQ(Grid()->Current(), 1);
  EXPECT_EQ(frame->Preview()->CurrentFrame(), 1);
  EXPECT_EQ(frame->GetTitle(), "Untitled * - Tessaloom");
  EXPECT_EQ(Status(2), "3 frames  |  frame 1: 6 x 3");

  // Undo and Redo keep the selection where those indices still exist.
  Send(wxID_UNDO);
  EXPECT_EQ(Order(), "ABCDE") << "both frames in one step";
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{1}));
  SelectFrames({2, 4});
  // Redo brings back three frames, 0 to 2, so of the selected indices 2 and 4 only 2 still exists.
  Send(wxID_REDO);
  EXPECT_EQ(Order(), "ACE");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{2})) << "index 4 is gone";
  EXPECT_EQ(Grid()->Current(), 2);

  // A deletion that reaches the end selects the new last frame.
  SelectFrames({1, 2});
  // Taking 1 and 2 out of ACE leaves no frame at index 1, so the selection falls back to index 0.
  Send(wxID_DELETE);
  EXPECT_EQ(Order(), "A");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0}));
  Send(wxID_DELETE);
  EXPECT_EQ(Order(), "");
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Grid()->Current(), -1);
  Send(wxID_UNDO);
  EXPECT_EQ(Order(), "A");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0})) << "nothing was selected: the last frame";

  // Duplicate selects the copies, which follow the last duplicated frame.
  Send(wxID_UNDO);
  ASSERT_EQ(Order(), "ACE");
  SelectFrames({0, 2});
  // The copies of A and E go in after E as one run, at indices 3 and 4, rather than each beside
  // its source.
  Send(ID_DUPLICATE);
  EXPECT_EQ(Order(), "ACEAE");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{3, 4}));
  EXPECT_EQ(Grid()->Current(), 3);
}

TEST_F(EditCommands, TheGridScrollsToTheFramesAnEditSelects) {
  FrameList many;
  for (unsigned i = 0; i < 60; ++i) many.push_back(fixtures::PatternImage(4, 4, i));
  Doc().Reset();
  SetFrames(many);
  frame->SetClientSize(frame->FromDIP(wxSize(700, 400)));
  guitest::Pump();
  // True only when the whole cell lies inside the view. The row comes from integer division by the
  // column count, and both edges are compared in unscrolled coordinates, so the current scroll
  // position is accounted for.
  const auto visible = [this](int index) {
    const int top = (index / Grid()->Columns()) * Grid()->CellHeight();
    const int viewTop = Grid()->CalcUnscrolledPosition(wxPoint(0, 0)).y;
    return top >= viewTop && top + Grid()->CellHeight() <= viewTop + Grid()->GetClientSize().y;
  };
  ASSERT_FALSE(visible(59)) << "the window must be too small for all frames";
  Grid()->SetSingleSelection(58, true);
  // The copy of frame 58 lands at 59, which was just shown to be out of view, so the grid has to
  // scroll to reveal it.
  Send(ID_DUPLICATE);
  EXPECT_EQ(Grid()->Current(), 59);
  EXPECT_TRUE(visible(59));
  Grid()->SetSingleSelection(0, true);
  Grid()->Scroll(0, 0);
  Send(wxID_UNDO);
  EXPECT_EQ(Grid()->Current(), 0);
  EXPECT_TRUE(visible(0));
  SelectFrames({0});
  // This moves the view but not the selection. Frame 0 is still the one deleted, and its successor
  // takes index 0, so the grid has to scroll back up.
  Grid()->ScrollToFrame(59);
  EXPECT_TRUE(visible(59));
  EXPECT_FALSE(visible(0));
  Send(wxID_DELETE);
  EXPECT_EQ(Grid()->Current(), 0);
  EXPECT_TRUE(visible(0));
}

// A selection with gaps is gathered into one block. Moving {1, 3} up puts B and D ahead of A,
// giving BDACE; moving it down puts them after E, giving ACEBD. At either end of the list the
// order and the selection stay as they are.
TEST_F(EditCommands, MoveUpAndDownMoveTheSelectionAsOneBlock) {
  struct Case {
    std::vector<int> selected;
    int id;
    const char* order;
    std::vector<uint64_t> selection;
  } cases[] = {
      {{2}, ID_MOVE_UP, "ACBDE", {1}},         {{2}, ID_MOVE_DOWN, "ABDCE", {3}}, {{1, 3}, ID_MOVE_UP, "BDACE", {0, 1}},
      {{1, 3}, ID_MOVE_DOWN, "ACEBD", {3, 4}}, {{0}, ID_MOVE_UP, "ABCDE", {0}},   {{4}, ID_MOVE_DOWN, "ABCDE", {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    // Each case starts again from ABCDE, so its expected order doesn't depend on the cases before
    // it.
    Doc().Reset();
    SetFrames(letters);
    ASSERT_EQ(Order(), "ABCDE");
    SelectFrames(c.selected);
    Send(c.id);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Selected(), c.selection);
  }
}

TEST_F(EditCommands, RepeatedMoveUpStopsAtTheTopWithoutAnUndoStep) {
  Grid()->SetSingleSelection(2, true);
  Send(ID_MOVE_UP);
  Send(ID_MOVE_UP);
  EXPECT_EQ(Order(), "CABDE");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0}));
  // C is already at index 0, so this move changes nothing and must leave no entry in the undo
  // history.
  Send(ID_MOVE_UP);
  EXPECT_EQ(Order(), "CABDE");

  Send(wxID_UNDO);  // the third move recorded nothing: this undoes the second
  EXPECT_EQ(Order(), "ACBDE");
  // Undo keeps the index, not the frame: index 0 stays selected although it now holds A instead of
  // C.
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0}));
  Send(wxID_UNDO);
  EXPECT_EQ(Order(), "ABCDE");
  Send(wxID_REDO);
  EXPECT_EQ(Order(), "ACBDE");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0}));
  // Two moves were undone and one redone, so the second move is still waiting to be redone.
  EXPECT_TRUE(guitest::IsCommandEnabled(frame, wxID_REDO));
}

TEST_F(EditCommands, SelectAllAndZoomLeaveTheDocumentAlone) {
  Grid()->SetSingleSelection(-1, true);
  Send(wxID_SELECTALL);
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Grid()->Current(), 0);

  PreviewCanvas* canvas = frame->Preview()->Canvas();
  // Forty steps are more than the range holds, so both loops also check that further steps at a
  // limit are harmless.
  for (int i = 0; i < 40; ++i) Send(ID_ZOOM_IN);
  EXPECT_EQ(canvas->Zoom(), 32);
  for (int i = 0; i < 40; ++i) Send(ID_ZOOM_OUT);
  // Zoom() reads 1 here although the canvas has smaller scales: fractions down to 1/16 are also
  // reported as 1.
  EXPECT_EQ(canvas->Zoom(), 1);
  Send(ID_ZOOM_FIT);
  EXPECT_EQ(frame->GetTitle(), "Untitled - Tessaloom");
  EXPECT_FALSE(Doc().IsModified());
}

// A key press as GTK delivers it to the window that has the focus, so the
// toolkit's own key handling (accelerators included) sees it.
void PressKey(wxWindow* focus, guint keyval, guint state) {
  GtkWidget* top = gtk_widget_get_toplevel(focus->GetHandle());
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
  // Without it the toplevel's window would lose a reference it still needs.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = state;
  event->key.keyval = keyval;
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // GTK matches accelerators by hardware key code and group as well as by key value, so the first
  // key that produces this value is looked up. If the keymap has none, both fields stay zero.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  // The keymap call allocates the array and the caller frees it; g_free accepts null, so this also
  // holds when nothing was found.
  g_free(keys);
  // GTK 3 expects an input event to carry its device and warns about one that doesn't.
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
  guitest::Pump();
}

TEST_F(EditCommands, ZoomKeysAndTheirAliasesReachTheZoomCommands) {
  frame->Preview()->ShowFrame(0);
  PreviewCanvas* canvas = frame->Preview()->Canvas();
  for (int i = 0; i < 40; ++i) Send(ID_ZOOM_OUT);
  // Starting from the smallest scale, four steps reach 1 and four more reach 5.
  for (int i = 0; i < 8; ++i) Send(ID_ZOOM_IN);  // 1/16 ... 1, then 2 ... 5
  ASSERT_EQ(canvas->Zoom(), 5);
  // The focus is on the grid, not the canvas, so the keys must work as commands of the window.
  Grid()->SetFocus();
  guitest::Pump();
  // The cases build on each other: zoom goes 5, 6, 7, 8 and back to 5. That stays well inside the
  // limits, so each press must change it by exactly one.
  struct Case {
    guint keyval;
    guint state;
    int change;
  } cases[] = {
      {GDK_KEY_equal, GDK_CONTROL_MASK, +1},   // Ctrl+=
      {GDK_KEY_KP_Add, 0, +1},                 // keypad plus
      {GDK_KEY_KP_Add, GDK_CONTROL_MASK, +1},  // Ctrl and keypad plus
      {GDK_KEY_KP_Subtract, 0, -1},
      {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, -1},
      {GDK_KEY_minus, GDK_CONTROL_MASK, -1},  // the menu's own Ctrl+-
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gdk_keyval_name(c.keyval));
    const int before = canvas->Zoom();
    PressKey(Grid(), c.keyval, c.state);
    EXPECT_EQ(canvas->Zoom(), before + c.change);
  }
  EXPECT_FALSE(canvas->FitToWindow());
}

// Reverse Order: the selected frames, or all of them when one or none is
// selected, as one undo step; the selection goes with its frames.
TEST_F(EditCommands, ReverseOrderTurnsTheChosenFramesRoundAndTheSelectionFollows) {
  Grid()->SetSingleSelection(1, true);
  Send(ID_REVERSE_ORDER);
  EXPECT_EQ(Order(), "EDCBA");
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{3})) << "B, now fourth";
  EXPECT_EQ(Grid()->Current(), 3);
  EXPECT_EQ(frame->GetTitle(), "Untitled * - Tessaloom");
  Send(wxID_UNDO);
  EXPECT_EQ(Order(), "ABCDE") << "one step";

  // A, C and D trade places within slots 0, 2 and 3, while B and E stay put. The same three slots
  // therefore remain selected.
  SelectFrames({0, 2, 3});
  Send(ID_REVERSE_ORDER);
  EXPECT_EQ(Order(), "DBCAE") << "only the chosen frames change places";
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{0, 2, 3}));
  EXPECT_EQ(Grid()->Current(), 0) << "D, chosen last, is first now";
  EXPECT_TRUE(guitest::IsCommandEnabled(frame, wxID_UNDO));
  // The label is filled in by the update handler, so the test sends that event itself and reads
  // the text back.
  wxUpdateUIEvent undo(wxID_UNDO);
  frame->GetEventHandler()->ProcessEvent(undo);
  EXPECT_EQ(undo.GetText(), "&Undo Reverse Order\tCtrl+Z");

  Grid()->SetSingleSelection(-1, true);
  Send(ID_REVERSE_ORDER);
  EXPECT_EQ(Order(), "EACBD") << "nothing selected: all of them";
}

// Each command is enabled as its entry says: with no frames, with one frame
// chosen of several, and with two.
TEST_F(EditCommands, EveryCommandIsEnabledAsItsEntrySays) {
  // The four flags are the expected answers for the enabling kinds. "several" counts the
  // document's frames, not the selected ones, so it is false for a single selected frame and true
  // when one of five is selected.
  struct State {
    const char* name;
    std::function<void()> set;
    bool frames, several, selection, one;
  };
  const State states[] = {
      {"no frames", [] {}, false, false, false, false},
      {"one of five chosen", [this] { SetFrames(letters), Grid()->SetSingleSelection(2, true); }, true, true, true,
       true},
      {"two of five chosen", [this] { SetFrames(letters), SelectFrames({1, 3}); }, true, true, true, false},
      {"a single frame", [this] { SetFrames({letters[0]}), Grid()->SetSingleSelection(0, true); }, true, false, true,
       true},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    Doc().Reset();
    // The grid must drop the previous state's frames as well, because the "no frames" state sets
    // up nothing itself.
    Grid()->RefreshFrames(false);
    state.set();
    for (const EditorCommand& command : EditorCommands()) {
      if (command.update) continue;  // an enabling of its own, tested with its command
      bool expected = true;
      // Always has no flag to consult and keeps the initial true.
      switch (command.enabled) {
        case CommandEnabled::Always: break;
        case CommandEnabled::WithFrames: expected = state.frames; break;
        case CommandEnabled::WithSeveralFrames: expected = state.several; break;
        case CommandEnabled::WithSelection: expected = state.selection; break;
        case CommandEnabled::WithOneSelected: expected = state.one; break;
      }
      EXPECT_EQ(guitest::IsCommandEnabled(frame, command.id), expected) << command.MenuLabel();
    }
  }
}

TEST_F(EditCommands, PixelFormatChoiceIsNoEditButDecidesTheNextSave) {
  // The choice changes what a save writes, but the title must stay without the modified mark.
  Send(ID_PIXEL_555);
  EXPECT_EQ(Doc().PixelFormat(), PixelFormat16::RGB555);
  EXPECT_EQ(frame->GetTitle(), "Untitled - Tessaloom");
  // The file name is supplied before the command is sent, because Save As asks for it while it
  // runs.
  Answer({Join(dir, "walk.c16")});
  Send(wxID_SAVEAS);
  // Reading the file back shows that the format reached the disk, not just the document's setting.
  SpriteLoadResult back = LoadSpriteFile(Join(dir, "walk.c16"), {});
  ASSERT_TRUE(back.ok) << back.Text();
  EXPECT_EQ(back.pixelFormat, PixelFormat16::RGB555);
  Send(ID_PIXEL_565);
  EXPECT_EQ(Doc().PixelFormat(), PixelFormat16::RGB565);
}

// Replaces the frame's popup hook with a recorder, so no real menu opens and waits for input. The
// tests then inspect the labels and position, and can have an item chosen by its label.
class ContextMenu : public EditCommands {
 protected:
  void SetUp() override {
    EditCommands::SetUp();
    frame->showPopupMenu = [this](wxMenu& menu, const wxPoint& clientPos) {
      shownAt = clientPos;
      items.clear();
      for (wxMenuItem* item : menu.GetMenuItems()) {
        // The label text comes without mnemonics and accelerators, so the expected lists and
        // "choose" are written plainly.
        items.push_back(item->IsSeparator() ? wxString("---") : item->GetItemLabelText());
        EXPECT_TRUE(item->GetHelp().empty()) << item->GetItemLabelText();
        if (item->GetItemLabelText() == choose) chosenId = item->GetId();
      }
      // What choosing an item does: its command reaches the window.
      if (chosenId != wxID_NONE) guitest::SendCommand(frame, chosenId);
    };
  }
  void RightClick(const wxPoint& where) { Mouse(wxEVT_RIGHT_DOWN, where); }

  std::vector<wxString> items;
  wxPoint shownAt;
  wxString choose;
  int chosenId = wxID_NONE;
};

TEST_F(ContextMenu, OverAnUnselectedFrameItSelectsItAndOffersEverything) {
  Grid()->SetSingleSelection(0, true);
  const wxPoint where = CellPoint(3);
  RightClick(where);
  EXPECT_EQ(Selected(), (std::vector<uint64_t>{3}));
  EXPECT_EQ(items,
            (std::vector<wxString>{"Replace Image...", "Export Selected Frames...", "HSL to TINT...", "Duplicate",
                                   "Delete", "---", "Slice Into Frames...", "---", "Import Frames..."}));
  // The click is in the grid's coordinates but the menu is placed in the frame's, so the expected
  // point is converted by way of the screen.
  EXPECT_EQ(shownAt, frame->ScreenToClient(Grid()->ClientToScreen(where)));
}

TEST_F(ContextMenu, OverASelectionOfTwoItOffersNoSingleFrameItems) {
  SelectFrames({1, 2});
  choose = "Duplicate";
  // Frame 2 is already selected, so the right click must keep both frames selected; Duplicate then
  // copies B and C together.
  RightClick(CellPoint(2));
  EXPECT_EQ(items, (std::vector<wxString>{"Export Selected Frames...", "HSL to TINT...", "Duplicate", "Delete", "---",
                                          "Import Frames..."}));
  EXPECT_EQ(Order(), "ABCBCDE") << "the chosen item runs its command";
}

TEST_F(ContextMenu, OverEmptySpaceOnlyImport) {
  // The last frame has index 4, so index 5 plus one full row lies in a row below it that holds no
  // frames.
  RightClick(CellPoint(static_cast<int>(letters.size()) + Grid()->Columns()));
  EXPECT_EQ(items, std::vector<wxString>{"Import Frames..."});
}

}  // namespace
