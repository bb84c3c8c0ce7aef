// Light, dark or system appearance: the user's choice, the palette the
// program's own drawing uses, and the toolbar's help icon.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>

enum class ThemeMode : int32_t { System = 0, Light = 1, Dark = 2 };

struct AppearanceState {
  ThemeMode mode = ThemeMode::System;
  bool dark = false;  // the program draws with the dark palette
};

// The one global state, read by every painting window at paint time.
AppearanceState& Appearance();

struct ThemePalette {
  wxColour background;
  wxColour text;
  wxColour accent;
  wxColour dropMarker;
  wxColour checkerLight;
  wxColour checkerDark;
  wxColour iconStroke;
};

// The palette for the current AppearanceState::dark.
const ThemePalette& CurrentPalette();
const ThemePalette& PaletteFor(bool dark);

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

// The User Guide tool's icon: a question mark in a circle drawn in colour.
wxBitmapBundle MakeHelpIcon(const wxColour& colour, const wxSize& size);

// The SVG text MakeHelpIcon renders for colour (exposed for tests).
wxString HelpIconSvg(const wxColour& colour);
