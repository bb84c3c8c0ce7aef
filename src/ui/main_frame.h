// The program's only top-level window: menus, toolbar, the frame grid and the
// preview in a splitter, a three-field status bar, and every command.
#pragma once

#include <wx/filehistory.h>
#include <wx/frame.h>

#include "document/sprite_document.h"

class wxMenu;
class wxSplitterWindow;
class wxToolBar;

class MainFrame : public wxFrame {
 public:
  MainFrame();
  ~MainFrame() override;

  SpriteDocument& Document() { return document; }
  wxToolBar* ToolBar() const { return toolBar; }
  wxFileHistory& FileHistory() { return fileHistory; }
  wxMenu* RecentMenu() const { return recentMenu; }

  void UpdateTitle();
  void UpdateStatus();

 private:
  SpriteDocument document;
  wxWindow* grid = nullptr;
  wxWindow* preview = nullptr;
  wxToolBar* toolBar = nullptr;
  wxSize toolBitmapSize;
  wxMenu* recentMenu = nullptr;
  wxFileHistory fileHistory{12, 6100};
  bool appearanceNoticeShown = false;

  wxDECLARE_EVENT_TABLE();
};
