// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include "platform/file_move.h"

MoveResult MoveFileNoReplace(const wxString& from, const wxString& to) {
  // Without MOVEFILE_REPLACE_EXISTING the call refuses an existing target;
  // MOVEFILE_WRITE_THROUGH makes it return only once the move is on disk.
  if (::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_WRITE_THROUGH)) return MoveResult::kMoved;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? MoveResult::kExists : MoveResult::kFailed;
}

#endif  // __WXMSW__
