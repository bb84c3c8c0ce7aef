#include "ui/file_chooser.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

FileAnswer ShowFileChooser(wxWindow* parent, const FileRequest& request) {
  FileAnswer answer;
  if (request.folder) {
    wxDirDialog dialog(parent, request.title, request.defaultDir,
                       request.style != 0 ? request.style : wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() == wxID_OK) answer.paths.push_back(dialog.GetPath());
    return answer;
  }
  wxFileDialog dialog(parent, request.title, request.defaultDir, request.defaultName, request.wildcard, request.style);
  dialog.SetFilterIndex(request.filterIndex);
  if (dialog.ShowModal() != wxID_OK) return answer;
  if (request.style & wxFD_MULTIPLE) {
    wxArrayString paths;
    dialog.GetPaths(paths);
    answer.paths.assign(paths.begin(), paths.end());
  } else {
    answer.paths.push_back(dialog.GetPath());
  }
  answer.filterIndex = dialog.GetFilterIndex();
  return answer;
}

bool ConfirmReplaceFile(wxWindow* parent, const wxString& path, const wxString& title) {
  if (!wxFileName::Exists(path)) return true;
  wxString question = wxFileName(path).GetFullName() + " already exists.\n\nDo you want to replace it?";
  return wxMessageBox(question, title, wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}
