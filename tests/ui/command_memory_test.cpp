// SPDX-License-Identifier: GPL-3.0-or-later
// A command met by a failed allocation at each point on its way, one at a
// time, up to the first one after its edit is made: the dispatch says once
// that memory ran out, nothing escapes it, and the document is as it was (or,
// for that last one, as the edit left it, with its undo step).
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <limits>
#include <vector>

#include "command_test_support.h"
#include "document/document_names.h"
#include "failing_new.h"
#include "fixtures.h"
#include "test_env.h"
#include "ui/command_ids.h"

namespace {

// Answers every message box with OK and keeps what it said.
class MessageRecorder : public wxModalDialogHook {
 public:
  MessageRecorder() { Register(); }
  ~MessageRecorder() override { Unregister(); }
  std::vector<wxString> messages;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    messages.push_back(box ? box->GetMessage() : dialog->GetTitle());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

class CommandMemory : public cmdtest::MainFrameTest {};

TEST_F(CommandMemory, ReverseOrderMetByAFailedAllocationSaysSoOnceAndKeepsTheDocument) {
#ifdef TESSALOOM_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#endif
  FrameList letters;
  for (unsigned i = 0; i < 4; ++i) letters.push_back(fixtures::PatternImage(3 + i, 2, 60 + i));
  const auto order = [&] {
    std::string text;
    for (const wxImage& f : Doc().Frames()) {
      char c = '?';
      for (size_t i = 0; i < letters.size(); ++i)
        if (fixtures::SameImage(f, letters[i])) c = static_cast<char>('A' + i);
      text += c;
    }
    return text;
  };
  MessageRecorder recorder;
  int failures = 0;
  bool succeeded = false, edited = false;
  for (long k = 0; k < 100000 && !succeeded && !edited; ++k) {
    Doc().Reset();
    SetFrames(letters);
    Grid()->SetSingleSelection(-1, true);
    recorder.messages.clear();
    failingnew::Arm(k);
    Send(ID_REVERSE_ORDER);
    const bool failed = failingnew::Disarm();
    SCOPED_TRACE("failing allocation " + std::to_string(k));
    // The title follows the document whichever way the command went.
    EXPECT_EQ(frame->GetTitle(), Doc().IsModified() ? "Untitled * - Tessaloom" : "Untitled - Tessaloom");
    if (!failed) {
      // No allocation failed: the command ran whole.
      succeeded = true;
      EXPECT_TRUE(recorder.messages.empty());
      EXPECT_EQ(order(), "DCBA");
      break;
    }
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages.front(), OutOfMemoryText());
    const std::string now = order();
    if (now == "ABCD") {
      EXPECT_EQ(Doc().UndoName(), "Insert Frames") << "no step for the failed edit";
    } else {
      EXPECT_EQ(now, "DCBA");
      EXPECT_EQ(Doc().UndoName(), "Reverse Order");
      edited = true;
    }
    ++failures;
  }
  EXPECT_TRUE(succeeded || edited);
  EXPECT_GT(failures, 1) << "no allocation on the way to the edit failed";
}

// Once the file is written the document is that file, whichever allocation
// fails afterwards (showing the frames as saved, the recent files): never a
// saved file behind a window that still calls itself unsaved or untitled.
TEST_F(CommandMemory, AWrittenFileIsTheDocumentWhereverMemoryRunsOutAfterwards) {
#ifdef TESSALOOM_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#endif
  const std::string path = testenv::MakeTempDir("save-memory") + "/walk.c16";
  // Colours 565 cannot hold, so the saved frames differ from the document's.
  const FrameList frames = {fixtures::SolidImage(4, 3, 13, 7, 201), fixtures::SolidImage(2, 5, 99, 3, 5)};
  MessageRecorder recorder;
  const auto save = [&](long failing) {
    std::remove(path.c_str());
    Doc().Reset();
    SetFrames(frames);
    failingnew::Arm(failing);
    try {
      frame->SaveDocument(wxString::FromUTF8(path), SpriteFormat::C16);
    } catch (const std::bad_alloc&) {
      // Met outside the save's own door: the dispatch would say so.
    }
    const long made = failingnew::counted;
    failingnew::Disarm();
    return made;
  };
  // The allocations of a whole save, counted; the first one whose failure
  // comes after the file is written, found by halving; then each one from
  // there through the step that shows the frames as saved (later failures
  // meet the toolkit's own strings, which end the program when they fail).
  const long total = save(std::numeric_limits<long>::max());
  const wxImage saved = Doc().Frames().at(0);
  ASSERT_FALSE(fixtures::SameImage(saved, frames.at(0))) << "the save changed no pixel";
  long before = -1, after = total;
  while (after - before > 1) {
    const long k = before + (after - before) / 2;
    save(k);
    (wxFileExists(wxString::FromUTF8(path)) ? after : before) = k;
  }
  int writtenThenFailed = 0;
  for (long k = after; k < total; ++k) {
    recorder.messages.clear();
    save(k);
    SCOPED_TRACE("failing allocation " + std::to_string(k) + " of " + std::to_string(total));
    ASSERT_TRUE(wxFileExists(wxString::FromUTF8(path)));
    // The save's own door still says it failed when memory runs out in its
    // last steps, after the file is in place; from its success on, the file is the document.
    if (!recorder.messages.empty()) continue;
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().Path(), wxString::FromUTF8(path));
    // Frames shown as saved after some failed to be: past the step that shows them.
    if (fixtures::SameImage(Doc().Frames().at(0), saved)) {
      if (writtenThenFailed > 0) break;
    } else {
      ++writtenThenFailed;
    }
  }
  EXPECT_GT(writtenThenFailed, 0) << "no allocation after the file was written failed";
}

}  // namespace
