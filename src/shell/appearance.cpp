// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/appearance.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/settings.h>

#include "platform/toolkit.h"

// Holds the chosen mode and the dark flag in one static state and carries a choice from the
// configuration to the toolkit and on to that flag. LoadAppearance starts from the stored word,
// SaveAppearance from a new mode that it also stores. Both set the mode first, then ask the
// toolkit, and work out the flag last, since under System the flag is what the toolkit reports by
// then.
AppearanceState& Appearance() {
  static AppearanceState state;
  return state;
}

AppearanceResult SetToolkitAppearance(ThemeMode mode) {
#if wxCHECK_VERSION(3, 3, 0)
  // Indexed by ThemeMode's value, so the order must stay System, Light, Dark: Dark is 2 and picks
  // the third entry.
  static const wxApp::Appearance kinds[] = {wxApp::Appearance::System, wxApp::Appearance::Light,
                                            wxApp::Appearance::Dark};
  switch (wxTheApp ? wxTheApp->SetAppearance(kinds[static_cast<int>(mode)]) : wxApp::AppearanceResult::Failure) {
    case wxApp::AppearanceResult::Ok: return AppearanceResult::Ok;
    case wxApp::AppearanceResult::CannotChange: return AppearanceResult::CannotChange;
    default: return AppearanceResult::Failure;
  }
#else
  static const platform::DarkPreference kinds[] = {platform::DarkPreference::System, platform::DarkPreference::Light,
                                                   platform::DarkPreference::Dark};
  return platform::SetDarkPreference(kinds[static_cast<int>(mode)]) ? AppearanceResult::Ok : AppearanceResult::Failure;
#endif
}

bool SystemIsDark() { return wxSystemSettings::GetAppearance().IsDark(); }

const char* ThemeModeWord(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Light: return "light";
    case ThemeMode::Dark: return "dark";
    default: return "system";
  }
}

// An empty or unknown word reads as System, so a mistyped setting does no harm.
ThemeMode ThemeModeFromWord(const wxString& word) {
  if (word.CmpNoCase("light") == 0) return ThemeMode::Light;
  if (word.CmpNoCase("dark") == 0) return ThemeMode::Dark;
  return ThemeMode::System;
}

namespace {

// wx 3.2 does not always refresh its idea of the system appearance after a
// change at run time, so the chosen mode decides unless it is System.
void UpdateDark() {
  AppearanceState& state = Appearance();
  switch (state.mode) {
    case ThemeMode::Light: state.dark = false; break;
    case ThemeMode::Dark: state.dark = true; break;
    default: state.dark = SystemIsDark(); break;
  }
}

}  // namespace

void LoadAppearance() {
  wxString word = "system";
  // Get(false) creates no configuration where none is set; the word then stays "system".
  if (wxConfigBase* config = wxConfigBase::Get(false)) word = config->Read("/Appearance/Theme", "system");
  Appearance().mode = ThemeModeFromWord(word);
  SetToolkitAppearance(Appearance().mode);
  UpdateDark();
}

AppearanceResult SaveAppearance(ThemeMode mode) {
  Appearance().mode = mode;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->Write("/Appearance/Theme", wxString(ThemeModeWord(mode)));
    config->Flush();
  }
  // A refusal undoes nothing: the mode stays stored, and under Light or Dark the flag follows it
  // all the same.
  AppearanceResult result = SetToolkitAppearance(mode);
  UpdateDark();
  return result;
}
