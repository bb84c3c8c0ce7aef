// SPDX-License-Identifier: GPL-3.0-or-later
// Carries the settings of an earlier release's legacy store over into the
// settings file, once. The file exists only when it holds a verified copy,
// so its existence alone marks the migration done.
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/legacy_store.h"
#include "shell/settings.h"

namespace {

bool WriteSettings(const wxString& file, const std::vector<LegacySetting>& settings) {
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(file));
  for (const LegacySetting& setting : settings) {
    // A name ending in "/" names a group, which cannot hold a value (the
    // toolkit would assert, and that must not reach the user).
    if (setting.name.empty() || setting.name.Last() == '/') return false;
    bool written = false;
    switch (setting.kind) {
      case LegacySetting::kText: written = store->Write(setting.name, setting.text); break;
      case LegacySetting::kNumber:
        written = store->Write(setting.name, static_cast<wxLongLong_t>(setting.number));
        break;
      case LegacySetting::kBytes: written = store->Write(setting.name, setting.bytes); break;
    }
    if (!written) return false;
  }
  return store->Flush();
}

bool SameValue(const wxFileConfig& store, const LegacySetting& setting) {
  switch (setting.kind) {
    case LegacySetting::kText: {
      wxString text;
      return store.Read(setting.name, &text) && text == setting.text;
    }
    case LegacySetting::kNumber: {
      wxLongLong_t number = 0;
      return store.Read(setting.name, &number) && number == setting.number;
    }
    case LegacySetting::kBytes: {
      wxMemoryBuffer bytes;
      return store.Read(setting.name, &bytes) && bytes.GetDataLen() == setting.bytes.GetDataLen() &&
             std::memcmp(bytes.GetData(), setting.bytes.GetData(), bytes.GetDataLen()) == 0;
    }
  }
  return false;
}

// Reads the written file back through a store of its own: same number of
// entries (so no two names fell together) and every value equal.
bool VerifySettings(const wxString& file, const std::vector<LegacySetting>& settings) {
  // The store reads values as the file holds them ("$HOME" not expanded).
  std::unique_ptr<wxFileConfig> store(OpenSettingsFile(file));
  std::vector<LegacySetting> copy;
  if (!CollectStoreSettings(*store, wxEmptyString, copy) || copy.size() != settings.size()) return false;
  for (const LegacySetting& setting : settings) {
    if (!SameValue(*store, setting)) return false;
  }
  return true;
}

bool EnsureFolder(const wxString& folder) {
  // Another instance may create it between the check and our attempt.
  return wxFileName::DirExists(folder) || wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL) ||
         wxFileName::DirExists(folder);
}

// Writes the settings to a private file beside path, verifies it and moves it
// into place without replacing a file another instance may have made.
platform::MoveResult CopyToSettingsFile(const std::vector<LegacySetting>& settings, const wxString& path) {
  if (!EnsureFolder(wxFileName(path).GetPath())) return platform::MoveResult::kFailed;
  const wxString temp = wxFileName::CreateTempFileName(path + ".");
  if (temp.empty()) return platform::MoveResult::kFailed;
  platform::MoveResult outcome = platform::MoveResult::kFailed;
  if (WriteSettings(temp, settings) && VerifySettings(temp, settings)) outcome = platform::MoveNewFile(temp, path);
  if (outcome != platform::MoveResult::kMoved) wxRemoveFile(temp);
  return outcome;
}

// Keeps using the legacy store, so the migration is tried again next start,
// unless a settings file has appeared meanwhile.
wxConfigBase* FallBack(const wxString& path, LegacyStore& legacy) {
  if (wxFileName::FileExists(path)) return OpenSettingsFile(path);
  return legacy.Open();
}

}  // namespace

bool CollectStoreSettings(wxConfigBase& store, const wxString& prefix, std::vector<LegacySetting>& list) {
  store.SetPath(prefix.empty() ? wxString("/") : prefix);
  wxString name;
  long index = 0;
  for (bool more = store.GetFirstEntry(name, index); more; more = store.GetNextEntry(name, index)) {
    LegacySetting setting;
    setting.name = prefix + "/" + name;
    if (!store.Read(setting.name, &setting.text)) return false;
    list.push_back(std::move(setting));
  }
  // Recursing moves the current path, so take the group names first.
  std::vector<wxString> groups;
  for (bool more = store.GetFirstGroup(name, index); more; more = store.GetNextGroup(name, index)) {
    groups.push_back(name);
  }
  for (const wxString& group : groups) {
    if (!CollectStoreSettings(store, prefix + "/" + group, list)) return false;
  }
  return true;
}

wxConfigBase* MigrateLegacySettings(const wxString& path, LegacyStore& legacy) {
  if (wxFileName::FileExists(path) || !legacy.Exists()) return OpenSettingsFile(path);
  std::vector<LegacySetting> settings;
  if (!legacy.Collect(settings)) return FallBack(path, legacy);
  if (settings.empty()) {
    legacy.Delete();
    return OpenSettingsFile(path);
  }
  switch (CopyToSettingsFile(settings, path)) {
    case platform::MoveResult::kMoved: legacy.Delete(); return OpenSettingsFile(path);
    case platform::MoveResult::kExists: return OpenSettingsFile(path);
    case platform::MoveResult::kFailed: break;
  }
  return FallBack(path, legacy);
}

wxConfigBase* MigrateLegacySettings(const wxString& path) {
  std::unique_ptr<LegacyStore> legacy = PlatformLegacyStore();
  return legacy ? MigrateLegacySettings(path, *legacy) : OpenSettingsFile(path);
}
