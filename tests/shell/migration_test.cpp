// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/legacy_store.h"
#include "shell/settings.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

// Checks that a legacy settings store is moved into a settings file completely or not at all.
// Tests fill a MemoryLegacyStore through Text, Number and Bytes, run Migrate on it, then look at
// three things: the store that came back, the files left in the folder, and what was done to the
// legacy store. A fallback shows as the very object that Open handed out. Later tests cover the
// listing of a store's entries and, outside Windows, two ways to move a file without replacing
// another.
LegacySetting Text(const wxString& name, const wxString& text) {
  LegacySetting s;
  s.name = name;
  s.text = text;
  return s;
}

LegacySetting Number(const wxString& name, wxInt64 number) {
  LegacySetting s;
  s.name = name;
  s.kind = LegacySetting::kNumber;
  s.number = number;
  return s;
}

// The length comes from the string, so NUL bytes inside the data are kept and an empty string
// gives an empty buffer.
LegacySetting Bytes(const wxString& name, const std::string& bytes) {
  LegacySetting s;
  s.name = name;
  s.kind = LegacySetting::kBytes;
  s.bytes.AppendData(bytes.data(), bytes.size());
  return s;
}

// A legacy store in memory that records what the migration did to it.
class MemoryLegacyStore : public LegacyStore {
 public:
  bool Exists() override { return present; }
  // The hook runs first, so a file it makes is there before the migration learns the result. The
  // settings are handed over even when the result is false, as a partial list would be.
  bool Collect(std::vector<LegacySetting>& list) override {
    ++collected;
    if (duringCollect) duringCollect();
    list.insert(list.end(), settings.begin(), settings.end());
    return readable;
  }
  // Only the flag changes. The settings stay, so a test can bring the store back by setting the
  // flag again.
  void Delete() override { present = false; }
  // The new config is empty and does not hold the settings. The unique_ptr in Migrate ends up
  // owning it when it is returned, so the pointer kept here serves for comparison only while that
  // store lives.
  wxConfigBase* Open() override {
    wxStringInputStream empty(wxEmptyString);
    opened = new wxFileConfig(empty);
    return opened;
  }

  bool present = true;
  bool readable = true;  // false: an unnamed value or one of an unsupported type
  std::vector<LegacySetting> settings;
  std::function<void()> duringCollect;
  int collected = 0;
  wxConfigBase* opened = nullptr;
};

// A folder that is missing gives an empty list, just like an empty one. Subfolders and hidden
// names are listed too, so a leftover temporary file shows whatever its name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  wxDir dir(folder);
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
    names.push_back(name.ToStdString());
  }
  return names;
}

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A failed assertion leaves only this helper; the calling test runs on. The folder of the path
// must exist already.
void WriteText(const std::string& path, const std::string& text) {
  ASSERT_TRUE(fixtures::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
}

class MigrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Only the parent comes from MakeTempDir. The last folder is left for the migration to make.
    folder = testenv::MakeTempDir("migration") + "/Tessaloom";
    path = folder + "/preferences.ini";
  }
  // The caller discards what the toolkit logs meanwhile; so do we.
  std::unique_ptr<wxConfigBase> Migrate() {
    wxLogNull quiet;
    // Path and legacy store are read at the time of the call, so a test sets them up first and may
    // call this again for a second start.
    return std::unique_ptr<wxConfigBase>(MigrateLegacySettings(path, legacy));
  }
  // The legacy store is still there and is what the program now runs on.
  void ExpectFallback(const wxConfigBase* store) {
    EXPECT_TRUE(legacy.present);
    // Without this check, a null result would equal an Open that was never called.
    EXPECT_NE(legacy.opened, nullptr);
    EXPECT_EQ(store, legacy.opened);
  }

  std::string folder;
  std::string path;
  MemoryLegacyStore legacy;
};

TEST_F(MigrationTest, NestedValuesOfEveryKindMoveIntoTheSettingsFile) {
  // The length is given because the first byte is NUL and would otherwise end the string at once.
  const std::string blob("\x00\x01\xfe\xffTINT", 8);
  legacy.settings = {Text("/Appearance/Theme", "dark"),
                     // Must not be expanded while the copy is checked.
                     Text("/RecentFiles/file1", "$HOME/sprites/norn.c16"),
                     Number("/Counts/Dword", WidenDword(0xFFFFFFFFu)), Number("/Counts/Deep/Qword", 0x123456789ABCDEF0),
                     Bytes("/Counts/Deep/Blob", blob), Bytes("/Counts/Deep/None", ""), Text("/Counts/Deep/Blank", "")};
  std::unique_ptr<wxConfigBase> store = Migrate();

  EXPECT_FALSE(legacy.present);
  EXPECT_EQ(legacy.opened, nullptr);
  // The cast of a null pointer is null as well, so this also guards the reads through the store
  // further down.
  ASSERT_NE(dynamic_cast<wxFileConfig*>(store.get()), nullptr);
  // The folder was made, and only the settings file is left in it.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"preferences.ini"});
  const std::string text = FileText(path);
  // A Dword with all 32 bits set is expected as the signed value: 0xFFFFFFFF becomes -1, not
  // 4294967295.
  EXPECT_NE(text.find("Dword=-1"), std::string::npos) << text;
  // In decimal this is 1311768467463790320, too large for 32 bits, so a value cut short on the way
  // would not match.
  EXPECT_NE(text.find("Qword=" + std::to_string(0x123456789ABCDEF0)), std::string::npos) << text;
  // Bytes are stored as Base64 text; these eight become AAH+/1RJTlQ=.
  EXPECT_NE(text.find("Blob=" + wxBase64Encode(blob.data(), blob.size()).ToStdString()), std::string::npos) << text;

  // The returned store is the new file, holding the values with their kinds
  // and reading them as written.
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "dark");
  EXPECT_EQ(store->Read("/RecentFiles/file1", wxString()), "$HOME/sprites/norn.c16");
  EXPECT_EQ(store->ReadLongLong("/Counts/Dword", 0), -1);
  EXPECT_EQ(store->ReadLongLong("/Counts/Deep/Qword", 0), 0x123456789ABCDEF0);
  wxMemoryBuffer bytes;
  ASSERT_TRUE(store->Read("/Counts/Deep/Blob", &bytes));
  EXPECT_EQ(std::string(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen()), blob);

  // A second start finds the file and leaves any legacy store alone.
  legacy.present = true;
  // The first run has counted one collection already, so the count must start again for the zero
  // below to mean anything.
  legacy.collected = 0;
  Migrate();
  EXPECT_EQ(legacy.collected, 0);
  EXPECT_TRUE(legacy.present);
}

TEST_F(MigrationTest, EmptyLegacyStoreIsDeletedAndNoFileIsMade) {
  std::unique_ptr<wxConfigBase> store = Migrate();
  EXPECT_FALSE(legacy.present);
  ASSERT_NE(dynamic_cast<wxFileConfig*>(store.get()), nullptr);
  EXPECT_EQ(store->GetNumberOfEntries(true), 0u);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  // Until a setting is written.
  store->Write("/Appearance/Theme", "light");
  // Destroying the config is what writes the pending change to disk.
  store.reset();
  EXPECT_TRUE(wxFileName::FileExists(path));
}

TEST_F(MigrationTest, NoLegacyStoreOrAnExistingFileMeansTheSettingsFile) {
  legacy.present = false;
  std::unique_ptr<wxConfigBase> store = Migrate();
  EXPECT_EQ(legacy.collected, 0);
  EXPECT_NE(dynamic_cast<wxFileConfig*>(store.get()), nullptr);
  EXPECT_FALSE(wxFileName::FileExists(path));

  legacy.present = true;
  legacy.settings = {Text("/Appearance/Theme", "dark")};
  // This relies on the first Migrate having made the folder. The file says light and the legacy
  // store dark, so the value read shows which one was used.
  WriteText(path, "[Appearance]\nTheme=light\n");
  store = Migrate();
  EXPECT_EQ(legacy.collected, 0);
  EXPECT_TRUE(legacy.present);
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
}

TEST_F(MigrationTest, UnreadableLegacyStoreStaysInUse) {
  // Unnamed and multi-string values make the collection fail.
  legacy.readable = false;
  // One good setting is collected despite the failure, so a migration that ignored the result
  // would leave a file behind.
  legacy.settings = {Text("/Appearance/Theme", "dark")};
  std::unique_ptr<wxConfigBase> store = Migrate();
  ExpectFallback(store.get());
  EXPECT_FALSE(wxFileName::FileExists(path));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
}

TEST_F(MigrationTest, FailedCopyLeavesNoFileAndKeepsTheLegacyStore) {
  struct Case {
    const char* what;
    std::vector<LegacySetting> settings;
  };
  // In the second case both values read back as 5, so comparing values alone would not notice the
  // loss. In the last two a good entry comes first, so the copy fails after it has begun. A
  // leading "!" marks an entry as immutable to wxFileConfig, and a trailing slash leaves the entry
  // without a name.
  const Case cases[] = {
      // Value "b/c" of key A and value "c" of key A\b meet in one entry, so
      // the file holds one value fewer than the store: verification fails.
      {"names that fall together", {Text("/A/b/c", "first"), Text("/A/b/c", "second")}},
      {"names that fall together with equal values", {Text("/A/n", "5"), Number("/A/n", 5)}},
      {"a name the settings file refuses", {Text("/A/ok", "1"), Text("/A/!locked", "2")}},
      {"a name that is a group", {Text("/A/ok", "1"), Text("/A/slash/", "2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round's config is deleted by now, so its pointer must not be carried over. The
    // folder is shared by the rounds: a file left by one would keep the next from migrating at
    // all.
    legacy = MemoryLegacyStore{};
    legacy.settings = c.settings;
    std::unique_ptr<wxConfigBase> store = Migrate();
    ExpectFallback(store.get());
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  }
}

TEST_F(MigrationTest, FolderThatCannotBeMadeKeepsTheLegacyStore) {
  // A plain file stands where a parent folder is needed, so making the folder fails whatever
  // rights the user running the test has.
  const std::string blocker = testenv::MakeTempDir("migration") + "/file";
  WriteText(blocker, "not a folder");
  path = blocker + "/Tessaloom/preferences.ini";
  legacy.settings = {Text("/Appearance/Theme", "dark")};
  std::unique_ptr<wxConfigBase> store = Migrate();
  ExpectFallback(store.get());
}

TEST_F(MigrationTest, FileMadeByAnotherInstanceMeanwhileWins) {
  legacy.settings = {Text("/Appearance/Theme", "dark")};
  const std::string theirs = "[Appearance]\nTheme=light\n";
  // Runs inside Collect, after the migration has begun without finding a file, and so plays the
  // other instance at the critical moment.
  legacy.duringCollect = [&] {
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    WriteText(path, theirs);
  };
  std::unique_ptr<wxConfigBase> store = Migrate();
  EXPECT_TRUE(legacy.present);
  EXPECT_EQ(legacy.opened, nullptr);
  EXPECT_EQ(FileText(path), theirs);
  // A temporary file left over from the abandoned copy would show up here.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"preferences.ini"});
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
}

TEST_F(MigrationTest, FileThatAppearsDuringAFailedCollectionIsUsed) {
  // Collection fails here, which alone would mean falling back to the legacy store; the file that
  // has turned up takes precedence.
  legacy.readable = false;
  legacy.duringCollect = [&] {
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    WriteText(path, "[Appearance]\nTheme=light\n");
  };
  std::unique_ptr<wxConfigBase> store = Migrate();
  EXPECT_TRUE(legacy.present);
  EXPECT_EQ(legacy.opened, nullptr);
  EXPECT_EQ(store->Read("/Appearance/Theme", wxString()), "light");
}

TEST(CollectStoreSettings, ListsEveryEntryDepthFirstAsText) {
  // A's own entry must come before its subgroup B, and all of A before C. The entry above the
  // first heading belongs to the root.
  wxStringInputStream in("top=1\n[A]\nx=2\n[A/B]\ny=3\n[C]\nz=4\n");
  wxFileConfig store(in);
  std::vector<LegacySetting> list;
  ASSERT_TRUE(CollectStoreSettings(store, wxEmptyString, list));
  std::vector<std::string> seen;
  for (const LegacySetting& s : list) seen.push_back((s.name + "=" + s.text).ToStdString());
  EXPECT_EQ(seen, (std::vector<std::string>{"/top=1", "/A/x=2", "/A/B/y=3", "/C/z=4"}));
}

TEST(PlatformLegacyStore, NoneOutsideWindowsSoTheSettingsFileIsUsed) {
#ifndef __WXMSW__
  EXPECT_EQ(PlatformLegacyStore(), nullptr);
  const std::string path = testenv::MakeTempDir("migration") + "/Tessaloom/preferences.ini";
  // With the legacy store left out, the default is used, and the outcome is the same as for a
  // store that does not exist.
  std::unique_ptr<wxConfigBase> store(MigrateLegacySettings(path));
  EXPECT_NE(dynamic_cast<wxFileConfig*>(store.get()), nullptr);
  EXPECT_TRUE(wxFileName::DirExists(wxFileName(path).GetPath()));
  EXPECT_FALSE(wxFileName::FileExists(path));
#endif
}

#ifndef __WXMSW__

// Both ways of moving keep the same promise.
class FileMoveTest : public testing::TestWithParam<platform::MoveResult (*)(const wxString&, const wxString&)> {
 protected:
  void SetUp() override {
    folder = testenv::MakeTempDir("move");
    from = folder + "/from";
    // Neither file is made here. Both names lie in one folder, hence on one file system, which a
    // rename or a hard link needs.
    to = folder + "/to";
  }
  platform::MoveResult Move() { return GetParam()(from, to); }
  std::string folder, from, to;
};

TEST_P(FileMoveTest, MovesTheFileWithItsData) {
  WriteText(from, "settings");
  EXPECT_EQ(Move(), platform::MoveResult::kMoved);
  EXPECT_EQ(FileText(to), "settings");
  EXPECT_FALSE(wxFileName::FileExists(from));
}

TEST_P(FileMoveTest, NeverReplacesAnExistingFile) {
  WriteText(from, "ours");
  WriteText(to, "theirs");
  EXPECT_EQ(Move(), platform::MoveResult::kExists);
  EXPECT_EQ(FileText(to), "theirs");
  // A refused move must leave the source whole as well, since it may be the only copy of the data.
  EXPECT_EQ(FileText(from), "ours");
}

TEST_P(FileMoveTest, MissingSourceOrFolderFails) {
  // Nothing has been written to the source yet, so this is the missing source; the second move has
  // a source but no target folder.
  EXPECT_EQ(Move(), platform::MoveResult::kFailed);
  WriteText(from, "ours");
  to = folder + "/missing/to";
  EXPECT_EQ(Move(), platform::MoveResult::kFailed);
  EXPECT_EQ(FileText(from), "ours");
}

// The names go by position, so they must follow the order of the values. A third value would be
// called Link again, and GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Ways, FileMoveTest, testing::Values(&platform::MoveNewFile, &platform::MoveNewFileByLink),
                         [](const auto& info) { return std::string(info.index == 0 ? "Rename" : "Link"); });

#endif  // !__WXMSW__

}  // namespace
