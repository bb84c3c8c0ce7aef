// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/file_move.h"

namespace {

bool SyncFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Makes a changed directory entry durable. A file system that cannot sync a
// folder (EINVAL) offers nothing stronger, so that counts as done.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

MoveResult SyncFolders(const std::string& from, const std::string& to) {
  const std::string target = FolderOf(to);
  const std::string source = FolderOf(from);
  if (!SyncFolder(target)) return MoveResult::kFailed;
  if (source != target && !SyncFolder(source)) return MoveResult::kFailed;
  return MoveResult::kMoved;
}

MoveResult FailureFromErrno() { return errno == EEXIST ? MoveResult::kExists : MoveResult::kFailed; }

// Link then unlink, for an already synced file.
MoveResult LinkSynced(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) return FailureFromErrno();
  // The target is in place either way; a leftover source name is harmless.
  unlink(from.c_str());
  return SyncFolders(from, to);
}

}  // namespace

MoveResult MoveFileNoReplace(const wxString& from, const wxString& to) {
  const std::string source(from.fn_str());
  const std::string target(to.fn_str());
  if (!SyncFile(source.c_str())) return MoveResult::kFailed;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return SyncFolders(source, target);
  }
  // Kernels or file systems without a refusing rename.
  if (errno == EINVAL || errno == ENOSYS) return LinkSynced(source, target);
  return FailureFromErrno();
}

MoveResult MoveFileByLink(const wxString& from, const wxString& to) {
  const std::string source(from.fn_str());
  if (!SyncFile(source.c_str())) return MoveResult::kFailed;
  return LinkSynced(source, std::string(to.fn_str()));
}

#endif  // !__WXMSW__
