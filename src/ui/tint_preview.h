// SPDX-License-Identifier: GPL-3.0-or-later
// One picture of the HSL to TINT dialog: a large preview of the chosen
// picture, or a thin colour strip stretched to fill its panel.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/panel.h>

class TintPreview : public wxPanel {
 public:
  TintPreview(wxWindow* parent, bool strip);

  // Shows image (shared, not copied); an invalid image shows only the
  // background.
  void SetImage(const wxImage& image);
  const wxImage& Image() const { return image; }
  bool IsStrip() const { return strip; }

  // The picture as scaled for the current client size (invalid until the
  // next paint after an image or size change), and how often it was built.
  const wxBitmap& CachedBitmap() const { return cached; }
  int BitmapBuilds() const { return builds; }

  // The size a picture of imageSize is drawn at in a client area: strips fill
  // it; large previews enlarge by a whole factor of at most 8 or reduce by
  // the fractional factor that fits, never below 1 x 1.
  static wxSize TargetSize(const wxSize& imageSize, const wxSize& clientSize, bool strip);
  // Where a bitmap of bitmapSize sits in the client area: centred.
  static wxPoint Position(const wxSize& bitmapSize, const wxSize& clientSize);

  // Everything a paint draws, for the client area (the paint handler passes
  // its buffered DC; tests a memory DC of the client size).
  void Draw(wxDC& dc);

  // A picture to look at, not a control: Tab and mnemonics pass it by.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  const bool strip;
  wxImage image;
  wxBitmap cached;
  int builds = 0;
};
