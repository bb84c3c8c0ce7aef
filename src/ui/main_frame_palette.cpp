// SPDX-License-Identifier: GPL-3.0-or-later
// The palette SPR files are read and saved with: the game's standard one or a
// palette.dta the user chose, remembered in the settings.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "document/spr_palette.h"
#include "shell/spr_palette_setting.h"
#include "ui/file_failure.h"
#include "ui/main_frame.h"

void MainFrame::ApplyStoredPalette() {
  if (!ApplyStoredSprPalette()) return;
  ShowStatusNote(wxString::Format("The SPR palette %s could not be read; the standard palette is in use.",
                                  wxFileName(StoredSprPaletteFile()).GetFullName()));
}

void MainFrame::ShowStatusNote(const wxString& note) {
  if (wxStatusBar* status = GetStatusBar()) status->SetStatusText(note, 0);
}

void MainFrame::OnSprPaletteFile(wxCommandEvent&) {
  FileRequest request;
  request.title = "Choose SPR Palette";
  const wxString current = StoredSprPaletteFile();
  if (!current.empty()) request.defaultDir = wxFileName(current).GetPath();
  request.wildcard = "Palette files (*.dta)|*.dta;*.DTA|All files (*.*)|*.*";
  request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  const FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) return;
  const wxString path = answer.paths.front();
  // A palette that cannot be used changes nothing: not the palette in use,
  // not the stored choice.
  if (const Failure failure = UseSprPalette(path)) {
    ShowFailure(this, failure.Text(), "Could Not Use Palette", wxOK | wxICON_ERROR,
                FailureDetails(path, FileUse::Read));
    return;
  }
  StoreSprPaletteFile(path);
  UpdateStatus();
  ShowStatusNote(wxString::Format("SPR files now use the palette %s.", wxFileName(path).GetFullName()));
}

void MainFrame::OnSprPaletteStandard(wxCommandEvent&) {
  UseSprPalette(wxString());
  StoreSprPaletteFile(wxString());
  UpdateStatus();
  ShowStatusNote("SPR files now use the game's standard palette.");
}
