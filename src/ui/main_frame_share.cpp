// SPDX-License-Identifier: GPL-3.0-or-later
// Sharing frames and whole-frame geometry: the clipboard (Cut, Copy, Paste)
// Flip, Rotate and Trim, Export Animation and Export Sheet, and the offer to
// cut a picture by the frame list beside it.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "document/document_names.h"
#include "document/frame_transform.h"
#include "formats/animated_gif.h"
#include "formats/frame_image.h"
#include "formats/picture_decode.h"
#include "formats/registry.h"
#include "formats/sprite_sheet.h"
#include "ui/command_ids.h"
#include "ui/file_filters.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"
#include "ui/progress_reporter.h"
#include "ui/sprite_grid_panel.h"

namespace {

// The clipboard carries frames as PNG bytes under the MIME type paint
// programs offer and look for; the toolkit's PNG format id is not known to
// its GTK port, and encoding here keeps the alpha channel byte for byte.
wxDataFormat PngFormat() { return wxDataFormat("image/png"); }

FrameTransform TransformOf(int id) {
  switch (id) {
    case ID_FLIP_VERTICAL: return FrameTransform::FlipVertical;
    case ID_ROTATE_CLOCKWISE: return FrameTransform::RotateClockwise;
    case ID_ROTATE_ANTICLOCKWISE: return FrameTransform::RotateAnticlockwise;
    case ID_TRIM: return FrameTransform::Trim;
    case ID_TRIM_COMMON: return FrameTransform::TrimCommon;
    default: return FrameTransform::FlipHorizontal;
  }
}

}  // namespace

void MainFrame::OnTransform(wxCommandEvent& event) {
  const std::vector<size_t> selected = SelectedIndices();
  if (selected.empty()) return;
  const FrameTransform transform = TransformOf(event.GetId());
  if (!Applied(document.TransformFrames(selected, transform))) {
    const bool trim = transform == FrameTransform::Trim || transform == FrameTransform::TrimCommon;
    if (trim) SetStatusText("Nothing to trim.", 0);
    return;
  }
  RefreshAfterFrameChange(true);
}

int MainFrame::ClipboardFrameIndex() const {
  const int current = CurrentFrameIndex();
  const std::vector<size_t> selected = SelectedIndices();
  if (current >= 0 && static_cast<size_t>(current) < document.FrameCount() &&
      std::find(selected.begin(), selected.end(), static_cast<size_t>(current)) != selected.end())
    return current;
  return selected.empty() || selected.front() >= document.FrameCount() ? -1 : static_cast<int>(selected.front());
}

bool MainFrame::CopyFrameToClipboard() {
  const int index = ClipboardFrameIndex();
  if (index < 0) return false;
  std::vector<uint8_t> png;
  bool placed = false;
  if (EncodePng(document.Frames()[index], png)) {
    auto data = std::make_unique<wxCustomDataObject>(PngFormat());
    data->SetData(png.size(), png.data());
    wxClipboardLocker locker;
    // The clipboard owns the data once it has been handed over, placed or not.
    placed = !!locker && wxTheClipboard->SetData(data.release());
  }
  if (!placed) {
    wxMessageBox("Could not put the frame on the clipboard.", "Copy", wxOK | wxICON_ERROR, this);
    return false;
  }
  pasteAvailable = true;
  return true;
}

void MainFrame::OnCopy(wxCommandEvent&) {
  if (CopyFrameToClipboard()) RefreshPasteState();
}

void MainFrame::OnCut(wxCommandEvent&) {
  const int index = ClipboardFrameIndex();
  // Only the frame that went to the clipboard is removed, so no other
  // selected frame is lost without a copy.
  if (index < 0 || !CopyFrameToClipboard()) return;
  const std::vector<size_t> cut{static_cast<size_t>(index)};
  if (!Applied(document.DeleteFrames(cut))) return;
  document.NameLastStep("Cut");
  // The user's place stays where the frame was, as after Delete.
  RefreshAfterFrameChange(SelectionAfterDelete(cut, document.FrameCount()));
  RefreshPasteState();
}

bool MainFrame::ClipboardHasImage() {
  wxClipboardLocker locker;
  return !!locker && wxTheClipboard->IsSupported(PngFormat());
}

void MainFrame::RefreshPasteState() {
  pasteAvailable = ClipboardHasImage();
  if (wxMenuBar* bar = GetMenuBar()) bar->Enable(wxID_PASTE, pasteAvailable);
}

void MainFrame::OnActivate(wxActivateEvent& event) {
  // Another program may have changed the clipboard while this window was in
  // the background; its shortcut must follow before the Edit menu is opened.
  if (event.GetActive()) RefreshPasteState();
  event.Skip();
}

void MainFrame::OnPaste(wxCommandEvent&) {
  wxCustomDataObject png{PngFormat()};
  bool got = false;
  {
    wxClipboardLocker locker;
    got = !!locker && wxTheClipboard->IsSupported(png.GetFormat()) && wxTheClipboard->GetData(png);
  }
  if (!got || png.GetSize() == 0) {
    RefreshPasteState();
    wxMessageBox("The clipboard holds no picture.", "Paste", wxOK | wxICON_INFORMATION, this);
    return;
  }
  // Read as an imported picture is: identified by its bytes, its size checked
  // before decoding, given an alpha channel.
  SpriteLoadResult read = ReadPicture(static_cast<const uint8_t*>(png.GetData()), png.GetSize(), false, LoadOptions());
  if (!read.ok || read.frames.empty()) {
    wxMessageBox(read.failure ? read.Text() : wxString("The clipboard's picture could not be read."), "Paste",
                 wxOK | wxICON_ERROR, this);
    return;
  }
  const wxImage& image = read.frames.front();
  const int current = CurrentFrameIndex();
  const int position = current >= 0 ? current + 1 : static_cast<int>(document.FrameCount());
  if (!Applied(document.InsertFrames({image}, position))) return;
  document.NameLastStep("Paste");
  RefreshAfterFrameChange(false);
  if (grid) grid->SetSingleSelection(position, true);
}

std::vector<size_t> MainFrame::ChosenOrAllIndices() const {
  std::vector<size_t> chosen = SelectedIndices();
  // One selected frame is where the grid's cursor stands, not a choice of
  // frames for an animation: then all of them go.
  if (chosen.size() <= 1) {
    chosen.clear();
    for (size_t i = 0; i < document.FrameCount(); ++i) chosen.push_back(i);
  }
  return chosen;
}

int MainFrame::PreviewRate() const {
  const int index = preview ? preview->SpeedIndex() : kEngineRateIndex;
  return kPreviewRates[index >= 0 && index < kPreviewRateCount ? index : kEngineRateIndex];
}

wxString MainFrame::AskExportPath(const wxString& title, const wxString& wildcard, const wxString& extension) {
  FileRequest request;
  request.title = title;
  request.defaultName = ExportBaseName(document.Path()) + "." + extension;
  if (!document.Path().empty()) request.defaultDir = wxFileName(document.Path()).GetPath();
  request.wildcard = wildcard;
  request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) return wxString();
  wxString path = answer.paths.front();
  if (wxFileName(path).GetExt().empty()) {
    path += "." + extension;
    if (!ConfirmReplaceFile(this, path, title)) return wxString();
  }
  return path;
}

void MainFrame::OnExportAnimation(wxCommandEvent&) {
  if (document.FrameCount() == 0) return;
  const std::vector<size_t> chosen = ChosenOrAllIndices();
  const wxString wildcard = AnimationWildcard();
  const std::vector<wxString> extensions = FilterExtensions(wildcard);
  const wxString path =
      AskExportPath("Export Animation", wildcard, extensions.empty() ? wxString("gif") : extensions.front());
  if (path.empty()) return;
  FrameList frames;
  for (size_t k : chosen) frames.push_back(document.Frames()[k]);
  const int fps = PreviewRate();
  Failure failure;
  bool cancelled = false;
  {
    ProgressReporter reporter(this, "Exporting Animation");
    failure = SaveAnimation(path, frames, GifFrameDelay(fps), reporter.Callback());
    cancelled = reporter.Cancelled();
  }
  if (cancelled) return;
  if (failure) {
    wxMessageBox("Could not export the animation.\n\n" + failure.Text(), "Export Failed", wxOK | wxICON_ERROR, this);
    return;
  }
  SetStatusText(wxString::Format("Exported %zu %s at %d fps to %s.", frames.size(),
                                 frames.size() == 1 ? "frame" : "frames", fps, wxFileName(path).GetFullName()),
                0);
}

void MainFrame::OnExportSheet(wxCommandEvent&) {
  if (document.FrameCount() == 0) return;
  const std::vector<size_t> chosen = ChosenOrAllIndices();
  const int count = static_cast<int>(chosen.size());
  wxNumberEntryDialog ask(this, wxString::Format("The %d frames are placed in rows, left to right.", count),
                          "Columns:", "Export Sheet", DefaultSheetColumns(chosen.size()), 1, count);
  if (ask.ShowModal() != wxID_OK) return;
  const int columns = static_cast<int>(ask.GetValue());
  const wxString path = AskExportPath("Export Sheet", "PNG sheet with JSON frame list (*.png)|*.png", "png");
  if (path.empty()) return;
  // The file dialog asked about the picture only.
  if (!ConfirmReplaceFile(this, SheetJsonPath(path), "Export Sheet")) return;
  FrameList frames;
  for (size_t k : chosen) frames.push_back(document.Frames()[k]);
  const int fps = PreviewRate();
  Failure failure;
  bool cancelled = false;
  {
    ProgressReporter reporter(this, "Exporting Sheet");
    failure =
        SaveSheet(path, frames, columns, ExportBaseName(document.Path()), (1000 + fps / 2) / fps, reporter.Callback());
    cancelled = reporter.Cancelled();
  }
  if (cancelled) return;
  if (failure) {
    wxMessageBox("Could not export the sheet.\n\n" + failure.Text(), "Export Failed", wxOK | wxICON_ERROR, this);
    return;
  }
  SetStatusText(wxString::Format("Exported %s and %s.", wxFileName(path).GetFullName(),
                                 wxFileName(SheetJsonPath(path)).GetFullName()),
                0);
}

bool MainFrame::OfferSheetCut(const wxString& path, const wxImage& picture, FrameList& cut) {
  const SheetCompanion companion = FindSheetCompanion(path, picture);
  if (!companion.present) return false;
  const wxString name = wxFileName(path).GetFullName();
  if (companion.failure) {
    wxMessageBox(companion.failure.Text() + "\n\n" + name + " opens as one picture.", "Sprite Sheet",
                 wxOK | wxICON_WARNING, this);
    return false;
  }
  const size_t n = companion.rects.size();
  const wxString question =
      wxString::Format("%s has a frame list beside it, %s, with %zu %s.\n\nCut the picture into these frames?", name,
                       companion.jsonName, n, n == 1 ? "frame" : "frames");
  if (wxMessageBox(question, "Sprite Sheet", wxYES_NO | wxICON_QUESTION, this) != wxYES) return false;
  if (const Failure failure = CutSheet(picture, companion.rects, cut)) {
    wxMessageBox(failure.Text() + "\n\n" + name + " opens as one picture.", "Sprite Sheet", wxOK | wxICON_WARNING,
                 this);
    return false;
  }
  return true;
}
