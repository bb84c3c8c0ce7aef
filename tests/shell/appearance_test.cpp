// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <memory>

#include "shell/appearance.h"
#include "test_env.h"

namespace {

// Installs a settings file of its own as the global store for one test.
class AppearanceTest : public testing::Test {
 protected:
  void SetUp() override {
    path = testenv::MakeTempDir("appearance") + "/preferences.ini";
    Install();
  }
  // The appearance state and the toolkit's mode outlive the fixture, so both are put back to their
  // defaults; otherwise a dark test would colour the next one.
  void TearDown() override {
    delete wxConfigBase::Set(nullptr);
    Appearance() = AppearanceState{};
    SetToolkitAppearance(ThemeMode::System);
  }
  void Install() {
    // Set returns the previous store, which the caller must delete. The new store reads the file
    // before the old one is deleted, so changes must be flushed first, as StoreWord does.
    delete wxConfigBase::Set(
        new wxFileConfig(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
  }
  // Writes the stored word and reopens the store, as a new start would.
  void StoreWord(const wxString& word) {
    wxConfigBase::Get()->Write("/Appearance/Theme", word);
    wxConfigBase::Get()->Flush();
    Install();
  }
  wxString path;
};

}  // namespace

TEST_F(AppearanceTest, StoredWordChoosesTheModeWhateverItsCase) {
  struct Case {
    const char* word;
    ThemeMode mode;
  };
  // Unknown and empty words fall back to System. Having "system" follow "Light" shows that loading
  // replaces the earlier mode.
  const Case cases[] = {{"dark", ThemeMode::Dark},     {"DARK", ThemeMode::Dark},    {"Light", ThemeMode::Light},
                        {"system", ThemeMode::System}, {"sepia", ThemeMode::System}, {"", ThemeMode::System}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    StoreWord(c.word);
    LoadAppearance();
    EXPECT_EQ(Appearance().mode, c.mode);
  }
}

TEST_F(AppearanceTest, DarkFollowsTheChosenModeAndTheSystemOnlyInSystemMode) {
  StoreWord("DARK");
  LoadAppearance();
  EXPECT_TRUE(Appearance().dark);
  SaveAppearance(ThemeMode::Light);
  EXPECT_FALSE(Appearance().dark);
  // The expected value is asked of the system, since it depends on the machine running the test.
  SaveAppearance(ThemeMode::System);
  EXPECT_EQ(Appearance().dark, SystemIsDark());
}

TEST_F(AppearanceTest, MissingKeyMeansSystem) {
  LoadAppearance();
  EXPECT_EQ(Appearance().mode, ThemeMode::System);
}

TEST_F(AppearanceTest, SavingWritesTheLowerCaseWordAndFlushes) {
  // Starts from an unknown word, so the save has to replace what is stored.
  StoreWord("sepia");
  LoadAppearance();
  EXPECT_EQ(SaveAppearance(ThemeMode::Dark), AppearanceResult::Ok);
  // Read the file itself, not the store in memory.
  wxFileConfig onDisk(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(onDisk.Read("/Appearance/Theme", "missing"), "dark");
  SaveAppearance(ThemeMode::System);
  // A wxFileConfig reads its file when constructed, so onDisk would still answer "dark"; a second
  // object is needed to see the new word.
  wxFileConfig again(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(again.Read("/Appearance/Theme", "missing"), "system");
}

TEST_F(AppearanceTest, WithoutAStoreTheModeStillApplies) {
  // With no store there is nowhere to write, yet the save must report Ok and change the mode for
  // this run.
  delete wxConfigBase::Set(nullptr);
  EXPECT_EQ(SaveAppearance(ThemeMode::Dark), AppearanceResult::Ok);
  EXPECT_TRUE(Appearance().dark);
}
