// SPDX-License-Identifier: GPL-3.0-or-later
// Every list of formats the user sees is derived from the format registry: the
// dialogs' filters, the Save As rules, the command-line tool's help and
// --format choices, the MIME types and the user guide's table.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "test_env.h"

#include "cli/cli_arguments.h"
#include "cli/cli_commands.h"
#include "document/document_names.h"
#include "failure_checks.h"
#include "formats/registry.h"
#include "ui/file_filters.h"
#include "ui/save_as_rules.h"
#include "ui/user_guide.h"

namespace {

// Turns a wxString into a std::string, so that gtest compares it with a literal and prints it
// readably when they differ. The expected texts are ASCII.
std::string Str(const wxString& s) { return s.ToStdString(); }

// The lists as users have always seen them. A new format changes them on
// purpose: update these texts with it.
TEST(FormatLists, BuiltInListsReadAsBefore) {
  // A wxWidgets wildcard is a row of description|patterns pairs, here five of them. *.bmp is in
  // both the sprite group and the image group, but only once in the combined first entry. The
  // image description shows one extension for JPEG and TIFF, while its patterns also hold *.jpeg
  // and *.tiff.
  EXPECT_EQ(
      Str(OpenWildcard()),
      "All supported files|*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr;*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.tga;"
      "*.agents;*.agent;*.creature;*.family;*.cob;*.rcb;*.cob.gz|"
      "Creatures sprites and backgrounds (*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr;*.bmp)|"
      "*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr;*.bmp|"
      "Agents and COBs (*.agents;*.agent;*.creature;*.family;*.cob;*.rcb;*.cob.gz)|"
      "*.agents;*.agent;*.creature;*.family;*.cob;*.rcb;*.cob.gz|"
      "Images (*.png;*.jpg;*.gif;*.tif;*.tga;*.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.tga;*.bmp|"
      "All files (*.*)|*.*");
  // Importing lists pictures before sprites and leaves out the agent files.
  EXPECT_EQ(Str(ImportWildcard()),
            "Images, sprites, and "
            "backgrounds|*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.tga;*.bmp;*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr|"
            "All files (*.*)|*.*");
  // The order matters beyond looks: an entry's place is its filter index, from 0 for S32 to 6 for
  // SPR.
  EXPECT_EQ(Str(SaveAsWildcard()),
            "S32 - 32-bit RGBA, lossless (*.s32)|*.s32|"
            "C16 - 16-bit compressed (*.c16)|*.c16|"
            "S16 - 16-bit uncompressed (*.s16)|*.s16|"
            "BMP sprite sheet with .hed file (*.bmp)|*.bmp|"
            "BLK32 background - 32-bit RGBA, lossless (*.blk32)|*.blk32|"
            "BLK background - 16-bit (*.blk)|*.blk|"
            "SPR - Creatures 1, 256-color palette (*.spr)|*.spr");
  EXPECT_EQ(Str(ExportFrameWildcard()), "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|TIFF (*.tif)|*.tif");

  // Only the text up to "Commands:" is compared, so the command list can change without touching
  // this test.
  const std::string head =
      "Usage: tessaloom-cli COMMAND [ARGUMENTS...]\n"
      "\n"
      "Converts, inspects, exports and recolours Creatures sprite files (S16, C16, S32,\n"
      "BLK, BLK32, SPR, BMP sheets with HED) with the same readers and writers as the\n"
      "editor.\n"
      "\n"
      "Commands:\n";
  // If the help is shorter than head, substr returns what there is and the comparison fails.
  EXPECT_EQ(Str(cli::ToolHelp()).substr(0, head.size()), head);
  // The argument chooses bare names or names with a leading dot. The order differs from Save As,
  // which begins with S32.
  EXPECT_EQ(Str(cli::FormatChoices(false)), "s16, c16, s32, bmp, blk, blk32 or spr");
  EXPECT_EQ(Str(cli::FormatChoices(true)), ".s16, .c16, .s32, .bmp, .blk, .blk32 or .spr");

  const std::string guide = UserGuideText();
  // The block sought runs from the blank line before the table to the next heading, so a row
  // added, lost or moved anywhere in it makes the search fail.
  EXPECT_NE(guide.find("\n\n"
                       "  Format  Files   Holds                                 Saved by\n"
                       "  S16     .s16    frames, 16-bit                        Save As\n"
                       "  C16     .c16    frames, 16-bit                        Save As\n"
                       "  S32     .s32    frames, 32-bit RGBA                   Save As\n"
                       "  BLK     .blk    one background in tiles, 16-bit       Save As\n"
                       "  BLK32   .blk32  one background in tiles, 32-bit RGBA  Save As\n"
                       "  SPR     .spr    frames, 256-color palette             Save As\n"
                       "  BMP     .bmp    frames in a sheet with a .hed file    Save As\n"
                       "\n"
                       "Pictures (.png, .jpg, .jpeg, .gif, .tif, .tiff, .tga, .bmp) open as one\n"
                       "frame; frames are exported as PNG, BMP or TIFF.\n"
                       "\n\n"
                       "FIND A TINT COMMAND"),
            std::string::npos)
      << guide;
}

// A format added to the registry appears everywhere without another edit.
class DummyFormat : public ::testing::Test {
 protected:
  // The tests compare results with this value to tell that a lookup found the dummy and not a
  // built-in format.
  static constexpr SpriteFormat kDummy = static_cast<SpriteFormat>(99);
  void SetUp() override {
    FileFormat f;
    f.id = "dmy";
    f.format = kDummy;
    f.displayName = "DMY";
    f.filterLabel = "DMY - a test format";
    // The first extension is the one Save As shows and appends; the second is still recognised in
    // a typed path and when opening.
    f.extensions = {"dmy", "dummy"};
    f.mimeType = "image/x-test-dmy";
    // The two capabilities give the words "frames, 16-bit" in the guide's table.
    f.caps.frames = true;
    f.caps.pixels16 = true;
    // The test below expects the format after the seven built-in Save As filters, at index 7.
    f.offerOrder = 7;
    f.read = [](const uint8_t*, size_t, const LoadOptions&) { return SpriteLoadResult(); };
    // Ignores the frames and writes three fixed bytes, which the dispatch test looks for in the
    // file. The default Failure it returns counts as success there.
    f.write = [](const FrameList&, SpriteSaveOptions&, std::vector<uint8_t>& out, const ProgressCallback&) {
      out = {'D', 'M', 'Y'};
      return Failure();
    };
    RegisterFormat(f);
  }
  // The registration outlives the fixture object, so without this the dummy would still be in the
  // lists BuiltInListsReadAsBefore compares when that test runs later in the same process.
  void TearDown() override { UnregisterFormat("dmy"); }
};

TEST_F(DummyFormat, AppearsInEveryList) {
  const wxString open = OpenWildcard();
  EXPECT_TRUE(open.StartsWith("All supported files|*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr;*.dmy;*.dummy;*.bmp;*.png;"))
      << open;
  EXPECT_NE(open.Find("Creatures sprites and backgrounds (*.s16;*.c16;*.s32;*.blk;*.blk32;*.spr;*.dmy;*.dummy;*.bmp)|"),
            wxNOT_FOUND);
  // Sprites end the import patterns, so the dummy's extensions come right before the closing bar.
  EXPECT_NE(ImportWildcard().Find("*.blk32;*.spr;*.dmy;*.dummy|"), wxNOT_FOUND) << ImportWildcard();

  // Save As: the eighth filter, with its rules.
  EXPECT_TRUE(SaveAsWildcard().EndsWith(
      "|SPR - Creatures 1, 256-color palette (*.spr)|*.spr|DMY - a test format (*.dmy)|*.dmy"));
  // The index and the format must map to each other both ways, or the dialog would save in another
  // format than the one chosen.
  EXPECT_EQ(SaveAsFilterIndex(kDummy), 7);
  EXPECT_EQ(SaveAsFilterFormat(7), kDummy);
  EXPECT_EQ(Str(SaveAsFilterExtension(7)), "dmy");
  // The path has no extension, so filter 7 decides the format and adds ".dmy".
  SaveAsTarget target = ResolveSaveAsTarget("/tmp/walk", 7);
  EXPECT_EQ(Str(target.path), "/tmp/walk.dmy");
  EXPECT_EQ(target.format, kDummy);
  // Filter 0 is S32, yet the typed extension wins over it, whatever its case.
  EXPECT_EQ(ResolveSaveAsTarget("/tmp/walk.DUMMY", 0).format, kDummy) << "any of its extensions names it";
  EXPECT_TRUE(SaveKeepsPath("/tmp/walk.dmy", kDummy));

  // The command-line tool.
  EXPECT_NE(cli::ToolHelp().Find("BMP sheets with HED, DMY) with"), wxNOT_FOUND) << cli::ToolHelp();
  EXPECT_EQ(Str(cli::FormatChoices(false)), "s16, c16, s32, bmp, blk, blk32, spr or dmy");
  EXPECT_EQ(cli::ParseFormatName("DMY"), kDummy);
  cli::OutputTarget output;
  wxString error;
  // "out" has no extension, so the format's name supplies it.
  ASSERT_TRUE(cli::ResolveOutputTarget("out", "dmy", output, error)) << Str(error);
  EXPECT_EQ(Str(output.path), "out.dmy");
  // GIF can be opened but is not among the formats the tool offers for output, so the name is
  // refused and the message lists the valid ones, the dummy included.
  EXPECT_FALSE(cli::ResolveOutputTarget("out.png", "gif", output, error));
  EXPECT_EQ(Str(error), "unknown format 'gif'; use s16, c16, s32, bmp, blk, blk32, spr or dmy");

  // The desktop's types, the document's name for it, the guide's table.
  const std::vector<std::string> types = RegisteredMimeTypes();
  EXPECT_NE(std::find(types.begin(), types.end(), "image/x-test-dmy"), types.end());
  EXPECT_EQ(Str(FormatDisplayName(kDummy)), "DMY");
  EXPECT_NE(std::string(UserGuideText()).find("  DMY     .dmy .dummy  frames, 16-bit "), std::string::npos)
      << UserGuideText();
}

TEST_F(DummyFormat, IsSavedAndRecognisedThroughTheDispatch) {
  EXPECT_EQ(FormatFromExtension("walk.Dummy"), kDummy);
  const std::string path = testenv::MakeTempDir("dummy") + "/walk.dmy";
  SpriteSaveOptions options;
  // One 1 x 1 frame is enough, as the dummy's writer never looks at it. The empty braces pass no
  // progress callback.
  ASSERT_TRUE(Succeeded(SaveSpriteFile(path, kDummy, {wxImage(1, 1)}, options, {})));
  EXPECT_EQ(fixtures::ReadFileBytes(path), (std::vector<uint8_t>{'D', 'M', 'Y'}));
}

}  // namespace
