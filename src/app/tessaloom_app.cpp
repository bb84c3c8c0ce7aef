// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tessaloom_app.h"

#include <wx/config.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/document_names.h"
#include "formats/file_io.h"
#include "formats/picture_decode.h"
#include "formats/registry.h"
#include "platform/toolkit.h"
#include "shell/appearance.h"
#include "shell/settings.h"
#include "ui/file_failure.h"
#include "ui/main_frame.h"
#include "version.h"

#ifdef __WXMSW__
// Windows starts the program through WinMain and has no display to wait for.
wxIMPLEMENT_APP(TessaloomApp);
#else
wxIMPLEMENT_APP_NO_MAIN(TessaloomApp);
#endif

namespace {

#ifndef __WXMSW__
// What the editor opens, in the help and so in its manual page.
wxString Description() {
  std::vector<wxString> formats;
  for (const FileFormat* f : FormatsOf(FormatFamily::Game)) formats.push_back(f->ProseName());
  return "Opens the sprite file given, or an empty document, in the Tessaloom editor for the sprite and "
         "background files of the Creatures games (" +
         JoinWords(formats, "and") + "), with ordinary pictures as frames.\n";
}

// The first --help (or -h) or --version before a "--", which ends the
// options as it does for the toolkit's parser; null when there is none.
const char* InformationRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "--version") == 0)
      return argv[i];
  }
  return nullptr;
}

void PrintUsage() {
  // The application object's own description of its command line, so the
  // help lists exactly what the editor accepts; it is only constructed here,
  // never initialised, so nothing opens the display.
  TessaloomApp app;
  wxCmdLineParser parser;
  app.OnInitCmdLine(parser);
  wxString usage = parser.GetUsageString();
  wxString text = usage.BeforeFirst('\n') + "\n\n" + Description() + "\nOptions:\n" + usage.AfterFirst('\n') +
                  TESSALOOM_HELP_FOOTER;
  std::fputs(text.utf8_str(), stdout);
}
#endif

// A log buffer that never shows what it collected: switching the active
// target back would otherwise flush it into a message box.
class DiscardingLogBuffer : public wxLogBuffer {
 public:
  void Flush() override {}
};

#ifndef __WXMSW__
bool glDisabledForToolkit = false;
#endif

}  // namespace

TessaloomApp::~TessaloomApp() = default;

#ifndef __WXMSW__
// --help and --version are answered before the toolkit starts, since
// starting it opens the display: both must work without one (over SSH, in a
// terminal, or when the build writes the manual page from them).
int main(int argc, char** argv) {
  if (const char* request = InformationRequest(argc, argv)) {
    if (std::strcmp(request, "--version") == 0) {
      std::fputs("tessaloom " TESSALOOM_VERSION "\n" TESSALOOM_VERSION_NOTICE, stdout);
    } else {
      PrintUsage();
    }
    return 0;
  }
  // The window draws with Cairo and never asks the toolkit for OpenGL, whose
  // set-up at start loads the system's GL driver: tens of megabytes, on many
  // machines with a compiler, and a good part of the start-up time. A choice
  // the user made stands; ours is taken back once the toolkit has read it, so
  // that programs started from the editor do not inherit it.
  glDisabledForToolkit = platform::KeepToolkitFromGl();
  return wxEntry(argc, argv);
}
#endif

void TessaloomApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  // Listed for the help; main answers it before the toolkit parses anything.
  parser.AddLongSwitch("version", "show the version and exit");
  parser.AddParam("sprite file to open", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
  // Options start with '-' alone, so a path such as /home/x.c16 is a path on
  // every system (Windows' parsers take '/' for an option too).
  parser.SetSwitchChars("-");
}

bool TessaloomApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (parser.GetParamCount() > 0) fileToOpen = parser.GetParam(0);
  return wxApp::OnCmdLineParsed(parser);
}

bool TessaloomApp::OnInit() {
#ifndef __WXMSW__
  if (glDisabledForToolkit) platform::ForgetToolkitGlChoice();
#endif
  if (!wxApp::OnInit()) return false;
  wxInitAllImageHandlers();  // the exports write PNG, BMP and TIFF
  SetUpPictureDecoding();
  SetAppName("Tessaloom");
  SetVendorName("tessaloom.orvalde.org");

  // Whatever the settings phase logs (a registry or file complaint) is
  // collected here and dropped: it must never reach the user.
  auto* buffer = new DiscardingLogBuffer;
  wxLog* previous = wxLog::SetActiveTarget(buffer);
  wxConfigBase* store = MigrateLegacySettings(SettingsFilePath());
  delete wxConfigBase::Set(store);
  wxLog::SetActiveTarget(previous);
  delete buffer;

  LoadAppearance();
  // A save a kill cut short is settled before any file is opened, and said once the window is up.
  const std::vector<InterruptedSave> interrupted = RecoverInterruptedSaves();
  mainFrame = new MainFrame;
  mainFrame->Show();
  ShowInterruptedSaves(mainFrame, interrupted);
  const wxString settingsNotice = TakeSettingsNotice();
  if (!settingsNotice.empty())
    wxMessageDialog(mainFrame, settingsNotice, "Settings Moved Aside", wxOK | wxICON_WARNING).ShowModal();
  if (!fileToOpen.empty()) {
    mainFrame->OpenDocument(fileToOpen);
    fileToOpen.clear();
  }
  return true;
}

int TessaloomApp::OnExit() {
  delete wxConfigBase::Set(nullptr);
  return wxApp::OnExit();
}

bool TessaloomApp::OnExceptionInMainLoop() {
  // Called inside the toolkit's catch: rethrown, whatever is not caught here
  // leaves as it came, which ends the program as the toolkit would.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    wxMessageBox(OutOfMemoryText(), "Tessaloom", wxOK | wxICON_ERROR, mainFrame);
    return true;
  }
}
