// Sharing frames and whole-frame geometry: the clipboard (Cut, Copy, Paste)
// and Flip, Rotate and Trim.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>

#include <wx/msgdlg.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "document/frame_transform.h"
#include "formats/frame_image.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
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
  if (!document.TransformFrames(selected, transform)) {
    const bool trim = transform == FrameTransform::Trim || transform == FrameTransform::TrimCommon;
    SetStatusText(trim ? "Nothing to trim." : "Not enough memory to change the frames.", 0);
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
  document.DeleteFrames({static_cast<size_t>(index)});
  RefreshAfterFrameChange(false);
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
  // The same checks and conversion as an imported picture: a size limit before
  // decoding, then an alpha channel.
  limits::PixelBudget budget;
  wxImage image;
  wxString error;
  if (!DecodePicture(static_cast<const uint8_t*>(png.GetData()), png.GetSize(), wxBITMAP_TYPE_PNG,
                     "The clipboard picture", budget, image, error)) {
    wxMessageBox(error.empty() ? wxString("The clipboard's picture could not be read.") : error, "Paste",
                 wxOK | wxICON_ERROR, this);
    return;
  }
  const int current = CurrentFrameIndex();
  const int position = current >= 0 ? current + 1 : static_cast<int>(document.FrameCount());
  document.InsertFrames({image}, position);
  RefreshAfterFrameChange(false);
  if (grid) grid->SetSingleSelection(position, true);
}

void MainFrame::OnExportAnimation(wxCommandEvent&) {}
void MainFrame::OnExportSheet(wxCommandEvent&) {}
