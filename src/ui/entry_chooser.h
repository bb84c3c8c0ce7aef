// SPDX-License-Identifier: GPL-3.0-or-later
// The list of pictures inside an agent or COB, one of which the user opens.
#pragma once

#include <wx/dialog.h>

#include "formats/container.h"

class wxListCtrl;

// What the chosen picture is for: opened, or replaced by the document's frames.
enum class EntryUse { Open, Replace };

class EntryChooser : public wxDialog {
 public:
  // `fileName` titles the dialog; the listing holds at least one entry.
  EntryChooser(wxWindow* parent, const wxString& fileName, const ContainerListing& listing,
               EntryUse use = EntryUse::Open);

  // The row chosen, first by default; -1 when none is selected.
  int Chosen() const;
  void Choose(int row);
  const ContainerListing& Listing() const { return listing; }

 private:
  ContainerListing listing;
  wxListCtrl* list = nullptr;
};

// Asks which picture of the container at `path` to open (or replace): its
// name, or empty when the user cancelled.
wxString ChooseContainerEntry(wxWindow* parent, const wxString& path, const ContainerListing& listing,
                              EntryUse use = EntryUse::Open);
