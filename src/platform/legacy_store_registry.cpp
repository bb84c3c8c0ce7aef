// SPDX-License-Identifier: GPL-3.0-or-later
// The legacy store of the Windows releases: the registry key
// HKEY_CURRENT_USER\Software\Orvalde\Tessaloom. Other platforms never had one.
#include "platform/legacy_store.h"

#ifdef __WXMSW__

#include <wx/msw/regconf.h>
#include <wx/msw/registry.h>

namespace {

const wxString kLegacyKeyName = "Software\\Orvalde\\Tessaloom";

// Reads one value with the reader of its registry type; false for a type the
// settings file has no kind for (multi-string, big-endian DWORD, link, ...).
bool ReadRegistryValue(wxRegKey& key, const wxString& valueName, LegacySetting& setting) {
  switch (key.GetValueType(valueName)) {
    case wxRegKey::Type_String:
    case wxRegKey::Type_Expand_String:
      setting.kind = LegacySetting::kText;
      // Raw: "%APPDATA%" stays as it was stored.
      return key.QueryRawValue(valueName, setting.text);
    case wxRegKey::Type_Binary: setting.kind = LegacySetting::kBytes; return key.QueryValue(valueName, setting.bytes);
    case wxRegKey::Type_Dword: {
      setting.kind = LegacySetting::kNumber;
      long number = 0;
      if (!key.QueryValue(valueName, &number)) return false;
      setting.number = WidenDword(static_cast<wxUint32>(number));
      return true;
    }
    case wxRegKey::Type_Qword: {
      setting.kind = LegacySetting::kNumber;
      wxLongLong_t number = 0;
      if (!key.QueryValue64(valueName, &number)) return false;
      setting.number = number;
      return true;
    }
    default: return false;
  }
}

// Appends the values of key and, depth first, of its sub-keys. The counts
// from the key information guard against an enumeration that stopped early.
bool CollectRegistrySettings(wxRegKey& key, const wxString& prefix, std::vector<LegacySetting>& list) {
  if (!key.Open(wxRegKey::Read)) return false;
  size_t subKeyCount = 0;
  size_t valueCount = 0;
  if (!key.GetKeyInfo(&subKeyCount, nullptr, &valueCount, nullptr)) return false;

  size_t values = 0;
  wxString name;
  long index = 0;
  for (bool more = key.GetFirstValue(name, index); more; more = key.GetNextValue(name, index)) {
    ++values;
    // The key's default value has no name, hence no entry to go to.
    if (name.empty()) return false;
    LegacySetting setting;
    setting.name = prefix + "/" + name;
    if (!ReadRegistryValue(key, name, setting)) return false;
    list.push_back(std::move(setting));
  }
  if (!key || values != valueCount) return false;

  std::vector<wxString> subKeys;
  for (bool more = key.GetFirstKey(name, index); more; more = key.GetNextKey(name, index)) subKeys.push_back(name);
  if (!key || subKeys.size() != subKeyCount) return false;

  for (const wxString& subKeyName : subKeys) {
    wxRegKey subKey(key, subKeyName);
    if (!CollectRegistrySettings(subKey, prefix + "/" + subKeyName, list)) return false;
  }
  return true;
}

// The registry-backed store the earlier release used; its root is the key.
wxConfigBase* OpenLegacySettings() {
  return new wxRegConfig("Tessaloom", "Orvalde", "Orvalde\\Tessaloom", wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

class RegistryLegacyStore : public LegacyStore {
 public:
  bool Exists() override { return wxRegKey(wxRegKey::HKCU, kLegacyKeyName).Exists(); }
  bool Collect(std::vector<LegacySetting>& list) override {
    // The key closes when it goes out of scope, before anything is written.
    wxRegKey key(wxRegKey::HKCU, kLegacyKeyName);
    return CollectRegistrySettings(key, wxEmptyString, list);
  }
  void Delete() override { wxRegKey(wxRegKey::HKCU, kLegacyKeyName).DeleteSelf(); }
  wxConfigBase* Open() override { return OpenLegacySettings(); }
};

}  // namespace

std::unique_ptr<LegacyStore> PlatformLegacyStore() { return std::make_unique<RegistryLegacyStore>(); }

#else  // !__WXMSW__

std::unique_ptr<LegacyStore> PlatformLegacyStore() { return nullptr; }

#endif  // __WXMSW__
