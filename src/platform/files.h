// SPDX-License-Identifier: GPL-3.0-or-later
// Files on Windows, as the core's reading and safe saving need them: an open
// file, the kind of a path, and the moves that put a finished file in place.
// Every failure leaves the system's error number for LastError.
#pragma once

#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// An open file, closed when this goes.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing file for reading; others may go on reading, writing or
  // renaming it meanwhile, as on POSIX systems.
  bool OpenForReading(const wxString& path);
  // An existing file for reading and writing in place.
  bool OpenForWriting(const wxString& path);
  // A new file; fails when something exists at path.
  bool Create(const wxString& path);
  bool IsOpen() const { return handle != nullptr; }
  void Close();

  // Whether it is a plain file on disk (not a folder, console or pipe).
  bool IsRegular() const;
  bool Size(uint64_t& size) const;
  // Reads up to size bytes at offset; got says how many came.
  bool ReadAt(uint64_t offset, uint8_t* data, size_t size, size_t& got);
  // Writes all of data at offset.
  bool WriteAt(uint64_t offset, const uint8_t* data, size_t size);
  // Cuts or extends the file to size bytes.
  bool Resize(uint64_t size);
  // Returns once the content is on disk.
  bool Flush();

 private:
  void* handle = nullptr;  // a HANDLE; null when closed
};

enum class PathKind { Missing, File, Folder, Other };
PathKind KindOf(const wxString& path);

// Puts the finished file replacement at target, which exists: ReplaceFileW
// keeps the target's attributes, security and streams; where the file system
// cannot (no such support, or a file another program holds), MoveFileExW
// replaces it, waiting until the move is on disk.
bool ReplaceExisting(const wxString& replacement, const wxString& target);
// Gives the finished file from the name to, where nothing exists yet; fails
// rather than replace a file that appeared meanwhile.
bool MoveNewFile(const wxString& from, const wxString& to);
bool RemoveFile(const wxString& path);
// Makes the folder and those above it; true when it exists afterwards.
bool MakeFolders(const wxString& folder);

// The per-user folder for local data (%LOCALAPPDATA%).
wxString LocalDataFolder();

// Whether the last failure was that the path exists already, or that access
// was denied (a read-only folder, a file another program locks).
bool LastErrorWasExisting();
bool LastErrorWasDenied();
// The system's error number for the last failure (see SystemErrorText).
int LastError();
// The error number that says a path is a folder where a file was wanted.
constexpr int kFolderError = 267;  // ERROR_DIRECTORY

}  // namespace platform

#endif  // __WXMSW__
