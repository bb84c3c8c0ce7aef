// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user settings file "preferences.ini".
#pragma once

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// Full path of the settings file in the user data folder (on Linux
// $XDG_DATA_HOME/Tessaloom, by default ~/.local/share/Tessaloom).
wxString SettingsFilePath();

// Creates the folder of path if missing and opens the INI store on path. Does
// not fail: a missing file gives an empty store. A file that cannot be read as
// text (NUL bytes, another encoding than UTF-8, over 1 MiB) is moved aside as
// "preferences.ini.damaged-DATE" and the store starts empty; the notice for
// the user is kept for TakeSettingsNotice.
wxFileConfig* OpenSettingsFile(const wxString& path);

// What the user is to be told about the last settings file opened, once:
// empty when there is nothing to tell.
wxString TakeSettingsNotice();

// The settings text of a file's bytes: false when they are not UTF-8 text of
// at most 1 MiB without NUL bytes (a leading byte-order mark is dropped).
bool SettingsText(const uint8_t* data, size_t size, wxString& text);

// The store for text, written to path; repeated groups and keys are merged as
// the toolkit reads them, and then written back at once.
wxFileConfig* ParseSettings(const wxString& text, const wxString& path);

// Chooses the settings store at start, carrying over the settings of an
// earlier release's legacy store once. Never fails; always returns a store.
wxConfigBase* MigrateLegacySettings(const wxString& path);
