// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the command tests: a real main window with its own settings file,
// scripted answers for its file chooser, and message boxes checked by title,
// text, buttons and icon.
#pragma once

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <deque>
#include <string>
#include <vector>

#include "gui_test.h"
#include "test_env.h"
#include "ui/file_chooser.h"
#include "ui/main_frame.h"
#include "ui/progress_reporter.h"
#include "ui/sprite_grid_panel.h"

namespace cmdtest {

// A message box with exactly this title and text, these buttons, this icon
// and this default button (wxNO_DEFAULT), answered with `answer` (wxID_OK,
// wxID_YES, wxID_NO); with `extended`, also exactly that extended message.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  ExpectMessage(wxString title, wxString text, long style, int answer = wxID_OK)
      : title(std::move(title)), text(std::move(text)), style(style), answer(answer) {}
  ExpectMessage(wxString title, wxString text, wxString extended, long style, int answer = wxID_OK)
      : title(std::move(title)),
        text(std::move(text)),
        extended(std::move(extended)),
        checkExtended(true),
        style(style),
        answer(answer) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), title);
    EXPECT_EQ(dialog->GetMessage(), text);
    if (checkExtended) {
      EXPECT_EQ(dialog->GetExtendedMessage().ToStdString(), extended.ToStdString()) << text;
    }
    const long kinds = wxICON_MASK | wxOK | wxYES_NO | wxCANCEL | wxNO_DEFAULT;
    EXPECT_EQ(dialog->GetMessageDialogStyle() & kinds, style) << "message box \"" << text << "\"";
    return answer;
  }
  wxString GetDefaultDescription() const override { return "message box \"" + title + "\": " + text; }

 private:
  wxString title;
  wxString text;
  wxString extended;
  bool checkExtended = false;
  long style;
  int answer;
};

// The question before unsaved changes would be lost, answered with wxID_YES
// (Save), wxID_NO (Don't Save) or wxID_CANCEL.
inline ExpectMessage SaveQuestion(const wxString& name, int answer) {
  return ExpectMessage("Unsaved Changes", "Save changes to " + name + " before closing?",
                       wxYES_NO | wxCANCEL | wxICON_QUESTION, answer);
}

// The folder of a path, for tests that name files below a temporary folder.
inline wxString Join(const std::string& folder, const wxString& name) {
  return wxFileName(wxString(folder), name).GetFullPath();
}

// While alive, every progress reporter shows its dialog at the first report
// and records the messages; a message equal to cancelOn plays the user
// pressing Cancel.
class ScriptedProgress {
 public:
  explicit ScriptedProgress(wxString cancelOn = wxString()) : cancelOn(std::move(cancelOn)) {
    ProgressReporter::Environment env;
    env.elapsedMs = [](const wxStopWatch&) { return 60000L; };
    env.makeDialog = [this](const wxString& title, const wxString& message, int maximum, wxWindow* parent,
                            int style) -> wxProgressDialog* {
      titles.push_back(title);
      return new Dialog(title, message, maximum, parent, style, this);
    };
    previous = ProgressReporter::SetEnvironment(env);
  }
  ~ScriptedProgress() { ProgressReporter::SetEnvironment(previous); }

  std::vector<wxString> titles;
  std::vector<wxString> messages;

 private:
  class Dialog : public wxProgressDialog {
   public:
    Dialog(const wxString& title, const wxString& message, int maximum, wxWindow* parent, int style,
           ScriptedProgress* owner)
        : wxProgressDialog(title, message, maximum, parent, style), owner(owner) {}
    bool Update(int value, const wxString& message, bool* skip) override {
      return Record(message) && wxProgressDialog::Update(value, message, skip);
    }
    bool Pulse(const wxString& message, bool* skip) override {
      return Record(message) && wxProgressDialog::Pulse(message, skip);
    }

   private:
    bool Record(const wxString& message) {
      owner->messages.push_back(message);
      return message != owner->cancelOn;
    }
    ScriptedProgress* owner;
  };

  wxString cancelOn;
  ProgressReporter::Environment previous;
};

class MainFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testenv::MakeTempDir("cmd");
    settingsPath = Join(dir, "preferences.ini");
    OpenSettings();
    frame = MakeFrame();
  }

  void TearDown() override {
    if (frame) frame->Destroy();
    guitest::Pump();
    delete wxConfigBase::Set(nullptr);
  }

  // A PNG file in the test's folder.
  wxString WritePng(const char* name, const wxImage& image) {
    wxString path = Join(dir, name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
  }

  // The settings store as the program installs it.
  void OpenSettings() { delete wxConfigBase::Set(new wxFileConfig("", "", settingsPath, "", wxCONFIG_USE_LOCAL_FILE)); }

  MainFrame* MakeFrame() {
    auto* made = new MainFrame;
    made->chooseFiles = [this](wxWindow*, const FileRequest& request) {
      requests.push_back(request);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected file request \"" << request.title << "\"";
        return FileAnswer();
      }
      FileAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    };
    made->Show();
    guitest::Pump();
    return made;
  }

  // The next file request is answered with these paths (cancelled when empty).
  void Answer(std::vector<wxString> paths, int filterIndex = 0) {
    FileAnswer answer;
    answer.paths = std::move(paths);
    answer.filterIndex = filterIndex;
    answers.push_back(answer);
  }
  void AnswerCancel() { answers.push_back(FileAnswer()); }

  void Send(int id) { guitest::SendCommand(frame, id); }

  SpriteDocument& Doc() { return frame->Document(); }

  // Puts frames into the document as if they had been imported, unmodified.
  void SetFrames(const FrameList& frames) {
    Doc().InsertFrames(frames, 0);
    Doc().SetModified(false);
    Grid()->RefreshFrames(false);
  }

  // The middle of frame index's cell, in the grid's client coordinates.
  wxPoint CellPoint(int index) {
    wxPoint unscrolled((index % Grid()->Columns()) * Grid()->CellWidth() + Grid()->CellWidth() / 2,
                       (index / Grid()->Columns()) * Grid()->CellHeight() + Grid()->CellHeight() / 2);
    return Grid()->CalcScrolledPosition(unscrolled);
  }
  void Mouse(wxEventType type, const wxPoint& where, bool ctrl = false) {
    wxMouseEvent event(type);
    event.SetPosition(where);
    event.SetControlDown(ctrl);
    event.SetEventObject(Grid());
    Grid()->ProcessWindowEvent(event);
  }
  // Clicks the first index, Ctrl-clicks the others, as a user would.
  void SelectFrames(const std::vector<int>& indices) {
    for (size_t i = 0; i < indices.size(); ++i) {
      Mouse(wxEVT_LEFT_DOWN, CellPoint(indices[i]), i > 0);
      Mouse(wxEVT_LEFT_UP, CellPoint(indices[i]), i > 0);
    }
  }
  std::vector<uint64_t> Selected() { return Grid()->Selection(); }
  SpriteGridPanel* Grid() { return frame->Grid(); }
  wxString Status(int field) { return frame->GetStatusBar()->GetStatusText(field); }

  std::string dir;
  wxString settingsPath;
  MainFrame* frame = nullptr;
  std::deque<FileAnswer> answers;
  std::vector<FileRequest> requests;
};

}  // namespace cmdtest
