// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_frame.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <new>
#include <vector>


#include "document/document_names.h"
#include "platform/toolkit.h"
#include "shell/appearance.h"
#include "shell/spr_palette_setting.h"
#include "ui/app_icon.h"
#include "ui/command_ids.h"
#include "ui/commands.h"
#include "ui/creature_preview.h"
#include "ui/plain_menu_item.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"
#include "ui/theme/theme.h"

// The commands are bound from their table (BindCommands); these are the
// window's own events and the recent files, which are no commands.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
  EVT_MENU_RANGE(ID_RECENT_FIRST, ID_RECENT_LAST, MainFrame::OnOpenRecent)
  EVT_CLOSE(MainFrame::OnClose)
  EVT_ACTIVATE(MainFrame::OnActivate)
  EVT_SYS_COLOUR_CHANGED(MainFrame::OnSysColourChanged)
wxEND_EVENT_TABLE()

namespace {

wxSize InitialWindowSize() {
#ifdef wxHAS_DPI_INDEPENDENT_PIXELS
  // GTK 3 and macOS measure windows in device-independent pixels already;
  // scaling by the display factor again would open the window twice as large
  // on a 200 % display.
  const double scale = 1.0;
#else
  const double scale = MainFrame::DisplayScaleFactor();
#endif
  return wxSize(static_cast<int>(scale * 1280 + 0.5), static_cast<int>(scale * 760 + 0.5));
}

}  // namespace

double MainFrame::DisplayScaleFactor() {
  static const double factor = [] {
    if (wxDisplay::GetCount() == 0) return 1.0;
    wxDisplay display(0u);
    double scale = display.GetScaleFactor();
    if (scale > 0) return scale;
    double fromPpi = display.GetPPI().x / 96.0;
    return fromPpi < 1 ? 1.0 : fromPpi;
  }();
  return factor;
}

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, "Tessaloom", wxDefaultPosition, InitialWindowSize(), wxDEFAULT_FRAME_STYLE, "frame"),
      fileHistory(12, ID_RECENT_FIRST) {
  toolBitmapSize = FromDIP(wxSize(20, 20));
  SetIcons(AppIconBundle());

  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    wxString oldPath = config->GetPath();
    config->SetPath("/RecentFiles");
    fileHistory.Load(*config);
    config->SetPath(oldPath);
  }

  BuildMenuBar();
  BuildToolBar();
  // The menu items carry their shortcuts; the keys they cannot show go here.
  std::vector<wxAcceleratorEntry> aliases;
  for (const EditorCommand& command : EditorCommands())
    aliases.insert(aliases.end(), command.aliases.begin(), command.aliases.end());
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(aliases.size()), aliases.data()));

  wxStatusBar* status = CreateStatusBar(3, wxSTB_DEFAULT_STYLE, 0, "status_line");
  const int widths[] = {-2, -1, -2};
  status->SetStatusWidths(3, widths);

  auto* splitter =
      new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
  grid = new SpriteGridPanel(splitter, &document);
  preview = new PreviewPanel(splitter, &document);
  splitter->SetMinimumPaneSize(FromDIP(160));
  splitter->SplitVertically(grid, preview, -FromDIP(560));

  BindCommands();
  BindPanelCallbacks();
  BindBodyPartViews();
  BindPreviewCommands();
  RefreshPasteState();
  UpdateTitle();
  UpdateStatus();
  // Every part laid out at the window's size before GTK first allocates it,
  // not at the few pixels the panes and their scroll bars were created with.
  SendSizeEvent();
  // Under a window manager wx 3.2 holds back the first show of an unrealized
  // window until the decoration sizes are known and then shows it through a
  // size of a few pixels, where GTK lays out the toolbar and the scroll bars
  // at negative widths (criticals at every start). A window realized now is
  // shown once, at its size.
  platform::RealizeWindow(GetHandle());
  ApplyStoredPalette();
}

MainFrame::~MainFrame() = default;

void MainFrame::BuildMenuBar() {
  wxMenu* menus[kCommandMenuCount];
  for (wxMenu*& menu : menus) menu = new wxMenu;
  // The submenu the last item went into, per menu, so a submenu's items
  // follow each other.
  wxString lastSubmenu[kCommandMenuCount];
  wxMenu* submenu = nullptr;
  for (const EditorCommand& command : EditorCommands()) {
    const int m = static_cast<int>(command.menu);
    wxMenu* into = menus[m];
    if (!command.submenu.empty()) {
      if (command.submenu != lastSubmenu[m]) {
        if (command.separatorBefore) into->AppendSeparator();
        submenu = new wxMenu;
        into->AppendSubMenu(submenu, command.submenu, "");
        if (command.id == ID_CLEAR_RECENT) recentMenu = submenu;
      }
      lastSubmenu[m] = command.submenu;
      // The recent files are filled in, Clear Recent Files with them.
      if (submenu != recentMenu) AppendPlainItem(submenu, command.id, command.MenuLabel(), command.kind);
      continue;
    }
    lastSubmenu[m].clear();
    if (command.separatorBefore) into->AppendSeparator();
    AppendPlainItem(into, command.id, command.MenuLabel(), command.kind);
  }
  auto* bar = new wxMenuBar;
  for (int m = 0; m < kCommandMenuCount; ++m) bar->Append(menus[m], CommandMenuTitle(static_cast<CommandMenu>(m)));
  SetMenuBar(bar);
  RebuildRecentMenu();
  const int mode = static_cast<int>(Appearance().mode);
  if (mode >= 0 && mode <= 2) bar->Check(ID_THEME_SYSTEM + mode, true);
}

void MainFrame::BindCommands() {
  for (const EditorCommand& command : EditorCommands()) {
    const auto run = [this, &command](wxCommandEvent& event) { RunCommand(command, event); };
    Bind(wxEVT_MENU, run, command.id);
    if (command.alsoId != wxID_NONE) Bind(wxEVT_MENU, run, command.alsoId);
    if (command.enabled != CommandEnabled::Always || command.update)
      Bind(
          wxEVT_UPDATE_UI, [this, &command](wxUpdateUIEvent& event) { UpdateCommand(command, event); }, command.id);
  }
}

void MainFrame::RunCommand(const EditorCommand& command, wxCommandEvent& event) {
  // The one place a command's running out of memory is caught: an edit makes
  // no change then, so the document is as it was.
  try {
    command.run(*this, event);
  } catch (const std::bad_alloc&) {
    wxMessageBox(OutOfMemoryText(), wxMenuItem::GetLabelText(command.label), wxOK | wxICON_ERROR, this);
    RefreshAfterFrameChange(true);
  }
}

void MainFrame::UpdateCommand(const EditorCommand& command, wxUpdateUIEvent& event) {
  const size_t frames = document.FrameCount();
  const size_t selected = SelectedCount();
  switch (command.enabled) {
    case CommandEnabled::Always: break;
    case CommandEnabled::WithFrames: event.Enable(frames > 0); break;
    case CommandEnabled::WithSeveralFrames: event.Enable(frames > 1); break;
    case CommandEnabled::WithSelection: event.Enable(selected > 0); break;
    case CommandEnabled::WithOneSelected: event.Enable(selected == 1); break;
  }
  if (command.update) command.update(*this, command, event);
}

void MainFrame::BuildToolBar() {
  toolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, "toolbar");
  toolBar->SetToolBitmapSize(toolBitmapSize);
  auto art = [this](const wxArtID& id) { return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, toolBitmapSize); };
  toolBar->AddTool(wxID_NEW, "New", art(wxART_NEW));
  toolBar->AddTool(wxID_OPEN, "Open", art(wxART_FILE_OPEN));
  toolBar->AddTool(wxID_SAVE, "Save", art(wxART_FILE_SAVE));
  toolBar->AddSeparator();
  toolBar->AddTool(ID_IMPORT_FRAMES, "Import", MakeImportIcon(NativeIconColour(), toolBitmapSize));
  toolBar->AddTool(ID_EXPORT_SELECTED, "Export", art(wxART_FILE_SAVE_AS));
  toolBar->AddSeparator();
  toolBar->AddTool(ID_DUPLICATE, "Duplicate", art(wxART_COPY));
  toolBar->AddTool(wxID_DELETE, "Delete", art(wxART_DELETE));
  toolBar->AddSeparator();
  toolBar->AddTool(ID_ZOOM_IN, "Zoom In", art(wxART_PLUS));
  toolBar->AddTool(ID_ZOOM_OUT, "Zoom Out", art(wxART_MINUS));
  toolBar->AddSeparator();
  toolBar->AddTool(ID_USER_GUIDE, "User Guide", MakeHelpIcon(NativeIconColour(), toolBitmapSize));
  SetToolTips();
  toolBar->Realize();
}

void MainFrame::SetToolTips() {
  // "Open (Ctrl+O)": the tool's name and the shortcut its menu item shows,
  // so the two can never disagree.
  wxMenuBar* bar = GetMenuBar();
  for (size_t i = 0; i < toolBar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
    if (!tool || tool->IsSeparator()) continue;
    wxString tip = tool->GetLabel();
    const wxMenuItem* item = bar ? bar->FindItem(tool->GetId()) : nullptr;
    const wxString shortcut = item ? item->GetItemLabel().AfterFirst('\t') : wxString();
    if (!shortcut.empty()) tip += " (" + shortcut + ")";
    toolBar->SetToolShortHelp(tool->GetId(), tip);
  }
}

void MainFrame::BindPanelCallbacks() {
  // A command from a panel runs exactly as if its menu item had been chosen.
  auto runCommand = [this](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
  };
  grid->onSelectionChanged = [this] {
    const int current = grid->Current();
    if (current >= 0 && static_cast<size_t>(current) < document.FrameCount()) {
      preview->ShowFrame(current);
    } else {
      preview->ClearFrame();
    }
    UpdateStatus();
  };
  grid->onActivateFrame = [runCommand](int) { runCommand(ID_REPLACE_FRAME); };
  grid->onContextMenu = [this](int index, const wxPoint& screenPos) { ShowFrameContextMenu(index, screenPos); };
  grid->onFramesReordered = [this] {
    UpdateTitle();
    UpdateStatus();
  };
  grid->onDeleteRequested = [runCommand] { runCommand(wxID_DELETE); };
  grid->onFilesDropped = [this](const std::vector<wxString>& paths, int insertPosition) {
    ImportFiles(paths, insertPosition);
  };
  // Playback moves the grid along without the grid telling the preview back.
  preview->onFrameChanged = [this](int index) {
    // Playing chosen frames keeps them chosen; the grid's current frame follows.
    if (preview->PlaysChosenFrames()) {
      grid->SetCurrentFrame(index);
    } else {
      grid->SetSingleSelection(index, false);
    }
    UpdateStatus();
  };
}

int MainFrame::CurrentFrameIndex() const { return grid ? grid->Current() : -1; }

size_t MainFrame::SelectedCount() const { return grid ? grid->Selection().size() : 0; }

std::vector<size_t> MainFrame::SelectedIndices() const {
  if (!grid) return {};
  return std::vector<size_t>(grid->Selection().begin(), grid->Selection().end());
}

void MainFrame::UpdateTitle() {
  wxString title = document.DisplayName();
  if (document.IsModified()) title += " *";
  SetTitle(title + " - Tessaloom");
}

void MainFrame::UpdateStatus() {
  wxStatusBar* status = GetStatusBar();
  if (!status) return;
  wxString name = document.DisplayName();
  if (document.IsModified()) name += " (modified)";
  status->SetStatusText(name, 0);
  status->SetStatusText(wxString::Format("Format: %s", FormatDisplayName(document.Format())), 1);
  size_t count = document.FrameCount();
  wxString frames = count == 1 ? wxString("1 frame") : wxString::Format("%zu frames", count);
  int current = CurrentFrameIndex();
  if (current >= 0 && static_cast<size_t>(current) < count) {
    const wxImage& image = document.Frames()[current];
    int w = image.IsOk() ? image.GetWidth() : 0;
    int h = image.IsOk() ? image.GetHeight() : 0;
    frames += wxString::Format("  |  frame %d: %d x %d", current, w, h);
  }
  status->SetStatusText(frames, 2);
}

bool NativePartsAreDark() {
  const wxVisualAttributes native = wxToolBar::GetClassDefaultAttributes();
  if (!native.colBg.IsOk() || !native.colFg.IsOk()) return SystemIsDark();
  return RelativeLuminance(native.colBg) < RelativeLuminance(native.colFg);
}

wxColour NativeIconColour() {
  const wxColour text = wxToolBar::GetClassDefaultAttributes().colFg;
  return text.IsOk() ? text : CurrentPalette().iconStroke;
}

void MainFrame::OnAppearance(wxCommandEvent& event) {
  auto mode = static_cast<ThemeMode>(event.GetId() - ID_THEME_SYSTEM);
  AppearanceResult result = SaveAppearance(mode);
  ApplyTheme();
  // A theme that has one variant only (Arc-Dark, or one forced through
  // GTK_THEME) keeps menus, toolbar and buttons as they are whatever is asked.
  const bool nativeLags = mode != ThemeMode::System && NativePartsAreDark() != Appearance().dark;
  if ((result == AppearanceResult::CannotChange || nativeLags) && !appearanceNoticeShown) {
    wxMessageBox("Restart Tessaloom to apply this appearance to menus, dialogs, and window borders.", "Appearance",
                 wxOK | wxICON_INFORMATION, this);
    appearanceNoticeShown = true;
  }
}

void MainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
  AppearanceState& state = Appearance();
  if (state.mode == ThemeMode::System) {
    bool dark = SystemIsDark();
    if (dark != state.dark) {
      state.dark = dark;
      ApplyTheme();
    }
  }
  event.Skip();
}

void MainFrame::ApplyTheme() {
  if (toolBar) {
    // The toolbar is native: its icons take the toolkit's colours in effect,
    // whatever the program's own drawing uses.
    toolBar->SetToolNormalBitmap(ID_USER_GUIDE, MakeHelpIcon(NativeIconColour(), toolBitmapSize));
    toolBar->SetToolNormalBitmap(ID_IMPORT_FRAMES, MakeImportIcon(NativeIconColour(), toolBitmapSize));
  }
  if (grid) grid->ApplyTheme();
  if (preview) preview->ApplyTheme();
  if (creaturePreview) creaturePreview->ApplyTheme();
  Refresh();
}
