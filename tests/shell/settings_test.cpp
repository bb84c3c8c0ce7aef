// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "fixtures.h"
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

namespace {

// Dotfile managers keep the real file elsewhere and link it in: a save goes
// through the link.
TEST(SettingsFile, ASymbolicLinkIsWrittenThrough) {
  const std::string folder = testenv::MakeTempDir("settings");
  const std::string real = folder + "/dotfiles/preferences.ini", link = folder + "/Tessaloom/preferences.ini";
  ASSERT_TRUE(wxFileName::Mkdir(folder + "/dotfiles") && wxFileName::Mkdir(folder + "/Tessaloom"));
  ASSERT_TRUE(fixtures::WriteFileBytes(real, {}));
  ASSERT_EQ(symlink("../dotfiles/preferences.ini", link.c_str()), 0);
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(link));
  store->Write("/Appearance/Theme", "dark");
  store.reset();
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::vector<uint8_t> bytes = fixtures::ReadFileBytes(real);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Theme=dark"), std::string::npos);
}

// A file damaged by hand or by an old release, with a group twice: read once
// (the later value wins, as the toolkit reads it), written back clean, and
// later writes go into the one group.
TEST(SettingsFile, ARepeatedGroupIsReadOnceAndRewrittenClean) {
  const std::string path = testenv::MakeTempDir("settings") + "/preferences.ini";
  const std::string damaged =
      "[RecentFiles]\nfile1=/a/norn.c16\nfile2=/a/ettin.s16\n[Appearance]\nTheme=dark\n[RecentFiles]\n"
      "file1=/b/grendel.c16\n";
  ASSERT_TRUE(fixtures::WriteFileBytes(path, std::vector<uint8_t>(damaged.begin(), damaged.end())));
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), "/b/grendel.c16");
  EXPECT_EQ(store->Read("/RecentFiles/file2", wxString()), "/a/ettin.s16");
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "dark");
  store->Write("/RecentFiles/file3", "/c/shee.s32");
  store.reset();
  std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("[RecentFiles]"), text.rfind("[RecentFiles]")) << text;
  store.reset(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/RecentFiles/file3", wxString()), "/c/shee.s32");
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), "/b/grendel.c16");
}

// Names the toolkit takes as one though they are spelt apart (case, a path
// written differently, escapes, its way with "." steps), a line without a name, a bracket left open and text
// that is not UTF-8 by the letter: read without an assertion, written back clean.
TEST(SettingsFile, NamesSpeltApartAreMergedAsTheToolkitReadsThem) {
  const std::string path = testenv::MakeTempDir("settings") + "/preferences.ini";
  const std::string damaged =
      "[RecentFiles]\nfile1=/a\n[recentfiles]\nFILE1=/b\n[Appearance/]\nTheme=dark\n[/appearance]\n=x\n[open\n"
      "[\\Recent\\Files]\nfi\\le2=/c\n[/]\nfirst=1\n[Appearance/x/./.]\nTheme=light\n";
  ASSERT_TRUE(fixtures::WriteFileBytes(path, std::vector<uint8_t>(damaged.begin(), damaged.end())));
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), "/b");
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
  EXPECT_EQ(store->Read("/RecentFiles/file2", wxString()), "/c");
  EXPECT_EQ(store->Read("/first", wxString()), "1");
  wxString text;
  const uint8_t beyondUnicode[] = {'a', '=', 0xF4, 0x99, 0x96, 0x9A, '\n'};
  EXPECT_FALSE(SettingsText(beyondUnicode, sizeof beyondUnicode, text));
  const uint8_t overlong[] = {'a', '=', 0xC0, 0xAF, '\n'};
  EXPECT_FALSE(SettingsText(overlong, sizeof overlong, text));
  const uint8_t surrogate[] = {'a', '=', 0xED, 0xA0, 0x80, '\n'};
  EXPECT_FALSE(SettingsText(surrogate, sizeof surrogate, text));
}

// An unchanged store writes nothing: not even to the same bytes.
TEST(SettingsFile, OnlyAChangeIsWritten) {
  const std::string path = testenv::MakeTempDir("settings") + "/preferences.ini";
  const std::string text = "; kept as written\n[Appearance]\nTheme = light\n";
  ASSERT_TRUE(fixtures::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
  EXPECT_TRUE(store->Flush());
  store.reset();
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(fixtures::ReadFileBytes(path), std::vector<uint8_t>(text.begin(), text.end()));
}

// What cannot be read as text is never written over: it is moved aside whole,
// the store starts empty and the user is told once. A valid file is read whole.
TEST(SettingsFile, AFileThatIsNoTextIsMovedAsideAndToldOnce) {
  const std::string ini = "[Appearance]\nTheme=dark\n";
  std::vector<uint8_t> withNul(ini.begin(), ini.end());
  withNul.insert(withNul.begin() + 13, 0);
  std::vector<uint8_t> utf16 = {0xFF, 0xFE};
  for (char c : ini) utf16.insert(utf16.end(), {static_cast<uint8_t>(c), 0});
  std::vector<uint8_t> latin1(ini.begin(), ini.end());
  latin1.insert(latin1.end(), {'N', 'a', 'm', 'e', '=', 'N', 0xF6, 'r', 'n', '\n'});
  std::vector<uint8_t> large(ini.begin(), ini.end());
  large.resize((size_t{1} << 20) + 1, '\n');
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"a NUL byte", withNul}, {"UTF-16", utf16}, {"Latin-1", latin1}, {"over 1 MiB", large}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    const std::string folder = testenv::MakeTempDir("settings");
    const std::string path = folder + "/preferences.ini";
    ASSERT_TRUE(fixtures::WriteFileBytes(path, bytes));
    std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
    EXPECT_EQ(store->GetNumberOfEntries(true), 0u);
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, "preferences.ini.damaged-*", wxDIR_FILES);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(fixtures::ReadFileBytes(std::string(names[0].utf8_str())), bytes) << "kept whole";
    EXPECT_EQ(TakeSettingsNotice(), "The settings file " + path + " could not be read as text. It was moved to " +
                                        names[0] + ", and Tessaloom starts with its default settings.");
    EXPECT_EQ(TakeSettingsNotice(), "");
    store->Write("/Appearance/Theme", "light");
    store.reset();
    store.reset(OpenSettingsFile(path));
    EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
    EXPECT_EQ(TakeSettingsNotice(), "") << "told once";
  }
  // Text in UTF-8, with a byte-order mark and names beyond ASCII, is read to its end.
  const std::string folder = testenv::MakeTempDir("settings");
  const std::string path = folder + "/preferences.ini";
  std::string text = "\xEF\xBB\xBF[RecentFiles]\nfile1=/n\xC3\xB6rn/walk.c16\n";
  for (int i = 0; i < 2000; ++i) text += "[Group" + std::to_string(i) + "]\nkey=value\n";
  text += "[Appearance]\nTheme=dark\n";
  ASSERT_TRUE(fixtures::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(path));
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), wxString::FromUTF8("/n\xC3\xB6rn/walk.c16"));
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "dark");
  EXPECT_EQ(TakeSettingsNotice(), "");
}

}  // namespace
