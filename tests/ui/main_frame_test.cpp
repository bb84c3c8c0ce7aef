// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as built: menus, toolbar, status bar, splitter, enabling.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <wx/stattext.h>
#include "command_test_support.h"
#include "fixtures.h"
#include "gui_test.h"
#include "shell/appearance.h"
#include "test_env.h"
#include "ui/command_ids.h"
#include "ui/commands.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"
#include "ui/theme/theme.h"

namespace {

using FramePtr = guitest::WindowPtr<MainFrame>;

FramePtr MakeFrame() { return guitest::Shown(new MainFrame); }

// GTK reads its scale and theme when it starts, so some checks run one test
// of this program afresh with an environment setting.
void ExpectPassesInAFreshRun(const std::string& setting, const std::string& test) {
  const std::string command =
      setting + " '/proc/" + std::to_string(getpid()) + "/exe' --gtest_filter=" + test + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace

// The menu bar is the table of commands: each entry's item stands in its
// menu (and submenu), with its label and shortcut, its kind and no help
// text, after the entries before it and after a separator where it says so;
// nothing else is in the menus but the recent files.
TEST(MainFrameMenus, EveryCommandStandsWhereItsEntrySays) {
  FramePtr frame = MakeFrame();
  for (const char* name : {"/tmp/a.c16", "/tmp/b.s16"}) frame->AddRecentFile(name);
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), static_cast<size_t>(kCommandMenuCount));
  const char* titles[] = {"&File", "&Edit", "F&rame", "&View", "&Playback", "&Options", "&Help"};
  for (int m = 0; m < kCommandMenuCount; ++m) {
    EXPECT_EQ(bar->GetMenuLabel(m), titles[m]);
    EXPECT_EQ(CommandMenuTitle(static_cast<CommandMenu>(m)), titles[m]);
  }

  // Where each item stands: its top menu, the submenu item holding it (or
  // none) and its position among its menu's items.
  struct Place {
    int menu;
    wxMenuItem* parent;
    size_t position;
  };
  std::map<int, Place> places;
  std::vector<wxMenuItem*> unclaimed;
  std::function<void(wxMenu*, int, wxMenuItem*)> walk = [&](wxMenu* menu, int m, wxMenuItem* parent) {
    size_t position = 0;
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSubMenu()) {
        walk(item->GetSubMenu(), m, item);
      } else if (!item->IsSeparator()) {
        places[item->GetId()] = {m, parent, position};
        unclaimed.push_back(item);
      }
      ++position;
    }
  };
  for (int m = 0; m < kCommandMenuCount; ++m) walk(bar->GetMenu(m), m, nullptr);

  // The item, or the submenu it stands in, and what stands before it.
  const auto itemBefore = [](wxMenu* menu, wxMenuItem* item) -> wxMenuItem* {
    const wxMenuItemList& items = menu->GetMenuItems();
    wxMenuItem* before = nullptr;
    for (wxMenuItem* each : items) {
      if (each == item) return before;
      before = each;
    }
    return nullptr;
  };
  std::map<std::pair<int, wxMenuItem*>, size_t> lastPosition;
  for (const EditorCommand& command : EditorCommands()) {
    SCOPED_TRACE(std::string(command.MenuLabel().utf8_str()));
    wxMenuItem* item = bar->FindItem(command.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), command.MenuLabel());
    EXPECT_EQ(item->GetHelp(), "");
    EXPECT_EQ(item->GetKind(), command.kind);
    const Place place = places.at(command.id);
    EXPECT_EQ(place.menu, static_cast<int>(command.menu));
    if (command.submenu.empty()) {
      EXPECT_EQ(place.parent, nullptr);
    } else {
      ASSERT_NE(place.parent, nullptr);
      EXPECT_EQ(place.parent->GetItemLabel(), command.submenu);
    }
    unclaimed.erase(std::remove(unclaimed.begin(), unclaimed.end(), item), unclaimed.end());
    if (command.id == ID_CLEAR_RECENT) continue;  // after the recent files, which come and go
    // In table order within its menu or submenu.
    const auto key = std::make_pair(place.menu, place.parent);
    if (lastPosition.count(key)) {
      EXPECT_GT(place.position, lastPosition[key]);
    }
    const bool firstOfSubmenu = place.parent && !lastPosition.count(key);
    lastPosition[key] = place.position;
    // The separator before it, or before its submenu.
    wxMenuItem* standing = place.parent ? place.parent : item;
    if (place.parent && !firstOfSubmenu) standing = item;
    wxMenuItem* before = itemBefore(standing->GetMenu(), standing);
    if (place.parent && !firstOfSubmenu) {
      EXPECT_FALSE(before && before->IsSeparator());
    } else {
      EXPECT_EQ(before && before->IsSeparator(), command.separatorBefore);
    }
  }
  // What no entry claims is the recent files, newest first.
  ASSERT_EQ(unclaimed.size(), 2u);
  EXPECT_EQ(unclaimed[0]->GetId(), ID_RECENT_FIRST);
  EXPECT_EQ(unclaimed[1]->GetId(), ID_RECENT_FIRST + 1);
  EXPECT_EQ(places.at(ID_RECENT_FIRST).parent->GetItemLabel(), "Open &Recent");
}

// The mnemonic letter of a label, lower case; 0 for none ("&&" is a literal &).
wxChar Mnemonic(const wxString& label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    return wxTolower(label[i + 1]);
  }
  return 0;
}

// Every letter used twice among a menu's items, and in its submenus.
void CollectRepeatedMnemonics(wxMenu* menu, const wxString& path, std::vector<wxString>& repeated) {
  std::map<wxChar, wxString> seen;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const wxString label = item->GetItemLabel().BeforeFirst('\t');
    if (wxChar letter = Mnemonic(label)) {
      auto [it, added] = seen.emplace(letter, label);
      if (!added) repeated.push_back(path + ": " + it->second + " and " + label);
    }
    if (item->IsSubMenu()) CollectRepeatedMnemonics(item->GetSubMenu(), path + " > " + label, repeated);
  }
}

TEST(MainFrameMenus, NoMenuRepeatsAMnemonic) {
  FramePtr frame = MakeFrame();
  // A long recent list with ampersands must not add mnemonics either.
  for (const char* name : {"a&b.c16", "Tom & Jerry.s16", "x.s32"}) frame->AddRecentFile(wxString("/tmp/") + name);
  wxMenuBar* bar = frame->GetMenuBar();
  std::vector<wxString> repeated;
  std::map<wxChar, wxString> titles;
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    const wxString title = bar->GetMenuLabel(m);
    if (wxChar letter = Mnemonic(title)) {
      auto [it, added] = titles.emplace(letter, title);
      if (!added) repeated.push_back("menu bar: " + it->second + " and " + title);
    }
    CollectRepeatedMnemonics(bar->GetMenu(m), title, repeated);
  }
  EXPECT_EQ(Mnemonic("Tom && Jerry"), 0);
  EXPECT_EQ(Mnemonic("Export A&ll Frames..."), 'l');
  for (const wxString& clash : repeated) ADD_FAILURE() << "repeated mnemonic in " << clash;
}

TEST(MainFrameMenus, RadioGroupsStartWithTheirDefaults) {
  FramePtr frame = MakeFrame();
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_TRUE(bar->FindItem(ID_PIXEL_565)->IsRadio());
  EXPECT_TRUE(bar->IsChecked(ID_PIXEL_565));
  EXPECT_FALSE(bar->IsChecked(ID_PIXEL_555));
  EXPECT_EQ(bar->FindItem(ID_PIXEL_555)->GetItemLabel(), "RGB 555");
  EXPECT_EQ(bar->FindItem(ID_PIXEL_565)->GetItemLabel(), "RGB 565 (default)");
  EXPECT_EQ(bar->FindItem(ID_THEME_SYSTEM)->GetItemLabel(), "Match &System");
  EXPECT_EQ(bar->FindItem(ID_THEME_LIGHT)->GetItemLabel(), "&Light");
  EXPECT_EQ(bar->FindItem(ID_THEME_DARK)->GetItemLabel(), "&Dark");
  EXPECT_TRUE(bar->IsChecked(ID_THEME_SYSTEM));
}

TEST(MainFrameToolBar, ToolsInOrderWithSharedIds) {
  FramePtr frame = MakeFrame();
  wxToolBar* tools = frame->ToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetName(), "toolbar");
  struct Tool {
    int id;
    const char* label;
    const char* tip;  // the name and the menu item's shortcut
  };
  const Tool expected[] = {{wxID_NEW, "New", "New (Ctrl+N)"},
                           {wxID_OPEN, "Open", "Open (Ctrl+O)"},
                           {wxID_SAVE, "Save", "Save (Ctrl+S)"},
                           {wxID_SEPARATOR, "", ""},
                           {ID_IMPORT_FRAMES, "Import", "Import (Ctrl+I)"},
                           {ID_EXPORT_SELECTED, "Export", "Export (Ctrl+E)"},
                           {wxID_SEPARATOR, "", ""},
                           {ID_DUPLICATE, "Duplicate", "Duplicate (Ctrl+D)"},
                           {wxID_DELETE, "Delete", "Delete (Del)"},
                           {wxID_SEPARATOR, "", ""},
                           {ID_ZOOM_IN, "Zoom In", "Zoom In (Ctrl++)"},
                           {ID_ZOOM_OUT, "Zoom Out", "Zoom Out (Ctrl+-)"},
                           {wxID_SEPARATOR, "", ""},
                           {ID_USER_GUIDE, "User Guide", "User Guide (F1)"}};
  ASSERT_EQ(tools->GetToolsCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
    SCOPED_TRACE(expected[i].label);
    if (expected[i].id == wxID_SEPARATOR) {
      EXPECT_TRUE(tool->IsSeparator());
      continue;
    }
    EXPECT_EQ(tool->GetId(), expected[i].id);
    EXPECT_EQ(tool->GetLabel(), expected[i].label);
    EXPECT_EQ(tool->GetShortHelp(), expected[i].tip);
    EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
  }
  // Import has an icon of its own, not Open's.
  const wxImage open = tools->FindById(wxID_OPEN)->GetNormalBitmap().ConvertToImage();
  const wxImage import = tools->FindById(ID_IMPORT_FRAMES)->GetNormalBitmap().ConvertToImage();
  ASSERT_TRUE(open.IsOk() && import.IsOk());
  EXPECT_FALSE(open.GetSize() == import.GetSize() &&
               std::equal(open.GetData(), open.GetData() + open.GetWidth() * open.GetHeight() * 3, import.GetData()));
}

TEST(MainFrameLayout, StatusBarSplitterAndSize) {
  FramePtr frame = MakeFrame();
  EXPECT_EQ(frame->GetName(), "frame");
  wxStatusBar* status = frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetFieldsCount(), 3);
  EXPECT_EQ(status->GetName(), "status_line");
  EXPECT_EQ(status->GetStatusWidth(0), -2);
  EXPECT_EQ(status->GetStatusWidth(1), -1);
  EXPECT_EQ(status->GetStatusWidth(2), -2);

  auto* splitter = wxDynamicCast(wxWindow::FindWindowByName("splitter", frame.get()), wxSplitterWindow);
  ASSERT_NE(splitter, nullptr);
  EXPECT_TRUE(splitter->IsSplit());
  EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(splitter->GetMinimumPaneSize(), frame->FromDIP(160));
  EXPECT_EQ(splitter->GetSashGravity(), 0.0);
  EXPECT_TRUE(splitter->HasFlag(wxSP_LIVE_UPDATE));
}

// Also run by the next test under a doubled display scale.
TEST(MainFrameLayout, OpensAt1280By760DeviceIndependentPixels) {
  FramePtr frame = MakeFrame();
  guitest::Pump();
  EXPECT_EQ(frame->GetSize(), frame->FromDIP(wxSize(1280, 760)));
  // The preview pane starts 560 wide (the sash takes its own few pixels); the
  // grid takes the rest and keeps its width when the window grows.
  auto* splitter = wxDynamicCast(wxWindow::FindWindowByName("splitter", frame.get()), wxSplitterWindow);
  ASSERT_NE(splitter, nullptr);
  EXPECT_NEAR(frame->Preview()->GetSize().x + splitter->GetSashSize(), frame->FromDIP(560), 2);
  const int gridWidth = frame->Grid()->GetSize().x;
  const int previewWidth = frame->Preview()->GetSize().x;
  frame->SetSize(frame->GetSize() + wxSize(frame->FromDIP(200), 0));
  guitest::Pump();
  EXPECT_EQ(frame->Grid()->GetSize().x, gridWidth);
  EXPECT_EQ(frame->Preview()->GetSize().x, previewWidth + frame->FromDIP(200));
}

TEST(MainFrameLayout, SizeHoldsAtDoubleDisplayScale) {
  if (wxGetenv("GDK_SCALE")) GTEST_SKIP() << "already the scaled run";
  // GTK reads the scale when it starts, so the window is checked in a fresh
  // run of this program.
  ExpectPassesInAFreshRun("GDK_SCALE=2", "MainFrameLayout.OpensAt1280By760DeviceIndependentPixels");
}

TEST(MainFrameState, NewDocumentTitleStatusAndEnabling) {
  FramePtr frame = MakeFrame();
  EXPECT_EQ(frame->GetTitle(), "Untitled - Tessaloom");
  wxStatusBar* status = frame->GetStatusBar();
  EXPECT_EQ(status->GetStatusText(0), "Untitled");
  EXPECT_EQ(status->GetStatusText(1), "Format: S32");
  EXPECT_EQ(status->GetStatusText(2), "0 frames");

  for (int id :
       std::initializer_list<int>{wxID_SAVE, wxID_SAVEAS, ID_EXPORT_ALL, ID_EXPORT_SELECTED, wxID_DELETE, ID_DUPLICATE,
                                  ID_MOVE_UP, ID_MOVE_DOWN, ID_REPLACE_FRAME, ID_SLICE, wxID_UNDO, wxID_REDO}) {
    EXPECT_FALSE(guitest::IsCommandEnabled(frame.get(), id)) << id;
  }
  for (int id : std::initializer_list<int>{wxID_NEW, wxID_OPEN, wxID_EXIT, wxID_SELECTALL, ID_IMPORT_FRAMES,
                                           ID_HSL_TO_TINT, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_FIT, ID_PIXEL_565,
                                           ID_THEME_DARK, ID_USER_GUIDE, wxID_ABOUT}) {
    EXPECT_TRUE(guitest::IsCommandEnabled(frame.get(), id)) << id;
  }
  // The toolbar follows the same rules once the window has processed its
  // update-UI events.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(frame->ToolBar()->GetToolEnabled(wxID_SAVE));
  EXPECT_FALSE(frame->ToolBar()->GetToolEnabled(wxID_DELETE));
  EXPECT_TRUE(frame->ToolBar()->GetToolEnabled(wxID_OPEN));
}

TEST(MainFrameState, TitleAndStatusShowModifiedAndFormat) {
  FramePtr frame = MakeFrame();
  SpriteDocument& document = frame->Document();
  document.SetPath("/some/folder/norn.c16");
  document.SetFormat(SpriteFormat::C16);
  document.SetModified(true);
  frame->UpdateTitle();
  frame->UpdateStatus();
  EXPECT_EQ(frame->GetTitle(), "norn.c16 * - Tessaloom");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "norn.c16 (modified)");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Format: C16");

  const std::pair<SpriteFormat, const char*> names[] = {
      {SpriteFormat::S16, "Format: S16"},     {SpriteFormat::S32, "Format: S32"},
      {SpriteFormat::BMP, "Format: BMP"},     {SpriteFormat::BLK, "Format: BLK"},
      {SpriteFormat::BLK32, "Format: BLK32"}, {SpriteFormat::None, "Format: Unknown"}};
  for (const auto& [format, text] : names) {
    document.SetFormat(format);
    frame->UpdateStatus();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), text);
  }
}

TEST(MainFrameAppearance, MenuChoiceIsStoredAndSwitchesThePalette) {
  const wxString path = wxString(testenv::MakeTempDir("theme")) + "/preferences.ini";
  delete wxConfigBase::Set(new wxFileConfig("", "", path, "", wxCONFIG_USE_LOCAL_FILE));
  FramePtr frame = MakeFrame();
  // The tests force the light Adwaita through GTK_THEME, so native parts
  // cannot turn dark: the restart notice says so, once.
  ASSERT_FALSE(NativePartsAreDark());
  wxTEST_DIALOG(guitest::SendCommand(frame.get(), ID_THEME_DARK),
                cmdtest::ExpectMessage(
                    "Appearance", "Restart Tessaloom to apply this appearance to menus, dialogs, and window borders.",
                    wxOK | wxICON_INFORMATION));
  EXPECT_EQ(Appearance().mode, ThemeMode::Dark);
  EXPECT_TRUE(Appearance().dark);
  EXPECT_TRUE(frame->AppearanceNoticeShown());
  guitest::SendCommand(frame.get(), ID_THEME_DARK);  // no second notice
  guitest::SendCommand(frame.get(), ID_THEME_LIGHT);
  EXPECT_FALSE(Appearance().dark);
  wxFileConfig onDisk("", "", path, "", wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(onDisk.Read("/Appearance/Theme", ""), "light");

  // A system change matters only when following the system.
  Appearance().dark = true;
  wxSysColourChangedEvent changed;
  frame->GetEventHandler()->ProcessEvent(changed);
  EXPECT_TRUE(Appearance().dark);
  guitest::SendCommand(frame.get(), ID_THEME_SYSTEM);
  Appearance().dark = !SystemIsDark();
  frame->GetEventHandler()->ProcessEvent(changed);
  EXPECT_EQ(Appearance().dark, SystemIsDark());
  delete wxConfigBase::Set(nullptr);
}

TEST(MainFrameProcess, StartsWithoutGtkCriticalsOrWarnings) {
  // The program itself, with a file, on a display of its own: alone, and
  // under a window manager (openbox, when installed), where wx shows the
  // first window differently. Its stderr must hold no GTK complaint, and it
  // must not have loaded the GL driver (Xvfb offers one).
  const std::string dir = testenv::MakeTempDir("start");
  const std::string sprite = dir + "/walk.png";
  ASSERT_TRUE(wxImage(8, 8).SaveFile(sprite, wxBITMAP_TYPE_PNG));
  const std::string script = dir + "/start.sh";
  {
    std::FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        // A display of its own that never resets between clients, each step
        // waited for rather than slept: under load every one takes longer.
        "d=$1; exe=$2; sprite=$3; manager=$4\n"
        "wait_for() { n=$1; shift; for i in $(seq $n); do \"$@\" && return 0; sleep 0.1; done; return 1; }\n"
        "Xvfb -displayfd 1 -noreset -screen 0 1600x1200x24 -nolisten tcp >\"$d/display\" 2>\"$d/xvfb\" & x=$!\n"
        "wait_for 200 test -s \"$d/display\" || { echo 'no display'; cat \"$d/xvfb\"; }\n"
        "export DISPLAY=:$(cat \"$d/display\")\n"
        "wait_for 600 xdpyinfo >/dev/null 2>&1 || { echo 'display not answering'; cat \"$d/xvfb\"; }\n"
        "w=\n"
        "if [ -n \"$manager\" ]; then \"$manager\" >/dev/null 2>&1 & w=$!\n"
        "  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; }\n"
        "  wait_for 200 managed || echo 'no window manager'\n"
        "fi\n"
        "\"$exe\" \"$sprite\" >/dev/null 2>\"$d/stderr\" & p=$!\n"
        "shown() { kill -0 $p 2>/dev/null && xwininfo -root -tree 2>/dev/null | grep -q 'walk.png'; }\n"
        "if wait_for 300 shown; then sleep 1; fi\n"
        "if shown; then echo running\n"
        "  grep -q -E 'lib(GL|GLX|EGL)[.]so' /proc/$p/maps && echo 'GL loaded'; fi\n"
        "kill $p; wait $p\n"
        "[ -n \"$w\" ] && kill $w\n"
        "kill $x; wait\n"
        "cat \"$d/stderr\"\n",
        file);
    std::fclose(file);
  }
  for (const char* manager : {"", "openbox"}) {
    if (*manager && std::system("command -v openbox >/dev/null 2>&1") != 0) continue;
    SCOPED_TRACE(*manager ? manager : "no window manager");
    const std::string command =
        "sh '" + script + "' '" + dir + "' '" TESSALOOM_EXE "' '" + sprite + "' '" + manager + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    // Its window was on screen, the program still running: it did start. It draws without
    // OpenGL, so the system's GL driver is never loaded.
    EXPECT_NE(output.find("running"), std::string::npos) << output;
    EXPECT_EQ(output.find("GL loaded"), std::string::npos) << output;
    EXPECT_EQ(output.find("Gtk-"), std::string::npos) << output;
    EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << output;
  }
}

// The editor itself, started on this test's display with a settings file
// that is no text: it moves the file aside and says so in a box over its
// window, once; the next start says nothing and opens its file.
TEST(MainFrameProcess, SaysOnceAtStartThatItMovedDamagedSettingsAside) {
  const std::string home = testenv::MakeTempDir("start-home");
  const std::string folder = home + "/data/Tessaloom";
  ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  ASSERT_TRUE(fixtures::WriteFileBytes(folder + "/preferences.ini", {'[', 'A', ']', 0, '\n'}));
  // A name no other test's window has.
  const std::string picture = home + "/start-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG));
  // Started on picture, until a window titled `until` is up (or 30 s); the
  // titles on the display at that moment, and the editor stopped.
  const auto titlesAtStart = [&](const std::string& until) {
    const std::string command = "XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home + "/cache' '" +
                                TESSALOOM_EXE + "' '" + picture + "' >/dev/null 2>&1 & p=$!\n" +
                                "for i in $(seq 300); do t=$(xwininfo -root -tree 2>/dev/null)\n" +
                                "  printf '%s' \"$t\" | grep -qF '\"" + until + "\"' && break; sleep 0.1; done\n" +
                                "printf '%s\\n' \"$t\" | grep -o '\"[^\"]*\"' | sort -u\n" +
                                "kill $p; wait $p 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pipe) pclose(pipe);
    return output;
  };
  const std::string opened = "start-" + std::to_string(getpid()) + ".png - Tessaloom";
  const std::string first = titlesAtStart("Settings Moved Aside");
  EXPECT_NE(first.find("\"Settings Moved Aside\""), std::string::npos) << first;
  wxArrayString aside;
  wxDir::GetAllFiles(folder, &aside, "preferences.ini.damaged-*", wxDIR_FILES);
  EXPECT_EQ(aside.size(), 1u);
  const std::string second = titlesAtStart(opened);
  EXPECT_NE(second.find("\"" + opened + "\""), std::string::npos) << second;
  EXPECT_EQ(second.find("\"Settings Moved Aside\""), std::string::npos) << second;
}

// Text and icons against what they are drawn on, in this process's GTK theme
// (light; the run below repeats it dark) and each of the program's modes.
TEST(MainFrameAppearance, TextAndIconsKeepAContrastOfAtLeastFourAndAHalf) {
  FramePtr frame = MakeFrame();
  frame->Document().InsertFrames({wxImage(8, 8)}, 0);
  frame->Grid()->RefreshFrames(false);
  for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
    SCOPED_TRACE(ThemeModeWord(mode));
    {
      guitest::AnswerAnyDialog anyNotice;
      SaveAppearance(mode);
      frame->ApplyTheme();
    }
    const ThemePalette& palette = CurrentPalette();
    // Ours on ours: grid labels and the empty grid's hint.
    EXPECT_GE(ContrastRatio(palette.text, frame->Grid()->GetBackgroundColour()), 4.5);
    // Native on native: the rate and zoom labels on the preview's bar, the
    // status bar, and the toolbar icons drawn in the toolbar's text colour.
    wxWindow* rate = frame->Preview()->RateLabel();
    EXPECT_GE(ContrastRatio(rate->GetForegroundColour(), rate->GetParent()->GetBackgroundColour()), 4.5);
    wxWindow* zoom = frame->Preview()->ZoomLabel();
    EXPECT_GE(ContrastRatio(zoom->GetForegroundColour(), zoom->GetParent()->GetBackgroundColour()), 4.5);
    EXPECT_GE(ContrastRatio(NativeIconColour(), frame->ToolBar()->GetBackgroundColour()), 4.5);
    wxWindow* status = frame->GetStatusBar();
    EXPECT_GE(ContrastRatio(status->GetForegroundColour(), status->GetBackgroundColour()), 4.5);
  }
  SaveAppearance(ThemeMode::System);
}

TEST(MainFrameAppearance, ReadableUnderADarkGtkThemeToo) {
  if (wxString(wxGetenv("GTK_THEME")) == "Adwaita:dark") GTEST_SKIP() << "already the dark run";
  ExpectPassesInAFreshRun("GTK_THEME=Adwaita:dark", "MainFrameAppearance.TextAndIcons*");
}
