// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace platform {
namespace {

// Wraps POSIX file calls for the rest of the program: failures come back as false or an enum
// value, with the reason left in errno for LastError and KindOfError. File keeps one descriptor in
// handle; Open, Create, CreateUnnamed and HoldFolder close the previous one first, and the other
// methods work on whatever is open. Moves of new files follow a fixed order: sync the contents,
// put the name in place without replacing anything, then sync the folders on both sides.
std::string Native(const wxString& path) { return std::string(path.fn_str()); }
wxString FromNative(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Character and block devices both end as Device. A link would too, but the modes passed in come
// from stat and fstat, which describe what a link leads to.
PathKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::File;
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISFIFO(mode)) return PathKind::Pipe;
  if (S_ISSOCK(mode)) return PathKind::Socket;
  return PathKind::Device;
}

void Describe(const struct stat& st, FileInfo& info) {
  info.kind = KindOfMode(st.st_mode);
  info.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  info.links = static_cast<uint64_t>(st.st_nlink);
  info.ours = st.st_uid == geteuid();
  info.group = static_cast<uint32_t>(st.st_gid);
  // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the type bits:
  // 0100644 becomes 0644.
  info.mode = static_cast<uint32_t>(st.st_mode & 07777);
}

// A folder's descriptor for fsync; EINVAL from a file system that cannot
// sync a folder offers nothing stronger, so that counts as done.
bool SyncFolderNamed(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  // close may overwrite errno, and the caller needs the reason fsync gave.
  const int err = errno;
  close(fd);
  errno = err;
  return synced;
}

}  // namespace

bool File::Open(const wxString& path, Access access, bool followLinks) {
  Close();
  // Without waiting: a reader may be handed a named pipe or a device, and
  // recovery (which follows no links) whatever is at a recorded name now.
  const bool nonBlocking = access == Access::Read || !followLinks;
  // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders before it
  // are still followed. O_NOCTTY keeps an opened terminal from becoming the controlling one.
  const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY |
                    (nonBlocking ? O_NONBLOCK : 0) | (followLinks ? 0 : O_NOFOLLOW);
  handle = open(path.fn_str(), flags);
  return IsOpen();
}

bool File::Create(const wxString& path, uint32_t mode) {
  Close();
  // O_EXCL makes this fail with EEXIST when the name is taken, even by a dangling link. The umask
  // still narrows mode: 0666 under umask 022 gives 0644.
  handle = open(path.fn_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
  return IsOpen();
}

bool File::CreateUnnamed(const wxString& folder, uint32_t mode) {
  Close();
#ifdef O_TMPFILE
  // O_EXCL must stay out here: with O_TMPFILE it would forbid giving the file a name later, which
  // LinkAs does.
  handle = open(folder.fn_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
#else
  (void)folder;
  (void)mode;
  errno = EOPNOTSUPP;
#endif
  return IsOpen();
}

void File::Close() {
  if (IsOpen()) {
    const int err = errno;  // closing keeps the reason of a failure just before
    close(Fd(handle));
    errno = err;
  }
  handle = kClosed;
}

// On failure info keeps its old content, unlike InfoOf, which resets it first.
bool File::Info(FileInfo& info) const {
  struct stat st;
  if (fstat(Fd(handle), &st) != 0) return false;
  Describe(st, info);
  return true;
}

// Reaching the end of the file is no failure: asking for 100 bytes at offset 950 of a 1000-byte
// file returns true with got at 50. After a false return, got tells how many bytes arrived before
// the error.
bool File::ReadAt(uint64_t offset, uint8_t* data, size_t size, size_t& got) const {
  got = 0;
  while (got < size) {
    // The system moves at most about 2 GiB per call.
    const ssize_t n = pread(Fd(handle), data + got, std::min<size_t>(size - got, size_t{1} << 30),
                            static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Loops until everything is written, since one pwrite may take only part. After a false return, a
// leading part of the data may already be in the file.
bool File::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = pwrite(Fd(handle), data, std::min<size_t>(size, size_t{1} << 30), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write of nothing sets no errno and could repeat forever, so it is turned into an I/O
    // error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool File::Resize(uint64_t size) { return ftruncate(Fd(handle), static_cast<off_t>(size)) == 0; }

bool File::Reserve(uint64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
  // Sets blocks aside without changing the visible size. Only ENOSPC counts as failure; a file
  // system that cannot reserve returns true, so true is no promise that later writes will fit.
  return fallocate(Fd(handle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 || errno != ENOSPC;
#else
  (void)size;
  return true;
#endif
}

bool File::Flush() { return fsync(Fd(handle)) == 0; }

bool File::FlushFileSystem() {
#ifdef __linux__
  return syncfs(Fd(handle)) == 0;
#else
  errno = ENOSYS;
  return false;
#endif
}

// The lock belongs to the open file and goes when its last descriptor closes. Without wait, a lock
// held elsewhere fails at once with EWOULDBLOCK.
bool File::Lock(bool wait) { return flock(Fd(handle), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

// Uses the folder's own descriptor as the lock, waiting for other holders; it stays held until
// Close. On failure nothing stays open, and Close preserves errno.
bool File::HoldFolder(const wxString& folder) {
  Close();
  handle = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (IsOpen() && Lock(true)) return true;
  Close();
  return false;
}

bool File::TakeOwnership(const FileInfo& like) {
  FileInfo mine;
  // The group goes before the mode because changing it can clear the set-user-ID and set-group-ID
  // bits. The -1 leaves the owner as it is.
  if (!Info(mine) || (mine.group != like.group && fchown(Fd(handle), -1, static_cast<gid_t>(like.group)) != 0))
    return false;
  (void)fchmod(Fd(handle), static_cast<mode_t>(like.mode));
  return true;
}

bool File::LinkAs(const wxString& path) {
  const std::string name = Native(path);
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(handle));
  // The entry under /proc is a link to the open file, so AT_SYMLINK_FOLLOW is needed to link the
  // file and not the entry. An existing name is never replaced, and EEXIST ends the attempt
  // because the second way would meet the same name.
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc, linking by descriptor needs a privilege most users lack.
  return linkat(Fd(handle), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

bool InfoOf(const wxString& path, FileInfo& info) {
  // Reset first, so that a failed stat leaves the defaults; KindOf ignores the result and relies
  // on this.
  info = FileInfo();
  struct stat st;
  if (stat(path.fn_str(), &st) != 0) return false;
  Describe(st, info);
  return true;
}

PathKind KindOf(const wxString& path) {
  FileInfo info;
  InfoOf(path, info);
  return info.kind;
}

bool IsLink(const wxString& path) {
  struct stat st;
  return lstat(path.fn_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Follows links only in the last part of the path, so a missing file or a non-link comes back
// unchanged. After 40 hops, as in a loop, the path reached so far is returned.
wxString ResolveLinks(const wxString& start) {
  std::string path = Native(start);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), &target[0], target.size());
    // A completely filled buffer may hold a truncated target, so it is not used.
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's folder: /a/b pointing to ../c becomes /a/../c.
    if (target[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return FromNative(path);
}

wxString AbsolutePath(const wxString& path) {
  if (path.StartsWith("/")) return path;
  std::string cwd(4096, '\0');
  if (!getcwd(&cwd[0], cwd.size())) return path;
  cwd.resize(std::strlen(cwd.c_str()));
  return FromNative(cwd) + "/" + path;
}

// Returns bare names in the order the system gives them. An unreadable folder looks the same as an
// empty one.
std::vector<wxString> FolderEntries(const wxString& folder) {
  std::vector<wxString> names;
  DIR* dir = opendir(folder.fn_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(FromNative(entry->d_name));
  }
  closedir(dir);
  return names;
}

// Adding an entry takes both write and search permission on the folder; AT_EACCESS checks them for
// the effective user.
bool MayAddFiles(const wxString& folder) {
  return faccessat(AT_FDCWD, folder.fn_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MayWrite(const wxString& path) { return access(path.fn_str(), W_OK) == 0; }

bool MakeFolders(const wxString& folder) {
  const std::string path = Native(folder);
  for (size_t slash = 1; slash != std::string::npos;) {
    // Each round makes one level more: /a/b gives /a, then, with no slash left, the whole path.
    // Levels that already exist keep their mode.
    slash = path.find('/', slash + 1);
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool MakeFolder(const wxString& folder) { return mkdir(folder.fn_str(), 0777) == 0; }

bool RemoveFolder(const wxString& folder) { return rmdir(folder.fn_str()) == 0; }

wxString CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored, and the .cache folder under HOME is used instead.
  if (cache && cache[0] == '/') return FromNative(cache);
  const char* home = std::getenv("HOME");
  return FromNative(std::string(home && *home ? home : "/tmp") + "/.cache");
}

bool RemoveFile(const wxString& path) { return unlink(path.fn_str()) == 0; }

// Replaces an existing target in one step, but fails with EXDEV across file systems. It syncs
// nothing itself.
bool MoveOver(const wxString& from, const wxString& to) { return rename(from.fn_str(), to.fn_str()) == 0; }

bool SyncFolder(const wxString& folder) { return SyncFolderNamed(Native(folder)); }

namespace {

bool SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

MoveResult SyncFolders(const std::string& from, const std::string& to) {
  const std::string target = Native(FolderOf(FromNative(to)));
  const std::string source = Native(FolderOf(FromNative(from)));
  // The target's folder goes first, so that the new name is on disk before the loss of the old one
  // is. The move has already happened here: kFailed then means it may not survive a crash, not
  // that the source is still in place.
  if (!SyncFolderNamed(target)) return MoveResult::kFailed;
  if (source != target && !SyncFolderNamed(source)) return MoveResult::kFailed;
  return MoveResult::kMoved;
}

// Call it directly after the failed call, before anything else can change errno.
MoveResult FailureFromErrno() { return errno == EEXIST ? MoveResult::kExists : MoveResult::kFailed; }

// Link then unlink, for an already synced file.
MoveResult LinkSynced(const std::string& from, const std::string& to) {
  // link refuses an existing target, which is what keeps this from overwriting a file.
  if (link(from.c_str(), to.c_str()) != 0) return FailureFromErrno();
  // The target is in place either way; a leftover source name is harmless.
  unlink(from.c_str());
  return SyncFolders(from, to);
}

}  // namespace

MoveResult MoveNewFile(const wxString& from, const wxString& to) {
  const std::string source = Native(from), target = Native(to);
  // Contents must reach the disk before the name does, or a crash could leave the target name on
  // an incomplete file.
  if (!SyncFile(source)) return MoveResult::kFailed;
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return SyncFolders(source, target);
  // Kernels or file systems without a refusing rename.
  if (errno == EINVAL || errno == ENOSYS) return LinkSynced(source, target);
  return FailureFromErrno();
#else
  return LinkSynced(source, target);
#endif
}

bool MoveNewFolder(const wxString& from, const wxString& to) {
  // A rename replaces at most an empty folder that appeared meanwhile: never
  // a file (ENOTDIR) nor a folder with anything in it (ENOTEMPTY).
  const std::string source = Native(from), target = Native(to);
  // False can also mean that the rename worked but syncing the folders failed.
  return rename(source.c_str(), target.c_str()) == 0 && SyncFolders(source, target) == MoveResult::kMoved;
}

MoveResult MoveNewFileByLink(const wxString& from, const wxString& to) {
  const std::string source = Native(from);
  if (!SyncFile(source)) return MoveResult::kFailed;
  return LinkSynced(source, Native(to));
}

size_t OpenFilesToHold() {
  // Half of what the system allows (raised towards 8192 where it lets us),
  // at least 64 and at most 4096.
  struct rlimit limit;
  size_t hold = 64;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    // Only the soft limit is raised, and never past the hard one, which needs no privilege. With
    // soft 1024 and hard 524288 it becomes 8192 and 4096 is returned; with both at 256 the result
    // is 128, and with both at 100 it is 64.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 8192 && limit.rlim_cur < limit.rlim_max) {
      struct rlimit raised = limit;
      raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const rlim_t usable = limit.rlim_cur == RLIM_INFINITY ? 8192 : limit.rlim_cur;
    hold = std::max<size_t>(hold, std::min<size_t>(usable / 2, 4096));
  }
  return hold;
}

int LastError() { return errno; }

// A used-up quota (EDQUOT) counts as a full disk, and a missing or non-folder path part counts as
// a refusal.
ErrorKind KindOfError(int error) {
  switch (error) {
    case EEXIST: return ErrorKind::Exists;
    case EACCES:
    case EROFS:
    case EPERM:
    case ENOENT:
    case ENOTDIR: return ErrorKind::Refused;
    case ENOSPC:
    case EDQUOT: return ErrorKind::NoSpace;
    default: return ErrorKind::Other;
  }
}

int ErrorNumber(Error error) {
  switch (error) {
    case Error::NotFound: return ENOENT;
    case Error::NotAFolder: return ENOTDIR;
    case Error::LinkLoop: return ELOOP;
    case Error::IsFolder: return EISDIR;
    case Error::NotAFile: return EINVAL;
    case Error::Io: return EIO;
    case Error::Exists: return EEXIST;
    case Error::NotPermitted: return EPERM;
  }
  // Reached only by a value outside the listed ones; without a default label, compilers can warn
  // when a new Error has no case.
  return EIO;
}

}  // namespace platform

#endif  // !__WXMSW__
