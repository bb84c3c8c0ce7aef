// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the user for files or a folder. The main window goes through a
// FileChooser so that tests can answer in place of the dialogs (a GTK file
// dialog answered by the testing hook does not carry its path back).
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

struct FileRequest {
  bool folder = false;  // a wxDirDialog instead of a wxFileDialog
  wxString title;       // the file dialog's title, or the folder dialog's message
  wxString defaultDir;
  // For a save: the name without extension. The dialog shows it with the
  // preselected filter's extension and changes that extension when the user
  // picks another filter.
  wxString defaultName;
  wxString wildcard;
  int filterIndex = 0;
  long style = 0;  // wxFD_* for files; 0 means the folder dialog's default style
  // A check box shown in the file dialog when not empty ("&Dither colours
  // (SPR)"), and whether it starts checked.
  wxString checkLabel;
  bool checked = false;
};

struct FileAnswer {
  std::vector<wxString> paths;  // empty when the user cancelled
  int filterIndex = 0;
  bool checked = false;  // the request's check box, as the user left it
  bool Chosen() const { return !paths.empty(); }
};

using FileChooser = std::function<FileAnswer(wxWindow* parent, const FileRequest& request)>;

// The real dialogs.
FileAnswer ShowFileChooser(wxWindow* parent, const FileRequest& request);

// The extension each filter of a wildcard stands for, in filter order:
// "c16" for "*.c16", the first one for "*.tif;*.tiff", empty for a filter
// that names no fixed extension ("*.*").
std::vector<wxString> FilterExtensions(const wxString& wildcard);

// The name in a save dialog once filter `index` is chosen: an extension of one
// of the dialog's filters is replaced by that filter's, a name without an
// extension gets it, and any other extension is the user's and stays.
wxString NameForFilter(const wxString& name, const std::vector<wxString>& extensions, int index);

// Asks before replacing an existing file the dialog did not ask about (a name
// the program completed with an extension). True when path may be written.
bool ConfirmReplaceFile(wxWindow* parent, const wxString& path, const wxString& title);
