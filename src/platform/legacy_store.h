// SPDX-License-Identifier: GPL-3.0-or-later
// The legacy settings store of earlier releases (on Windows the program's
// registry key) and the one-time move of its settings into the settings file.
#pragma once

#include <wx/buffer.h>
#include <wx/config.h>
#include <wx/string.h>

#include <memory>
#include <vector>

// One setting collected from a legacy store or a settings file.
struct LegacySetting {
  static constexpr int kText = 0;
  static constexpr int kNumber = 1;
  static constexpr int kBytes = 2;

  wxString name;  // absolute entry path, "/Group/Sub/Entry"
  int kind = kText;
  wxString text;
  wxInt64 number = 0;
  wxMemoryBuffer bytes{1024};
};

// A registry DWORD is a signed 32-bit number: 0xFFFFFFFF carries over as -1.
inline wxInt64 WidenDword(wxUint32 value) { return static_cast<wxInt32>(value); }

// What the migration needs from a legacy store.
class LegacyStore {
 public:
  virtual ~LegacyStore() = default;
  virtual bool Exists() = 0;
  // Appends every value as a setting, a key's own values before those of its
  // sub-keys, depth first. False when any value cannot be read or has no
  // place in a settings file (unnamed, or of a type other than text, number
  // or bytes).
  virtual bool Collect(std::vector<LegacySetting>& list) = 0;
  // Removes the store with everything in it.
  virtual void Delete() = 0;
  // A settings store that reads and writes the legacy store itself, for when
  // the migration cannot complete. The caller owns it.
  virtual wxConfigBase* Open() = 0;
};

// The platform's legacy store, or null where no earlier release had one.
std::unique_ptr<LegacyStore> PlatformLegacyStore();

// Appends every entry below prefix ("" for the root) as a text setting,
// depth first. False when an entry cannot be read.
bool CollectStoreSettings(wxConfigBase& store, const wxString& prefix, std::vector<LegacySetting>& list);

// Chooses the settings store for the settings file at path (an absolute
// path): while no such file exists and legacy holds settings, they are
// copied into a private file next to path, verified, moved into place and
// legacy is deleted. Any failure is silent and leaves legacy in use (or the
// settings file, if one appeared meanwhile). Never returns null.
wxConfigBase* MigrateLegacySettings(const wxString& path, LegacyStore& legacy);
