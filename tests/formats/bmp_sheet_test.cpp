// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp_sheet.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdio>

#include "failure_checks.h"
#include "format_cases.h"
#include "test_env.h"

namespace {

using cases::Bytes;
using cases::Str;

// Writes sprite frames into BMP sheets with a companion .hed layout file, reads them back, and
// compares headers, pixels, progress calls and failure texts. WriteBmpSheet packs frames into
// equal cells and records cell width, cell height and frame count as three 32-bit values;
// ReadBmpSheet uses them to slice the picture again. The two files act as a pair: a sheet without
// a usable HED loads as one frame, and a pair that cannot be written whole is not written at all.
// Tests work in temporary folders, and several reuse one folder or options object, so the order of
// their steps matters.
TEST(BmpSheet, HedPath) {
  EXPECT_EQ(Str(HedPathFor("/a/walk.bmp")), testenv::Native("/a/walk.hed"));
  EXPECT_EQ(Str(HedPathFor("/a.b/walk")), testenv::Native("/a.b/walk.hed"));
  EXPECT_EQ(Str(HedPathFor("walk.BMP")), "walk.hed");
}

TEST(BmpSheet, LayoutHedAndReadBack) {
  const std::string dir = testenv::MakeTempDir("bmp");
  const std::string path = dir + "/walk.bmp";
  wxImage a = fixtures::SolidImage(10, 20, 200, 100, 50);
  // Black in the sheet stands for transparent, so opaque black has to move to the nearest visible
  // value. One step in each RGB565 channel expands to 255/31 = 8 for red and blue and 255/63 = 4
  // for green.
  cases::SetPixel(a, 1, 1, 0, 0, 0, 255);     // opaque black -> (8, 4, 8)
  cases::SetPixel(a, 2, 1, 90, 90, 90, 127);  // transparent -> black
  wxImage b = fixtures::SolidImage(30, 5, 10, 250, 10);
  SpriteSaveOptions options;
  cases::ProgressLog write;
  ASSERT_TRUE(Succeeded(WriteBmpSheet(path, {a, b}, options, write.Callback())));
  // The frames are 10 x 20 and 30 x 5, so the cell takes the largest width and the largest height,
  // 30 x 20. Neither frame fills it, which is what padded reports back through options.
  EXPECT_TRUE(options.padded);
  EXPECT_TRUE(write.Counted(2, "Building sheet"));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/walk.hed"), Bytes().u32(30).u32(20).u32(2).data);

  std::vector<uint8_t> bmp = fixtures::ReadFileBytes(path);
  // A BMP has 54 bytes of headers before its pixels; the width is at offset 18, the height at 22
  // and the bit depth at 28.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(cases::U32At(bmp, 18), 60u);  // 2 columns of 30
  EXPECT_EQ(cases::U32At(bmp, 22), 20u);
  EXPECT_EQ(cases::U16At(bmp, 28), 24);  // bits per pixel
  wxImage sheet(wxString(path), wxBITMAP_TYPE_BMP);
  ASSERT_TRUE(sheet.IsOk());
  // Red 200 keeps its top 5 bits, 25, and 25 * 255 / 31 rounds to 206. Green 100 keeps 6 bits,
  // also 25, giving 101; blue 50 becomes 6, giving 49.
  EXPECT_EQ(sheet.GetRed(0, 0), 206);  // (200, 100, 50) at RGB565 precision
  EXPECT_EQ(sheet.GetGreen(0, 0), 101);
  EXPECT_EQ(sheet.GetBlue(0, 0), 49);
  EXPECT_EQ(sheet.GetRed(1, 1), 8);
  EXPECT_EQ(sheet.GetGreen(1, 1), 4);
  EXPECT_EQ(sheet.GetRed(2, 1) + sheet.GetGreen(2, 1) + sheet.GetBlue(2, 1), 0);
  EXPECT_EQ(sheet.GetRed(45, 10) + sheet.GetGreen(45, 10), 0);  // below frame 1: black

  cases::ProgressLog read;
  SpriteLoadResult r = ReadBmpSheet(path, read.Callback());
  ASSERT_TRUE(r.ok) << Str(r.Text());
  EXPECT_EQ(r.format, SpriteFormat::BMP);
  EXPECT_EQ(r.pixelFormat, PixelFormat16::RGB565);
  // The first call has total 0 because no frame count is known before the picture is decoded;
  // per-frame progress begins once slicing does.
  ASSERT_EQ(read.calls.size(), 3u);
  EXPECT_EQ(read.calls[0].message, "Loading image");
  EXPECT_EQ(read.calls[0].total, 0);
  EXPECT_EQ(read.calls[1].message, "Slicing frames");
  EXPECT_EQ(read.calls[2].done, 1);
  EXPECT_EQ(read.calls[2].total, 2);
  ASSERT_EQ(r.frames.size(), 2u);
  // Frames come back at cell size, not at their original size, so the expected image is a
  // transparent 30 x 20 cell with the quantized frame pasted at its top left.
  wxImage expectA = fixtures::SolidImage(30, 20, 0, 0, 0, 0);
  expectA.Paste(cases::Quantized(a, PixelFormat16::RGB565), 0, 0);
  wxImage expectB = fixtures::SolidImage(30, 20, 0, 0, 0, 0);
  expectB.Paste(cases::Quantized(b, PixelFormat16::RGB565), 0, 0);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], expectA));
  EXPECT_TRUE(fixtures::SameImage(r.frames[1], expectB));

  // Without its HED the sheet is one frame.
  ASSERT_EQ(std::remove((dir + "/walk.hed").c_str()), 0);
  r = ReadBmpSheet(path, {});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.frames[0].GetWidth(), 60);
}

TEST(BmpSheet, ColumnsAndHedCases) {
  const std::string dir = testenv::MakeTempDir("bmpcols");
  struct Columns {
    size_t frames;
    // With 0 columns the writer picks the square root of the frame count, rounded up: 10 frames
    // give 4 columns and then 3 rows. A nonzero value is used as given, so 3 frames in 2 columns
    // need 2 rows.
    int columns, width, height;
  } layouts[] = {{1, 0, 1, 1}, {4, 0, 2, 2}, {5, 0, 3, 2}, {10, 0, 4, 3}, {5, 5, 5, 1}, {3, 2, 2, 2}};
  for (const Columns& c : layouts) {
    SpriteSaveOptions options;
    options.sheetColumns = c.columns;
    FrameList frames(c.frames, fixtures::SolidImage(3, 2, 255, 255, 255));
    ASSERT_TRUE(Succeeded(WriteBmpSheet(dir + "/s.bmp", frames, options, {})));
    // Equal-sized frames are not padded, even when the last row has unused cells, as with 5 frames
    // in a 3 x 2 grid.
    EXPECT_FALSE(options.padded);
    wxImage sheet(wxString(dir + "/s.bmp"), wxBITMAP_TYPE_BMP);
    EXPECT_EQ(sheet.GetWidth(), 3 * c.width) << c.frames;
    EXPECT_EQ(sheet.GetHeight(), 2 * c.height) << c.frames;
  }

  // A 100-wide picture with 30-wide cells has 3 columns; extra frames are empty.
  wxImage picture = fixtures::SolidImage(100, 10, 255, 255, 255);
  ASSERT_TRUE(picture.SaveFile(wxString(dir + "/p.bmp"), wxBITMAP_TYPE_BMP));
  // The fourth value, 99, lies past the three the layout uses and must not disturb it. Three cells
  // cover 90 pixels of the width, so the last 10 belong to no frame; frames 3 and 4 have no cell
  // and come back transparent.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/p.hed", Bytes().u32(30).u32(10).u32(5).u32(99).data));
  SpriteLoadResult r = ReadBmpSheet(dir + "/p.bmp", {});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.frames.size(), 5u);
  EXPECT_TRUE(fixtures::SameImage(r.frames[2], fixtures::SolidImage(30, 10, 255, 255, 255)));
  EXPECT_TRUE(fixtures::SameImage(r.frames[3], fixtures::SolidImage(30, 10, 0, 0, 0, 0)));

  // Unusable HEDs: short, zero, negative, a cell larger than the picture.
  for (const auto& hed : {Bytes().u32(30).u32(10).data, Bytes().u32(0).u32(10).u32(1).data,
                          Bytes().u32(30).u32(10).u32(0xFFFFFFFF).data, Bytes().u32(101).u32(10).u32(1).data}) {
    ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/p.hed", hed));
    // Each bad HED falls back to a single frame instead of failing the load. The count 0xFFFFFFFF
    // is -1 when read as signed, and a cell width of 101 does not fit in 100 pixels.
    r = ReadBmpSheet(dir + "/p.bmp", {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.frames.size(), 1u);
  }

  // A damaged HED asking for billions of frames is held to 65535.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/p.hed", Bytes().u32(1).u32(1).u32(0x7FFFFFFF).data));
  r = ReadBmpSheet(dir + "/p.bmp", {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.frames.size(), 65535u);
}

TEST(BmpSheet, AnyPictureNamedBmpLoads) {
  const std::string dir = testenv::MakeTempDir("bmppng");
  // The contents are PNG under a .bmp name, so the load succeeds only if the decoder goes by the
  // data and not by the extension.
  ASSERT_TRUE(fixtures::SolidImage(4, 4, 0, 0, 0).SaveFile(wxString(dir + "/x.bmp"), wxBITMAP_TYPE_PNG));
  SpriteLoadResult r = ReadBmpSheet(dir + "/x.bmp", {});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(fixtures::SameImage(r.frames[0], fixtures::SolidImage(4, 4, 0, 0, 0, 0)));  // black is transparent
}

TEST(BmpSheet, Errors) {
  const std::string dir = testenv::MakeTempDir("bmperr");
  SpriteLoadResult r = ReadBmpSheet(dir + "/missing.bmp", {});
  EXPECT_EQ(r.failure.code, FileError::BmpUndecodable);
  // The format is filled in even when the load fails.
  EXPECT_EQ(r.format, SpriteFormat::BMP);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/junk.bmp", {'B', 'M', 1, 2, 3}));
  EXPECT_EQ(ReadBmpSheet(dir + "/junk.bmp", {}).failure.code, FileError::BmpUndecodable);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/empty.bmp", {}));
  EXPECT_EQ(ReadBmpSheet(dir + "/empty.bmp", {}).failure.code, FileError::FileEmpty);
  // A BMP header claiming 70000 x 70000 pixels is refused before decoding.
  Bytes huge;
  // The fields take 30 bytes and the 40 zeros bring the file to the 70 bytes its header states, so
  // only the dimensions are out of range. 70000 * 70000 is 4900000000, more than 32 bits can hold.
  huge.u8('B').u8('M').u32(70).u32(0).u32(54).u32(40).u32(70000).u32(70000).u16(1).u16(24);
  for (int i = 0; i < 40; ++i) huge.u8(0);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/huge.bmp", huge.data));
  EXPECT_EQ(
      Str(ReadBmpSheet(dir + "/huge.bmp", {}).Text()),
      "The picture is 70000 x 70000 pixels, more than the 268435456 pixels this program can hold in one picture.");

  // No frames and cancelling are checked over the registry (format_table_test.cpp).
  SpriteSaveOptions options;
  EXPECT_EQ(WriteBmpSheet(dir + "/o.bmp", {wxImage()}, options, {}).code, FileError::FramesHaveNoPixels);
  // The image claims 10000 x 10 pixels over a 3-byte array that it neither copies nor frees. The
  // writer must therefore refuse the sheet size, 40000 columns of 10000 pixels, before it reads a
  // pixel.
  unsigned char dummy[3] = {};
  options.sheetColumns = 40000;
  EXPECT_EQ(Str(WriteBmpSheet(dir + "/o.bmp", {wxImage(10000, 10, dummy, true)}, options, {}).Text()),
            "The sprite sheet is 400000000 x 10 pixels, more than the 268435456 pixels this program can hold in one "
            "picture.");
  // Back to automatic columns, because the saves below share these options and would otherwise
  // stop at the size limit.
  options.sheetColumns = 0;
  EXPECT_FALSE(wxFileName::Exists(dir + "/o.bmp"));
  EXPECT_FALSE(wxFileName::Exists(dir + "/o.hed"));

  // Writing into a "folder" that is a regular file fails before anything is written.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/plain", {1}));
  EXPECT_EQ(Str(WriteBmpSheet(dir + "/plain/o.bmp", {fixtures::PatternImage(2, 2)}, options, {}).Text()),
            "Failed to write the BMP file. Could not open the file for writing: " + cases::NotAFolderText() + ".");
  // The HED's place is taken by a folder: the pair is one save, so the BMP is
  // not written either.
  ASSERT_TRUE(wxFileName::Mkdir(dir + "/h.hed"));
  EXPECT_EQ(Str(WriteBmpSheet(dir + "/h.bmp", {fixtures::PatternImage(2, 2)}, options, {}).Text()),
            "Could not save the companion .hed frame layout file " + testenv::Native(dir + "/h.hed") +
                ". Could not open the file for writing: " + cases::IsAFolderText() + ".");
  EXPECT_FALSE(wxFileName::Exists(dir + "/h.bmp"));
}

}  // namespace

namespace {

// Saving through a link to a sheet kept elsewhere updates that sheet's layout,
// not a stray one beside the link; a pair that cannot be written whole stays
// as it was.
TEST(BmpSheet, PairFollowsLinksAndChangesTogether) {
  const std::string dir = testenv::MakeTempDir("bmplink");
  ASSERT_TRUE(wxFileName::Mkdir(dir + "/real"));
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(WriteBmpSheet(dir + "/real/walk.bmp", {fixtures::PatternImage(4, 4)}, options, {})));
#ifdef _WIN32
  // Creating links can need a privilege on Windows, so the test is skipped there if it fails;
  // elsewhere a failure is an error. The target is relative and resolves from the link's own
  // folder.
  if (!testenv::MakeSymbolicLink("real/walk.bmp", dir + "/link.bmp")) GTEST_SKIP() << TESSALOOM_NO_SYMBOLIC_LINKS_HERE;
#else
  ASSERT_TRUE(testenv::MakeSymbolicLink("real/walk.bmp", dir + "/link.bmp"));
#endif
  const FrameList two = {fixtures::PatternImage(6, 3), fixtures::PatternImage(6, 3, 9)};
  ASSERT_TRUE(Succeeded(WriteBmpSheet(dir + "/link.bmp", two, options, {})));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/real/walk.hed"), Bytes().u32(6).u32(3).u32(2).data);
  EXPECT_FALSE(wxFileName::Exists(dir + "/link.hed"));
  // Reading through the link must find the HED beside the real sheet; without it the result would
  // be one frame.
  SpriteLoadResult back = ReadBmpSheet(dir + "/link.bmp", {});
  ASSERT_TRUE(back.ok) << Str(back.Text());
  EXPECT_EQ(back.frames.size(), 2u);

  const std::vector<uint8_t> bmpBefore = fixtures::ReadFileBytes(dir + "/real/walk.bmp");
  ASSERT_EQ(std::remove((dir + "/real/walk.hed").c_str()), 0);
  ASSERT_TRUE(wxFileName::Mkdir(dir + "/real/walk.hed"));
  // The returned failure converts to true when something went wrong, the opposite sense of
  // Succeeded. A folder in the HED's place makes this save fail, and the BMP must keep its earlier
  // bytes.
  EXPECT_TRUE(WriteBmpSheet(dir + "/link.bmp", {fixtures::PatternImage(2, 2)}, options, {}));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/real/walk.bmp"), bmpBefore);
}

}  // namespace
