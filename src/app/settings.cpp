/*
 * Settles where the preferences file lives and opens it, creating missing folders on the way; the
 * caller owns the wxFileConfig returned.
 */
#include "app/settings.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString SettingsFilePath() {
  wxStandardPaths& paths = wxStandardPaths::Get();
  // XDG layout on Linux: the data folder honours $XDG_DATA_HOME.
  paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
  // GetUserDataDir depends on the layout, so that is set first.
  return wxFileName(paths.GetUserDataDir(), "preferences.ini").GetFullPath();
}

wxFileConfig* OpenSettingsFile(const wxString& path) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
  return new wxFileConfig(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
}
