// SPDX-License-Identifier: GPL-3.0-or-later
// The file managers' thumbnailer: scaling, and the real program run on every
// format, on damaged and hostile files and on bad arguments.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/spr_palette.h"
#include "failure_checks.h"
#include "fixtures.h"
#include "formats/sprite_file.h"
#include "test_env.h"
#include "thumbnailer/thumbnail.h"

namespace {

struct Outcome {
  int exitCode;
  std::string stderrText;
};

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the thumbnailer as a file manager would: no display, no terminal.
Outcome RunThumbnailer(const std::vector<std::string>& args, const std::string& dir) {
  std::string errPath = dir + "/stderr.txt";
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(TESSALOOM_THUMBNAILER);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " </dev/null >/dev/null 2>" + Quote(errPath);
  int status = std::system(command.c_str());
  std::vector<uint8_t> err = fixtures::ReadFileBytes(errPath);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end())};
}

bool Exists(const std::string& path) { return wxFileName::FileExists(path); }

wxImage LoadPng(const std::string& path) {
  wxImage image;
  image.LoadFile(path, wxBITMAP_TYPE_PNG);
  return image;
}

}  // namespace

TEST(FitThumbnail, KeepsAspectAndFitsTheSquare) {
  struct Case {
    int w, h, size, tw, th;
  };
  const Case cases[] = {
      {40, 20, 128, 128, 64}, {256, 256, 128, 128, 128}, {128, 128, 128, 128, 128}, {1000, 10, 128, 128, 1},
      {3, 1000, 100, 1, 100}, {1, 1, 256, 256, 256},     {640, 480, 256, 256, 192},
  };
  for (const Case& c : cases) {
    wxImage t = FitThumbnail(fixtures::PatternImage(c.w, c.h), c.size);
    ASSERT_TRUE(t.IsOk());
    EXPECT_EQ(t.GetWidth(), c.tw) << c.w << "x" << c.h << " in " << c.size;
    EXPECT_EQ(t.GetHeight(), c.th) << c.w << "x" << c.h << " in " << c.size;
    EXPECT_TRUE(t.HasAlpha());
  }
  EXPECT_FALSE(FitThumbnail(wxImage(), 64).IsOk());
  EXPECT_FALSE(FitThumbnail(fixtures::PatternImage(4, 4), 0).IsOk());
  // A frame that already fits exactly comes back unchanged.
  wxImage same = fixtures::PatternImage(64, 32);
  EXPECT_TRUE(fixtures::SameImage(FitThumbnail(same, 64), same));
}

TEST(FitThumbnail, EnlargesWithHardPixelEdges) {
  wxImage two = fixtures::SolidImage(2, 1, 255, 0, 0);
  two.SetRGB(1, 0, 0, 0, 255);
  two.SetAlpha(1, 0, 100);
  wxImage t = FitThumbnail(two, 8);
  ASSERT_EQ(t.GetSize(), wxSize(8, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool left = x < 4;
      EXPECT_EQ(t.GetRed(x, y), left ? 255 : 0) << x;
      EXPECT_EQ(t.GetBlue(x, y), left ? 0 : 255) << x;
      EXPECT_EQ(t.GetAlpha(x, y), left ? 255 : 100) << x;
    }
  }
}

TEST(FitThumbnail, ShrinksWithoutDarkFringesFromTransparentPixels) {
  // Readers leave transparent pixels black; averaging them in unweighted
  // would turn a white edge grey.
  wxImage half = fixtures::SolidImage(4, 4, 255, 255, 255);
  for (int y = 0; y < 4; ++y) {
    for (int x = 2; x < 4; ++x) {
      half.SetRGB(x, y, 0, 0, 0);
      half.SetAlpha(x, y, 0);
    }
  }
  wxImage t = FitThumbnail(half, 1);
  ASSERT_EQ(t.GetSize(), wxSize(1, 1));
  EXPECT_EQ(t.GetRed(0, 0), 255);
  EXPECT_EQ(t.GetGreen(0, 0), 255);
  EXPECT_EQ(t.GetAlpha(0, 0), 128);

  wxImage clear = fixtures::SolidImage(8, 8, 0, 0, 0, 0);
  wxImage tc = FitThumbnail(clear, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tc.GetAlpha()[i], 0);
}

// Every format the thumbnailer is registered for, and the ones it can read
// anyway, written by the program's own writers.
TEST(Thumbnailer, ShowsTheFirstFrameOfEveryFormat) {
  const std::string dir = testenv::MakeTempDir("thumb");
  wxImage first = fixtures::PatternImage(40, 20, 3);
  // 16-bit formats and BMP sheets keep only opaque or clear pixels.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) first.SetAlpha(x, y, x < 30 ? 255 : 0);
  wxImage second = fixtures::SolidImage(40, 20, 10, 200, 30);

  struct Case {
    const char* name;
    SpriteFormat format;
    bool background;
  };
  const Case cases[] = {
      {"walk.s16", SpriteFormat::S16, false}, {"walk.c16", SpriteFormat::C16, false},
      {"walk.s32", SpriteFormat::S32, false}, {"walk.bmp", SpriteFormat::BMP, false},
      {"room.blk", SpriteFormat::BLK, true},  {"room.blk32", SpriteFormat::BLK32, true},
      {"eggs.spr", SpriteFormat::SPR, false},
  };
  // SPR saves match colours to the palette, as the programs set up at start.
  wxString paletteError;
  ASSERT_TRUE(Succeeded(UseSprPalette("")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir + "/" + c.name;
    FrameList frames = {first};
    if (!c.background) frames.push_back(second);
    SpriteSaveOptions options;
    wxString error;
    ASSERT_TRUE(Succeeded(SaveSpriteFile(in, c.format, frames, options, ProgressCallback()))) << error;

    const std::string out = dir + "/" + c.name + ".png";
    Outcome run = RunThumbnailer({"-s", "64", in, out}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    wxImage thumb = LoadPng(out);
    ASSERT_TRUE(thumb.IsOk());
    ASSERT_TRUE(thumb.HasAlpha());

    // What the editor opens, scaled: the first frame, or the whole padded
    // background (128 x 128, so 64 x 64).
    SpriteLoadResult loaded = LoadSpriteFile(in, ProgressCallback());
    ASSERT_TRUE(loaded.ok) << loaded.Text();
    wxImage expected = FitThumbnail(loaded.frames.front(), 64);
    EXPECT_EQ(thumb.GetSize(), c.background ? wxSize(64, 64) : wxSize(64, 32));
    EXPECT_TRUE(fixtures::SameImage(thumb, expected));
    // Transparency stays transparent (no background colour is painted in).
    EXPECT_EQ(thumb.GetAlpha(thumb.GetWidth() - 1, thumb.GetHeight() - 1), 0);

    // The bytes alone, as Windows' Explorer hands them over, with the file's
    // name: the same frame (a BMP sheet without its HED is its whole picture).
    if (c.format == SpriteFormat::BMP) continue;
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(in);
    wxString bytesError;
    EXPECT_TRUE(fixtures::SameImage(ThumbnailFrameOfBytes(bytes.data(), bytes.size(), c.name, bytesError),
                                    loaded.frames.front()))
        << bytesError;
  }

  // An agent shows the first picture inside.
  std::vector<uint8_t> agent = {'P', 'R', 'A', 'Y'};
  fixtures::AppendPrayBlock(agent, "DSAG", "Walker", {0, 0, 0, 0, 0, 0, 0, 0});
  fixtures::AppendPrayBlock(agent, "FILE", "walk.c16", fixtures::ReadFileBytes(dir + "/walk.c16"));
  fixtures::AppendPrayBlock(agent, "FILE", "room.blk", fixtures::ReadFileBytes(dir + "/room.blk"));
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/walker.agents", agent));
  Outcome agentRun = RunThumbnailer({"-s", "64", dir + "/walker.agents", dir + "/walker.png"}, dir);
  ASSERT_EQ(agentRun.exitCode, 0) << agentRun.stderrText;
  const SpriteLoadResult walk = LoadSpriteFile(dir + "/walk.c16", ProgressCallback());
  EXPECT_TRUE(fixtures::SameImage(LoadPng(dir + "/walker.png"), FitThumbnail(walk.frames.front(), 64)));
  // And so do its bytes, named or known by their leading bytes alone.
  for (const char* name : {"walker.agents", ""}) {
    wxString error;
    EXPECT_TRUE(fixtures::SameImage(ThumbnailFrameOfBytes(agent.data(), agent.size(), name, error), walk.frames.front()))
        << name << ": " << error;
  }

  // An ordinary picture works too.
  const std::string png = dir + "/picture.png";
  ASSERT_TRUE(first.SaveFile(png, wxBITMAP_TYPE_PNG));
  Outcome run = RunThumbnailer({"-s", "256", png, dir + "/picture-thumb.png"}, dir);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(fixtures::SameImage(LoadPng(dir + "/picture-thumb.png"), FitThumbnail(first, 256)));
}

TEST(Thumbnailer, StopsAfterTheFirstFrame) {
  // A sprite whose second frame is damaged still gets its first frame shown:
  // the rest of the file is never decoded.
  const std::string dir = testenv::MakeTempDir("first");
  const std::string in = dir + "/two.s16";
  SpriteSaveOptions options;
  ASSERT_TRUE(Succeeded(SaveSpriteFile(in, SpriteFormat::S16,
                                       {fixtures::SolidImage(4, 4, 200, 0, 0), fixtures::SolidImage(4, 4, 0, 0, 200)},
                                       options, ProgressCallback())));
  std::vector<uint8_t> bytes = fixtures::ReadFileBytes(in);
  ASSERT_EQ(bytes.size(), 6u + 16 + 2 * 32);
  bytes.resize(bytes.size() - 8);  // cut into frame 1's pixels
  ASSERT_TRUE(fixtures::WriteFileBytes(in, bytes));
  ASSERT_FALSE(LoadSpriteFile(in, ProgressCallback()).ok);

  Outcome run = RunThumbnailer({"-s", "8", in, dir + "/t.png"}, dir);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  wxImage thumb = LoadPng(dir + "/t.png");
  ASSERT_EQ(thumb.GetSize(), wxSize(8, 8));
  EXPECT_GT(thumb.GetRed(0, 0), 150);
  EXPECT_EQ(thumb.GetBlue(0, 0), 0);
}

TEST(Thumbnailer, DamagedAndHostileFilesFailCleanlyWithoutOutput) {
  const std::string dir = testenv::MakeTempDir("bad");
  auto u16 = [](std::vector<uint8_t>& v, unsigned x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
  };
  auto u32 = [&](std::vector<uint8_t>& v, uint32_t x) {
    u16(v, x & 0xFFFF);
    u16(v, x >> 16);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty.c16", {}});
  cases.push_back({"short.s16", {1, 0, 0}});
  {
    std::vector<uint8_t> v;  // five frames announced, no records
    u32(v, 1);
    u16(v, 5);
    cases.push_back({"records.s16", v});
  }
  {
    std::vector<uint8_t> v;  // C16 line offset pointing far past the end
    u32(v, 3);
    u16(v, 1);
    u32(v, 0x7FFFFFF0);
    u16(v, 8);
    u16(v, 1);
    cases.push_back({"line.c16", v});
  }
  {
    std::vector<uint8_t> v;  // a 65535 x 65535 S16 frame in a few bytes
    u32(v, 1);
    u16(v, 1);
    u32(v, 14);
    u16(v, 65535);
    u16(v, 65535);
    cases.push_back({"huge.s16", v});
  }
  {
    std::vector<uint8_t> v;  // S32 frame whose bytes are not a PNG
    u32(v, 4);
    u16(v, 1);
    u32(v, 14);
    u16(v, 4);
    u16(v, 4);
    for (int i = 0; i < 40; ++i) v.push_back(0x5A);
    cases.push_back({"garbage.s32", v});
  }
  {
    std::vector<uint8_t> v;  // a background of 65535 x 65535 tiles with one tile
    u32(v, 1);
    u16(v, 65535);
    u16(v, 65535);
    u16(v, 1);
    u32(v, 18);
    u16(v, 128);
    u16(v, 128);
    v.resize(v.size() + 32768);
    cases.push_back({"vast.blk", v});
  }
  {
    std::vector<uint8_t> v;  // BLK32 without tiles
    u32(v, 4);
    u16(v, 0);
    u16(v, 0);
    u16(v, 0);
    cases.push_back({"none.blk32", v});
  }
  {
    std::vector<uint8_t> v;  // a valid header with zero frames: nothing to show
    u32(v, 1);
    u16(v, 0);
    cases.push_back({"zero.s16", v});
  }
  cases.push_back({"noise.png", std::vector<uint8_t>(300, 0xA7)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir + "/" + c.name;
    ASSERT_TRUE(fixtures::WriteFileBytes(in, c.bytes));
    const std::string out = dir + "/" + c.name + ".png";
    Outcome run = RunThumbnailer({"-s", "128", in, out}, dir);
    EXPECT_EQ(run.exitCode, 1) << run.stderrText;
    EXPECT_FALSE(Exists(out));
    EXPECT_NE(run.stderrText.find(c.name), std::string::npos) << run.stderrText;
  }

  // A pipe would block a reader that trusted the name.
  const std::string pipe = dir + "/pipe.s16";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  Outcome piped = RunThumbnailer({"-s", "64", pipe, dir + "/pipe.png"}, dir);
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_NE(piped.stderrText.find("not a regular file"), std::string::npos) << piped.stderrText;
  EXPECT_FALSE(Exists(dir + "/pipe.png"));

  // A missing input, and an existing output that a failure must not touch.
  const std::string kept = dir + "/kept.png";
  ASSERT_TRUE(fixtures::WriteFileBytes(kept, {1, 2, 3}));
  EXPECT_EQ(RunThumbnailer({"-s", "64", dir + "/missing.s16", kept}, dir).exitCode, 1);
  EXPECT_EQ(RunThumbnailer({"-s", "64", dir + "/empty.c16", kept}, dir).exitCode, 1);
  EXPECT_EQ(fixtures::ReadFileBytes(kept), (std::vector<uint8_t>{1, 2, 3}));

  // An output that cannot be written is the file the message names.
  const std::string good = dir + "/good.png";
  ASSERT_TRUE(wxImage(4, 4).SaveFile(good, wxBITMAP_TYPE_PNG));
  const std::string nowhere = dir + "/no-such-folder/thumb.png";
  Outcome unwritable = RunThumbnailer({"-s", "64", good, nowhere}, dir);
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.stderrText.rfind("tessaloom-thumbnailer: " + nowhere + ": Could not write the thumbnail file.", 0),
            0u)
      << unwritable.stderrText;
}

// Every hostile file of the corpus: a thumbnail, or a clean failure without
// output (the file manager then shows its generic icon); never a crash. The
// same from its bytes.
TEST(Thumbnailer, EveryCorpusFileGivesAThumbnailOrNothing) {
  const std::string dir = testenv::MakeTempDir("corpus");
  wxArrayString files;
  wxDir::GetAllFiles(wxString(TESSALOOM_SOURCE_DIR) + "/tests/corpus/files", &files, wxEmptyString, wxDIR_FILES);
  ASSERT_GT(files.size(), 50u);
  size_t shown = 0;
  for (const wxString& in : files) {
    SCOPED_TRACE(std::string(in.utf8_str()));
    const std::string out = dir + "/thumb.png";
    Outcome run = RunThumbnailer({"-s", "128", std::string(in.fn_str()), out}, dir);
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.stderrText;
    EXPECT_EQ(Exists(out), run.exitCode == 0);
    if (run.exitCode == 0) ++shown;
    wxRemoveFile(out);
    // Its bytes alone, as Explorer hands them over, named and nameless: a
    // frame, or a failure that says why.
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(std::string(in.fn_str()));
    for (const wxString& name : {wxFileName(in).GetFullName(), wxString()}) {
      wxString error;
      const bool shownFromBytes = ThumbnailFrameOfBytes(bytes.data(), bytes.size(), name, error).IsOk();
      EXPECT_NE(shownFromBytes, !error.empty()) << name;
    }
  }
  EXPECT_GT(shown, 0u);
}

TEST(Thumbnailer, BadArgumentsPrintUsage) {
  const std::string dir = testenv::MakeTempDir("args");
  const std::string png = dir + "/p.png";
  ASSERT_TRUE(fixtures::PatternImage(4, 4).SaveFile(png, wxBITMAP_TYPE_PNG));
  const std::string out = dir + "/o.png";
  const std::vector<std::vector<std::string>> bad = {
      {},
      {png, out},
      {"-s", "64", png},
      {"-s", "0", png, out},
      {"-s", "-5", png, out},
      {"-s", "64x", png, out},
      {"-s", "100000", png, out},
      {"-s", "64", png, out, "extra"},
      {"-s"},
  };
  for (const auto& args : bad) {
    Outcome run = RunThumbnailer(args, dir);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_NE(run.stderrText.find("usage: tessaloom-thumbnailer -s SIZE INPUT OUTPUT.png"), std::string::npos);
    EXPECT_FALSE(Exists(out));
  }
}
