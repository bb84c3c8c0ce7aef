// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's commands: Preview as Saved, the background behind frames, and
// what Play plays (their items and keys are in the table of commands).
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "formats/saved_pixels.h"
#include "ui/command_ids.h"
#include "ui/file_failure.h"
#include "ui/file_filters.h"
#include "ui/main_frame.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"

// Connects the preview commands to the preview panel and its canvas. The saved look is a filter,
// not a stored copy: while it is on, the panel passes a frame through FrameAsSaved when it is
// about to show it, so the document's own frames stay as they are. The conversion uses the
// document's current format, pixel format and dithering, read again at each call. A background
// choice reaches the canvas only after its dialog or file has given something usable; on the other
// paths the canvas keeps what it had.
wxImage MainFrame::FrameAsSaved(const wxImage& frame) const {
  SpriteSaveOptions options;
  options.pixelFormat = document.PixelFormat();
  options.dither = sprDither;
  SavedPixels saved = FramesAsSaved(document.Format(), {frame}, options, *SprColoursInUse());
  // A conversion that yields no frame falls back to the unconverted one, so the preview does not
  // go blank.
  return saved.frames.empty() ? frame : saved.frames.front();
}

void MainFrame::ShowPreviewAsSaved(bool shown) {
  if (shown) {
    preview->SetFrameFilter([this](const wxImage& frame) { return FrameAsSaved(frame); });
  } else {
    preview->SetFrameFilter({});
  }
}

void MainFrame::BindPreviewCommands() {
  // Several frames chosen in the grid: Play plays only those.
  preview->playableFrames = [this] { return SelectedIndices(); };
  grid->onPlayPauseRequested = [this] { preview->TogglePlayback(); };
}

void MainFrame::ChoosePreviewBackground(int id) {
  PreviewCanvas* canvas = preview->Canvas();
  // Picking the menu item has already moved its check mark, so a cancelled or failed choice sets
  // it back to what the canvas still shows.
  const auto keepOld = [this, canvas] {
    const int old = canvas->Background() == PreviewBackground::Colour    ? ID_BACKGROUND_COLOUR
                    : canvas->Background() == PreviewBackground::Picture ? ID_BACKGROUND_PICTURE
                                                                         : ID_BACKGROUND_CHECKERBOARD;
    if (wxMenuBar* bar = GetMenuBar()) bar->Check(old, true);
  };
  if (id == ID_BACKGROUND_CHECKERBOARD) {
    canvas->SetBackground(PreviewBackground::Checkerboard, wxColour(), wxImage());
    return;
  }
  if (id == ID_BACKGROUND_COLOUR) {
    wxColourData data;
    data.SetColour(previewColour.IsOk() ? previewColour : *wxBLACK);
    wxColourDialog dialog(this, &data);
    dialog.SetTitle("Preview Background");
    if (dialog.ShowModal() != wxID_OK || !dialog.GetColourData().GetColour().IsOk()) {
      keepOld();
      return;
    }
    // Remembered apart from the canvas, so the dialog starts with this colour even after another
    // kind of background was used.
    previewColour = dialog.GetColourData().GetColour();
    canvas->SetBackground(PreviewBackground::Colour, previewColour, wxImage());
    return;
  }
  FileRequest request;
  request.title = "Preview Background";
  request.wildcard = OpenWildcard();
  request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  const FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) {
    keepOld();
    return;
  }
  // Any file the program opens will do; a background's tiles become the one
  // picture they make.
  SpriteDocument picture;
  const wxString& path = answer.paths.front();
  const Failure failure = picture.Load(path, LoadOptions());
  if (failure || picture.FrameCount() == 0) {
    const wxString error = failure ? failure.Text() : wxString("The file holds no picture.");
    ShowFailure(this, error, "Preview Background", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Read));
    keepOld();
    return;
  }
  if (picture.LooksLikeBackground()) picture.OpenAsOnePicture();
  // A file with several separate frames gives its first one.
  canvas->SetBackground(PreviewBackground::Picture, wxColour(), picture.Frames().front());
}
