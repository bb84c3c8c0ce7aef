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

#include <iterator>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "document/document_names.h"
#include "shell/appearance.h"
#include "shell/spr_palette_setting.h"
#include "ui/app_icon.h"
#include "ui/command_ids.h"
#include "ui/creature_preview.h"
#include "ui/plain_menu_item.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"
#include "ui/theme/theme.h"

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
  EVT_MENU(wxID_NEW, MainFrame::OnNew)
  EVT_MENU(wxID_OPEN, MainFrame::OnOpen)
  EVT_MENU(wxID_SAVE, MainFrame::OnSave)
  EVT_MENU(wxID_SAVEAS, MainFrame::OnSaveAs)
  EVT_MENU(ID_EXPORT_SELECTED, MainFrame::OnExportSelected)
  EVT_MENU(ID_EXPORT_ALL, MainFrame::OnExportAll)
  EVT_MENU(ID_IMPORT_FRAMES, MainFrame::OnImportFrames)
  EVT_MENU(ID_REPLACE_FRAME, MainFrame::OnReplaceFrame)
  EVT_MENU(wxID_DELETE, MainFrame::OnDelete)
  EVT_MENU(ID_DUPLICATE, MainFrame::OnDuplicate)
  EVT_MENU(ID_MOVE_UP, MainFrame::OnMoveUp)
  EVT_MENU(ID_MOVE_DOWN, MainFrame::OnMoveDown)
  EVT_MENU(ID_SLICE, MainFrame::OnSlice)
  EVT_MENU(ID_HSL_TO_TINT, MainFrame::OnHslToTint)
  EVT_MENU_RANGE(ID_FLIP_HORIZONTAL, ID_TRIM_COMMON, MainFrame::OnTransform)
  EVT_MENU(wxID_CUT, MainFrame::OnCut)
  EVT_MENU(wxID_COPY, MainFrame::OnCopy)
  EVT_MENU(wxID_PASTE, MainFrame::OnPaste)
  EVT_MENU(ID_EXPORT_ANIMATION, MainFrame::OnExportAnimation)
  EVT_MENU(ID_EXPORT_SHEET, MainFrame::OnExportSheet)
  EVT_MENU(wxID_UNDO, MainFrame::OnUndo)
  EVT_MENU(wxID_REDO, MainFrame::OnRedo)
  EVT_MENU(wxID_SELECTALL, MainFrame::OnSelectAll)
  EVT_MENU(ID_ZOOM_IN, MainFrame::OnZoomIn)
  EVT_MENU(ID_ZOOM_OUT, MainFrame::OnZoomOut)
  EVT_MENU(ID_ZOOM_FIT, MainFrame::OnZoomFit)
  EVT_MENU(ID_PIXEL_565, MainFrame::OnPixelFormat)
  EVT_MENU(ID_PIXEL_555, MainFrame::OnPixelFormat)
  EVT_MENU_RANGE(ID_THEME_SYSTEM, ID_THEME_DARK, MainFrame::OnAppearance)
  EVT_MENU(ID_SPR_PALETTE_FILE, MainFrame::OnSprPaletteFile)
  EVT_MENU(ID_SPR_PALETTE_STANDARD, MainFrame::OnSprPaletteStandard)
  EVT_MENU_RANGE(ID_RECENT_FIRST, ID_RECENT_LAST, MainFrame::OnOpenRecent)
  EVT_MENU(ID_CLEAR_RECENT, MainFrame::OnClearRecent)
  EVT_MENU(ID_USER_GUIDE, MainFrame::OnUserGuide)
  EVT_MENU(wxID_HELP, MainFrame::OnUserGuide)
  EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
  EVT_MENU(wxID_EXIT, MainFrame::OnExit)
  EVT_CLOSE(MainFrame::OnClose)
  EVT_ACTIVATE(MainFrame::OnActivate)
  EVT_SYS_COLOUR_CHANGED(MainFrame::OnSysColourChanged)
  EVT_UPDATE_UI_RANGE(5000, 6064, MainFrame::OnUpdateUI)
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
  // Aliases the menu cannot show: Ctrl+= (Ctrl++ needs Shift on most
  // layouts) and the keypad's plus and minus, with or without Ctrl.
  wxAcceleratorEntry aliases[] = {
      {wxACCEL_CTRL, '=', ID_ZOOM_IN},
      {wxACCEL_NORMAL, WXK_NUMPAD_ADD, ID_ZOOM_IN},
      {wxACCEL_CTRL, WXK_NUMPAD_ADD, ID_ZOOM_IN},
      {wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT, ID_ZOOM_OUT},
      {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, ID_ZOOM_OUT},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(aliases)), aliases));

  wxStatusBar* status = CreateStatusBar(3, wxSTB_DEFAULT_STYLE, 0, "status_line");
  const int widths[] = {-2, -1, -2};
  status->SetStatusWidths(3, widths);

  auto* splitter =
      new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
  grid = new SpriteGridPanel(splitter, &document);
  preview = new PreviewPanel(splitter, &document);
  splitter->SetMinimumPaneSize(FromDIP(160));
  splitter->SplitVertically(grid, preview, -FromDIP(560));

  BindPanelCallbacks();
  BindBodyPartViews();
  BindPreviewCommands();
  RefreshPasteState();
  UpdateTitle();
  UpdateStatus();
  // Every part laid out at the window's size before GTK first allocates it,
  // not at the few pixels the panes and their scroll bars were created with.
  SendSizeEvent();
#ifdef __WXGTK__
  // Under a window manager wx 3.2 holds back the first show of an unrealized
  // window until the decoration sizes are known and then shows it through a
  // size of a few pixels, where GTK lays out the toolbar and the scroll bars
  // at negative widths (criticals at every start). A window realized now is
  // shown once, at its size.
  gtk_widget_realize(GetHandle());
#endif
  ApplyStoredPalette();
}

MainFrame::~MainFrame() = default;

void MainFrame::BuildMenuBar() {
  auto* file = new wxMenu;
  AppendPlainItem(file, wxID_NEW, "&New\tCtrl+N");
  AppendPlainItem(file, wxID_OPEN, "&Open...\tCtrl+O");
  recentMenu = new wxMenu;
  file->AppendSubMenu(recentMenu, "Open &Recent", "");
  RebuildRecentMenu();
  AppendPlainItem(file, wxID_SAVE, "&Save\tCtrl+S");
  AppendPlainItem(file, wxID_SAVEAS, "Save &As...\tCtrl+Shift+S");
  file->AppendSeparator();
  AppendPlainItem(file, ID_IMPORT_FRAMES, "&Import Frames...\tCtrl+I");
  AppendPlainItem(file, ID_EXPORT_SELECTED, "&Export Selected Frames...\tCtrl+E");
  AppendPlainItem(file, ID_EXPORT_ALL, "Export A&ll Frames...");
  AppendPlainItem(file, ID_EXPORT_ANIMATION, "Export Ani&mation...\tCtrl+Shift+E");
  AppendPlainItem(file, ID_EXPORT_SHEET, "Export Shee&t...\tCtrl+Alt+E");
  file->AppendSeparator();
  AppendPlainItem(file, wxID_EXIT, "E&xit\tCtrl+Q");

  auto* edit = new wxMenu;
  AppendPlainItem(edit, wxID_UNDO, "&Undo\tCtrl+Z");
  AppendPlainItem(edit, wxID_REDO, "&Redo\tCtrl+Shift+Z");
  edit->AppendSeparator();
  AppendPlainItem(edit, wxID_CUT, "Cu&t\tCtrl+X");
  AppendPlainItem(edit, wxID_COPY, "&Copy\tCtrl+C");
  AppendPlainItem(edit, wxID_PASTE, "&Paste\tCtrl+V");
  edit->AppendSeparator();
  AppendPlainItem(edit, ID_DUPLICATE, "&Duplicate\tCtrl+D");
  AppendPlainItem(edit, wxID_DELETE, "De&lete\tDel");
  AppendPlainItem(edit, wxID_SELECTALL, "Select &All\tCtrl+A");

  auto* frame = new wxMenu;
  AppendPlainItem(frame, ID_REPLACE_FRAME, "&Replace Frame Image...");
  AppendPlainItem(frame, ID_MOVE_UP, "Move &Up\tCtrl+[");
  AppendPlainItem(frame, ID_MOVE_DOWN, "Move &Down\tCtrl+]");
  frame->AppendSeparator();
  AppendPlainItem(frame, ID_FLIP_HORIZONTAL, "&Flip Horizontal\tCtrl+Shift+H");
  AppendPlainItem(frame, ID_FLIP_VERTICAL, "Flip &Vertical\tCtrl+Shift+V");
  AppendPlainItem(frame, ID_ROTATE_CLOCKWISE, L"R&otate 90\u00B0 Clockwise\tCtrl+R");
  AppendPlainItem(frame, ID_ROTATE_ANTICLOCKWISE, L"Rotate 90\u00B0 &Anticlockwise\tCtrl+Shift+R");
  AppendPlainItem(frame, ID_TRIM, "&Trim\tCtrl+T");
  AppendPlainItem(frame, ID_TRIM_COMMON, "Trim to &Common Bounds\tCtrl+Shift+T");
  frame->AppendSeparator();
  AppendPlainItem(frame, ID_SLICE, "&Slice Into Frames...");
  AppendPlainItem(frame, ID_HSL_TO_TINT, "&HSL to TINT...");
  frame->AppendSeparator();
  auto* pixel = new wxMenu;
  AppendPlainItem(pixel, ID_PIXEL_565, "RGB 565 (default)", wxITEM_RADIO);
  AppendPlainItem(pixel, ID_PIXEL_555, "RGB 555", wxITEM_RADIO);
  frame->AppendSubMenu(pixel, "16-bit &Pixel Format", "");

  auto* view = new wxMenu;
  AppendPlainItem(view, ID_ZOOM_IN, "Zoom &In\tCtrl++");
  AppendPlainItem(view, ID_ZOOM_OUT, "Zoom &Out\tCtrl+-");
  AppendPlainItem(view, ID_ZOOM_FIT, "Zoom to &Fit\tCtrl+0");
  view->AppendSeparator();
  AppendPlainItem(view, ID_SHOW_POINTS, "Attachment &Points", wxITEM_CHECK);
  AppendPlainItem(view, ID_CREATURE_PREVIEW, "&Creature Preview");
  AppendPreviewItems(view);
  view->AppendSeparator();
  auto* appearance = new wxMenu;
  AppendPlainItem(appearance, ID_THEME_SYSTEM, "Match &System", wxITEM_RADIO);
  AppendPlainItem(appearance, ID_THEME_LIGHT, "&Light", wxITEM_RADIO);
  AppendPlainItem(appearance, ID_THEME_DARK, "&Dark", wxITEM_RADIO);
  int mode = static_cast<int>(Appearance().mode);
  if (mode >= 0 && mode <= 2) appearance->Check(ID_THEME_SYSTEM + mode, true);
  view->AppendSubMenu(appearance, "&Appearance", "");

  auto* options = new wxMenu;
  AppendPlainItem(options, ID_SPR_PALETTE_STANDARD, "&Standard SPR Palette", wxITEM_CHECK);
  AppendPlainItem(options, ID_SPR_PALETTE_FILE, "Choose SPR &Palette...");

  auto* help = new wxMenu;
  AppendPlainItem(help, ID_USER_GUIDE, "&User Guide\tF1");
  help->AppendSeparator();
  AppendPlainItem(help, wxID_ABOUT, "&About Tessaloom");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  bar->Append(frame, "F&rame");
  bar->Append(view, "&View");
  bar->Append(BuildPlaybackMenu(), "&Playback");
  bar->Append(options, "&Options");
  bar->Append(help, "&Help");
  SetMenuBar(bar);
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

namespace {

// "&Undo Delete Frames\tCtrl+Z": the command, what it would undo or redo, and
// its shortcut.
wxString StepLabel(const wxString& command, wxString step, const wxString& shortcut) {
  step.Replace("&", "&&");
  return (step.empty() ? command : command + " " + step) + "\t" + shortcut;
}

}  // namespace

void MainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
  const bool hasFrames = document.FrameCount() > 0;
  const size_t selected = SelectedCount();
  if (event.GetId() == ID_SPR_PALETTE_STANDARD) {
    event.Check(StoredSprPaletteFile().empty());
    return;
  }
  switch (event.GetId()) {
    case wxID_SAVE:
    case wxID_SAVEAS:
    case ID_EXPORT_ALL:
    case ID_EXPORT_ANIMATION:
    case ID_EXPORT_SHEET: event.Enable(hasFrames); break;
    case wxID_PASTE:
      pasteAvailable = ClipboardHasImage();
      event.Enable(pasteAvailable);
      break;
    case wxID_UNDO:
      event.Enable(document.CanUndo());
      event.SetText(StepLabel("&Undo", document.UndoName(), "Ctrl+Z"));
      break;
    case wxID_REDO:
      event.Enable(document.CanRedo());
      event.SetText(StepLabel("&Redo", document.RedoName(), "Ctrl+Shift+Z"));
      break;
    case wxID_DELETE:
    case ID_EXPORT_SELECTED:
    case ID_DUPLICATE:
    case wxID_CUT:
    case wxID_COPY:
    case ID_FLIP_HORIZONTAL:
    case ID_FLIP_VERTICAL:
    case ID_ROTATE_CLOCKWISE:
    case ID_ROTATE_ANTICLOCKWISE:
    case ID_TRIM:
    case ID_TRIM_COMMON:
    case ID_MOVE_UP:
    case ID_MOVE_DOWN: event.Enable(selected > 0); break;
    case ID_REPLACE_FRAME:
    case ID_SLICE: event.Enable(selected == 1); break;
    default: event.Skip(); break;
  }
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
