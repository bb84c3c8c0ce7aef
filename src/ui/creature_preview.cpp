// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/creature_preview.h"

#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/filename.h>
#include <wx/window.h>

#include <algorithm>

#include "shell/appearance.h"
#include "ui/checkerboard.h"
#include "ui/theme/theme.h"

namespace {

// Indexed by the same number as pictures, a CreatureFacing cast to int, so the names must stay in
// the order of that enum.
const char* const kFacingNames[kCreatureFacings] = {"Facing right", "Facing left", "Facing out", "Facing away"};

}  // namespace

// The canvas and the label have to exist before ApplyTheme and LoadParts are called, since both
// use them without a null check.
CreaturePreviewFrame::CreaturePreviewFrame(wxWindow* parent, const wxString& partPath)
    : wxFrame(parent, wxID_ANY, "Creature Preview", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "creature_preview") {
  auto* panel = new wxPanel(this);
  canvas = new wxWindow(panel, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(760, 340)), wxFULL_REPAINT_ON_RESIZE);
  // wxAutoBufferedPaintDC requires this style. The system then does not erase the background, so
  // OnPaintCanvas has to clear the whole canvas itself.
  canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
  canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaintCanvas(); });
  missingLabel = new wxStaticText(panel, wxID_ANY, "");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(canvas, 1, wxEXPAND);
  sizer->Add(missingLabel, 0, wxEXPAND | wxALL, FromDIP(8));
  panel->SetSizer(sizer);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 1, wxEXPAND);
  SetSizerAndFit(outer);
  ApplyTheme();
  LoadParts(partPath);
}

CreaturePreviewFrame::~CreaturePreviewFrame() = default;

// Replaces all the parts with what the files hold, including frames handed over by ShowOpenPart,
// so unsaved changes have to be shown again afterwards.
void CreaturePreviewFrame::LoadParts(const wxString& path) {
  partPath = path;
  parts = LoadCreatureParts(path);
  openLetter = BodyPartLetter(path);
  // The title drops the folder, the extension and the first character of the name: "A12B" is shown
  // as "12b".
  SetTitle("Creature Preview - " + wxFileName(path).GetName().Lower().Mid(1));
  Assemble();
}

// Swaps the open part's frames and points in memory and reads no file. If LoadParts found no part
// under the open letter, nothing changes.
void CreaturePreviewFrame::ShowOpenPart(const FrameList& frames, const PointTable& points) {
  auto it = parts.parts.find(openLetter);
  if (it == parts.parts.end()) return;
  it->second.frames = frames;
  it->second.points = points;
  Assemble();
}

// Rebuilds everything derived from parts, so it has to follow each change to them: the four
// pictures, the text below, then a repaint.
void CreaturePreviewFrame::Assemble() {
  for (int f = 0; f < kCreatureFacings; ++f) pictures[f] = AssembleCreature(parts, static_cast<CreatureFacing>(f));
  wxString text;
  if (!parts.missing.empty()) {
    text = "Missing: " + parts.missing.front();
    for (size_t i = 1; i < parts.missing.size(); ++i) text += ", " + parts.missing[i];
    text += ".";
  }
  // The reasons a part found could not be joined, once each.
  std::vector<wxString> unplaced;
  // Several facings can report the same reason, so each is kept only the first time it turns up.
  for (const CreaturePicture& picture : pictures)
    for (const wxString& why : picture.unplaced)
      if (std::find(unplaced.begin(), unplaced.end(), why) == unplaced.end()) unplaced.push_back(why);
  for (const wxString& why : unplaced) text += (text.empty() ? "Not joined: " : "\nNot joined: ") + why + ".";
  if (text.empty()) text = "Every part is in place.";
  if (missingLabel->GetLabel() != text) {
    missingLabel->SetLabel(text);
    // Until the canvas has a width, 700 DIP stands in for it. The layout is redone afterwards
    // because the label's height depends on its number of lines.
    missingLabel->Wrap(canvas->GetClientSize().x > 0 ? canvas->GetClientSize().x : FromDIP(700));
    Layout();
  }
  canvas->Refresh();
}

void CreaturePreviewFrame::ApplyTheme() {
  canvas->SetBackgroundColour(CurrentPalette().background);
  canvas->Refresh();
}

// Draws one cell for each facing, side by side, with its name above the picture.
void CreaturePreviewFrame::OnPaintCanvas() {
  wxAutoBufferedPaintDC dc(canvas);
  const ThemePalette& palette = CurrentPalette();
  dc.SetBackground(wxBrush(palette.background));
  dc.Clear();
  const wxSize client = canvas->GetClientSize();
  const int gap = FromDIP(12);
  const int labelHeight = dc.GetCharHeight() + FromDIP(6);
  // Four cells have five gaps around them: a width of 760 with gaps of 12 leaves (760 - 60) / 4 =
  // 175 for each cell.
  const int cellWidth = std::max(1, (client.x - gap * (kCreatureFacings + 1)) / kCreatureFacings);
  const int cellHeight = std::max(1, client.y - labelHeight - 2 * gap);
  // One whole zoom for all four, so they compare side by side.
  int zoom = 8;
  // Takes the tightest fit over all pictures, at most 8. The division rounds down: a picture 50
  // wide in a cell of 175 allows 3.
  for (const CreaturePicture& picture : pictures) {
    if (!picture.image.IsOk()) continue;
    zoom = std::min({zoom, cellWidth / std::max(1, picture.image.GetWidth()),
                     cellHeight / std::max(1, picture.image.GetHeight())});
  }
  // A picture larger than its cell gives 0 above; it is then drawn at its own size and runs over
  // the cell's edges.
  zoom = std::max(zoom, 1);
  dc.SetTextForeground(palette.text);
  for (int f = 0; f < kCreatureFacings; ++f) {
    const int left = gap + f * (cellWidth + gap);
    dc.DrawText(kFacingNames[f], left, gap);
    const CreaturePicture& picture = pictures[f];
    if (!picture.image.IsOk()) continue;
    const wxSize size(picture.image.GetWidth() * zoom, picture.image.GetHeight() * zoom);
    const wxPoint at(left + (cellWidth - size.x) / 2, gap + labelHeight + (cellHeight - size.y) / 2);
    DrawCheckerboard(dc, wxRect(at, size), FromDIP(8) < 5 ? 4 : FromDIP(8), palette.checkerLight, palette.checkerDark);
    // Nearest-neighbour scaling keeps pixel edges hard at whole zooms.
    wxImage scaled = picture.image.Scale(size.x, size.y, wxIMAGE_QUALITY_NEAREST);
    dc.DrawBitmap(wxBitmap(scaled), at, true);
    for (const PlacedPart& part : picture.placed) {
      if (part.letter != openLetter) continue;
      // The part's rectangle is in unscaled picture pixels, so it is multiplied by the zoom and
      // moved to the picture's corner: x = 10 at zoom 3 lies 30 right of it.
      const wxRect r = wxRect(at.x + part.rect.x * zoom, at.y + part.rect.y * zoom, part.rect.width * zoom,
                              part.rect.height * zoom)
                           .Inflate(FromDIP(1));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      // The wider black line goes first and shows as a rim around the accent line, so the outline
      // stands out on light and dark pictures alike.
      dc.SetPen(wxPen(*wxBLACK, FromDIP(3)));
      dc.DrawRectangle(r);
      dc.SetPen(wxPen(palette.accent, FromDIP(2)));
      dc.DrawRectangle(r);
    }
  }
}
