#include "ui/theme/theme.h"

#include <wx/artprov.h>

#include "shell/appearance.h"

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

wxString HelpIconSvg(const wxColour& colour) {
  static const char kTemplate[] =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
      "<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.9\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "<circle cx=\"12\" cy=\"12\" r=\"9.15\"/>"
      "<path d=\"M9.05 9.35a2.95 2.95 0 1 1 3.95 2.78c-.62.24-1 .84-1 1.5v.52\"/>"
      "</g>"
      "<circle cx=\"12\" cy=\"17\" r=\"1.2\" fill=\"%s\"/>"
      "</svg>";
  wxString html = colour.GetAsString(wxC2S_HTML_SYNTAX);
  return wxString::Format(kTemplate, html, html);
}

wxBitmapBundle MakeHelpIcon(const wxColour& colour, const wxSize& size) {
  wxBitmapBundle bundle = wxBitmapBundle::FromSVG(HelpIconSvg(colour).utf8_str().data(), size);
  if (!bundle.IsOk()) bundle = wxArtProvider::GetBitmapBundle(wxART_HELP, wxART_TOOLBAR, size);
  return bundle;
}
