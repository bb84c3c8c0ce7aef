// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the editor's commands (see commands.h). Its runs and updates
// reach into the main window, of which EditorCommands is a friend.
#include "ui/commands.h"

#include <algorithm>

#include "document/sprite_document.h"
#include "shell/spr_palette_setting.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"

namespace {

// One entry, written as its id, menu, label and shortcut and then only what
// differs from the defaults.
struct Entry : EditorCommand {
  // Sets the fields every command needs; the setters below fill in the rest, and whatever they
  // leave alone keeps the default from EditorCommand. Each setter returns the entry by reference,
  // so one table entry is a single chained expression on a temporary, copied into the array before
  // the temporary goes.
  Entry(int commandId, CommandMenu inMenu, const wxString& text, const wxString& keys = wxString()) {
    id = commandId;
    menu = inMenu;
    label = text;
    shortcut = keys;
  }
  // The text is the only link between the entries of one submenu, so each of them repeats it word
  // for word, mnemonic included, as the three "&Appearance" entries do.
  Entry& In(const wxString& name) {
    submenu = name;
    return *this;
  }
  Entry& AfterSeparator() {
    separatorBefore = true;
    return *this;
  }
  // The check items' runs read the new state from event.IsChecked(), so an entry whose run does
  // that has to be given wxITEM_CHECK here.
  Entry& Kind(wxItemKind itemKind) {
    kind = itemKind;
    return *this;
  }
  // Left out by entries such as Paste and Faster, whose update enables the item itself: the update
  // comes after this enabling and would override it.
  Entry& When(CommandEnabled when) {
    enabled = when;
    return *this;
  }
  // Wraps a member handler so that it has the same signature as the lambdas. A pointer to member
  // matches this overload exactly, while std::function needs a conversion, so the two overloads do
  // not clash. Access is checked where &MainFrame::OnNew is written, inside EditorCommands, and
  // not here.
  Entry& Runs(void (MainFrame::*handler)(wxCommandEvent&)) {
    run = [handler](MainFrame& frame, wxCommandEvent& event) { (frame.*handler)(event); };
    return *this;
  }
  Entry& Runs(std::function<void(MainFrame&, wxCommandEvent&)> body) {
    run = std::move(body);
    return *this;
  }
  // The body is also handed the entry itself, so it can rebuild a label from the entry's own label
  // and shortcut instead of repeating them.
  Entry& Updates(std::function<void(MainFrame&, const EditorCommand&, wxUpdateUIEvent&)> body) {
    update = std::move(body);
    return *this;
  }
  // Adds one more key on each call, so Zoom In can chain three. The accelerator carries the
  // entry's own id, which the constructor has already set, and therefore sends the same command as
  // the menu item.
  Entry& Alias(int flags, int key) {
    aliases.emplace_back(flags, key, id);
    return *this;
  }
  // Holds a single id: a second call replaces the first instead of adding to it.
  Entry& AlsoRunBy(int otherId) {
    alsoId = otherId;
    return *this;
  }
  // The place is independent of the order in the table. Import Frames comes early in the table but
  // has place 31, in the third group, while Replace Image has 11 and opens the first.
  Entry& Offered(ContextOffer where, int place, const wxString& text) {
    context = where;
    contextPlace = place;
    contextLabel = text;
    return *this;
  }
};

// "&Undo Delete Frames\tCtrl+Z": the command, what it would undo or redo, and
// its shortcut.
wxString StepLabel(const wxString& command, wxString step, const wxString& shortcut) {
  // A step's name is plain text, but a menu label reads a single ampersand as a mnemonic mark. "A
  // & B" becomes "A && B", which the menu shows as "A & B". The command's own ampersand is left
  // alone, since that one is its mnemonic.
  step.Replace("&", "&&");
  // With no step to name the result is just "&Undo\tCtrl+Z". The shortcut is put back each time
  // because the text set on a menu item replaces its whole label, shortcut included.
  return (step.empty() ? command : command + " " + step) + "\t" + shortcut;
}

}  // namespace

wxString CommandMenuTitle(CommandMenu menu) {
  // There is no default case, so a compiler that checks switches over enums can warn when a menu
  // is added without a title.
  switch (menu) {
    case CommandMenu::File: return "&File";
    case CommandMenu::Edit: return "&Edit";
    case CommandMenu::Frame: return "F&rame";
    case CommandMenu::View: return "&View";
    case CommandMenu::Playback: return "&Playback";
    case CommandMenu::Options: return "&Options";
    case CommandMenu::Help: return "&Help";
  }
  // Reached only by a value that is none of the enumerators.
  return wxString();
}

// The table is a function-local static: the first call builds it, and every later call returns the
// same vector. It is const and lives until the program ends, so references and pointers to its
// entries stay valid, which FindEditorCommand depends on. No entry may hold on to a window or a
// document, because the table outlives them.
const std::vector<EditorCommand>& EditorCommands() {
  using M = CommandMenu;
  using E = CommandEnabled;
  using C = ContextOffer;
  // Undo and Redo: enabled while the document has such a step, and naming it.
  const auto showStep = [](bool (SpriteDocument::*has)() const, wxString (SpriteDocument::*name)() const) {
    // The two member pointers are captured by value because this closure is stored in the static
    // table and runs long after showStep has returned.
    return [has, name](MainFrame& frame, const EditorCommand& command, wxUpdateUIEvent& event) {
      event.Enable((frame.document.*has)());
      event.SetText(StepLabel(command.label, (frame.document.*name)(), command.shortcut));
    };
  };
  // Built once; the runs take the window they act on.
  static const std::vector<EditorCommand> commands = [&] {
    // The order here is the order in the menus, so a new entry goes where its item should stand,
    // among the entries of its own menu. Radio items that follow one another form one group in the
    // toolkit, so the choices of one setting have to stay adjacent. Each id may appear once only,
    // since a lookup by id stops at the first match. The six flips, rotations and trims share the
    // handler OnTransform, and the pixel formats and themes share theirs too, so there the event's
    // id is what tells the commands apart.
    const Entry entries[] = {
        Entry(wxID_NEW, M::File, "&New", "Ctrl+N").Runs(&MainFrame::OnNew),
        Entry(wxID_OPEN, M::File, "&Open...", "Ctrl+O").Runs(&MainFrame::OnOpen),
        // The recent files are filled in before it by RebuildRecentMenu.
        Entry(ID_CLEAR_RECENT, M::File, "&Clear Recent Files").In("Open &Recent").Runs(&MainFrame::OnClearRecent),
        Entry(wxID_SAVE, M::File, "&Save", "Ctrl+S").When(E::WithFrames).Runs(&MainFrame::OnSave),
        Entry(wxID_SAVEAS, M::File, "Save &As...", "Ctrl+Shift+S").When(E::WithFrames).Runs(&MainFrame::OnSaveAs),
        Entry(ID_IMPORT_FRAMES, M::File, "&Import Frames...", "Ctrl+I")
            .AfterSeparator()
            .Runs(&MainFrame::OnImportFrames)
            .Offered(C::Anywhere, 31, "Import Frames..."),
        Entry(ID_EXPORT_SELECTED, M::File, "&Export Selected Frames...", "Ctrl+E")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnExportSelected)
            .Offered(C::OverFrame, 12, "Export Selected Frames..."),
        Entry(ID_EXPORT_ALL, M::File, "Export A&ll Frames...").When(E::WithFrames).Runs(&MainFrame::OnExportAll),
        Entry(ID_EXPORT_ANIMATION, M::File, "Export Ani&mation...", "Ctrl+Shift+E")
            .When(E::WithFrames)
            .Runs(&MainFrame::OnExportAnimation),
        Entry(ID_EXPORT_SHEET, M::File, "Export Shee&t...", "Ctrl+Alt+E")
            .When(E::WithFrames)
            .Runs(&MainFrame::OnExportSheet),
        Entry(wxID_EXIT, M::File, "E&xit", "Ctrl+Q").AfterSeparator().Runs(&MainFrame::OnExit),

        Entry(wxID_UNDO, M::Edit, "&Undo", "Ctrl+Z")
            .Runs(&MainFrame::OnUndo)
            .Updates(showStep(&SpriteDocument::CanUndo, &SpriteDocument::UndoName)),
        Entry(wxID_REDO, M::Edit, "&Redo", "Ctrl+Shift+Z")
            .Runs(&MainFrame::OnRedo)
            .Updates(showStep(&SpriteDocument::CanRedo, &SpriteDocument::RedoName)),
        Entry(wxID_CUT, M::Edit, "Cu&t", "Ctrl+X").AfterSeparator().When(E::WithSelection).Runs(&MainFrame::OnCut),
        Entry(wxID_COPY, M::Edit, "&Copy", "Ctrl+C").When(E::WithSelection).Runs(&MainFrame::OnCopy),
        Entry(wxID_PASTE, M::Edit, "&Paste", "Ctrl+V")
            .Runs(&MainFrame::OnPaste)
            .Updates([](MainFrame& frame, const EditorCommand&, wxUpdateUIEvent& event) {
              // Asked again at every update, because another program can change the clipboard at
              // any time. The answer is also kept in the frame's pasteAvailable.
              frame.pasteAvailable = frame.ClipboardHasImage();
              event.Enable(frame.pasteAvailable);
            }),
        Entry(ID_DUPLICATE, M::Edit, "&Duplicate", "Ctrl+D")
            .AfterSeparator()
            .When(E::WithSelection)
            .Runs(&MainFrame::OnDuplicate)
            .Offered(C::OverFrame, 14, "Duplicate"),
        Entry(wxID_DELETE, M::Edit, "De&lete", "Del")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnDelete)
            .Offered(C::OverFrame, 15, "Delete"),
        Entry(wxID_SELECTALL, M::Edit, "Select &All", "Ctrl+A").Runs(&MainFrame::OnSelectAll),

        Entry(ID_REPLACE_FRAME, M::Frame, "&Replace Frame Image...")
            .When(E::WithOneSelected)
            .Runs(&MainFrame::OnReplaceFrame)
            .Offered(C::OverOneFrame, 11, "Replace Image..."),
        Entry(ID_MOVE_UP, M::Frame, "Move &Up", "Ctrl+[").When(E::WithSelection).Runs(&MainFrame::OnMoveUp),
        Entry(ID_MOVE_DOWN, M::Frame, "Move &Down", "Ctrl+]").When(E::WithSelection).Runs(&MainFrame::OnMoveDown),
        Entry(ID_REVERSE_ORDER, M::Frame, "R&everse Order")
            .When(E::WithSeveralFrames)
            .Runs(&MainFrame::OnReverseOrder),
        Entry(ID_FLIP_HORIZONTAL, M::Frame, "&Flip Horizontal", "Ctrl+Shift+H")
            .AfterSeparator()
            .When(E::WithSelection)
            .Runs(&MainFrame::OnTransform),
        Entry(ID_FLIP_VERTICAL, M::Frame, "Flip &Vertical", "Ctrl+Shift+V")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnTransform),
        Entry(ID_ROTATE_CLOCKWISE, M::Frame, L"R&otate 90\u00B0 Clockwise", "Ctrl+R")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnTransform),
        Entry(ID_ROTATE_ANTICLOCKWISE, M::Frame, L"Rotate 90\u00B0 &Anticlockwise", "Ctrl+Shift+R")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnTransform),
        Entry(ID_TRIM, M::Frame, "&Trim", "Ctrl+T").When(E::WithSelection).Runs(&MainFrame::OnTransform),
        Entry(ID_TRIM_COMMON, M::Frame, "Trim to &Common Bounds", "Ctrl+Shift+T")
            .When(E::WithSelection)
            .Runs(&MainFrame::OnTransform),
        Entry(ID_SLICE, M::Frame, "&Slice Into Frames...")
            .AfterSeparator()
            .When(E::WithOneSelected)
            .Runs(&MainFrame::OnSlice)
            .Offered(C::OverOneFrame, 21, "Slice Into Frames..."),
        Entry(ID_HSL_TO_TINT, M::Frame, "&HSL to TINT...")
            .Runs(&MainFrame::OnHslToTint)
            .Offered(C::OverFrame, 13, "HSL to TINT..."),
        Entry(ID_PIXEL_565, M::Frame, "RGB 565 (default)")
            .In("16-bit &Pixel Format")
            .AfterSeparator()
            .Kind(wxITEM_RADIO)
            .Runs(&MainFrame::OnPixelFormat),
        Entry(ID_PIXEL_555, M::Frame, "RGB 555")
            .In("16-bit &Pixel Format")
            .Kind(wxITEM_RADIO)
            .Runs(&MainFrame::OnPixelFormat),

        Entry(ID_ZOOM_IN, M::View, "Zoom &In", "Ctrl++")
            .Runs(&MainFrame::OnZoomIn)
            // Ctrl++ needs Shift on most layouts; the keypad's plus, with or
            // without Ctrl.
            .Alias(wxACCEL_CTRL, '=')
            .Alias(wxACCEL_NORMAL, WXK_NUMPAD_ADD)
            .Alias(wxACCEL_CTRL, WXK_NUMPAD_ADD),
        Entry(ID_ZOOM_OUT, M::View, "Zoom &Out", "Ctrl+-")
            .Runs(&MainFrame::OnZoomOut)
            .Alias(wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT)
            .Alias(wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT),
        Entry(ID_ZOOM_FIT, M::View, "Zoom to &Fit", "Ctrl+0").Runs(&MainFrame::OnZoomFit),
        Entry(ID_SHOW_POINTS, M::View, "Attachment &Points")
            .AfterSeparator()
            .Kind(wxITEM_CHECK)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.pointsOverlay->SetShown(event.IsChecked()); })
            .Updates([](MainFrame& frame, const EditorCommand&, wxUpdateUIEvent& event) {
              // The two states are independent: without points the item is greyed, yet its check
              // mark still tells whether the overlay is switched on.
              event.Enable(frame.document.HasPoints());
              event.Check(frame.pointsOverlay->Shown());
            }),
        Entry(ID_CREATURE_PREVIEW, M::View, "&Creature Preview")
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.ShowCreaturePreview(); })
            .Updates([](MainFrame& frame, const EditorCommand&, wxUpdateUIEvent& event) { event.Enable(frame.CreaturePreviewAvailable()); }),
        Entry(ID_PREVIEW_AS_SAVED, M::View, "Preview as &Saved", "Ctrl+Shift+P")
            .Kind(wxITEM_CHECK)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.ShowPreviewAsSaved(event.IsChecked()); }),
        Entry(ID_ONION_SKIN, M::View, "O&nion Skin", "Ctrl+Shift+O")
            .Kind(wxITEM_CHECK)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.preview->SetOnionSkin(event.IsChecked()); }),
        Entry(ID_BACKGROUND_CHECKERBOARD, M::View, "&Checkerboard")
            .In("Preview &Background")
            .Kind(wxITEM_RADIO)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.ChoosePreviewBackground(event.GetId()); }),
        Entry(ID_BACKGROUND_COLOUR, M::View, "&Solid Colour...")
            .In("Preview &Background")
            .Kind(wxITEM_RADIO)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.ChoosePreviewBackground(event.GetId()); }),
        Entry(ID_BACKGROUND_PICTURE, M::View, "&Picture...")
            .In("Preview &Background")
            .Kind(wxITEM_RADIO)
            .Runs([](MainFrame& frame, wxCommandEvent& event) { frame.ChoosePreviewBackground(event.GetId()); }),
        Entry(ID_THEME_SYSTEM, M::View, "Match &System")
            .In("&Appearance")
            .AfterSeparator()
            .Kind(wxITEM_RADIO)
            .Runs(&MainFrame::OnAppearance),
        Entry(ID_THEME_LIGHT, M::View, "&Light").In("&Appearance").Kind(wxITEM_RADIO).Runs(&MainFrame::OnAppearance),
        Entry(ID_THEME_DARK, M::View, "&Dark").In("&Appearance").Kind(wxITEM_RADIO).Runs(&MainFrame::OnAppearance),

        Entry(ID_PLAY_PAUSE, M::Playback, "&Play", "Ctrl+P")
            .When(E::WithSeveralFrames)
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.preview->TogglePlayback(); })
            .Updates([](MainFrame& frame, const EditorCommand& play, wxUpdateUIEvent& event) {
              // The table holds only the "&Play" label, so the playing state joins its own text to
              // the entry's shortcut, giving "&Pause\tCtrl+P". Nothing is enabled here, so the
              // WithSeveralFrames rule set by When stands.
              event.SetText(frame.preview->IsPlaying() ? "&Pause\t" + play.shortcut : play.MenuLabel());
            }),
        Entry(ID_PREVIOUS_FRAME, M::Playback, "Pre&vious Frame", "Ctrl+Left")
            .When(E::WithSeveralFrames)
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.preview->StepFrame(-1); }),
        Entry(ID_NEXT_FRAME, M::Playback, "&Next Frame", "Ctrl+Right")
            .When(E::WithSeveralFrames)
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.preview->StepFrame(+1); }),
        Entry(ID_PLAY_SLOWER, M::Playback, "&Slower", "Ctrl+Down")
            .AfterSeparator()
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.preview->ChangeSpeed(-1); })
            .Updates([](MainFrame& frame, const EditorCommand&, wxUpdateUIEvent& event) { event.Enable(frame.preview->SpeedIndex() > 0); }),
        Entry(ID_PLAY_FASTER, M::Playback, "&Faster", "Ctrl+Up")
            .Runs([](MainFrame& frame, wxCommandEvent&) { frame.preview->ChangeSpeed(+1); })
            .Updates([](MainFrame& frame, const EditorCommand&, wxUpdateUIEvent& event) {
              // Speed indexes run from 0 to kPreviewRateCount - 1, and the item goes grey at the
              // last one: with five rates, index 3 can still go up and index 4 cannot. Slower is
              // the mirror image and stops at 0.
              event.Enable(frame.preview->SpeedIndex() < kPreviewRateCount - 1);
            }),

        Entry(ID_SPR_PALETTE_STANDARD, M::Options, "&Standard SPR Palette")
            .Kind(wxITEM_CHECK)
            .Runs(&MainFrame::OnSprPaletteStandard)
            .Updates([](MainFrame&, const EditorCommand&, wxUpdateUIEvent& event) { event.Check(StoredSprPaletteFile().empty()); }),
        Entry(ID_SPR_PALETTE_FILE, M::Options, "Choose SPR &Palette...").Runs(&MainFrame::OnSprPaletteFile),

        Entry(ID_USER_GUIDE, M::Help, "&User Guide", "F1").Runs(&MainFrame::OnUserGuide).AlsoRunBy(wxID_HELP),
        Entry(wxID_ABOUT, M::Help, "&About Tessaloom").AfterSeparator().Runs(&MainFrame::OnAbout),
    };
    // Copies only the EditorCommand part of each Entry. Nothing is lost as long as Entry adds
    // setters and no data members of its own; a field added there would be cut off here.
    return std::vector<EditorCommand>(std::begin(entries), std::end(entries));
  }();
  return commands;
}

// Compares main ids only. An id given through AlsoRunBy is not found, so wxID_HELP yields nullptr
// although it also runs the user guide.
const EditorCommand* FindEditorCommand(int id) {
  const std::vector<EditorCommand>& commands = EditorCommands();
  const auto it = std::find_if(commands.begin(), commands.end(), [id](const EditorCommand& c) { return c.id == id; });
  return it == commands.end() ? nullptr : &*it;
}

// Works in two passes, because the column widths are known only once every row has been collected:
// first the rows as plain text, then the widest key and command, then the padded lines.
wxString ShortcutTableText() {
  struct Row {
    wxString key, command, menu;
  };
  // The headings are an ordinary first row, so they count towards the widths and line up with the
  // rest.
  std::vector<Row> rows{{"Shortcut", "Command", "Menu"}};
  for (const EditorCommand& c : EditorCommands()) {
    // Leaves out commands that can only be reached through a menu. Alias keys are not listed
    // either, so Zoom In appears with Ctrl++ alone.
    if (c.shortcut.empty()) continue;
    // The guide is ASCII: "Rotate 90 Clockwise" for the menu's degree sign.
    wxString name = wxMenuItem::GetLabelText(c.label);
    name.Replace(L"\u00B0", "");
    // The dots only announce a dialog in the menu, so "Open..." is listed as "Open".
    name.Replace("...", "");
    // The title goes through GetLabelText to lose its mnemonic as well: "F&rame" becomes "Frame".
    rows.push_back({c.shortcut, name, wxMenuItem::GetLabelText(CommandMenuTitle(c.menu))});
  }
  size_t keyWidth = 0, commandWidth = 0;
  for (const Row& r : rows) {
    keyWidth = std::max(keyWidth, r.key.length());
    commandWidth = std::max(commandWidth, r.command.length());
  }
  wxString text;
  // Pads the key to its column plus two spaces and the command to its column plus three. The
  // longest key, "Ctrl+Shift+S", has 12 characters, so "Ctrl+N" with 6 is followed by 12 + 2 - 6 =
  // 8 spaces. The lengths are unsigned, and the subtraction cannot wrap because each width is the
  // maximum over these same rows. The menu comes last and is not padded, so lines have no trailing
  // spaces.
  for (const Row& r : rows)
    text += "  " + r.key + wxString(' ', keyWidth + 2 - r.key.length()) + r.command +
            wxString(' ', commandWidth + 3 - r.command.length()) + r.menu + "\n";
  return text;
}
