// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a finished file into place without ever replacing another one.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

enum class MoveResult {
  kMoved,   // the file is at its new name, and both are on disk
  kExists,  // something already exists at the target; nothing was changed
  kFailed,  // any other failure
};

// Renames from to to (both on one volume). Refuses to replace an existing file
// and returns only once the data and the new name have reached the disk, so a
// crash right after a kMoved result cannot leave an empty or missing target.
MoveResult MoveFileNoReplace(const wxString& from, const wxString& to);

#ifndef __WXMSW__
// The same move through a hard link and an unlink, for file systems whose
// rename cannot refuse to replace. Used by MoveFileNoReplace; open for tests.
MoveResult MoveFileByLink(const wxString& from, const wxString& to);
#endif
