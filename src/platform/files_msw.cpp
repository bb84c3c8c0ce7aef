// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include <shlobj.h>

#include <algorithm>

#include "platform/files.h"

namespace platform {
namespace {

HANDLE Handle(void* handle) { return handle ? static_cast<HANDLE>(handle) : INVALID_HANDLE_VALUE; }

void* Opened(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The system moves at most this much per call.
constexpr size_t kChunk = size_t{1} << 30;

}  // namespace

bool File::OpenForReading(const wxString& path) {
  Close();
  handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return handle != nullptr;
}

bool File::OpenForWriting(const wxString& path) {
  Close();
  handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle != nullptr;
}

bool File::Create(const wxString& path) {
  Close();
  // Shared for deletion so that the finished file can be moved while still
  // open (FlushFileBuffers needs the handle).
  handle = Opened(::CreateFileW(path.wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle != nullptr;
}

void File::Close() {
  if (handle) ::CloseHandle(Handle(handle));
  handle = nullptr;
}

bool File::IsRegular() const {
  if (::GetFileType(Handle(handle)) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(Handle(handle), &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool File::Size(uint64_t& size) const {
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(Handle(handle), &value)) return false;
  size = static_cast<uint64_t>(value.QuadPart);
  return true;
}

bool File::ReadAt(uint64_t offset, uint8_t* data, size_t size, size_t& got) {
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

bool File::Flush() { return ::FlushFileBuffers(Handle(handle)) != 0; }

PathKind KindOf(const wxString& path) {
  const DWORD attributes = ::GetFileAttributesW(path.wc_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Other;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

bool ReplaceExisting(const wxString& replacement, const wxString& target) {
  if (::ReplaceFileW(target.wc_str(), replacement.wc_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
    return true;
  // ERROR_UNABLE_TO_MOVE_REPLACEMENT(_2): the target may be gone or renamed
  // to the backup name we did not ask for; the replacement is still whole
  // under its own name, so the plain move below finishes the job.
  return ::MoveFileExW(replacement.wc_str(), target.wc_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MoveNewFile(const wxString& from, const wxString& to) {
  return ::MoveFileExW(from.wc_str(), to.wc_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const wxString& path) { return ::DeleteFileW(path.wc_str()) != 0; }

bool MakeFolders(const wxString& folder) {
  const int result = ::SHCreateDirectoryExW(nullptr, folder.wc_str(), nullptr);
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

wxString LocalDataFolder() {
  PWSTR path = nullptr;
  wxString folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

bool LastErrorWasExisting() {
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool LastErrorWasDenied() {
  const DWORD error = ::GetLastError();
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_SHARING_VIOLATION;
}

int LastError() { return static_cast<int>(::GetLastError()); }

}  // namespace platform

#endif  // __WXMSW__
