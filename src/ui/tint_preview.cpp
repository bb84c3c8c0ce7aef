// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tint_preview.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

#include "shell/appearance.h"
#include "ui/checkerboard.h"
#include "ui/theme/theme.h"

TintPreview::TintPreview(wxWindow* parent, bool strip)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), strip(strip) {
  // wxAutoBufferedPaintDC requires this style, and it stops the system from erasing the panel
  // before a paint, so Draw has to clear the whole client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMinSize(FromDIP(strip ? wxSize(200, 14) : wxSize(200, 170)));
  Bind(wxEVT_PAINT, &TintPreview::OnPaint, this);
  Bind(wxEVT_SIZE, &TintPreview::OnSize, this);
}

// Drops the cached bitmap even when the same image is passed again, so the next paint scales it
// afresh.
void TintPreview::SetImage(const wxImage& newImage) {
  if (!newImage.IsSameAs(image)) image = newImage;
  cached = wxBitmap();
  Refresh();
}

wxSize TintPreview::TargetSize(const wxSize& imageSize, const wxSize& clientSize, bool strip) {
  if (strip) return clientSize;
  double f = std::min(static_cast<double>(clientSize.x) / imageSize.x, static_cast<double>(clientSize.y) / imageSize.y);
  // Enlarging uses a whole factor: a 64 x 48 image in 200 x 170 fits 3.125 times, so f becomes 3
  // and the result is 192 x 144. A 16 x 16 image would fit 10 times but stops at 8.
  if (f >= 1) f = std::min(std::floor(f), 8.0);
  return {std::max(1, static_cast<int>(f * imageSize.x)), std::max(1, static_cast<int>(f * imageSize.y))};
}

wxPoint TintPreview::Position(const wxSize& bitmapSize, const wxSize& clientSize) {
  return {(clientSize.x - bitmapSize.x) / 2, (clientSize.y - bitmapSize.y) / 2};
}

void TintPreview::OnSize(wxSizeEvent& event) {
  cached = wxBitmap();
  Refresh();
  event.Skip();
}

void TintPreview::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void TintPreview::Draw(wxDC& dc) {
  const ThemePalette& palette = CurrentPalette();
  dc.SetBackground(wxBrush(palette.background, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  const wxSize client = GetClientSize();
  // The background is already painted here. Past this test, TargetSize cannot divide by a zero
  // image size and Scale gets a valid image.
  if (!image.IsOk() || client.x <= 0 || client.y <= 0) return;
  if (!cached.IsOk()) {
    const wxSize target = TargetSize(image.GetSize(), client, strip);
    // Nearest neighbour keeps enlarged pixels sharp; an exact whole-number
    // reduction averages blocks instead.
    cached = wxBitmap(image.Scale(target.x, target.y, wxIMAGE_QUALITY_NEAREST));
    ++builds;
  }
  const wxPoint at = Position(cached.GetSize(), client);
  DrawCheckerboard(dc, wxRect(at, cached.GetSize()), std::max(1, FromDIP(8)), palette.checkerLight,
                   palette.checkerDark);
  // The last argument turns on transparency, so the checkerboard shows through.
  dc.DrawBitmap(cached, at, true);
}
