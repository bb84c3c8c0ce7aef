// SPDX-License-Identifier: GPL-3.0-or-later
// The hostile corpus: every file of tests/corpus/files/ (and the few built
// here, too large to keep) read through the dispatch, each with the outcome
// tests/corpus/expected.tsv gives it, within the thumbnailer's budget of 2^24
// pixels so that no claim costs more than 64 MB. Then every fuzz seed through
// its harness's reader. Run in both builds, so the sanitizers see every row.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "format_cases.h"
#include "formats/bmp_sheet.h"
#include "formats/container.h"
#include "formats/picture_decode.h"
#include "formats/sprite_file.h"
#include "test_env.h"

namespace {

const std::string kCorpus = std::string(TESSALOOM_SOURCE_DIR) + "/tests/corpus";

LoadOptions CorpusOptions() {
  LoadOptions options;
  options.maxPixels = uint64_t{1} << 24;
  return options;
}

// "frames N" or "refused: <text>".
std::string Outcome(const SpriteLoadResult& r) {
  if (r.ok) return "frames " + std::to_string(r.frames.size());
  return "refused: " + std::string(r.Text().utf8_str());
}

// Files too large to keep in the repository, built where the test runs.
std::map<std::string, std::vector<uint8_t>> BuiltFiles() {
  std::map<std::string, std::vector<uint8_t>> built;
  // 40,000 comment lines: the toolkit's PNM reader skipped them recursively
  // and overflowed its stack.
  std::string pnm = "P6\n";
  for (int i = 0; i < 40000; ++i) pnm += "#\n";
  pnm += "2 2\n255\n" + std::string(12, '\x40');
  built["@pnm-40000-comments.ppm"] = std::vector<uint8_t>(pnm.begin(), pnm.end());
  // One 16384 x 16384 C16 frame in 64 KB: every line shares the same empty run.
  cases::Bytes c16;
  const uint32_t line = 6 + 8 + 4 * 16383;
  c16.u32(3).u16(1).u32(line).u16(16384).u16(16384);
  for (int y = 1; y < 16384; ++y) c16.u32(line);
  c16.u16(0).u16(0);
  built["@c16-shared-lines-16384.c16"] = c16.data;
  // 65,535 blocks of nothing, in an agent and in a COB.
  cases::Bytes pray, cob;
  pray.u32(0x59415250);  // "PRAY"
  cob.u32(0x32626f63);   // "cob2"
  for (int i = 0; i < 65535; ++i) {
    pray.u32(0x47415344).raw(std::vector<uint8_t>(128, 0)).u32(0).u32(0).u32(0);  // "DSAG"
    cob.u32(0x68747561).u32(0);                                                   // "auth"
  }
  built["@container-pray-65535-empty-blocks.agents"] = pray.data;
  built["@container-cob2-65535-empty-blocks.cob"] = cob.data;
  return built;
}

std::map<std::string, std::string> ExpectedTable() {
  std::map<std::string, std::string> table;
  std::ifstream in(kCorpus + "/expected.tsv");
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    const size_t tab = row.find('\t');
    if (tab != std::string::npos) table[row.substr(0, tab)] = row.substr(tab + 1);
  }
  return table;
}

TEST(Corpus, EveryFileHasTheOutcomeOfItsRow) {
  std::map<std::string, std::string> actual;
  const std::string dir = testenv::MakeTempDir("corpus");
  wxArrayString files;
  wxDir::GetAllFiles(wxString::FromUTF8(kCorpus + "/files"), &files, wxEmptyString, wxDIR_FILES);
  for (const wxString& path : files) {
    const std::string name(wxFileName(path).GetFullName().utf8_str());
    actual[name] = Outcome(LoadSpriteFile(path, CorpusOptions()));
  }
  for (const auto& [name, bytes] : BuiltFiles()) {
    ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/" + name.substr(1), bytes));
    actual[name] = Outcome(LoadSpriteFile(wxString::FromUTF8(dir + "/" + name.substr(1)), CorpusOptions()));
  }
  // TESSALOOM_CORPUS_WRITE=FILE writes the outcomes as a table, for review
  // when fixtures are added.
  if (const char* out = std::getenv("TESSALOOM_CORPUS_WRITE")) {
    std::ofstream table(out);
    table << "# file\texpected outcome (read within 2^24 pixels)\n";
    for (const auto& [name, outcome] : actual) table << name << '\t' << outcome << '\n';
  }
  const std::map<std::string, std::string> expected = ExpectedTable();
  ASSERT_FALSE(expected.empty());
  for (const auto& [name, outcome] : actual) {
    auto row = expected.find(name);
    if (row == expected.end()) {
      ADD_FAILURE() << name << " has no row in expected.tsv (it gives: " << outcome << ")";
      continue;
    }
    EXPECT_EQ(outcome, row->second) << name;
  }
  for (const auto& [name, outcome] : expected) EXPECT_TRUE(actual.count(name)) << name << " is in the table only";
}

// A file over the budget is refused from its headers: no frame is decoded
// (the first progress call comes before the first frame).
TEST(Corpus, AnOverBudgetFileIsRefusedBeforeAnyFrame) {
  int calls = 0;
  LoadOptions options([&calls](int, int, const wxString&) { return ++calls > 0; });
  options.maxPixels = uint64_t{1} << 24;
  const SpriteLoadResult r =
      LoadSpriteFile(wxString::FromUTF8(kCorpus + "/files/report-c16-five-frames-over-budget.c16"), options);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(r.neededPixels, 5u * 2048 * 2048);
  // The same file for one frame, as the thumbnailer reads it, fits.
  options.maxFrames = 1;
  const SpriteLoadResult first =
      LoadSpriteFile(wxString::FromUTF8(kCorpus + "/files/report-c16-five-frames-over-budget.c16"), options);
  EXPECT_TRUE(first.ok) << first.Text();
  EXPECT_EQ(first.frames.size(), 1u);
}

// The seeds of the fuzzers whose input is not one file of a format, through
// the reader each harness drives: each is read, or refused with a message.
// The seeds that are files of a format go through its registry entry's
// reader (format_table_test.cpp).
TEST(Corpus, FuzzSeedsReadThroughTheirHarnessesReaders) {
  const std::map<std::string, std::function<SpriteLoadResult(const std::vector<uint8_t>&)>> readers = {
      {"fuzz_container",
       [](const std::vector<uint8_t>& b) {
         const ContainerListing listing = ListContainer(b.data(), b.size());
         SpriteLoadResult r;
         r.failure = listing.failure;
         for (const ContainerEntry& e : listing.entries) r = ReadContainerEntry(b.data(), b.size(), e, {});
         EXPECT_TRUE(listing.ok);  // the seeds are whole containers
         return r;
       }},
      {"fuzz_bmp",
       [](const std::vector<uint8_t>& b) {
         const size_t hed = b.size() >= 12 ? 12 : 0;
         return DecodeBmpSheet(b.data() + hed, b.size() - hed, std::vector<uint8_t>(b.begin(), b.begin() + hed), {});
       }},
  };
  for (const auto& [harness, read] : readers) {
    wxArrayString files;
    const wxString folder = wxString::FromUTF8(std::string(TESSALOOM_SOURCE_DIR) + "/fuzz/seeds/" + harness);
    if (wxDir::Exists(folder)) wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
    EXPECT_FALSE(files.empty()) << harness;
    for (const wxString& path : files) {
      SCOPED_TRACE(std::string(path.utf8_str()));
      std::vector<uint8_t> bytes;
      std::ifstream in(std::string(path.mb_str(wxConvFile)), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const SpriteLoadResult r = read(bytes);
      EXPECT_TRUE(r.ok || !r.Text().empty());
      for (const wxImage& frame : r.frames) EXPECT_TRUE(frame.IsOk() && frame.HasAlpha());
    }
  }
}

// The well-formed seeds decode to the pixels the toolkit's own readers give
// them (trusted here on files made by image tools), whichever decoder reads them now.
TEST(Corpus, WellFormedPicturesKeepTheirPixels) {
  size_t compared = 0;
  for (const char* harness : {"fuzz_image", "fuzz_tga"}) {
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(std::string(TESSALOOM_SOURCE_DIR) + "/fuzz/seeds/" + harness), &files,
                       wxEmptyString, wxDIR_FILES);
    for (const wxString& path : files) {
      SCOPED_TRACE(std::string(path.utf8_str()));
      const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(std::string(path.mb_str(wxConvFile)));
      const SpriteLoadResult r = ReadPicture(bytes.data(), bytes.size(), path.EndsWith(".tga"), {});
      wxImage reference;
      const wxString ext = wxFileName(path).GetExt().Lower();
      if (!r.ok || ext == "webp" || !reference.LoadFile(path, ext == "tga" ? wxBITMAP_TYPE_TGA : wxBITMAP_TYPE_ANY))
        continue;
      if (!reference.HasAlpha()) reference.InitAlpha();
      EXPECT_TRUE(fixtures::SameImage(r.frames[0], reference));
      ++compared;
    }
  }
  EXPECT_GE(compared, 12u);
}

}  // namespace
