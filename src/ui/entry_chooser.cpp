// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/entry_chooser.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "formats/registry.h"

EntryChooser::EntryChooser(wxWindow* parent, const wxString& fileName, const ContainerListing& listing,
                           EntryUse use)
    : wxDialog(parent, wxID_ANY, (use == EntryUse::Open ? "Open Picture from " : "Save Picture into ") + fileName,
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      listing(listing) {
  const bool open = use == EntryUse::Open;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              open ? "Choose the picture to open:"
                                   : "Choose the picture to replace. The rest of the file is kept as it is."),
             0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
  list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(460, 220)),
                        wxLC_REPORT | wxLC_SINGLE_SEL);
  list->AppendColumn("Name");
  list->AppendColumn("Format");
  list->AppendColumn("Frames", wxLIST_FORMAT_RIGHT);
  list->AppendColumn("Size", wxLIST_FORMAT_RIGHT);
  for (const ContainerEntry& e : listing.entries) {
    const long row = list->InsertItem(list->GetItemCount(), e.name);
    // An unknown format leaves its cell blank and the picture can still be chosen.
    const FileFormat* format = FindFormat(e.format);
    list->SetItem(row, 1, format ? wxString(format->displayName) : wxString());
    list->SetItem(row, 2, wxString::Format("%zu", e.frames));
    list->SetItem(row, 3, wxString::Format("%d x %d", e.size.x, e.size.y));
  }
  list->SetColumnWidth(0, FromDIP(200));
  // Done after the rows are in, because this sizing looks at the contents as well as the heading.
  for (int c = 1; c < 4; ++c) list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
  sizer->Add(list, 1, wxEXPAND | wxALL, FromDIP(12));
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
  // The button sizer creates the OK button itself, so it is fetched by its id to be renamed after
  // the action.
  if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
    ok->SetLabel(open ? "&Open" : "&Replace");
    ok->SetDefault();
  }
  SetSizerAndFit(sizer);
  // Enter opens the row chosen (the first until another is), as does a double click.
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_OK); });
  Choose(0);
  list->SetFocus();
  CentreOnParent();
}

// Starting from -1 makes the search include row 0. The list allows one selection at most, so the
// first hit is the only one.
int EntryChooser::Chosen() const {
  return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// A row out of range is ignored, which also covers an empty list. The row gets the focus along
// with the selection, so the arrow keys and Enter start from it.
void EntryChooser::Choose(int row) {
  if (row < 0 || row >= list->GetItemCount()) return;
  list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->EnsureVisible(row);
}

// Cancelling and confirming with no row selected both give an empty name, so callers cannot tell
// them apart.
wxString ChooseContainerEntry(wxWindow* parent, const wxString& path, const ContainerListing& listing,
                              EntryUse use) {
  EntryChooser chooser(parent, wxFileName(path).GetFullName(), listing, use);
  if (chooser.ShowModal() != wxID_OK) return wxString();
  const int row = chooser.Chosen();
  // The sign is tested before the cast, as -1 would turn into a huge index.
  return row >= 0 ? listing.entries[static_cast<size_t>(row)].name : wxString();
}
