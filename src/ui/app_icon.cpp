// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app_icon.h"

#include <wx/bmpbndl.h>

// Renders one SVG into square icons from 16 to 256 pixels a side, or returns an empty bundle when
// the SVG cannot be loaded.
wxIconBundle AppIconBundle() {
  wxBitmapBundle bundle = wxBitmapBundle::FromSVG(AppIconSvg(), wxSize(256, 256));
  wxIconBundle icons;
  if (!bundle.IsOk()) return icons;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    wxIcon icon;
    icon.CopyFromBitmap(bundle.GetBitmap(wxSize(side, side)));
    icons.AddIcon(icon);
  }
  return icons;
}
