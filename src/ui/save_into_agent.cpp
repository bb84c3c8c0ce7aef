// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_into_agent.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "formats/container.h"
#include "ui/entry_chooser.h"
#include "ui/file_failure.h"

bool ChooseEntryToReplace(wxWindow* parent, const wxString& path, SaveAsTarget& target) {
  const wxString name = wxFileName(path).GetFullName();
  // Pictures go into agents and COBs made by the game's tools; a new one
  // would need the agent's scripts and descriptions this editor does not make.
  if (!IsContainerPath(path) || !wxFileName::FileExists(path)) {
    wxMessageBox(wxString::Format("%s is not an agent or COB that exists.\n\nSave As replaces a picture inside an "
                                  "existing agent or COB; choose one, or save as a sprite file.",
                                  name.empty() ? path : name),
                 "Save As", wxOK | wxICON_INFORMATION, parent);
    return false;
  }
  const ContainerListing listing = LoadContainerListing(path);
  if (!listing.ok) {
    ShowFailure(parent, listing.Text(), "Save Failed", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Read));
    return false;
  }
  const wxString entry = ChooseContainerEntry(parent, path, listing, EntryUse::Replace);
  const ContainerEntry* chosen = entry.empty() ? nullptr : FindEntry(listing, entry);
  if (!chosen) return false;
  target.path = JoinContainerPath(path, chosen->name);
  target.format = chosen->format;
  return true;
}
