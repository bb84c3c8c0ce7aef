// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/filename.h>
#include <wx/msw/wrapwin.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"

namespace platform {
namespace {

HANDLE Handle(intptr_t handle) { return handle ? reinterpret_cast<HANDLE>(handle) : INVALID_HANDLE_VALUE; }

intptr_t Opened(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<intptr_t>(handle); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The system moves at most this much per call.
constexpr size_t kChunk = size_t{1} << 30;

void Describe(const BY_HANDLE_FILE_INFORMATION& info, FileInfo& out) {
  out.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::File;
  out.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  // The volume's serial number and the file's index: what st_dev and st_ino
  // are elsewhere.
  out.device = info.dwVolumeSerialNumber;
  out.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  out.links = info.nNumberOfLinks;
  out.ours = true;
}

}  // namespace

bool File::Open(const wxString& path, Access access, bool followLinks) {
  Close();
  if (!followLinks) {
    const DWORD attributes = ::GetFileAttributesW(path.wc_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      ::SetLastError(ERROR_CANT_ACCESS_FILE);
      return false;
    }
  }
  // Readers share everything, as on POSIX systems; a writer in place lets
  // others read only.
  // (FILE_FLAG_BACKUP_SEMANTICS opens a folder too, as on POSIX systems.)
  if (access == Access::Read)
    handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
  else
    handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  return IsOpen();
}

bool File::Create(const wxString& path, uint32_t) {
  Close();
  // Shared for deletion so that the finished file can be moved while still
  // open (FlushFileBuffers needs the handle).
  handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return IsOpen();
}

bool File::CreateUnnamed(const wxString&, uint32_t) {
  Close();
  ::SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

void File::Close() {
  if (IsOpen()) {
    const DWORD error = ::GetLastError();  // closing keeps the reason of a failure just before
    ::CloseHandle(Handle(handle));
    ::SetLastError(error);
  }
  handle = kClosed;
}

bool File::Info(FileInfo& info) const {
  info = FileInfo();
  const DWORD type = ::GetFileType(Handle(handle));
  if (type != FILE_TYPE_DISK) {
    info.kind = type == FILE_TYPE_PIPE ? PathKind::Pipe : PathKind::Device;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION found{};
  if (!::GetFileInformationByHandle(Handle(handle), &found)) return false;
  Describe(found, info);
  return true;
}

bool File::ReadAt(uint64_t offset, uint8_t* data, size_t size, size_t& got) const {
  got = 0;
  while (got < size) {
    OVERLAPPED at = At(offset + got);
    DWORD n = 0;
    if (!::ReadFile(Handle(handle), data + got, static_cast<DWORD>(std::min(size - got, kChunk)), &n, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return true;
      return false;
    }
    if (n == 0) return true;
    got += n;
  }
  return true;
}

bool File::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!::WriteFile(Handle(handle), data, static_cast<DWORD>(std::min(size, kChunk)), &n, &at)) return false;
    if (n == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += n;
    size -= n;
    offset += n;
  }
  return true;
}

bool File::Resize(uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(Handle(handle), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool File::Reserve(uint64_t) { return true; }

bool File::Flush() { return ::FlushFileBuffers(Handle(handle)) != 0; }

bool File::FlushFileSystem() {
  // Flushing a volume needs an administrator's handle to it.
  ::SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

// What the lock says on POSIX systems, sharing says here: a file this
// program made is shared for deletion only, so while its save holds it no
// other program can open it to read it (the clean-up of stale temporaries and
// the recovery of journals skip what they cannot open). A byte-range lock
// would also refuse the holder's own second handles, which a save opens.
bool File::Lock(bool) { return true; }

bool File::HoldFolder(const wxString& folder) {
  Close();
  // Shared for its rename only: nobody else can open it while it is held,
  // and files are still made in it.
  handle = Opened(::CreateFileW(folder.wc_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return IsOpen();
}

bool File::TakeOwnership(const FileInfo&) { return true; }

bool File::LinkAs(const wxString&) {
  ::SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

bool InfoOf(const wxString& path, FileInfo& info) {
  info = FileInfo();
  // No access asked for, only the attributes; FILE_FLAG_BACKUP_SEMANTICS lets
  // a folder be opened too.
  HANDLE file = ::CreateFileW(path.wc_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION found{};
  const bool ok = ::GetFileInformationByHandle(file, &found) != 0;
  ::CloseHandle(file);
  if (ok) Describe(found, info);
  return ok;
}

PathKind KindOf(const wxString& path) {
  const DWORD attributes = ::GetFileAttributesW(path.wc_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Device;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Device;
  return PathKind::File;
}

// Windows programs reach a link's target through the link itself, and the
// replace works on the name given.
bool IsLink(const wxString&) { return false; }

wxString ResolveLinks(const wxString& path) { return path; }

wxString AbsolutePath(const wxString& path) {
  const DWORD length = ::GetFullPathNameW(path.wc_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(path.wc_str(), length, &full[0], nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return wxString(full.c_str());
}

std::vector<wxString> FolderEntries(const wxString& folder) {
  std::vector<wxString> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(InFolder(folder, "*").wc_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const wxString name(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// Trying is the only test: access rights here are too many to ask in advance.
bool MayAddFiles(const wxString&) { return true; }

bool MayWrite(const wxString& path) {
  if (wxDirExists(path) ? wxFileName::IsDirWritable(path) : wxFileName::IsFileWritable(path)) return true;
  ::SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool MakeFolders(const wxString& folder) {
  const int result = ::SHCreateDirectoryExW(nullptr, folder.wc_str(), nullptr);
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

bool MakeFolder(const wxString& folder) { return ::CreateDirectoryW(folder.wc_str(), nullptr) != 0; }

bool RemoveFolder(const wxString& folder) { return ::RemoveDirectoryW(folder.wc_str()) != 0; }

wxString CacheFolder() {
  // The environment first, as Windows sets it for every process, so that a
  // test (or a user) can point it elsewhere, as $XDG_CACHE_HOME is elsewhere.
  if (const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA"); local && *local) return wxString(local);
  PWSTR path = nullptr;
  wxString folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

bool RemoveFile(const wxString& path) { return ::DeleteFileW(path.wc_str()) != 0; }

bool MoveOver(const wxString& from, const wxString& to) {
  // ReplaceFileW keeps the target's attributes, security and streams; where
  // the file system cannot (no such support, a file another program holds,
  // no target yet), MoveFileExW replaces it, waiting until the move is on
  // disk. After ERROR_UNABLE_TO_MOVE_REPLACEMENT(_2) the replacement is still
  // whole under its own name, so the plain move finishes the job.
  // The attributes a user gives a file go to the replacement first, for the
  // plain move (and Wine's ReplaceFileW, which keeps none).
  const DWORD kept = ::GetFileAttributesW(to.wc_str()), made = ::GetFileAttributesW(from.wc_str());
  constexpr DWORD kUsers = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (kept != INVALID_FILE_ATTRIBUTES && made != INVALID_FILE_ATTRIBUTES) {
    const DWORD attributes = (made & ~kUsers) | (kept & kUsers);
    ::SetFileAttributesW(from.wc_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
  }
  if (::ReplaceFileW(to.wc_str(), from.wc_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  const DWORD replaceError = ::GetLastError();
  if (::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // A file another program holds is what the user must hear of, not the
  // move's "access denied".
  if (replaceError == ERROR_SHARING_VIOLATION) ::SetLastError(replaceError);
  return false;
}

// The moves above wait until they are on disk.
bool SyncFolder(const wxString&) { return true; }

MoveResult MoveNewFile(const wxString& from, const wxString& to) {
  // Without MOVEFILE_REPLACE_EXISTING the call refuses an existing target;
  // MOVEFILE_WRITE_THROUGH makes it return only once the move is on disk.
  if (::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_WRITE_THROUGH)) return MoveResult::kMoved;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? MoveResult::kExists : MoveResult::kFailed;
}

bool MoveNewFolder(const wxString& from, const wxString& to) {
  return ::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// A process may hold many more handles than a batch needs.
size_t OpenFilesToHold() { return 4096; }

int LastError() { return static_cast<int>(::GetLastError()); }

ErrorKind KindOfError(int error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrorKind::Exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_PATH_NOT_FOUND: return ErrorKind::Refused;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorKind::NoSpace;
    default: return ErrorKind::Other;
  }
}

int ErrorNumber(Error error) {
  switch (error) {
    case Error::NotFound: return ERROR_FILE_NOT_FOUND;
    case Error::NotAFolder: return ERROR_PATH_NOT_FOUND;
    case Error::LinkLoop: return ERROR_CANT_RESOLVE_FILENAME;
    case Error::IsFolder: return ERROR_DIRECTORY;
    case Error::NotAFile: return ERROR_BAD_FILE_TYPE;
    case Error::Io: return ERROR_WRITE_FAULT;
    case Error::Exists: return ERROR_FILE_EXISTS;
    case Error::NotPermitted: return ERROR_ACCESS_DENIED;
  }
  return ERROR_WRITE_FAULT;
}

}  // namespace platform

#endif  // __WXMSW__
