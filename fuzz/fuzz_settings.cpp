// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the settings file: refused as no text, or read into a store
// whose every value can be read back; never a crash.
#include <wx/fileconf.h>

#include <memory>

#include "fuzz_support.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  wxString text;
  if (!SettingsText(data, size, text)) return 0;
  static const wxString path = wxString::FromUTF8(fuzzsupport::Folder() + "/preferences.ini");
  std::unique_ptr<wxFileConfig> store(ParseSettings(text, path));
  wxString group, value;
  long index = 0;
  for (bool more = store->GetFirstGroup(group, index); more; more = store->GetNextGroup(group, index)) {
  }
  for (bool more = store->GetFirstEntry(value, index); more; more = store->GetNextEntry(value, index))
    store->Read(value, wxString());
  return 0;
}
