// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <set>

#include "failure_checks.h"
#include "format_cases.h"
#include "formats/blk.h"
#include "formats/bmp_sheet.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "formats/sprite_file.h"
#include "platform/system.h"
#include "test_env.h"

namespace {

using cases::Bytes;
using cases::Str;

// A detail that names a second file (the other name of one file).
ErrorDetail Detail(const wxString& what, std::array<uint64_t, 7> n, const wxString& path) {
  // The one caller passes {} for the numbers, which zeroes all seven: its message holds two names
  // and no number. The first name travels in the detail's text and the second in its path, so the
  // SaveNamesOneFile row reads "a.s16 and b.s16" in that order.
  ErrorDetail detail(what, n);
  detail.path = path;
  return detail;
}

// A frame list's rectangle outside its picture: x is -1.
ErrorDetail Outside() { return ErrorDetail("walk.json", {2, static_cast<uint64_t>(int64_t{-1}), 0, 4, 3, 64, 48}); }

// Every code's text, with the detail it names filled in: what users read,
// whichever reader, writer or check reports it.
TEST(FileErrors, EveryCodeHasItsOwnText) {
  // Rows may stand in any order, because the checks after the table find codes through a set and
  // not by position. A code needs a row here as soon as it exists, or the second loop fails.
  const struct {
    // Used twice: to build the text that is compared, and to record that this code has a row.
    FileError code;
    // The sample numbers differ from one another so that a swapped placeholder shows: 3, 40, 20
    // must give "Frame 3 has invalid size 40x20." They are not always printed as they are.
    // LoadTooLarge is given 2^30 and 2^29 and must say 4.0 GB and 2.0 GB, which is four bytes for
    // each unit counted.
    ErrorDetail detail;
    // The whole sentence, final period included, written out instead of built from parts, so a
    // change of wording in the program must be repeated here on purpose.
    const char* text;
  } table[] = {
      {FileError::Cancelled, {}, "Cancelled."},
      {FileError::CannotOpenForReading, {}, "Could not open the file for reading."},
      {FileError::NotARegularFile, Named("a folder"), "This is a folder, not a file that can be opened."},
      {FileError::FileEmpty, {}, "The file is empty."},
      {FileError::FileTooLarge, {}, "The file is too large to open."},
      {FileError::ShortRead, {}, "Could not read the whole file."},
      {FileError::CannotOpenForWriting, {}, "Could not open the file for writing."},
      {FileError::ShortWrite, {}, "Could not write the whole file."},
      {FileError::UnsupportedOutput, {}, "Unsupported output format."},
      {FileError::OutOfMemoryReading, {}, "There is not enough memory to open this file."},
      {FileError::OutOfMemoryWriting, {}, "There is not enough memory to build the file."},
      {FileError::PictureUnreadable,
       {},
       "Could not read this image. The format may be unsupported or the file may be damaged."},
      {FileError::PictureTooLarge, Named("Frame 7", 70000, 70000, 268435456),
       "Frame 7 is 70000 x 70000 pixels, more than the 268435456 pixels this program can hold in one picture."},
      {FileError::TotalTooLarge, Named("The background", 1073741824),
       "The background would bring this file above 1073741824 pixels in all, more than this program can hold in "
       "memory."},
      {FileError::StoredSideTooLarge, Numbers(3, 40, 20),
       "Frame 3 is 40 x 20 pixels; this file format holds frames of at most 65535 x 65535 pixels."},
      {FileError::LoadTooLarge, Numbers(uint64_t{1} << 30, uint64_t{1} << 29),
       "Opening this file needs 4.0 GB of memory, more than the limit of 2.0 GB."},
      {FileError::PictureUnsupported, {}, "This picture format is not supported."},
      {FileError::NoFramesToSave, {}, "There are no frames to save."},
      {FileError::SpriteHeaderTooSmall, {}, "File is too small to contain a sprite header."},
      {FileError::FrameHeadersCut, {}, "The file ends before all frame headers can be read."},
      {FileError::FrameSizeInvalid, Numbers(3, 40, 20), "Frame 3 has invalid size 40x20."},
      {FileError::FramePixelsPastEnd, Numbers(3), "Frame 3 pixel data runs past the end of the file."},
      {FileError::FrameLineMalformed, Numbers(3, 40), "Frame 3 line 40 is malformed."},
      {FileError::S16TooManyFrames, {}, "An S16 file cannot hold more than 65535 frames."},
      {FileError::C16TooManyFrames, {}, "A C16 file cannot hold more than 65535 frames."},
      {FileError::FramesBeyondOffsets, {}, "The frames do not fit in one file: its offsets cannot reach beyond 4 GiB."},
      {FileError::S32HeaderTooSmall, {}, "File is too small to contain an S32 header."},
      {FileError::S32FlagMissing, {}, "The file header is missing the S32 format flag."},
      {FileError::FramePngRangeInvalid, Numbers(3, 40, 20),
       "Frame 3 has an invalid PNG byte range (start 40, end 20)."},
      {FileError::FramePngUnreadable, Numbers(3), "Could not read the PNG for frame 3."},
      {FileError::S32TooManyFrames, {}, "An S32 file cannot hold more than 65535 frames."},
      {FileError::FramePngUnwritable, Numbers(3), "Could not convert frame 3 to PNG."},
      {FileError::S32BeyondOffsets,
       {},
       "The frames do not fit in one S32 file: its offsets cannot reach beyond 4 GiB."},
      {FileError::BlkHeaderTooSmall, {}, "File is too small to contain a BLK header."},
      {FileError::BlkNoTiles, {}, "BLK background has no tiles."},
      {FileError::BlkTileCountMismatch, Numbers(3, 40, 20),
       "The background's grid is 40 x 20 tiles, but the file holds another number of tiles (3)."},
      {FileError::TileHeadersCut, {}, "The file ends before all background tile headers can be read."},
      {FileError::TileSizeInvalid, Numbers(3, 40, 20), "Tile 3 has invalid size 40x20."},
      {FileError::TilePixelsTruncated, Numbers(3), "Tile 3 pixel data is truncated."},
      {FileError::TilePngRangeInvalid, Numbers(3), "Background tile 3 has an invalid PNG byte range."},
      {FileError::TilePngUnreadable, Numbers(3), "Could not read the PNG for background tile 3."},
      {FileError::BackgroundNeedsAFrame, {}, "Add a frame before saving a background."},
      {FileError::BackgroundNeedsOneFrame,
       {},
       "BLK and BLK32 backgrounds require exactly one frame. Keep only the frame you want to save as the background."},
      {FileError::BackgroundEmpty, {}, "The background image is empty."},
      {FileError::BackgroundTooManyTiles, {}, "The background is too large: it needs more than 65535 tiles."},
      {FileError::TilePngUnwritable, Numbers(3), "Could not convert background tile 3 to PNG."},
      {FileError::TilesBeyondOffsets, {}, "The tiles do not fit in one file: its offsets cannot reach beyond 4 GiB."},
      {FileError::ContainerUnknown, {}, "This is not an agent or COB file this program can read."},
      {FileError::ContainerNoPictures, {}, "The file holds no sprites, backgrounds or pictures."},
      {FileError::ContainerBlockCut, Numbers(3), "The file ends inside the header of block 3."},
      {FileError::ContainerBlockPastEnd, Named("ball.c16", 3), "Block 3 (\"ball.c16\") runs past the end of the file."},
      {FileError::ContainerFieldsCut, Named("ball.c16", 3),
       "The fields of block 3 (\"ball.c16\") run past the end of the block."},
      {FileError::ContainerBlockTooLarge, Named("ball.c16", 3, 40),
       "\"ball.c16\" would unpack to 3 bytes, more than the 40 bytes this program holds for one file."},
      {FileError::ContainerBlockDamaged, Named("ball.c16"),
       "\"ball.c16\" is damaged: its packed data cannot be unpacked."},
      {FileError::ContainerBlockSizeWrong, Named("ball.c16", 3),
       "\"ball.c16\" is damaged: it does not unpack to the 3 bytes its block says it holds."},
      {FileError::ContainerEntryMissing, Named("ball.c16"), "The file holds no picture named \"ball.c16\"."},
      {FileError::ContainerNeedsOneFrame,
       {},
       "A thumbnail or COB picture holds exactly one frame. Keep only the frame you want to save."},
      {FileError::ContainerBlockOverflow,
       {},
       "The picture does not fit in its block: a block's size cannot reach beyond 4 GiB."},
      {FileError::BmpUndecodable, {}, "Could not decode the BMP file."},
      {FileError::BmpUnwritable, {}, "Failed to write the BMP file."},
      {FileError::HedUnwritable, {}, "The BMP was saved. Its companion .hed frame layout file could not be saved."},
      {FileError::FramesHaveNoPixels, {}, "Frames have no pixels."},
      {FileError::HedTooManyFrames, {}, "A BMP sheet's .hed file cannot hold more than 65535 frames."},
      {FileError::BmpFileUnwritable, Because("", {FileError::FileEmpty, {}}),
       "Failed to write the BMP file. The file is empty."},
      {FileError::HedFileUnwritable, Because("walk.hed", {FileError::FileEmpty, {}}),
       "Could not save the companion .hed frame layout file walk.hed. The file is empty."},
      {FileError::CompanionUnwritable, Because("walk.att", {FileError::FileEmpty, {}}),
       "Could not save the companion file walk.att. The file is empty."},
      {FileError::PictureTypeUnknown, {}, "No picture format is known for this file name."},
      {FileError::PictureUnencodable, {}, "Could not encode the frame in this picture format."},
      {FileError::NoFramesToExport, {}, "There are no frames to export."},
      {FileError::SheetNamesClash, Named("walk.png"),
       "The sheet and its frame list would both be written to walk.png. Name the sheet with .png."},
      {FileError::SheetOutOfMemory, {}, "Not enough memory for the sheet."},
      {FileError::SheetPngUnwritable, {}, "Could not encode the sheet as PNG."},
      {FileError::SheetFileUnwritable, Because("walk.json", {FileError::FileEmpty, {}}),
       "Could not write walk.json. The file is empty."},
      {FileError::SheetCutOutOfMemory, {}, "Not enough memory to cut the picture."},
      {FileError::FrameListTooDeep, Named("walk.json"),
       "walk.json is too large or too deeply nested to be a frame list."},
      {FileError::FrameListNotJson, Named("walk.json"), "walk.json is not valid JSON."},
      {FileError::FrameListNoFrames, Named("walk.json"), "walk.json has no \"frames\" list."},
      {FileError::FrameListTooLong, Named("walk.json", 3, 40), "walk.json lists 3 frames; at most 40 are read."},
      {FileError::FrameListNoRectangle, Named("walk.json", 3),
       "Frame 3 in walk.json has no \"frame\" with whole numbers x, y, w and h."},
      {FileError::FrameListRotated, Named("walk.json", 3),
       "Frame 3 in walk.json is stored rotated, which Tessaloom does not read."},
      {FileError::FrameListOutside, Outside(), "Frame 2 in walk.json (-1, 0, 4 x 3) lies outside the 64 x 48 picture."},
      {FileError::FrameListTooLarge, Named("walk.json"), "walk.json is too large to be a frame list."},
      {FileError::FrameListUnreadable, Because("walk.json", {FileError::FileEmpty, {}}),
       "walk.json could not be read: The file is empty."},
      {FileError::GifFrameMissing, {}, "A frame has no picture."},
      {FileError::GifTooLarge, Numbers(3, 40, 20),
       "A GIF is at most 3 pixels wide and high; the largest frame is 40 x 20."},
      {FileError::SprHeaderTooSmall, {}, "File is too small to contain an SPR header."},
      {FileError::SprTooManyFrames, {}, "An SPR file cannot hold more than 65535 frames."},
      {FileError::SprEmptyFrame, {}, "An SPR file cannot hold an empty frame."},
      {FileError::SprFrameInHeaders, Numbers(3), "Frame 3 pixel data starts inside the frame headers."},
      {FileError::SprNoMatching, {}, "No palette matching is set up for SPR files."},
      {FileError::PaletteWrongSize, Numbers(3),
       "A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has 3."},
      {FileError::PaletteValueTooHigh, Numbers(3, 40), "A palette file holds values from 0 to 63; byte 3 is 40."},
      {FileError::BackupFailed, Named("/home/u/.cache/Tessaloom"),
       "Could not make a backup of the old file in /home/u/.cache/Tessaloom."},
      {FileError::SaveNamesOneFile, Detail("a.s16", {}, "b.s16"),
       "Two files of this save are one file: a.s16 and b.s16."},
  };
  // Codes that have a row. The first loop fills it and the second reads it, so the first must run
  // over the whole table before the second starts.
  std::set<FileError> listed;
  for (const auto& row : table) {
    // The code is printed as its number, which finds the row when the texts differ. A mismatch
    // does not stop the loop, so one run shows every wrong text.
    EXPECT_EQ(Str(ErrorText(row.code, row.detail)), row.text) << static_cast<int>(row.code);
    listed.insert(row.code);
  }
  // Texts seen so far, each made without a detail. Names and numbers therefore cannot tell two
  // codes apart here; the fixed words must do it.
  std::set<std::string> texts;
  // Walks the numeric values from Cancelled to Last, so the enumerators must follow one another
  // without gaps and Last must equal the highest. A code added inside that range is checked
  // without touching this loop, while one added beyond Last would be passed over.
  for (int c = static_cast<int>(FileError::Cancelled); c <= static_cast<int>(FileError::Last); ++c) {
    EXPECT_TRUE(listed.count(static_cast<FileError>(c))) << "code " << c << " has no row";
    // With no detail given, ErrorText must still return a usable sentence for a code whose message
    // normally names a frame or a file.
    const std::string text = Str(ErrorText(static_cast<FileError>(c)));
    EXPECT_FALSE(text.empty()) << c;
    // insert gives false in .second when the text is already there. The S16 and C16 messages about
    // 65535 frames, for instance, pass only because each names its format.
    EXPECT_TRUE(texts.insert(text).second) << "two codes share \"" << text << "\"";
  }
  // None lies outside the loop's range and has no row. It stands for no failure, and is the one
  // code here whose text must be empty.
  EXPECT_EQ(Str(ErrorText(FileError::None)), "");
}

// What any failure's text may carry besides its own: the system's reason at
// its end, the old contents a failed save kept, and, for bytes that are
// plainly another format, that first.
TEST(FileErrors, TheSystemsReasonAndTheWrongFormatFrameTheText) {
  // ShortWrite's own text ends with a period. With a system error added, that period gives way to
  // a colon, the reason and a new period, which the next check spells out.
  Failure failure = SystemFailure(FileError::ShortWrite, ENOSPC);
  // The reason is asked of the platform at run time, not written out, because its wording depends
  // on the system and its language.
  EXPECT_EQ(Str(failure.Text()), "Could not write the whole file: " + Str(platform::SystemErrorText(ENOSPC)) + ".");
  // Each entry pairs the name of a file with the place where its old content is kept. Adding it to
  // the same failure shows that the text is built from the current detail when Text() is called,
  // not stored when the failure is made.
  failure.detail.kept.push_back({"walk.c16", "/cache/walk.c16"});
  // The order matters: the reason closes the first sentence, and the kept copy follows as a
  // sentence of its own.
  EXPECT_EQ(Str(failure.Text()), "Could not write the whole file: " + Str(platform::SystemErrorText(ENOSPC)) +
                                     ". The old content of walk.c16 is kept in /cache/walk.c16.");
  ErrorDetail notC16 = Numbers(3, 0);
  notC16.notFormat = "C16 sprite";
  EXPECT_EQ(Str(ErrorText(FileError::FrameLineMalformed, notC16)),
            "This file is not a C16 sprite. Frame 3 line 0 is malformed.");
  // The same prefix with a code that takes no numbers. It also covers the article, which must be
  // "an" before S16 and "a" before C16.
  ErrorDetail notS16;
  notS16.notFormat = "S16 sprite";
  EXPECT_EQ(Str(ErrorText(FileError::FrameHeadersCut, notS16)),
            "This file is not an S16 sprite. The file ends before all frame headers can be read.");
  // What is filled in is never read as a placeholder.
  EXPECT_EQ(Str(ErrorText(FileError::ContainerEntryMissing, Named("{0}{what}"))),
            "The file holds no picture named \"{0}{what}\".");
}

// A failed read says what failed as a code, with the detail, as well as the text.
TEST(FileErrors, ReadersReturnTheCodeAndTheDetail) {
  struct Case {
    const char* name;
    // Offsets in these bytes follow from the record sizes. A sprite header takes 4 + 2 bytes and a
    // frame record 4 + 2 + 2, so the data of a single frame starts at 14. A BLK header takes 10,
    // so its first tile's data starts at 18. In the backwards S32 range, frame 0 starts at 30 and
    // ends where frame 1 starts, at 20.
    std::vector<uint8_t> bytes;
    // The readers share this signature, so one loop can drive them all. They take bytes in memory,
    // and no file is involved.
    SpriteLoadResult (*read)(const uint8_t*, size_t, const LoadOptions&);
    FileError code;
    // The detail's first number: the index of the frame or tile, or for the grid mismatch the 3
    // tiles counted where 2 x 2 needs 4. A 0 can mean frame 0 or a failure that carries no number,
    // as with the short header.
    uint64_t first;
  } table[] = {
      {"short sprite header", {1, 0}, ReadS16C16, FileError::SpriteHeaderTooSmall, 0},
      {"frame records cut", Bytes().u32(1).u16(2).u32(14).data, ReadS16C16, FileError::FrameHeadersCut, 0},
      {"S16 frame of width 0", Bytes().u32(1).u16(1).u32(14).u16(0).u16(3).data, ReadS16C16,
       FileError::FrameSizeInvalid, 0},
      {"S32 flag missing", Bytes().u32(0).u16(0).data, ReadS32, FileError::S32FlagMissing, 0},
      {"S32 range backwards", Bytes().u32(4).u16(2).u32(30).u16(1).u16(1).u32(20).u16(1).u16(1).u32(0).u32(0).data,
       ReadS32, FileError::FramePngRangeInvalid, 0},
      {"BLK without tiles", Bytes().u32(1).u16(0).u16(0).u16(0).data, ReadBlk, FileError::BlkNoTiles, 0},
      {"BLK tile cut", Bytes().u32(1).u16(1).u16(1).u16(1).u32(18).u16(128).u16(128).data, ReadBlk,
       FileError::TilePixelsTruncated, 0},
      {"BLK of 3 tiles on a 2 x 2 grid", Bytes().u32(1).u16(2).u16(2).u16(3).data, ReadBlk,
       FileError::BlkTileCountMismatch, 3},
  };
  for (const Case& c : table) {
    SpriteLoadResult r = c.read(c.bytes.data(), c.bytes.size(), {});
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.failure.code, c.code) << c.name << ": " << Str(r.Text());
    EXPECT_EQ(r.failure.detail.n[0], c.first) << c.name;
    // The result's text must be the one its failure builds, so that the message shown and the code
    // reported cannot drift apart.
    EXPECT_EQ(Str(r.Text()), Str(r.failure.Text())) << c.name;
  }

  // A picture refused for its size names the frame and both sides.
  Bytes huge;
  // The frame record claims a harmless 1 x 1 picture whose PNG starts at 14, right after the
  // 6-byte header and the 8-byte record. Only the PNG's own header holds the huge size.
  huge.u32(4).u16(1).u32(14).u16(1).u16(1);
  // PNG stores chunk lengths with the high byte first, while u32 writes the low byte first.
  // 0x0D000000 therefore comes out as 00 00 00 0D, the 13 bytes of an IHDR chunk.
  huge.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}).u32(0x0D000000).raw({'I', 'H', 'D', 'R'});
  // The bytes 0, 1, 0, 0 are 65536, given for width and height alike, which makes 2^32 pixels. No
  // pixel data follows and the checksums are zero, so the expected code requires the size to be
  // judged from the header before either matters.
  huge.raw({0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0}).u32(0).raw({0, 0, 0, 0, 'I', 'E', 'N', 'D'}).u32(0);
  SpriteLoadResult r = ReadS32(huge.data.data(), huge.size(), {});
  EXPECT_EQ(r.failure.code, FileError::PictureTooLarge) << Str(r.Text());
  EXPECT_EQ(Str(r.failure.detail.what), "Frame 0");
  // 65536 comes from the PNG header; a 1 here would mean that the side was taken from the frame
  // record.
  EXPECT_EQ(r.failure.detail.n[0], 65536u);
}

// Goes through LoadSpriteFile with real paths, where the cases above call the readers directly.
// This checks that codes survive the dispatch for a damaged picture, a BMP that is not there and a
// load the caller stops.
TEST(FileErrors, TheDoorReportsPictureAndCancelFailuresAsCodes) {
  const std::string dir = testenv::MakeTempDir("codes");
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/junk.png", {1, 2, 3}));
  EXPECT_EQ(LoadSpriteFile(dir + "/junk.png", {}).failure.code, FileError::PictureUnreadable);
  // This file is never created. The expected code is still the BMP one and not
  // CannotOpenForReading, so a change to how a BMP is opened can show up here.
  EXPECT_EQ(LoadSpriteFile(dir + "/missing.bmp", {}).failure.code, FileError::BmpUndecodable);

  std::vector<uint8_t> bytes;
  // The sprite must be valid, or the load below could fail for another reason than the cancel.
  // Hence the ASSERT on building it and on writing it to disk.
  ASSERT_TRUE(Succeeded(
      WriteS16({fixtures::PatternImage(2, 2), fixtures::PatternImage(3, 1)}, PixelFormat16::RGB565, bytes, {})));
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/two.s16", bytes));
  cases::ProgressLog cancel;
  cancel.cancelAt = 1;
  SpriteLoadResult r = LoadSpriteFile(dir + "/two.s16", cancel.Callback());
  // A cancelled load comes back as an ordinary failure with its own code, so callers can tell it
  // from a damaged file without comparing texts.
  EXPECT_EQ(r.failure.code, FileError::Cancelled);
  EXPECT_EQ(Str(r.Text()), "Cancelled.");
}

}  // namespace
