// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: command line, start-up and exit.
#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/string.h>

class MainFrame;

class TessaloomApp : public wxApp {
 public:
  ~TessaloomApp() override;
  bool OnInit() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  // Running out of memory outside a command (a drag in the grid, a paint):
  // said once, and the editor goes on. Anything else ends it as before.
  bool OnExceptionInMainLoop() override;

 private:
  MainFrame* mainFrame = nullptr;
  wxString fileToOpen;
};

wxDECLARE_APP(TessaloomApp);
