// Shared by the command tests: a real main window with its own settings file,
// scripted answers for its file chooser, and message boxes checked by title,
// text, buttons and icon.
#pragma once

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <deque>
#include <string>
#include <vector>

#include "gui_test.h"
#include "test_env.h"
#include "ui/file_chooser.h"
#include "ui/main_frame.h"
#include "ui/sprite_grid_panel.h"

namespace cmdtest {

// A message box with exactly this title and text, these buttons and this icon,
// answered with `answer` (wxID_OK, wxID_YES, wxID_NO).
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  ExpectMessage(wxString title, wxString text, long style, int answer = wxID_OK)
      : title(std::move(title)), text(std::move(text)), style(style), answer(answer) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), title);
    EXPECT_EQ(dialog->GetMessage(), text);
    const long kinds = wxICON_MASK | wxOK | wxYES_NO | wxCANCEL;
    EXPECT_EQ(dialog->GetMessageDialogStyle() & kinds, style) << "message box \"" << text << "\"";
    return answer;
  }
  wxString GetDefaultDescription() const override { return "message box \"" + title + "\": " + text; }

 private:
  wxString title;
  wxString text;
  long style;
  int answer;
};

// The folder of a path, for tests that name files below a temporary folder.
inline wxString Join(const std::string& folder, const wxString& name) {
  return wxFileName(wxString(folder), name).GetFullPath();
}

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

  // The settings store as the program installs it.
  void OpenSettings() {
    delete wxConfigBase::Set(new wxFileConfig("", "", settingsPath, "", wxCONFIG_USE_LOCAL_FILE));
  }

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
  SpriteGridPanel* Grid() { return frame->Grid(); }
  wxString Status(int field) { return frame->GetStatusBar()->GetStatusText(field); }

  std::string dir;
  wxString settingsPath;
  MainFrame* frame = nullptr;
  std::deque<FileAnswer> answers;
  std::vector<FileRequest> requests;
};

}  // namespace cmdtest
