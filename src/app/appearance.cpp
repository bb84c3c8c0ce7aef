/*
 * Turns a light, dark or system choice into two things kept in step: the look of the toolkit's
 * native widgets, and the dark flag that selects the palette for the program's own drawing. The
 * choice lives in one process-wide state and is stored as a word in the configuration. Loading and
 * saving both set the mode first, then ask the toolkit, then work out the flag, since under System
 * the flag is read back from the toolkit. The help icon stands apart: SVG text filled in with the
 * caller's colour.
 */
#include "app/appearance.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/settings.h>

#if !wxCHECK_VERSION(3, 3, 0) && defined(__WXGTK__)
#include <gtk/gtk.h>
#endif

AppearanceState& Appearance() {
  static AppearanceState state;
  return state;
}

// Both palettes are built on the first call and live until exit, so the reference never dangles. A
// change of appearance selects the other object, so a reference kept across one still shows the
// old colours.
const ThemePalette& PaletteFor(bool dark) {
  static const ThemePalette light{wxColour(238, 238, 240), wxColour(40, 40, 42),    wxColour(24, 110, 220),
                                  wxColour(214, 130, 0),   wxColour(255, 255, 255), wxColour(190, 190, 192),
                                  wxColour(64, 64, 68)};
  static const ThemePalette darkPalette{wxColour(45, 45, 48),   wxColour(225, 225, 225), wxColour(64, 132, 223),
                                        wxColour(255, 196, 0),  wxColour(210, 210, 210), wxColour(160, 160, 160),
                                        wxColour(222, 222, 226)};
  return dark ? darkPalette : light;
}

const ThemePalette& CurrentPalette() { return PaletteFor(Appearance().dark); }

AppearanceResult SetToolkitAppearance(ThemeMode mode) {
#if wxCHECK_VERSION(3, 3, 0)
  // Indexed by the value of ThemeMode, so the order must stay System, Light, Dark: Dark is 2 and
  // picks the third entry.
  static const wxApp::Appearance kinds[] = {wxApp::Appearance::System, wxApp::Appearance::Light,
                                            wxApp::Appearance::Dark};
  switch (wxTheApp ? wxTheApp->SetAppearance(kinds[static_cast<int>(mode)]) : wxApp::AppearanceResult::Failure) {
    case wxApp::AppearanceResult::Ok: return AppearanceResult::Ok;
    case wxApp::AppearanceResult::CannotChange: return AppearanceResult::CannotChange;
    default: return AppearanceResult::Failure;
  }
#elif defined(__WXGTK__)
  // GTK restyles native widgets at once when prefer-dark changes.
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return AppearanceResult::Failure;
  if (mode == ThemeMode::System) {
    // A reset drops the program's own override and gives the decision back to the desktop; writing
    // FALSE here would force light instead.
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  } else {
    g_object_set(settings, "gtk-application-prefer-dark-theme", mode == ThemeMode::Dark ? TRUE : FALSE, nullptr);
  }
  return AppearanceResult::Ok;
#else
  (void)mode;
  return AppearanceResult::Failure;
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

// An unknown or empty word reads as System, so a damaged setting still gives a usable mode.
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
  // Get(false) does not create a configuration on demand; with none set, the word stays "system".
  if (wxConfigBase* config = wxConfigBase::Get(false)) word = config->Read("/Appearance/Theme", "system");
  Appearance().mode = ThemeModeFromWord(word);
  SetToolkitAppearance(Appearance().mode);
  UpdateDark();
}

AppearanceResult SaveAppearance(ThemeMode mode) {
  Appearance().mode = mode;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    // Stored before the toolkit is asked, so the choice is kept for the next LoadAppearance even
    // when the answer is Failure or CannotChange.
    config->Write("/Appearance/Theme", wxString(ThemeModeWord(mode)));
    config->Flush();
  }
  AppearanceResult result = SetToolkitAppearance(mode);
  UpdateDark();
  return result;
}

wxString HelpIconSvg(const wxColour& colour) {
  static const char kTemplate[] =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
      "<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.9\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "<circle cx=\"12\" cy=\"12\" r=\"9.15\"/>"
      "<path d=\"M9.05 9.35a2.95 2.95 0 1 1 3.95 2.78c-.62.24-1 .84-1 1.5v.52\"/>"
      "</g>"
      "<circle cx=\"12\" cy=\"17\" r=\"1.2\" fill=\"%s\"/>"
      "</svg>";
  // HTML syntax gives the #RRGGBB form SVG accepts, white being #FFFFFF. It is passed twice, for
  // the stroke and for the dot.
  wxString html = colour.GetAsString(wxC2S_HTML_SYNTAX);
  return wxString::Format(kTemplate, html, html);
}

wxBitmapBundle MakeHelpIcon(const wxColour& colour, const wxSize& size) {
  wxBitmapBundle bundle = wxBitmapBundle::FromSVG(HelpIconSvg(colour).utf8_str().data(), size);
  // The stock icon stands in when the SVG cannot be rendered; it does not take the colour.
  if (!bundle.IsOk()) bundle = wxArtProvider::GetBitmapBundle(wxART_HELP, wxART_TOOLBAR, size);
  return bundle;
}
