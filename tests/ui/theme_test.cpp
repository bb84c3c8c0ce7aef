// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/image.h>

#include "ui/theme/theme.h"

// Pins chosen colours of the light and dark palettes, then checks that the help icon takes its
// stroke colour both in the SVG text and in the drawn bitmap.
TEST(Palette, LightAndDarkColours) {
  EXPECT_EQ(PaletteFor(false).background, wxColour(238, 238, 240));
  EXPECT_EQ(PaletteFor(true).background, wxColour(45, 45, 48));
  EXPECT_EQ(PaletteFor(false).accent, wxColour(24, 110, 220));
  EXPECT_EQ(PaletteFor(true).dropMarker, wxColour(255, 196, 0));
  EXPECT_EQ(PaletteFor(true).checkerDark, wxColour(160, 160, 160));
}

TEST(HelpIcon, DrawnInTheIconStrokeColourOfEachPalette) {
  const wxString light = HelpIconSvg(PaletteFor(false).iconStroke);
  const wxString dark = HelpIconSvg(PaletteFor(true).iconStroke);
  EXPECT_NE(light.Find("stroke=\"#404044\""), wxNOT_FOUND);
  EXPECT_NE(light.Find("fill=\"#404044\""), wxNOT_FOUND);
  EXPECT_NE(dark.Find("stroke=\"#DEDEE2\""), wxNOT_FOUND);
  EXPECT_NE(dark.Find("fill=\"#DEDEE2\""), wxNOT_FOUND);
  // A remaining placeholder would mean that the colour was not put in everywhere.
  EXPECT_EQ(light.Find("%s"), wxNOT_FOUND);

  wxBitmapBundle icon = MakeHelpIcon(PaletteFor(false).iconStroke, wxSize(20, 20));
  ASSERT_TRUE(icon.IsOk());
  wxImage image = icon.GetBitmap(wxSize(20, 20)).ConvertToImage();
  ASSERT_TRUE(image.HasAlpha());
  // The ring passes through the top centre of the icon in the stroke colour.
  bool foundStroke = false;
  for (int y = 0; y < 4; ++y) {
    // Fainter pixels are the smoothed edge of the ring, so they are skipped. The rest may differ
    // by 12 from #404044, which is 64, 64, 68.
    if (image.GetAlpha(10, y) > 200) {
      foundStroke = true;
      EXPECT_NEAR(image.GetRed(10, y), 64, 12);
      EXPECT_NEAR(image.GetBlue(10, y), 68, 12);
    }
  }
  // Without this, an icon with nothing at the top centre would pass, as the loop would compare no
  // pixel.
  EXPECT_TRUE(foundStroke);
}
