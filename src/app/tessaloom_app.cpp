#include "app/tessaloom_app.h"

#include <wx/config.h>
#include <wx/image.h>
#include <wx/log.h>

#include "shell/appearance.h"
#include "shell/settings.h"
#include "ui/main_frame.h"

wxIMPLEMENT_APP(TessaloomApp);

namespace {

// A log buffer that never shows what it collected: switching the active
// target back would otherwise flush it into a message box.
class DiscardingLogBuffer : public wxLogBuffer {
 public:
  void Flush() override {}
};

}  // namespace

TessaloomApp::~TessaloomApp() = default;

void TessaloomApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddParam("sprite file to open", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool TessaloomApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (parser.GetParamCount() > 0) fileToOpen = parser.GetParam(0);
  return wxApp::OnCmdLineParsed(parser);
}

bool TessaloomApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  wxInitAllImageHandlers();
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
  mainFrame = new MainFrame;
  mainFrame->Show();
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
