// Placeholder until the legacy-store migration lands: no legacy store exists.
#include "app/settings.h"

wxConfigBase* MigrateLegacySettings(const wxString& path) { return OpenSettingsFile(path); }
