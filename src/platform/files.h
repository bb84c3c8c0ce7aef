// SPDX-License-Identifier: GPL-3.0-or-later
// Files as the core's reading and safe saving need them: an open file, what
// a path names, the moves that put a finished file in place and the syncs
// that make them last. One header, an implementation for POSIX systems
// (files_posix.cpp) and one for Windows (files_msw.cpp); the orchestration
// of a save is the core's (formats/file_io.cpp). Every failure leaves the
// system's error number for LastError.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class PathKind { Missing, File, Folder, Pipe, Socket, Device };

// What the system says of a file.
struct FileInfo {
  PathKind kind = PathKind::Missing;
  uint64_t size = 0;
  // Together they name the file on its volume (st_dev and st_ino, or the
  // volume's serial number and the file's index).
  uint64_t device = 0, inode = 0;
  uint64_t links = 1;
  bool ours = true;  // owned by the user this process runs as
  uint32_t group = 0, mode = 0;  // POSIX only: its group and permission bits
};

enum class Access { Read, ReadWrite };

// An open file, closed when this goes.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : handle(other.handle) { other.handle = kClosed; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle = other.handle;
      other.handle = kClosed;
    }
    return *this;
  }

  // An existing file; others may go on reading, writing or renaming it
  // meanwhile. Opening for reading, or with followLinks false (which refuses
  // a symbolic link), never waits: a named pipe or a device cannot block it.
  bool Open(const wxString& path, Access access, bool followLinks = true);
  // A new file with the permission bits mode (less the umask); fails when
  // something exists at path.
  bool Create(const wxString& path, uint32_t mode);
  // A new file without a name in folder (LinkAs gives it one later). Fails
  // where the system has no such files.
  bool CreateUnnamed(const wxString& folder, uint32_t mode);
  bool IsOpen() const { return handle != kClosed; }
  void Close();

  bool Info(FileInfo& info) const;
  // Reads up to size bytes at offset; got says how many came before the end.
  bool ReadAt(uint64_t offset, uint8_t* data, size_t size, size_t& got) const;
  // Writes all of data at offset.
  bool WriteAt(uint64_t offset, const uint8_t* data, size_t size);
  // Cuts or extends the file to size bytes.
  bool Resize(uint64_t size);
  // Sets aside room for size bytes without changing the length, so that a
  // full disk refuses now; true where the system cannot.
  bool Reserve(uint64_t size);
  // Returns once the content is on disk.
  bool Flush();
  // Puts the content of every file of this file's file system on disk in one
  // call; false where the system cannot report a failure that way.
  bool FlushFileSystem();
  // An exclusive lock on the whole file, held until it is closed; with wait
  // false it fails at once when another holds one. (On Windows the sharing
  // mode of the files this program makes does this, and it always succeeds.)
  bool Lock(bool wait);
  // A folder, held as Lock holds a file (on Windows: opened for no one else
  // but a rename), so that a clean-up leaves it and what is in it alone.
  bool HoldFolder(const wxString& folder);
  // Gives the file like's group and permission bits (POSIX): false when the
  // group cannot be given; permission bits the file system keeps none of are
  // no failure.
  bool TakeOwnership(const FileInfo& like);
  // Names an unnamed file (CreateUnnamed); fails when the name exists.
  bool LinkAs(const wxString& path);

 private:
#ifdef __WXMSW__
  static constexpr intptr_t kClosed = 0;  // a HANDLE; null when closed
#else
  static constexpr intptr_t kClosed = -1;  // a file descriptor
#endif
  intptr_t handle = kClosed;
};

// What path names, following symbolic links; false (kind Missing) when it
// names nothing or cannot be examined.
bool InfoOf(const wxString& path, FileInfo& info);
PathKind KindOf(const wxString& path);
// Whether path is itself a symbolic link (never on Windows, where a link is
// saved through by its own name).
bool IsLink(const wxString& path);
// The file a chain of symbolic links ends at; the path itself when it is no
// link (on Windows, always: programs reach a link's target through it).
wxString ResolveLinks(const wxString& path);
// The path from the root of its volume.
wxString AbsolutePath(const wxString& path);
#ifdef __WXMSW__
inline constexpr char kPathSeparators[] = "\\/";
#else
inline constexpr char kPathSeparators[] = "/";
#endif
// The folder a path is in ("." for a bare name), its last part, and a name in a folder.
inline wxString FolderOf(const wxString& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  if (slash == wxString::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}
inline wxString NameOf(const wxString& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  return slash == wxString::npos ? path : path.substr(slash + 1);
}
inline wxString InFolder(const wxString& folder, const wxString& name) { return folder + kPathSeparators[0] + name; }
// The names in a folder, without "." and "..".
std::vector<wxString> FolderEntries(const wxString& folder);

// Whether this user may add files to folder and remove them (as the
// effective user; on Windows trying is the only test, so true).
bool MayAddFiles(const wxString& folder);
// Whether this user may write to the file or folder at path; false with
// LastError set when not.
bool MayWrite(const wxString& path);
// Makes the folder and those above it, private to this user; true when it
// exists afterwards.
bool MakeFolders(const wxString& folder);
// Makes one new folder, with the permissions a new folder gets; false when
// something is there already or the folder above is missing.
bool MakeFolder(const wxString& folder);
// Removes an empty folder.
bool RemoveFolder(const wxString& folder);
// The per-user folder for cached data: $XDG_CACHE_HOME, else ~/.cache;
// %LOCALAPPDATA% on Windows (the variable, else the known folder).
wxString CacheFolder();

bool RemoveFile(const wxString& path);
// Puts the finished file from at to, replacing whatever file is there.
bool MoveOver(const wxString& from, const wxString& to);
// Makes the changes to a folder's names durable (after a rename into it);
// true where the system syncs them itself.
bool SyncFolder(const wxString& folder);

enum class MoveResult {
  kMoved,   // the file is at its new name, and both are on disk
  kExists,  // something already exists at the target; nothing was changed
  kFailed,  // any other failure
};

// Renames from to to (both on one volume). Refuses to replace an existing
// file and returns only once the data and the new name have reached the
// disk, so a crash right after kMoved cannot leave an empty or missing target.
MoveResult MoveNewFile(const wxString& from, const wxString& to);
// Renames the folder from to to (both on one volume), never over a file or a
// folder with anything in it, and returns once the new name is on disk.
bool MoveNewFolder(const wxString& from, const wxString& to);
#ifndef __WXMSW__
// The same move through a hard link and an unlink, for file systems whose
// rename cannot refuse to replace. Used by MoveNewFile; open for tests.
MoveResult MoveNewFileByLink(const wxString& from, const wxString& to);
#endif

// How many files a batch of writes may hold open at once, raising the
// process's limit where the system allows.
size_t OpenFilesToHold();

// The system's error number for the last failure of a call above (see
// SystemErrorText in platform/system.h).
int LastError();

// The kinds of failure a caller tells apart.
enum class ErrorKind {
  Exists,   // the name is taken
  Refused,  // the folder takes no new file: no access, read-only, or missing
  NoSpace,  // the disk or the user's quota is full
  Other,
};
ErrorKind KindOfError(int error);

// The system's error numbers for failures the core finds itself.
enum class Error { NotFound, NotAFolder, LinkLoop, IsFolder, NotAFile, Io, Exists, NotPermitted };
int ErrorNumber(Error error);

}  // namespace platform
