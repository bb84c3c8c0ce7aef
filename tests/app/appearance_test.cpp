/*
 * Checks how the stored theme word becomes the application's appearance state and how a choice is
 * written back, then checks the palette colours and the help icon drawn from them. The fixture
 * puts a settings file in a temporary directory behind the global wxConfig store, so loading and
 * saving run without touching the user's settings. Store, appearance state and toolkit mode are
 * global, so the fixture resets them after each of its tests.
 */
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <memory>

#include "app/appearance.h"
#include "test_env.h"

namespace {

// Installs a settings file of its own as the global store for one test.
class AppearanceTest : public testing::Test {
 protected:
  void SetUp() override {
    path = testenv::MakeTempDir("appearance") + "/preferences.ini";
    Install();
  }
  // Set returns the store it replaces and leaves its deletion to the caller. Passing nullptr
  // leaves no store pointing at this test's file.
  void TearDown() override {
    delete wxConfigBase::Set(nullptr);
    Appearance() = AppearanceState{};
    SetToolkitAppearance(ThemeMode::System);
  }
  void Install() {
    delete wxConfigBase::Set(
        new wxFileConfig(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
  }
  // Writes the stored word and reopens the store, as a new start would.
  void StoreWord(const wxString& word) {
    wxConfigBase::Get()->Write("/Appearance/Theme", word);
    // Install constructs the new store, which reads the file, before it deletes the old one.
    // Without this flush the new store would miss the word just written.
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
  const Case cases[] = {{"dark", ThemeMode::Dark},     {"DARK", ThemeMode::Dark},    {"Light", ThemeMode::Light},
                        {"system", ThemeMode::System}, {"sepia", ThemeMode::System}, {"", ThemeMode::System}};
  // Matching ignores case, and an unknown word such as "sepia" falls back to System instead of
  // failing.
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
  SaveAppearance(ThemeMode::System);
  // The system's setting differs between machines, so the result is compared with SystemIsDark and
  // not with a fixed value.
  EXPECT_EQ(Appearance().dark, SystemIsDark());
}

TEST_F(AppearanceTest, MissingKeyMeansSystem) {
  LoadAppearance();
  EXPECT_EQ(Appearance().mode, ThemeMode::System);
}

TEST_F(AppearanceTest, SavingWritesTheLowerCaseWordAndFlushes) {
  StoreWord("sepia");
  LoadAppearance();
  EXPECT_EQ(SaveAppearance(ThemeMode::Dark), AppearanceResult::Ok);
  // Read the file itself, not the store in memory.
  wxFileConfig onDisk(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(onDisk.Read("/Appearance/Theme", "missing"), "dark");
  SaveAppearance(ThemeMode::System);
  // A wxFileConfig reads its file when constructed, so a second one is needed to see the later
  // save.
  wxFileConfig again(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(again.Read("/Appearance/Theme", "missing"), "system");
}

TEST_F(AppearanceTest, WithoutAStoreTheModeStillApplies) {
  delete wxConfigBase::Set(nullptr);
  EXPECT_EQ(SaveAppearance(ThemeMode::Dark), AppearanceResult::Ok);
  EXPECT_TRUE(Appearance().dark);
}

TEST(Palette, LightAndDarkColours) {
  EXPECT_EQ(PaletteFor(false).background, wxColour(238, 238, 240));
  EXPECT_EQ(PaletteFor(true).background, wxColour(45, 45, 48));
  EXPECT_EQ(PaletteFor(false).accent, wxColour(24, 110, 220));
  EXPECT_EQ(PaletteFor(true).dropMarker, wxColour(255, 196, 0));
  EXPECT_EQ(PaletteFor(true).checkerDark, wxColour(160, 160, 160));
}

TEST(HelpIcon, DrawnInTheIconStrokeColourOfEachPalette) {
  const wxString light = HelpIconSvg(PaletteFor(false).iconStroke);
  const wxString dark = HelpIconSvg(PaletteFor(true).iconStroke);
  EXPECT_NE(light.Find("stroke=\"#404044\""), wxNOT_FOUND);
  EXPECT_NE(light.Find("fill=\"#404044\""), wxNOT_FOUND);
  EXPECT_NE(dark.Find("stroke=\"#DEDEE2\""), wxNOT_FOUND);
  EXPECT_NE(dark.Find("fill=\"#DEDEE2\""), wxNOT_FOUND);
  // A leftover placeholder would mean that a colour was not filled in.
  EXPECT_EQ(light.Find("%s"), wxNOT_FOUND);

  wxBitmapBundle icon = MakeHelpIcon(PaletteFor(false).iconStroke, wxSize(20, 20));
  ASSERT_TRUE(icon.IsOk());
  wxImage image = icon.GetBitmap(wxSize(20, 20)).ConvertToImage();
  ASSERT_TRUE(image.HasAlpha());
  // The ring passes through the top centre of the icon in the stroke colour.
  bool foundStroke = false;
  for (int y = 0; y < 4; ++y) {
    if (image.GetAlpha(10, y) > 200) {
      foundStroke = true;
      EXPECT_NEAR(image.GetRed(10, y), 64, 12);
      EXPECT_NEAR(image.GetBlue(10, y), 68, 12);
    }
  }
  // Without this check the test would pass when no opaque pixel was found, since the colour checks
  // above would not run. They expect 64 and 68, the decimal values of 40 and 44 in #404044, within
  // 12 for smoothed edges.
  EXPECT_TRUE(foundStroke);
}
