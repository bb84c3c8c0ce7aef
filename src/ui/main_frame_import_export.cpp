// SPDX-License-Identifier: GPL-3.0-or-later
// Import and export commands.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <utility>

#include "document/document_names.h"
#include "formats/frame_image.h"
#include "formats/limits.h"
#include "formats/picture_export.h"
#include "ui/file_failure.h"
#include "ui/file_filters.h"
#include "ui/large_load.h"
#include "ui/main_frame.h"
#include "ui/progress_reporter.h"
#include "ui/sprite_grid_panel.h"

namespace {

// Brings picture files into the document as frames and writes frames out as picture files. An
// import loads all it can first, asks its questions about size between progress windows, and then
// changes the document in a single edit followed by a refresh. Folder exports gather pointers to
// the document's frames and a matching list of paths, and hand both to one writer that reports how
// far it got. File choices go through chooseFiles, and a cancelled choice ends the command with
// nothing changed.
const char* const kExportFolderMessage = "Choose a folder for the exported frames";

// The folder the numbered frame files go to; empty when the user cancelled.
wxString ChooseExportFolder(const FileChooser& choose, wxWindow* parent) {
  FileRequest request;
  request.folder = true;
  request.title = kExportFolderMessage;
  FileAnswer answer = choose(parent, request);
  return answer.Chosen() ? answer.paths.front() : wxString();
}

wxString FolderFile(const wxString& folder, const wxString& name) { return wxFileName(folder, name).GetFullPath(); }

// Why a frame could not be exported: for an extension no encoder writes, the
// ones that work; otherwise the reason the write gave.
wxString ExportFrameDetails(const wxString& path, const wxString& reason) {
  const wxString extension = wxFileName(path).GetExt().Lower();
  const std::vector<wxString> writable = WritableImageExtensions();
  if (std::find(writable.begin(), writable.end(), extension) != writable.end()) return reason;
  wxString list;
  // The first extension gets only a dot and later ones a comma as well, so png and bmp would be
  // listed as ".png, .bmp".
  for (const wxString& known : writable) list += (list.empty() ? "." : ", .") + known;
  return wxString::Format("Frames cannot be written as .%s. Use one of these extensions: %s.", extension, list);
}

// An export stops at its first failure and says which file, why, and how
// many of the frames are already on disk.
void ShowExportFailure(wxWindow* parent, const wxString& path, const wxString& reason, size_t written, size_t total) {
  wxString done = written == 0 ? wxString("No frame was exported.")
                               : wxString::Format("%zu of %zu frames were exported before this one.", written, total);
  ShowFailure(parent, "Could not export the frame.\n\n" + path, "Export Failed", wxOK | wxICON_ERROR,
              reason + "\n\n" + done);
}

}  // namespace

void MainFrame::OnImportFrames(wxCommandEvent&) {
  FileRequest request;
  request.title = "Import Frames";
  request.wildcard = ImportWildcard();
  request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE;
  FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) return;
  const int current = CurrentFrameIndex();
  // With frame 3 current the new frames start at 4, right behind it. Without a current frame the
  // count is passed, which appends and is also the index at which ImportFiles then selects the
  // first new frame.
  const int position = current >= 0 ? current + 1 : static_cast<int>(document.FrameCount());
  ImportFiles(answer.paths, position);
}

void MainFrame::ImportFiles(const std::vector<wxString>& paths, int insertPosition) {
  // Each file's frames, in order; a sheet picture may be cut by its frame list
  // once the progress has closed.
  const size_t n = paths.size();
  // These lists run parallel to paths and are filled by index, so a large file read late in the
  // second pass still takes its place in the order of paths.
  std::vector<FrameList> loaded(n);
  std::vector<wxString> errors(n);
  // Files that need more than a quarter of the machine's memory are read
  // after the others, each once the user agrees (the question never stands
  // over the progress).
  std::vector<uint64_t> needed(n, 0);
  const uint64_t maxPixels = limits::DefaultLoadPixels();
  bool cancelled = false;
  // Fills the slots of one file: its frames on success, its error text on failure. A cancel is
  // tested first and sets only the shared flag, so it is not reported as a fault of the file. A
  // non-zero needed marks the file for the second pass.
  const auto load = [&](ProgressReporter& reporter, size_t i, uint64_t allowed) {
    const wxString label = ImportFileLabel(i, n, paths[i]);
    LoadOptions options([&reporter, &label](int done, int total, const wxString& message) {
      return reporter(done, total, label + " - " + message);
    });
    options.maxPixels = allowed;
    SpriteLoadResult result = LoadSpriteFile(paths[i], options);
    if (reporter.Cancelled()) {
      cancelled = true;
    } else if (result.ok && !result.frames.empty()) {
      loaded[i] = std::move(result.frames);
    } else {
      errors[i] = result.Text();
      if (!result.ok && result.neededPixels > allowed) needed[i] = result.neededPixels;  // refused for its size
    }
  };
  {
    ProgressReporter reporter(this, "Importing");
    for (size_t i = 0; i < n && !cancelled; ++i) load(reporter, i, maxPixels);
  }
  for (size_t i = 0; i < n && !cancelled; ++i) {
    if (needed[i] == 0) continue;
    const wxString question = "Importing " + wxFileName(paths[i]).GetFullName() + " needs %s of memory. Import it anyway?";
    // Stop clears the error, so the file is left out without a message. Retry clears it too, but
    // the second load may set a new one. Any other answer keeps the first error for the summary
    // below.
    const LargeLoad next = AskAboutLargeLoad(this, needed[i], maxPixels, question);
    if (next == LargeLoad::Stop) {
      errors[i].clear();  // declined, not failed
    } else if (next == LargeLoad::Retry) {
      errors[i].clear();
      ProgressReporter reporter(this, "Importing");
      load(reporter, i, limits::kMaxTotalPixels);
    }
  }
  wxString failures;
  wxString failedPaths;
  FrameList collected;
  for (size_t i = 0; i < n; ++i) {
    if (!errors[i].empty()) {
      failures += wxFileName(paths[i]).GetFullName() + ": " + errors[i] + "\n";
      failedPaths += (failedPaths.empty() ? "" : "\n\n") + FailureDetails(paths[i], FileUse::Read);
    }
    FrameList& frames = loaded[i];
    if (frames.empty()) continue;
    FrameList cut;
    // After a cancel, the files already read are still inserted, but whole, without the question
    // about cutting them.
    if (!cancelled && frames.size() == 1 && OfferSheetCut(paths[i], frames.front(), cut)) frames = std::move(cut);
    collected.insert(collected.end(), frames.begin(), frames.end());
  }
  if (!collected.empty() && Applied(document.InsertFrames(collected, insertPosition))) {
    // The name goes to the step InsertFrames has just made, so this must stay behind the Applied
    // test; otherwise there would be no new step to name.
    document.NameLastStep("Import Frames");
    RefreshAfterFrameChange(false);
    // The refresh above does not keep the old selection, so selecting the first inserted frame has
    // to come after it.
    if (grid) grid->SetSingleSelection(insertPosition, true);
  }
  if (!cancelled && !failures.empty()) {
    ShowFailure(this, "Some files could not be imported:\n\n" + failures, "Import", wxOK | wxICON_WARNING, failedPaths);
  }
}

void MainFrame::OnReplaceFrame(wxCommandEvent&) {
  const int current = CurrentFrameIndex();
  if (current < 0 || static_cast<size_t>(current) >= document.FrameCount()) {
    wxMessageBox("Select a frame to replace.", "Replace Frame", wxOK | wxICON_INFORMATION, this);
    return;
  }
  FileRequest request;
  request.title = "Replace Frame Image";
  request.wildcard = ImportWildcard();
  request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  FileAnswer answer = chooseFiles(this, request);
  if (!answer.Chosen()) return;
  // Only the file's first frame is used, so only it is decoded and measured.
  LoadOptions options;
  options.maxFrames = 1;
  options.maxPixels = limits::DefaultLoadPixels();
  SpriteLoadResult result = LoadSpriteFile(answer.paths.front(), options);
  // Retry repeats the same load with the higher limit and still only one frame. A second failure,
  // or a first one that was not about size, falls through to the message below.
  if (!result.ok) {
    const LargeLoad next = AskAboutLargeLoad(this, result.neededPixels, options.maxPixels,
                                             "This picture needs %s of memory. Use it anyway?");
    if (next == LargeLoad::Stop) return;
    if (next == LargeLoad::Retry) {
      options.maxPixels = limits::kMaxTotalPixels;
      result = LoadSpriteFile(answer.paths.front(), options);
    }
  }
  // A load can succeed and yield no frames, and front() on an empty list is undefined, so both
  // cases end here.
  if (!result.ok || result.frames.empty()) {
    ShowFailure(this, result.Text(), "Could Not Replace Frame", wxOK | wxICON_ERROR,
                FailureDetails(answer.paths.front(), FileUse::Read));
    return;
  }
  if (!Applied(document.ReplaceFrame(static_cast<size_t>(current), result.frames.front()))) return;
  // One frame has taken the place of another, so every index still fits and the selection can
  // stay.
  RefreshAfterFrameChange(true);
}

void MainFrame::OnExportSelected(wxCommandEvent&) {
  std::vector<size_t> selected = SelectedIndices();
  if (selected.empty()) {
    wxMessageBox("Select one or more frames to export.", "Export", wxOK | wxICON_INFORMATION, this);
    return;
  }

  // A single frame goes to a file the user names; two or more go to a chosen folder as PNG files.
  if (selected.size() == 1) {
    const size_t k = selected.front();
    FileRequest request;
    request.title = "Export Frame";
    // The number is the zero-based document index, so the third frame is offered as frame_2.
    request.defaultName = wxString::Format("frame_%zu", k);
    request.wildcard = ExportFrameWildcard();
    request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    FileAnswer answer = chooseFiles(this, request);
    if (!answer.Chosen()) return;
    wxString path = answer.paths.front();
    if (wxFileName(path).GetExt().empty()) {
      // A name left without extension takes the chosen filter's (PNG when
      // the filter names none).
      const std::vector<wxString> extensions = FilterExtensions(ExportFrameWildcard());
      // A negative filterIndex becomes 0 before the cast, which would otherwise turn it into a
      // huge number. An index past the end of the list falls back to png.
      const size_t chosen = static_cast<size_t>(std::max(0, answer.filterIndex));
      path += "." + (chosen < extensions.size() && !extensions[chosen].empty() ? extensions[chosen] : wxString("png"));
      // The dialog asked about the name as typed. For "walk" it looked for walk, but the write
      // goes to walk.png, which may exist as well.
      if (!ConfirmReplaceFile(this, path, "Export Frame")) return;
    }
    if (const Failure failure = ExportPicture(document.Frames()[k], path, wxBITMAP_TYPE_ANY)) {
      ShowFailure(this, "Could not export the frame.\n\n" + path, "Export Failed", wxOK | wxICON_ERROR,
                  ExportFrameDetails(path, failure.Text()));
    }
    return;
  }

  const wxString folder = ChooseExportFolder(chooseFiles, this);
  if (folder.empty()) return;
  const size_t n = selected.size();
  // These point into the document's own frame list, which must not change until ExportPngFiles has
  // returned. Frames and paths are filled in the same loop, so entry i of one belongs to entry i
  // of the other.
  std::vector<const wxImage*> frames;
  std::vector<wxString> paths;
  for (size_t k : selected) {
    frames.push_back(&document.Frames()[k]);
    // The name is made from the document index, not the place in the selection: choosing frames 2
    // and 5 passes 2 and 5, not 0 and 1.
    paths.push_back(FolderFile(folder, ExportFrameFileName("frame", k)));
  }
  PngFilesResult result;
  {
    ProgressReporter reporter(this, "Exporting Frames");
    result = ExportPngFiles(frames, paths, [&](size_t i) {
      return reporter(static_cast<int>(i), static_cast<int>(n), ExportFrameMessage(i, n));
    });
  }
  // A cancelled export of selected frames ends without a message, unlike Export All, which puts
  // the count in the status bar.
  if (!result.cancelled && !result.failedPath.empty())
    ShowExportFailure(this, result.failedPath, result.failure.Text(), result.written, n);
}

void MainFrame::OnExportAll(wxCommandEvent&) {
  const size_t n = document.FrameCount();
  if (n == 0) return;
  const wxString folder = ChooseExportFolder(chooseFiles, this);
  if (folder.empty()) return;
  // Files are named after the document here, where an export of selected frames uses the fixed
  // word "frame".
  const wxString base = ExportBaseName(document.Path());
  const wxString unit = n == 1 ? "frame" : "frames";
  std::vector<const wxImage*> frames;
  std::vector<wxString> paths;
  for (size_t i = 0; i < n; ++i) {
    frames.push_back(&document.Frames()[i]);
    paths.push_back(FolderFile(folder, ExportFrameFileName(base, i)));
  }
  PngFilesResult result;
  {
    ProgressReporter reporter(this, "Exporting Frames");
    result = ExportPngFiles(frames, paths, [&](size_t i) {
      return reporter(static_cast<int>(i), static_cast<int>(n), ExportFrameMessage(i, n));
    });
  }
  // Tested before failedPath, so a stopped run gets a status text and no error dialog. Stopping
  // after 3 of 8 gives "Export cancelled. Saved 3 of 8 frames."; the unit follows the total, not
  // the number written.
  if (result.cancelled) {
    SetStatusText(wxString::Format("Export cancelled. Saved %zu of %zu %s.", result.written, n, unit), 0);
  } else if (!result.failedPath.empty()) {
    ShowExportFailure(this, result.failedPath, result.failure.Text(), result.written, n);
  } else {
    SetStatusText(n == 1 ? wxString("Exported 1 frame.") : wxString::Format("Exported %zu frames.", n), 0);
  }
}
