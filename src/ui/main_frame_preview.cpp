// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's commands: Preview as Saved, onion skin, the background behind
// frames, and the Playback menu.
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "formats/saved_pixels.h"
#include "ui/command_ids.h"
#include "ui/file_failure.h"
#include "ui/file_filters.h"
#include "ui/main_frame.h"
#include "ui/plain_menu_item.h"
#include "ui/preview_panel.h"
#include "ui/sprite_grid_panel.h"

void MainFrame::AppendPreviewItems(wxMenu* view) {
  AppendPlainItem(view, ID_PREVIEW_AS_SAVED, "Preview as &Saved\tCtrl+Shift+P", wxITEM_CHECK);
  AppendPlainItem(view, ID_ONION_SKIN, "O&nion Skin\tCtrl+Shift+O", wxITEM_CHECK);
  auto* background = new wxMenu;
  AppendPlainItem(background, ID_BACKGROUND_CHECKERBOARD, "&Checkerboard", wxITEM_RADIO);
  AppendPlainItem(background, ID_BACKGROUND_COLOUR, "&Solid Colour...", wxITEM_RADIO);
  AppendPlainItem(background, ID_BACKGROUND_PICTURE, "&Picture...", wxITEM_RADIO);
  view->AppendSubMenu(background, "Preview &Background", "");
}

wxMenu* MainFrame::BuildPlaybackMenu() {
  auto* playback = new wxMenu;
  AppendPlainItem(playback, ID_PLAY_PAUSE, "&Play\tCtrl+P");
  AppendPlainItem(playback, ID_PREVIOUS_FRAME, "Pre&vious Frame\tCtrl+Left");
  AppendPlainItem(playback, ID_NEXT_FRAME, "&Next Frame\tCtrl+Right");
  playback->AppendSeparator();
  AppendPlainItem(playback, ID_PLAY_SLOWER, "&Slower\tCtrl+Down");
  AppendPlainItem(playback, ID_PLAY_FASTER, "&Faster\tCtrl+Up");
  return playback;
}

wxImage MainFrame::FrameAsSaved(const wxImage& frame) const {
  SpriteSaveOptions options;
  options.pixelFormat = document.PixelFormat();
  options.dither = sprDither;
  SavedPixels saved = FramesAsSaved(document.Format(), {frame}, options, *SprColoursInUse());
  return saved.frames.empty() ? frame : saved.frames.front();
}

void MainFrame::BindPreviewCommands() {
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) {
        if (event.IsChecked()) {
          preview->SetFrameFilter([this](const wxImage& frame) { return FrameAsSaved(frame); });
        } else {
          preview->SetFrameFilter({});
        }
      },
      ID_PREVIEW_AS_SAVED);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { preview->SetOnionSkin(event.IsChecked()); }, ID_ONION_SKIN);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ChoosePreviewBackground(ID_BACKGROUND_CHECKERBOARD); },
      ID_BACKGROUND_CHECKERBOARD);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ChoosePreviewBackground(ID_BACKGROUND_COLOUR); }, ID_BACKGROUND_COLOUR);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ChoosePreviewBackground(ID_BACKGROUND_PICTURE); }, ID_BACKGROUND_PICTURE);

  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { preview->TogglePlayback(); }, ID_PLAY_PAUSE);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { preview->StepFrame(-1); }, ID_PREVIOUS_FRAME);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { preview->StepFrame(+1); }, ID_NEXT_FRAME);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { preview->ChangeSpeed(-1); }, ID_PLAY_SLOWER);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { preview->ChangeSpeed(+1); }, ID_PLAY_FASTER);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        event.Enable(document.FrameCount() > 1);
        event.SetText(preview->IsPlaying() ? "&Pause\tCtrl+P" : "&Play\tCtrl+P");
      },
      ID_PLAY_PAUSE);
  for (int id : {ID_PREVIOUS_FRAME, ID_NEXT_FRAME})
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(document.FrameCount() > 1); }, id);
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(preview->SpeedIndex() > 0); }, ID_PLAY_SLOWER);
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(preview->SpeedIndex() < kPreviewRateCount - 1); },
      ID_PLAY_FASTER);

  // Several frames chosen in the grid: Play plays only those.
  preview->playableFrames = [this] { return SelectedIndices(); };
  grid->onPlayPauseRequested = [this] { preview->TogglePlayback(); };
}

void MainFrame::ChoosePreviewBackground(int id) {
  PreviewCanvas* canvas = preview->Canvas();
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
  wxString error;
  const wxString& path = answer.paths.front();
  if (!picture.Load(path, error, LoadOptions()) || picture.FrameCount() == 0) {
    if (error.empty()) error = "The file holds no picture.";
    ShowFailure(this, error, "Preview Background", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Read));
    keepOld();
    return;
  }
  if (picture.LooksLikeBackground()) picture.OpenAsOnePicture();
  canvas->SetBackground(PreviewBackground::Picture, wxColour(), picture.Frames().front());
}
