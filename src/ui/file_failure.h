// SPDX-License-Identifier: GPL-3.0-or-later
// The extended message of the boxes that report a failed open, save, import
// or export: the file's path and, where the system refuses the file, its
// reason in the system's words ("Permission denied").
#pragma once

#include <wx/string.h>

#include <vector>

class wxWindow;

// Read or write the file itself, or create files in a folder.
enum class FileUse { Read, Write, CreateIn };

// Why the system would refuse to read or write path, or empty when it would
// not (the failure then lies in the file's contents or in the encoder).
wxString SystemReason(const wxString& path, FileUse use);

// path, then the system's reason on the next line when there is one.
wxString FailureDetails(const wxString& path, FileUse use);

// The extensions wxImage can write, lower case and sorted ("bmp", "png", ...).
std::vector<wxString> WritableImageExtensions();

// A message box with parent, text, title and style (wxOK and an icon) whose
// extended message is details (none when empty).
void ShowFailure(wxWindow* parent, const wxString& text, const wxString& title, long style, const wxString& details);

struct InterruptedSave;

// Tells the user, in one message box, about saves a kill cut short and what
// became of them; nothing when there are none.
void ShowInterruptedSaves(wxWindow* parent, const std::vector<InterruptedSave>& saves);
