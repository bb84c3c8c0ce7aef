// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's commands as one table: each entry says where its item stands
// in the menus, its label and shortcut, when it can be chosen, what it runs
// and whether the grid's right-click menu offers it. The menu bar, the
// accelerators, the event bindings, the enabling, the right-click menu and
// the user guide's shortcut table are all made from it.
#pragma once

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/menuitem.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class MainFrame;

// The menu bar's menus, in their order.
enum class CommandMenu { File, Edit, Frame, View, Playback, Options, Help };
constexpr int kCommandMenuCount = 7;

// When a command can be chosen; Always leaves it enabled.
enum class CommandEnabled {
  Always,
  WithFrames,         // the document has a frame
  WithSeveralFrames,  // the document has more than one frame
  WithSelection,      // a frame is selected
  WithOneSelected,    // exactly one frame is selected
};

// Whether, and over what, the grid's right-click menu offers a command.
enum class ContextOffer { No, OverFrame, OverOneFrame, Anywhere };

struct EditorCommand {
  int id = 0;
  CommandMenu menu = CommandMenu::File;
  // The submenu it stands in ("16-bit &Pixel Format"), or empty. A submenu
  // stands where its first item comes in the table.
  wxString submenu;
  // A separator before the item (or, for a submenu's first item, before the
  // submenu).
  bool separatorBefore = false;
  wxString label;     // with its mnemonic: "&Flip Horizontal"
  wxString shortcut;  // as the menu shows it, "Ctrl+Shift+H"; empty for none
  wxItemKind kind = wxITEM_NORMAL;
  CommandEnabled enabled = CommandEnabled::Always;
  std::function<void(MainFrame&, wxCommandEvent&)> run;
  // For what the enabling above does not cover: a check mark, a label that
  // changes, or an enabling of its own. Runs after the enabling.
  std::function<void(MainFrame&, const EditorCommand&, wxUpdateUIEvent&)> update;
  // Keys that run it too, which the menu cannot show (Ctrl+= for Zoom In).
  std::vector<wxAcceleratorEntry> aliases;
  // Another id that runs it (wxID_HELP, which a help key may send).
  int alsoId = wxID_NONE;
  // The grid's right-click menu: whether it is offered, its place there (the
  // tens are groups, with a separator between them) and its label.
  ContextOffer context = ContextOffer::No;
  int contextPlace = 0;
  wxString contextLabel;

  // "&Trim\tCtrl+T": the menu item's label.
  wxString MenuLabel() const { return shortcut.empty() ? label : label + "\t" + shortcut; }
};

// The menu's title on the menu bar, with its mnemonic ("F&rame").
wxString CommandMenuTitle(CommandMenu menu);

// Every command, in menu order: the File menu's first, each menu's items in
// the order they stand.
const std::vector<EditorCommand>& EditorCommands();

// The entry of a command id; nullptr for an id that is no command.
const EditorCommand* FindEditorCommand(int id);

// The user guide's shortcut table: "  KEY  COMMAND  MENU" for every command
// with a shortcut, in menu order, the columns lined up.
wxString ShortcutTableText();
