// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/theme.h"

#include <wx/artprov.h>

#include <algorithm>
#include <cmath>

#include "shell/appearance.h"

// Supplies two fixed colour sets for the program's own drawing, measures the contrast of two
// colours, and draws two toolbar icons. A caller picks a palette by the dark flag, or lets the
// current appearance pick it, and hands a colour to an icon maker. That colour is written into SVG
// text, which is rendered at the asked size. Both palettes are built once and returned by
// reference, so the reference stays valid when the appearance changes, but still names the palette
// chosen earlier.
const ThemePalette& PaletteFor(bool dark) {
  // The values fill the struct by position, so reordering its fields in the header would silently
  // swap colours.
  static const ThemePalette light{wxColour(238, 238, 240), wxColour(40, 40, 42),    wxColour(24, 110, 220),
                                  wxColour(214, 130, 0),   wxColour(255, 255, 255), wxColour(190, 190, 192),
                                  wxColour(64, 64, 68)};
  static const ThemePalette darkPalette{wxColour(45, 45, 48),   wxColour(225, 225, 225), wxColour(64, 132, 223),
                                        wxColour(255, 196, 0),  wxColour(210, 210, 210), wxColour(160, 160, 160),
                                        wxColour(222, 222, 226)};
  return dark ? darkPalette : light;
}

double RelativeLuminance(const wxColour& colour) {
  auto channel = [](unsigned char value) {
    const double c = value / 255.0;
    // Undoes the sRGB curve, which is straight near black: byte 10 gives 0.039 and takes the
    // linear branch, byte 11 gives 0.043 and takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) + 0.0722 * channel(colour.Blue());
}

double ContrastRatio(const wxColour& a, const wxColour& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  // The 0.05 keeps the divisor above zero; black and white give 1.05 / 0.05 = 21, in either
  // argument order.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const ThemePalette& CurrentPalette() { return PaletteFor(Appearance().dark); }

namespace {

// One 24 x 24 line icon: `lines` stroked and `dots` filled in colour.
wxString LineIconSvg(const char* lines, const char* dots, const wxColour& colour) {
  const wxString html = colour.GetAsString(wxC2S_HTML_SYNTAX);
  return wxString::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
      "<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.9\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "%s</g><g fill=\"%s\">%s</g></svg>",
      html, lines, html, dots);
}

}  // namespace

wxString HelpIconSvg(const wxColour& colour) {
  return LineIconSvg(
      "<circle cx=\"12\" cy=\"12\" r=\"9.15\"/>"
      "<path d=\"M9.05 9.35a2.95 2.95 0 1 1 3.95 2.78c-.62.24-1 .84-1 1.5v.52\"/>",
      "<circle cx=\"12\" cy=\"17\" r=\"1.2\"/>", colour);
}

wxString ImportIconSvg(const wxColour& colour) {
  // A picture with a plus beside its top corner: frames are added from files.
  return LineIconSvg(
      "<path d=\"M13 7.5H4.5a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V12\"/>"
      "<path d=\"M5 19l3.6-4.2 2.6 2.6 1.9-1.9 2.4 3.5\"/>"
      "<path d=\"M19 2v7M15.5 5.5h7\"/>",
      "<circle cx=\"7.6\" cy=\"11.4\" r=\"1.3\"/>", colour);
}

namespace {

// An icon from our SVG text, or the stock art when the SVG cannot be drawn.
wxBitmapBundle ToolIcon(const wxString& svg, const wxArtID& fallback, const wxSize& size) {
  // The UTF-8 buffer is a temporary that lives only until this statement ends.
  wxBitmapBundle bundle = wxBitmapBundle::FromSVG(svg.utf8_str().data(), size);
  if (!bundle.IsOk()) bundle = wxArtProvider::GetBitmapBundle(fallback, wxART_TOOLBAR, size);
  return bundle;
}

}  // namespace

wxBitmapBundle MakeHelpIcon(const wxColour& colour, const wxSize& size) {
  return ToolIcon(HelpIconSvg(colour), wxART_HELP, size);
}

wxBitmapBundle MakeImportIcon(const wxColour& colour, const wxSize& size) {
  return ToolIcon(ImportIconSvg(colour), wxART_PLUS, size);
}
