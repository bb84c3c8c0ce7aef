#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

#include "shell/settings.h"
#include "test_env.h"

namespace {

TEST(SettingsFile, LivesInTheUserDataFolderOfTheApplication) {
  const wxString previousName = wxTheApp->GetAppName();
  const wxString dataHome = std::getenv("XDG_DATA_HOME");
  wxTheApp->SetAppName("Tessaloom");
  EXPECT_EQ(SettingsFilePath(), dataHome + "/Tessaloom/preferences.ini");
  // A relative data home is not to be used.
  wxSetEnv("XDG_DATA_HOME", "relative/share");
  EXPECT_EQ(SettingsFilePath(), wxString(testenv::HomeDir()) + "/.local/share/Tessaloom/preferences.ini");
  wxSetEnv("XDG_DATA_HOME", dataHome);
  wxTheApp->SetAppName(previousName);
}

TEST(SettingsFile, FolderIsMadeAtOnceAndTheFileOnlyWhenASettingIsWritten) {
  const wxString folder = testenv::MakeTempDir("settings") + "/deep/Tessaloom";
  const wxString path = folder + "/preferences.ini";
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  EXPECT_TRUE(wxFileName::DirExists(folder));
  store->Read("/Appearance/Theme", wxString("system"));
  store.reset();
  EXPECT_FALSE(wxFileName::FileExists(path));

  store.reset(OpenSettingsFile(path));
  store->Write("/Appearance/Theme", "dark");
  store->Write("/RecentFiles/file1", "/home/someone/norn.c16");
  store.reset();
  ASSERT_TRUE(wxFileName::FileExists(path));

  store.reset(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "dark");
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), "/home/someone/norn.c16");
}

TEST(SettingsFile, PathsComeBackAsWritten) {
  const wxString path = testenv::MakeTempDir("settings") + "/preferences.ini";
  // Folder names that look like environment variables stay plain text.
  const wxString recent = "/media/$HOME/%HOME%/${USER}/norn.c16";
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  store->Write("/RecentFiles/file1", recent);
  store.reset();
  store.reset(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), recent);
}

TEST(SettingsFile, UnreadableFileGivesAnEmptyStore) {
  const wxString path = testenv::MakeTempDir("settings") + "/preferences.ini";
  // A folder where the file should be: nothing can be read from it.
  ASSERT_TRUE(wxFileName::Mkdir(path));
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetNumberOfEntries(true), 0u);
}

}  // namespace
