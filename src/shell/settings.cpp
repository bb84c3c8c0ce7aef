#include "shell/settings.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

wxString SettingsFilePath() {
#if defined(__UNIX__) && !defined(__WXMAC__)
  // wx 3.2 gives ~/.Tessaloom as the user data folder whatever the file
  // layout, so follow the XDG rules here: $XDG_DATA_HOME if absolute, else
  // ~/.local/share.
  wxString dataHome;
  if (!wxGetEnv("XDG_DATA_HOME", &dataHome) || !wxIsAbsolutePath(dataHome)) {
    dataHome = wxFileName::GetHomeDir() + "/.local/share";
  }
  return wxFileName(dataHome + "/" + wxTheApp->GetAppName(), "preferences.ini").GetFullPath();
#else
  return wxFileName(wxStandardPaths::Get().GetUserDataDir(), "preferences.ini").GetFullPath();
#endif
}

wxFileConfig* OpenSettingsFile(const wxString& path) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
  auto* store =
      new wxFileConfig(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
  // The values are file paths, which may contain "$NAME" or "%NAME%" as plain
  // text; the toolkit would replace those with environment variables on reading.
  store->SetExpandEnvVars(false);
  return store;
}
