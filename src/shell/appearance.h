// SPDX-License-Identifier: GPL-3.0-or-later
// Light, dark or system appearance: the user's choice, how it is stored,
// and what the toolkit is asked to do with it.
#pragma once

#include <wx/string.h>

#include <cstdint>

enum class ThemeMode : int32_t { System = 0, Light = 1, Dark = 2 };

struct AppearanceState {
  ThemeMode mode = ThemeMode::System;
  bool dark = false;  // the program draws with the dark palette
};

// The one global state, read by every painting window at paint time.
AppearanceState& Appearance();

// What the toolkit said to an appearance change (the contract of
// wxApp::SetAppearance in wxWidgets 3.3).
enum class AppearanceResult { Failure, Ok, CannotChange };

// Asks the toolkit for an appearance. With wxWidgets 3.3 or newer this is
// wxApp::SetAppearance; older GTK builds set GTK's prefer-dark setting.
AppearanceResult SetToolkitAppearance(ThemeMode mode);

// Whether the system's current appearance is dark.
bool SystemIsDark();

// The word stored under "/Appearance/Theme" and its reading (any case).
const char* ThemeModeWord(ThemeMode mode);
ThemeMode ThemeModeFromWord(const wxString& word);

// Reads the stored appearance and applies it; call before the first window.
void LoadAppearance();

// Stores and applies mode; returns the toolkit's answer.
AppearanceResult SaveAppearance(ThemeMode mode);
