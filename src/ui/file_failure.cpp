// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_failure.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

#include <algorithm>

#include "formats/file_io.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

// The folder a file would be created in (the current one for a bare name).
wxString FolderOf(const wxString& path) {
  const wxString folder = wxFileName(path).GetPath();
  return folder.empty() ? wxString(".") : folder;
}

bool Writable(const wxString& path, int& code) {
  if (platform::MayWrite(path)) return true;
  code = platform::LastError();
  return false;
}

// The system's words for one of the failures told apart here, in its own
// numbering (errno values mean nothing to Windows).
wxString Said(platform::Error error) { return platform::SystemErrorText(platform::ErrorNumber(error)); }

}  // namespace

wxString SystemReason(const wxString& path, FileUse use) {
  int code = 0;
  if (use == FileUse::CreateIn) {
    if (!wxDirExists(path)) return Said(wxFileExists(path) ? platform::Error::NotAFolder : platform::Error::NotFound);
    return Writable(path, code) ? wxString() : platform::SystemErrorText(code);
  }
  if (wxDirExists(path)) return Said(platform::Error::IsFolder);
  if (use == FileUse::Read) {
    // Something that is no regular file is never opened (a named pipe would
    // block); the load's own text already says what it is.
    if (!wxFileName::FileExists(path)) return wxFileName::Exists(path) ? wxString() : Said(platform::Error::NotFound);
    platform::File file;
    return file.Open(path, platform::Access::Read) ? wxString() : platform::SystemErrorText(platform::LastError());
  }
  if (wxFileExists(path)) return Writable(path, code) ? wxString() : platform::SystemErrorText(code);
  const wxString folder = FolderOf(path);
  if (!wxDirExists(folder)) return Said(platform::Error::NotFound);
  return Writable(folder, code) ? wxString() : platform::SystemErrorText(code);
}

wxString FailureDetails(const wxString& path, FileUse use) {
  const wxString reason = SystemReason(path, use);
  return reason.empty() ? path : path + "\n" + reason;
}

std::vector<wxString> WritableImageExtensions() {
  // Asked each time: handlers may be added after start.
  std::vector<wxString> found;
  wxImage probe(1, 1);
  wxLogNull quiet;
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
    auto* handler = static_cast<wxImageHandler*>(node->GetData());
    // Only a handler that really encodes counts; the base class refuses.
    wxMemoryOutputStream out;
    if (!handler->SaveFile(&probe, out, false)) continue;
    found.push_back(handler->GetExtension().Lower());
    for (const wxString& alt : handler->GetAltExtensions()) found.push_back(alt.Lower());
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void ShowFailure(wxWindow* parent, const wxString& text, const wxString& title, long style, const wxString& details) {
  wxMessageDialog dialog(parent, text, title, style);
  // The system's reason once: not again under the path when the text gives it.
  wxString shown = details;
  const wxString reason = details.AfterFirst('\n');
  if (!reason.empty() && !reason.Contains('\n') && text.Contains(reason)) shown = details.BeforeFirst('\n');
  if (!shown.empty()) dialog.SetExtendedMessage(shown);
  dialog.ShowModal();
}

void ShowInterruptedSaves(wxWindow* parent, const std::vector<InterruptedSave>& saves) {
  if (saves.empty()) return;
  wxString text;
  for (const InterruptedSave& save : saves) text += (text.empty() ? "" : "\n\n") + InterruptedSaveNotice(save);
  wxMessageDialog(parent, text, "Interrupted Save", wxOK | wxICON_WARNING).ShowModal();
}
