// SPDX-License-Identifier: GPL-3.0-or-later
// Reading whole files and replacing them without ever losing the old content,
// on Windows: the same contract as file_io.cpp, through platform/files.h.
#include "formats/file_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "formats/errors.h"
#include "formats/limits.h"
#include "platform/files.h"

namespace {

const char kTempPrefix[] = ".tessaloom-save-";

fileio_testing::FaultHook faultHook = nullptr;

// The system's error number for a failure at stage: the injected one, or the system's.
int Reason(int injected) { return injected ? injected : platform::LastError(); }
int Fault(fileio_testing::Stage stage) { return faultHook ? faultHook(stage) : 0; }

Failure OpenError(int err) { return SystemFailure(FileError::CannotOpenForWriting, err); }
Failure WriteError(int err) { return SystemFailure(FileError::ShortWrite, err); }

wxString FolderOf(const wxString& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == wxString::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

wxString NameOf(const wxString& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == wxString::npos ? path : path.substr(slash + 1);
}

wxString RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";  // names are case-blind here
  static thread_local std::mt19937 random{std::random_device{}()};
  wxString suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

// A new file named prefix + a random suffix; false when none can be made.
bool CreateUnique(platform::File& file, const wxString& prefix, wxString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomSuffix();
    if (file.Create(name)) return true;
    if (!platform::LastErrorWasExisting()) break;
  }
  name.clear();
  return false;
}

// Copies the first length bytes of from to the start of to.
bool CopyContent(platform::File& from, platform::File& to, uint64_t length, fileio_testing::Stage stage, int& fault) {
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(length, uint64_t{1} << 20)));
  for (uint64_t offset = 0; offset < length;) {
    size_t got = 0;
    if (!from.ReadAt(offset, chunk.data(), static_cast<size_t>(std::min<uint64_t>(length - offset, chunk.size())), got) ||
        got == 0)
      return false;
    if ((fault = Fault(stage)) != 0 || !to.WriteAt(offset, chunk.data(), got)) return false;
    offset += got;
  }
  return true;
}

// One file of a save, from preparation to commit.
struct PendingFile {
  wxString requested;
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool exists = false;
  uint64_t oldSize = 0;
  bool inPlace = false;
  platform::File target;  // in place: the file itself
  wxString tempName;      // the finished temporary beside the file
  platform::File backup;  // in place: the copy of the old content
  wxString backupName;
  bool written = false;  // in place: the file now holds new bytes

  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (!tempName.empty()) platform::RemoveFile(tempName);
  }
};

bool PrepareBackup(PendingFile& file, Failure& error) {
  const wxString folder = platform::LocalDataFolder() + "\\Tessaloom";
  int fault = 0;
  if (!platform::MakeFolders(folder) || !CreateUnique(file.backup, folder + "\\" + NameOf(file.requested) + ".", file.backupName) ||
      !CopyContent(file.target, file.backup, file.oldSize, fileio_testing::Stage::kBackup, fault) ||
      !file.backup.Flush()) {
    error = SystemFailure(FileError::BackupFailed, Reason(fault));
    error.detail.what = folder;
    file.backup.Close();
    if (!file.backupName.empty()) platform::RemoveFile(file.backupName);
    file.backupName.clear();
    return false;
  }
  return true;
}

// Writes the content to a temporary beside the file, to be moved over it.
// False when no temporary can be made there; `error` is set only when one
// was made and writing it failed.
bool PrepareTemporary(PendingFile& file, Failure& error) {
  platform::File temp;
  if (!CreateUnique(temp, FolderOf(file.requested) + "\\" + kTempPrefix, file.tempName)) return false;
  const int fault = Fault(fileio_testing::Stage::kWriteTemporary);
  if (fault || !temp.WriteAt(0, file.data, file.size) || !temp.Flush()) {
    error = WriteError(Reason(fault));
    return false;
  }
  return true;
}

bool Prepare(PendingFile& file, Failure& error) {
  switch (platform::KindOf(file.requested)) {
    case platform::PathKind::Missing: break;
    case platform::PathKind::File: file.exists = true; break;
    case platform::PathKind::Folder: error = OpenError(platform::kFolderError); return false;
    case platform::PathKind::Other: error = OpenError(platform::LastError()); return false;
  }
  if (file.exists) {
    // Whether this user may write the file at all, as an in-place open would tell.
    if (!file.target.OpenForWriting(file.requested) || !file.target.Size(file.oldSize)) {
      error = OpenError(platform::LastError());
      return false;
    }
    file.target.Close();
  }
  if (PrepareTemporary(file, error)) return true;
  if (error) return false;
  if (!file.exists || !platform::LastErrorWasDenied()) {
    error = OpenError(platform::LastError());
    return false;
  }
  // The folder takes no new file: write in place, after a backup.
  file.inPlace = true;
  if (!file.target.OpenForWriting(file.requested)) {
    error = OpenError(platform::LastError());
    return false;
  }
  return PrepareBackup(file, error);
}

bool Restore(PendingFile& file) {
  int fault = 0;
  return CopyContent(file.backup, file.target, file.oldSize, fileio_testing::Stage::kRestore, fault) &&
         file.target.Resize(file.oldSize) && file.target.Flush();
}

bool CommitInPlace(PendingFile& file, Failure& error) {
  file.written = true;
  const int fault = Fault(fileio_testing::Stage::kWriteInPlace);
  if (!fault && file.target.WriteAt(0, file.data, file.size) && file.target.Resize(file.size) && file.target.Flush())
    return true;
  error = WriteError(Reason(fault));
  return false;
}

bool CommitTemporary(PendingFile& file, Failure& error) {
  const bool moved = file.exists ? platform::ReplaceExisting(file.tempName, file.requested)
                                 : platform::MoveNewFile(file.tempName, file.requested);
  if (!moved) {
    error = OpenError(platform::LastError());
    return false;
  }
  file.tempName.clear();
  return true;
}

}  // namespace

void ByteBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

bool ByteBuffer::Allocate(size_t size) {
  clear();
  void* memory = std::malloc(size > 0 ? size : 1);
  if (!memory) return false;
  bytes.reset(static_cast<uint8_t*>(memory));
  length = size;
  return true;
}

Failure ReadFileStart(const wxString& path, uint64_t wanted, ByteBuffer& bytes, uint64_t& fileSize) {
  bytes.clear();
  fileSize = 0;
  Failure failure;
  // A folder cannot be opened as a file here; it is named as what it is.
  if (platform::KindOf(path) == platform::PathKind::Folder) {
    failure.code = FileError::NotARegularFile;
    failure.detail.what = "a folder";
    return failure;
  }
  platform::File file;
  uint64_t size = 0;
  if (!file.OpenForReading(path) || !file.Size(size)) {
    failure.code = FileError::CannotOpenForReading;
    return failure;
  }
  if (!file.IsRegular()) {
    failure.code = FileError::NotARegularFile;
    failure.detail.what = "a device";
    return failure;
  }
  if (size == 0) {
    failure.code = FileError::FileEmpty;
    return failure;
  }
  if (size > limits::kMaxFileBytes) {
    failure.code = FileError::FileTooLarge;
    return failure;
  }
  fileSize = size;
  if (!bytes.Allocate(static_cast<size_t>(std::min(wanted, fileSize)))) {
    failure.code = FileError::OutOfMemoryReading;
    return failure;
  }
  size_t got = 0;
  if (!file.ReadAt(0, bytes.data(), bytes.size(), got) || got != bytes.size()) {
    bytes.clear();
    failure.code = FileError::ShortRead;
  }
  return failure;
}

bool ReadFileStart(const wxString& path, uint64_t wanted, ByteBuffer& bytes, uint64_t& fileSize, wxString& error) {
  return Succeeded(ReadFileStart(path, wanted, bytes, fileSize), error);
}

Failure ReadWholeFile(const wxString& path, ByteBuffer& bytes) {
  uint64_t fileSize = 0;
  return ReadFileStart(path, UINT64_MAX, bytes, fileSize);
}

bool ReadWholeFile(const wxString& path, ByteBuffer& bytes, wxString& error) {
  return Succeeded(ReadWholeFile(path, bytes), error);
}

Failure WriteWholeFiles(const std::vector<FileReplacement>& files) {
  std::vector<PendingFile> pending(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    pending[i].requested = files[i].path;
    pending[i].data = files[i].data;
    pending[i].size = files[i].size;
  }
  Failure failure;
  auto fail = [&](PendingFile& file) {
    failure.detail.path = file.requested;
    // Files already written in place get their old content back.
    for (PendingFile& other : pending) {
      if (!other.written) continue;
      if (Restore(other)) {
        other.backup.Close();
        platform::RemoveFile(other.backupName);
      } else {
        failure.detail.kept.push_back({other.requested, other.backupName});
      }
    }
    for (PendingFile& other : pending)
      if (!other.written && !other.backupName.empty()) {
        other.backup.Close();
        platform::RemoveFile(other.backupName);
      }
    return failure;
  };
  for (PendingFile& file : pending)
    if (!Prepare(file, failure)) return fail(file);
  // In-place writes first: their failure can still be undone, a move cannot.
  for (PendingFile& file : pending)
    if (file.inPlace && !CommitInPlace(file, failure)) return fail(file);
  for (PendingFile& file : pending)
    if (!file.inPlace && !CommitTemporary(file, failure)) return fail(file);
  for (PendingFile& file : pending)
    if (!file.backupName.empty()) {
      file.backup.Close();
      platform::RemoveFile(file.backupName);
    }
  return failure;
}

Failure WriteWholeFile(const wxString& path, const uint8_t* data, size_t size) {
  return WriteWholeFiles({FileReplacement{path, data, size}});
}

// The in-place saves here keep no journal yet, so there is nothing to recover.
std::vector<InterruptedSave> RecoverInterruptedSaves(bool) { return {}; }

wxString InterruptedSaveNotice(const InterruptedSave& save) {
  if (save.restored)
    return "The save of " + save.target + " was interrupted; the file has its content from before that save again.";
  if (save.keptAt.empty())
    return "The save of " + save.target + " was interrupted, and its content from before that save could not be found.";
  return "The save of " + save.target + " was interrupted, and the file has changed since; its content from before "
         "that save is kept in " + save.keptAt + ".";
}

// Each file of a batch is saved, and flushed, at once: Windows has no way to
// flush many files' content in one call.
struct BatchFileWriter::Pending {};

BatchFileWriter::BatchFileWriter() : maxOpen(0) {}

BatchFileWriter::~BatchFileWriter() = default;

Failure BatchFileWriter::Write(const wxString& path, const uint8_t* data, size_t size) {
  return WriteWholeFile(path, data, size);
}

Failure BatchFileWriter::Finish() { return Commit(); }

Failure BatchFileWriter::Commit() { return Failure(); }

// Windows programs reach a link's target through the link itself, and the
// replace above works on the name given.
wxString ResolveSymbolicLinks(const wxString& path) { return path; }

namespace fileio_testing {

void SetFaultHook(FaultHook hook) { faultHook = hook; }

}  // namespace fileio_testing
