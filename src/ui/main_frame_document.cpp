// SPDX-License-Identifier: GPL-3.0-or-later
// Document commands: New, Open, Open Recent, Save, Save As, Exit, close.
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "document/document_names.h"
#include "formats/container.h"
#include "formats/game_background.h"
#include "formats/limits.h"
#include "formats/saved_pixels.h"
#include "ui/command_ids.h"
#include "ui/entry_chooser.h"
#include "ui/file_failure.h"
#include "ui/file_filters.h"
#include "ui/large_load.h"
#include "ui/main_frame.h"
#include "ui/progress_reporter.h"
#include "ui/recent_file_labels.h"
#include "ui/save_as_rules.h"
#include "ui/save_into_agent.h"

namespace {

// The 16-bit Pixel Format items show the document's layout after New and Open.
void CheckPixelFormatItem(wxMenuBar* bar, PixelFormat16 format) {
  if (bar) bar->Check(format == PixelFormat16::RGB565 ? ID_PIXEL_565 : ID_PIXEL_555, true);
}

}  // namespace

bool MainFrame::ConfirmDiscardChanges() {
  if (!document.IsModified()) return true;
  // Save is the default: a reflexive Enter keeps the work. A save that fails
  // or is cancelled keeps the document open.
  wxMessageDialog question(this, wxString::Format("Save changes to %s before closing?", document.DisplayName()),
                           "Unsaved Changes", wxYES_NO | wxCANCEL | wxICON_QUESTION);
  question.SetYesNoCancelLabels("&Save", "Do&n't Save", "&Cancel");
  switch (question.ShowModal()) {
    case wxID_YES: return Save();
    case wxID_NO: return true;
    default: return false;
  }
}

void MainFrame::OnNew(wxCommandEvent&) {
  if (!ConfirmDiscardChanges()) return;
  document.Reset();
  CheckPixelFormatItem(GetMenuBar(), document.PixelFormat());
  RefreshAfterFrameChange(false);
}

void MainFrame::OnOpen(wxCommandEvent&) {
  if (!ConfirmDiscardChanges()) return;
  FileRequest request;
  request.title = "Open File";
  request.wildcard = OpenWildcard();
  // Where the last file was opened or saved.
  if (fileHistory.GetCount() > 0) request.defaultDir = wxFileName(fileHistory.GetHistoryFile(0)).GetPath();
  // The toolkit's own check of the name cannot see into a folder the user
  // may not read and says only "Please choose an existing file."; the
  // program's own open says what went wrong, with the path.
  request.style = wxFD_OPEN;
  FileAnswer answer = chooseFiles(this, request);
  if (answer.Chosen()) OpenDocument(answer.paths.front());
}

void MainFrame::OpenDocument(const wxString& path) {
  // An agent or COB: the user chooses which of the pictures inside to open.
  ContainerPath where;
  if (IsContainerPath(path) && !SplitContainerPath(path, where)) {
    const ContainerListing listing = LoadContainerListing(path);
    if (!listing.ok) {
      ShowFailure(this, listing.Text(), "Could Not Open", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Read));
      return;
    }
    const wxString entry = ChooseContainerEntry(this, path, listing);
    if (!entry.empty()) OpenDocument(JoinContainerPath(path, entry));
    return;
  }
  Failure failure;
  bool cancelled;
  // A file that needs more than a quarter of this machine's memory (by its
  // headers, before anything is decoded) is opened only when the user agrees.
  uint64_t maxPixels = limits::DefaultLoadPixels();
  for (;;) {
    uint64_t needed = 0;
    {
      ProgressReporter reporter(this, "Opening");
      LoadOptions options(reporter.Callback());
      options.maxPixels = maxPixels;
      failure = document.Load(path, options, &needed);
      cancelled = reporter.Cancelled();
    }
    if (!failure) break;
    const LargeLoad next =
        AskAboutLargeLoad(this, needed, maxPixels, "Opening this file needs %s of memory. Open it anyway?");
    if (next == LargeLoad::Stop) return;
    if (next == LargeLoad::Report) break;
    maxPixels = limits::kMaxTotalPixels;
  }
  if (failure) {
    if (!cancelled)
      ShowFailure(this, failure.Text(), "Could Not Open", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Read));
    return;
  }
  // The grid shows the new frames before anything is asked about them, not
  // the old ones half redrawn behind the question.
  RefreshAfterFrameChange(false);
  if (document.LooksLikeBackground() &&
      wxMessageBox("This file looks like a background. Open it as one picture?", "Open Background",
                   wxYES_NO | wxICON_QUESTION, this) == wxYES &&
      !document.OpenAsOnePicture()) {
    ShowFailure(this, "There is not enough memory to put the background together.", "Could Not Open",
                wxOK | wxICON_ERROR, wxString());
  }
  CheckPixelFormatItem(GetMenuBar(), document.PixelFormat());
  AddRecentFile(path);
  RefreshAfterFrameChange(false);
  if (!document.PointsNotice().empty())
    wxMessageBox(document.PointsNotice() +
                     "\n\nThe sprite opened as it is. The attachment file is written again only when its points are "
                     "changed and saved.",
                 "Attachment Points", wxOK | wxICON_WARNING, this);
  // Cutting a sheet by its frame list is an edit like slicing: Undo gives the
  // sheet back.
  FrameList cut;
  if (document.FrameCount() == 1 && OfferSheetCut(path, document.Frames().front(), cut) &&
      Applied(document.ReplaceFrameWithFrames(0, cut))) {
    document.NameLastStep("Cut by Frame List");
    RefreshAfterFrameChange(false);
  }
}

void MainFrame::OnSave(wxCommandEvent&) { Save(); }

void MainFrame::OnSaveAs(wxCommandEvent&) { SaveAs(); }

bool MainFrame::Save() {
  // A picture opened from a PNG (or any path whose extension names another
  // format) would be overwritten with bytes it cannot be read back from.
  if (!document.Path().empty() && SaveKeepsPath(document.Path(), document.Format()))
    return SaveDocument(document.Path(), document.Format());
  return SaveAs();
}

bool MainFrame::SaveAs() {
  if (document.FrameCount() == 0) {
    wxMessageBox("There are no frames to save.", "Nothing to Save", wxOK | wxICON_INFORMATION, this);
    return false;
  }
  FileRequest request;
  request.title = "Save As";
  ContainerPath where;
  if (SplitContainerPath(document.Path(), where)) {
    // A picture from an agent is saved as a file of its own, named after it.
    request.defaultDir = wxFileName(where.container).GetPath();
    request.defaultName = wxFileName(where.entry).GetName();
  } else if (!document.Path().empty()) {
    wxFileName file(document.Path());
    request.defaultDir = file.GetPath();
    request.defaultName = file.GetName();
  } else {
    request.defaultName = "sprite";
  }
  request.wildcard = SaveAsDialogWildcard();
  request.filterIndex = SaveAsFilterIndex(document.Format());
  request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  request.checkLabel = "&Dither colours (SPR)";
  request.checked = sprDither;
  FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) return false;
  sprDither = answer.checked;
  // An agent or COB: the picture replaces one of its entries.
  if (answer.filterIndex == SaveAsAgentsFilterIndex() || IsContainerPath(answer.paths.front())) {
    SaveAsTarget entry;
    return ChooseEntryToReplace(this, answer.paths.front(), entry) && SaveDocument(entry.path, entry.format);
  }

  SaveAsTarget target = ResolveSaveAsTarget(answer.paths.front(), answer.filterIndex);
  // The dialog asked about replacing the name as typed; an added extension
  // can name a different file, which must not be replaced unasked.
  if (target.path != answer.paths.front() && !ConfirmReplaceFile(this, target.path, "Save As")) return false;
  return SaveDocument(target.path, target.format);
}

bool MainFrame::SaveDocument(const wxString& path, SpriteFormat format) {
  SpriteSaveOptions options;
  options.pixelFormat = document.PixelFormat();
  options.sheetColumns = 0;
  options.padded = false;
  options.companions = document.PointsToSave(path, format);
  options.dither = sprDither;
  Failure failure;
  bool cancelled;
  {
    ProgressReporter reporter(this, "Saving");
    failure = SaveSpriteFile(path, format, document.Frames(), options, reporter.Callback());
    cancelled = reporter.Cancelled();
  }
  if (failure) {
    if (!cancelled)
      ShowFailure(this, failure.Text(), "Save Failed", wxOK | wxICON_ERROR, FailureDetails(path, FileUse::Write));
    return false;
  }
  // The window shows what the file holds now, as if it had been reopened;
  // without the memory for that it keeps its frames. The file is written
  // either way, so the document is that file from here on.
  uint64_t changed = 0;
  try {
    changed = TakeFramesAsSaved(path, format, options);
  } catch (const std::bad_alloc&) {
  }
  document.MarkSaved(path, format);
  if (options.padded) {
    const PaddingNotice notice = PaddingNoticeFor(format);
    wxMessageBox(notice.text, notice.title, wxOK | wxICON_INFORMATION, this);
  }
  AddRecentFile(path);
  UpdateTitle();
  UpdateStatus();
  if (options.backgroundTiles)
    ShowStatusNote(wxString::Format("Saved the background as its %zu tiles of 144 x 150.",
                                    GameBackgroundLayout(format).value_or(BackgroundLayout{}).TileCount()));
  wxString note;
  if (options.mappedColours > 0) note = MappedColoursNotice(options.mappedColours);
  if (changed > 0) {
    if (!note.empty()) note += "; ";
    note += changed == 1 ? wxString("1 pixel now shows as the file holds it")
                         : wxString::Format("%llu pixels now show as the file holds them",
                                            static_cast<unsigned long long>(changed));
  }
  if (!note.empty()) ShowStatusNote(note + ".");
  return true;
}

uint64_t MainFrame::TakeFramesAsSaved(const wxString& path, SpriteFormat format, const SpriteSaveOptions& options) {
  SavedPixels saved = FramesAsSaved(format, document.Frames(), options, *SprColoursInUse());
  if (!saved.inMemory) {
    // Frames of new sizes (a padded sheet): only the file itself tells. The
    // count is of the colours; the padding comes on top.
    SpriteLoadResult back = LoadSpriteFile(path, LoadOptions());
    if (!back.ok || back.frames.size() != document.FrameCount()) return 0;
    SpriteSaveOptions unpadded = options;
    unpadded.padded = false;
    saved.changed = FramesAsSaved(format, document.Frames(), unpadded, *SprColoursInUse()).changed;
    saved.frames = std::move(back.frames);
  }
  if (saved.frames.empty()) return 0;
  if (!Applied(document.TakeSavedFrames(std::move(saved.frames), "Colours as Saved"))) return 0;
  RefreshAfterFrameChange(true);
  return saved.changed;
}

void MainFrame::AddRecentFile(const wxString& path) {
  wxFileName file(path);
  file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  fileHistory.AddFileToHistory(file.GetFullPath());
  RebuildRecentMenu();
  SaveRecentFiles();
}

void MainFrame::SaveRecentFiles() {
  wxConfigBase* config = wxConfigBase::Get(false);
  if (!config) return;
  wxString oldPath = config->GetPath();
  config->SetPath("/RecentFiles");
  fileHistory.Save(*config);
  config->SetPath(oldPath);
  config->Flush();
}

void MainFrame::RebuildRecentMenu() {
  if (!recentMenu) return;
  while (recentMenu->GetMenuItemCount() > 0) recentMenu->Destroy(recentMenu->FindItemByPosition(0));
  const size_t count = fileHistory.GetCount();
  if (count == 0) {
    recentMenu->Append(ID_NO_RECENT, "No Recent Files", "");
    recentMenu->Enable(ID_NO_RECENT, false);
    return;
  }
  std::vector<wxString> paths;
  for (size_t i = 0; i < count; ++i) paths.push_back(fileHistory.GetHistoryFile(i));
  std::vector<wxString> labels = RecentFileLabels(paths);
  for (size_t i = 0; i < count; ++i) recentMenu->Append(ID_RECENT_FIRST + static_cast<int>(i), labels[i], paths[i]);
  recentMenu->AppendSeparator();
  recentMenu->Append(ID_CLEAR_RECENT, FindEditorCommand(ID_CLEAR_RECENT)->MenuLabel(), "");
}

void MainFrame::OnOpenRecent(wxCommandEvent& event) {
  const int index = event.GetId() - ID_RECENT_FIRST;
  if (index < 0 || static_cast<size_t>(index) >= fileHistory.GetCount()) return;
  const wxString path = fileHistory.GetHistoryFile(index);
  ContainerPath where;
  if (wxFileName::FileExists(SplitContainerPath(path, where) ? where.container : path)) {
    if (ConfirmDiscardChanges()) OpenDocument(path);
    return;
  }
  wxMessageBox(path + "\n\nFile not found. It was removed from Open Recent.", "Could Not Open",
               wxOK | wxICON_INFORMATION, this);
  fileHistory.RemoveFileFromHistory(index);
  RebuildRecentMenu();
  SaveRecentFiles();
}

void MainFrame::OnClearRecent(wxCommandEvent&) {
  while (fileHistory.GetCount() > 0) fileHistory.RemoveFileFromHistory(0);
  RebuildRecentMenu();
  SaveRecentFiles();
}

void MainFrame::OnExit(wxCommandEvent&) { Close(); }

void MainFrame::OnClose(wxCloseEvent& event) {
  if (!event.CanVeto() || ConfirmDiscardChanges()) {
    Destroy();
  } else {
    event.Veto();
  }
}
