// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/spr_palette_setting.h"

#include <wx/config.h>

#include "document/spr_palette.h"

namespace {
const char* const kKey = "/Palette/SprFile";
}

wxString StoredSprPaletteFile() {
  // With false, Get does not create a default store, so null is possible here and reads as no
  // choice.
  wxConfigBase* config = wxConfigBase::Get(false);
  return config ? config->Read(kKey, wxString()) : wxString();
}

void StoreSprPaletteFile(const wxString& path) {
  wxConfigBase* config = wxConfigBase::Get(false);
  if (!config) return;
  config->Write(kKey, path);
  // Written out at once, so the choice is not lost if the program ends abnormally.
  config->Flush();
}

Failure ApplyStoredSprPalette() {
  const Failure failure = UseSprPalette(StoredSprPaletteFile());
  if (failure) UseSprPalette(wxString());
  return failure;
}
