// SPDX-License-Identifier: GPL-3.0-or-later
// A command met by a failed allocation at each point on its way, one at a
// time, up to the first one after its edit is made: the dispatch says once
// that memory ran out, nothing escapes it, and the document is as it was (or,
// for that last one, as the edit left it, with its undo step).
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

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

}  // namespace
