// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user settings file "preferences.ini".
#pragma once

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/string.h>

// Full path of the settings file in the user data folder (on Linux
// $XDG_DATA_HOME/Tessaloom, by default ~/.local/share/Tessaloom).
wxString SettingsFilePath();

// Creates the folder of path if missing and opens the INI store on path. Does
// not fail: an unreadable file gives an empty store.
wxFileConfig* OpenSettingsFile(const wxString& path);

// Chooses the settings store at start, carrying over the settings of an
// earlier release's legacy store once. Never fails; always returns a store.
wxConfigBase* MigrateLegacySettings(const wxString& path);
