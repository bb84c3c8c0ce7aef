// SPDX-License-Identifier: GPL-3.0-or-later
// Reading whole files and replacing them without ever losing the old content.
// The steps of a save are here, once; the system calls they are made of are
// the platform's (platform/files.h).
#include "formats/file_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>

#include "formats/errors.h"
#include "formats/limits.h"
#include "parallel/parallel.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

using platform::ErrorKind;
using platform::File;
using platform::FileInfo;
using platform::PathKind;

const char kTempPrefix[] = ".tessaloom-save-";
constexpr size_t kTempSuffixLength = 6;

fileio_testing::FaultHook faultHook = nullptr;

// The injected error number for stage, or 0.
int Fault(fileio_testing::Stage stage) { return faultHook ? faultHook(stage) : 0; }

Failure OpenError(int err) { return SystemFailure(FileError::CannotOpenForWriting, err); }
Failure WriteError(int err) { return SystemFailure(FileError::ShortWrite, err); }
Failure BackupError(const wxString& folder, int err) {
  Failure failure = SystemFailure(FileError::BackupFailed, err);
  failure.detail.what = folder;
  return failure;
}
Failure OpenError(platform::Error error) { return OpenError(platform::ErrorNumber(error)); }

// A path as the journal keeps it, and back.
std::string Bytes(const wxString& path) { return std::string(path.utf8_str()); }
wxString FromBytes(const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); }

// Writes everything at offset; the error number (0 for none).
int WriteAllAt(File& file, const uint8_t* data, size_t size, uint64_t offset, fileio_testing::Stage stage) {
  if (int err = Fault(stage)) return err;
  return file.WriteAt(offset, data, size) ? 0 : platform::LastError();
}

// Reads exactly size bytes at offset.
bool ReadAt(const File& file, uint8_t* data, size_t size, uint64_t offset) {
  size_t got = 0;
  return file.ReadAt(offset, data, size, got) && got == size;
}

// Copies the first length bytes of from to the start of to; the error number.
int CopyContent(const File& from, File& to, uint64_t length, fileio_testing::Stage stage) {
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(length, uint64_t{1} << 20)));
  for (uint64_t offset = 0; offset < length;) {
    size_t got = 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(length - offset, chunk.size()));
    if (!from.ReadAt(offset, chunk.data(), wanted, got)) return platform::LastError();
    if (got == 0) return platform::ErrorNumber(platform::Error::Io);
    if (int err = WriteAllAt(to, chunk.data(), got, offset, stage)) return err;
    offset += got;
  }
  return 0;
}

wxString RandomSuffix() {
  // Lower case only: names are case-blind on some systems.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  wxString suffix;
  for (size_t i = 0; i < kTempSuffixLength; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

bool IsOurTemporaryName(const wxString& name) {
  return name.StartsWith(kTempPrefix) && name.length() == sizeof kTempPrefix - 1 + kTempSuffixLength;
}

// Removes a new folder's hidden stand-in with the files in it; one that holds
// anything more (a folder) stays.
void RemoveStagedFolder(const wxString& folder) {
  for (const wxString& name : platform::FolderEntries(folder)) platform::RemoveFile(platform::InFolder(folder, name));
  platform::RemoveFolder(folder);
}

// A save in progress holds an exclusive lock on its temporary, so a
// temporary of ours that nobody holds was left by a save that was killed.
// Each folder is looked through once a run: an export replacing thousands of
// files in one folder should not read it thousands of times.
void RemoveStaleTemporaries(const wxString& folder) {
  static std::mutex guard;
  static std::set<wxString> cleaned;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!cleaned.insert(folder).second) return;
  }
  for (const wxString& name : platform::FolderEntries(folder)) {
    if (!IsOurTemporaryName(name)) continue;
    const wxString path = platform::InFolder(folder, name);
    File file;
    FileInfo info;
    if (!file.Open(path, platform::Access::Read, false) || !file.Info(info) || !info.ours || !file.Lock(false))
      continue;
    if (info.kind == PathKind::File) platform::RemoveFile(path);
    // A new folder's files that never got its name (see IntoNewFolder).
    if (info.kind == PathKind::Folder) RemoveStagedFolder(path);
  }
}

// A new file named prefix + a random suffix; the error number (0 when made).
int CreateUnique(File& file, const wxString& prefix, uint32_t mode, wxString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomSuffix();
    if (file.Create(name, mode)) return 0;
    if (platform::KindOfError(platform::LastError()) != ErrorKind::Exists) break;
  }
  const int err = platform::LastError();
  name.clear();
  return err;
}

// A new, locked temporary with a name in folder; the error number.
int CreateNamedTemporary(File& file, const wxString& folder, uint32_t mode, wxString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (int err = CreateUnique(file, platform::InFolder(folder, kTempPrefix), mode, name)) return err;
    // Between the creation and the lock a cleaner could take it for stale;
    // then the name is gone or another file's, and we try a new one.
    FileInfo mine, named;
    if (file.Lock(true) && file.Info(mine) && platform::InfoOf(name, named) && mine.inode == named.inode &&
        mine.device == named.device)
      return 0;
    file.Close();
  }
  name.clear();
  return platform::ErrorNumber(platform::Error::Exists);
}

wxString BackupFolder() { return platform::InFolder(platform::CacheFolder(), "Tessaloom"); }

// One file of a save, from preparation to commit.
struct PendingFile {
  wxString requested;
  wxString target, folder;  // the file the links lead to, and its folder
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool exists = false;
  FileInfo old;
  bool inPlace = false;
  File file;  // the temporary, or the target itself when written in place
  bool unnamed = false;
  int noTemporary = 0;  // why no temporary could be made beside the target
  wxString tempName;  // the named temporary, when the system gave no unnamed one
  wxString backup;    // in place: the copy of the old content
  File backupFile;
  wxString journal;  // in place: the record that the write is under way
  File journalFile;  // held locked while the save runs
  bool written = false;  // in place: the target now holds new bytes

  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    file.Close();
    if (!tempName.empty()) platform::RemoveFile(tempName);
  }
};

// An in-place write is recorded in a journal beside its backup before the
// target is touched, and the journal goes only once the new content is on
// disk; a journal found later means the write was cut short (see
// RecoverInterruptedSaves). It names the target (path and inode), the backup,
// both sizes and a hash of each block of the new content, so that recovery
// can tell a target the write left half done from one changed since.
const char kJournalMagic[8] = {'T', 'S', 'L', 'M', 'J', 'R', 'N', '1'};
const char kJournalSuffix[] = ".journal";
constexpr uint64_t kJournalBlock = uint64_t{256} << 10;

uint64_t BlockHash(const uint8_t* data, size_t size) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  h ^= h >> 29;
  return h * 0xC4CEB9FE1A85EC53ull;
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void PutText(std::string& out, const std::string& text) {
  PutU64(out, text.size());
  out += text;
}

// The error number (0 when the journal is on disk).
int WriteJournal(PendingFile& file) {
  std::string record(kJournalMagic, sizeof kJournalMagic);
  PutText(record, Bytes(platform::AbsolutePath(file.target)));
  PutText(record, Bytes(file.backup));
  PutU64(record, file.old.device);
  PutU64(record, file.old.inode);
  PutU64(record, file.old.size);
  PutU64(record, file.size);
  for (uint64_t at = 0; at < file.size; at += kJournalBlock)
    PutU64(record, BlockHash(file.data + at, static_cast<size_t>(std::min<uint64_t>(kJournalBlock, file.size - at))));
  PutU64(record, BlockHash(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
  file.journal = file.backup + kJournalSuffix;
  if (!file.journalFile.Create(file.journal, 0600)) {
    file.journal.clear();
    return platform::LastError();
  }
  // Held for the whole save: recovery in another program leaves a locked journal alone.
  int err = file.journalFile.Lock(true) ? 0 : platform::LastError();
  if (!err)
    err = WriteAllAt(file.journalFile, reinterpret_cast<const uint8_t*>(record.data()), record.size(), 0,
                     fileio_testing::Stage::kJournal);
  if (!err && !file.journalFile.Flush()) err = platform::LastError();
  if (err) {
    platform::RemoveFile(file.journal);
    file.journal.clear();
    return err;
  }
  platform::SyncFolder(platform::FolderOf(file.journal));
  return 0;
}

// The in-place write is over, one way or the other: the journal and the backup go.
void DiscardBackup(PendingFile& file) {
  if (!file.journal.empty()) platform::RemoveFile(file.journal);
  if (!file.backup.empty()) platform::RemoveFile(file.backup);
  file.journal.clear();
}

// Makes the old content's backup for an in-place write.
bool PrepareBackup(PendingFile& file, Failure& error) {
  const wxString folder = BackupFolder();
  if (!platform::MakeFolders(folder)) {
    error = BackupError(folder, platform::LastError());
    return false;
  }
  if (int err = CreateUnique(file.backupFile, platform::InFolder(folder, platform::NameOf(file.target) + "."), 0600,
                             file.backup)) {
    error = BackupError(folder, err);
    return false;
  }
  int err = CopyContent(file.file, file.backupFile, file.old.size, fileio_testing::Stage::kBackup);
  if (!err && !file.backupFile.Flush()) err = platform::LastError();
  if (!err) err = WriteJournal(file);
  if (err) {
    error = BackupError(folder, err);
    platform::RemoveFile(file.backup);
    file.backup.clear();
    return false;
  }
  // Ask for the room now, so that a full disk refuses before the file is touched.
  if (file.size > file.old.size && !file.file.Reserve(file.size)) {
    error = WriteError(platform::LastError());
    return false;
  }
  return true;
}

// Writes the content to a temporary beside the target, to be renamed over it.
// False when no temporary can be made there (noTemporary says why); `error`
// is set only when one was made and writing it failed.
bool PrepareTemporary(PendingFile& file, Failure& error) {
  const uint32_t mode = file.exists ? 0600 : 0666;  // a new file gets the umask from the system
  int err = Fault(fileio_testing::Stage::kUnnamedTemporary);
  if (!err && !file.file.CreateUnnamed(file.folder, mode)) err = platform::LastError();
  if (!err) {
    file.unnamed = true;
    file.file.Lock(true);  // held once it gets a name (see RemoveStaleTemporaries)
  } else if (platform::KindOfError(err) == ErrorKind::Refused) {
    file.noTemporary = err;
    return false;
  } else {
    RemoveStaleTemporaries(file.folder);
    if ((file.noTemporary = CreateNamedTemporary(file.file, file.folder, mode, file.tempName)) != 0) return false;
  }
  // Another user's group we may not give; then the file is written in place.
  if (file.exists && !file.file.TakeOwnership(file.old)) {
    file.file.Close();
    if (!file.tempName.empty()) platform::RemoveFile(file.tempName);
    file.tempName.clear();
    file.unnamed = false;
    file.noTemporary = platform::ErrorNumber(platform::Error::NotPermitted);
    return false;
  }
  err = WriteAllAt(file.file, file.data, file.size, 0, fileio_testing::Stage::kWriteTemporary);
  if (!err && !file.file.Flush()) err = platform::LastError();
  if (err) {
    error = WriteError(err);
    return false;
  }
  return true;
}

std::vector<InterruptedSave> RecoverSaves(const wxString& only, bool canTell);

// The file a save of path writes (the end of its links), or a failure for a
// name that leads to no file that can be written: a loop of links, a folder,
// a device.
Failure Target(const wxString& path, wxString& target, FileInfo& info, bool& exists) {
  target = platform::ResolveLinks(path);
  if (target.empty()) return OpenError(platform::Error::NotFound);
  // A chain of links that never ends at a file is no name to write to:
  // replacing it would put a plain file where the user's link was.
  if (platform::IsLink(target)) return OpenError(platform::Error::LinkLoop);
  exists = platform::InfoOf(target, info);
  if (exists && info.kind != PathKind::File)
    return OpenError(info.kind == PathKind::Folder ? platform::Error::IsFolder : platform::Error::NotAFile);
  return Failure();
}

// Whether the file may be replaced by renaming a new one over it: it has one
// name, it is ours (a rename would make it so), and the folder takes new files.
bool RenameSafe(const FileInfo& old, const wxString& folder) {
  return old.links == 1 && old.ours && platform::MayAddFiles(folder);
}

bool Prepare(PendingFile& file, Failure& error) {
  // A save of this file that was cut short is settled before this one backs
  // anything up; what the user must hear of is left for the next start.
  const wxString target = platform::ResolveLinks(file.requested);
  if (!target.empty()) RecoverSaves(platform::AbsolutePath(target), false);
  if ((error = Target(file.requested, file.target, file.old, file.exists))) return false;
  file.folder = platform::FolderOf(file.target);
  bool renameSafe = true;
  if (file.exists) {
    // Whether this user may write the file at all, as an in-place open would tell.
    File probe;
    if (!probe.Open(file.target, platform::Access::ReadWrite)) {
      error = OpenError(platform::LastError());
      return false;
    }
    renameSafe = RenameSafe(file.old, file.folder);
  }
  if (renameSafe) {
    if (PrepareTemporary(file, error)) return true;
    if (error) return false;
    if (!file.exists) {
      error = OpenError(file.noTemporary);
      return false;
    }
    // The folder takes no new file (read-only, or not ours): write in place.
  }
  file.inPlace = true;
  if (!file.file.Open(file.target, platform::Access::ReadWrite)) {
    error = OpenError(platform::LastError());
    return false;
  }
  return PrepareBackup(file, error);
}

// Copies the backup over the target and sets its length; false on any failure.
bool PutBack(const File& backup, File& target, uint64_t size) {
  return CopyContent(backup, target, size, fileio_testing::Stage::kRestore) == 0 && target.Resize(size) &&
         target.Flush();
}

// Puts the old content back after a failed in-place write.
bool Restore(PendingFile& file) { return PutBack(file.backupFile, file.file, file.old.size); }

bool CommitInPlace(PendingFile& file, Failure& error) {
  file.written = true;
  constexpr size_t kChunk = size_t{1} << 20;
  int err = 0;
  for (size_t at = 0; !err && at < file.size; at += kChunk)
    err = WriteAllAt(file.file, file.data + at, std::min(kChunk, file.size - at), at,
                     fileio_testing::Stage::kWriteInPlace);
  if (!err && (!file.file.Resize(file.size) || !file.file.Flush())) err = platform::LastError();
  if (!err) return true;
  error = WriteError(err);
  return false;
}

bool CommitTemporary(PendingFile& file, Failure& error) {
  if (file.unnamed && !file.exists && file.file.LinkAs(file.target)) {
    platform::SyncFolder(file.folder);
    return true;
  }
  if (file.unnamed) {
    // Replacing needs a name to rename from; one a kill left behind here goes.
    RemoveStaleTemporaries(file.folder);
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      file.tempName = platform::InFolder(file.folder, kTempPrefix + RandomSuffix());
      linked = file.file.LinkAs(file.tempName);
      if (!linked && platform::KindOfError(platform::LastError()) != ErrorKind::Exists) break;
    }
    if (!linked) {
      error = OpenError(platform::LastError());
      file.tempName.clear();
      return false;
    }
  }
  if (!file.exists) {
    // A file that appeared meanwhile is another program's: it is not replaced.
    const platform::MoveResult moved = platform::MoveNewFile(file.tempName, file.target);
    if (moved != platform::MoveResult::kMoved) {
      error = OpenError(moved == platform::MoveResult::kExists ? platform::ErrorNumber(platform::Error::Exists)
                                                               : platform::LastError());
      return false;
    }
    file.tempName.clear();
    return true;
  }
  if (!platform::MoveOver(file.tempName, file.target)) {
    error = OpenError(platform::LastError());
    return false;
  }
  file.tempName.clear();
  // Make the rename itself durable; failing here loses nothing already written.
  platform::SyncFolder(file.folder);
  return true;
}

// ---- Recovering in-place writes that were cut short

struct Journal {
  std::string target, backup;
  uint64_t device = 0, inode = 0, oldSize = 0, newSize = 0;
  std::vector<uint64_t> blockHashes;
};

bool TakeU64(const std::string& in, size_t& at, uint64_t& v) {
  if (in.size() - at < 8) return false;
  v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<uint8_t>(in[at + i])) << (8 * i);
  at += 8;
  return true;
}

bool TakeText(const std::string& in, size_t& at, std::string& text) {
  uint64_t length;
  if (!TakeU64(in, at, length) || length > in.size() - at) return false;
  text = in.substr(at, length);
  at += length;
  return true;
}

// False for a journal cut short itself: its save never touched the target.
bool ParseJournal(const std::string& in, Journal& journal) {
  if (in.size() < sizeof kJournalMagic + 8 || in.compare(0, sizeof kJournalMagic, kJournalMagic, sizeof kJournalMagic))
    return false;
  size_t end = in.size() - 8, checksumAt = end;
  uint64_t checksum;
  if (!TakeU64(in, checksumAt, checksum) || checksum != BlockHash(reinterpret_cast<const uint8_t*>(in.data()), end))
    return false;
  const std::string body = in.substr(0, end);
  size_t at = sizeof kJournalMagic;
  if (!TakeText(body, at, journal.target) || !TakeText(body, at, journal.backup) ||
      !TakeU64(body, at, journal.device) || !TakeU64(body, at, journal.inode) ||
      !TakeU64(body, at, journal.oldSize) || !TakeU64(body, at, journal.newSize))
    return false;
  const uint64_t blocks = (journal.newSize + kJournalBlock - 1) / kJournalBlock;
  if ((body.size() - at) / 8 != blocks || (body.size() - at) % 8 != 0) return false;
  journal.blockHashes.resize(blocks);
  for (uint64_t& h : journal.blockHashes) TakeU64(body, at, h);
  return true;
}

// Whether bytes [from, to) of both files are the same.
bool SameBytes(const File& a, const File& b, uint64_t from, uint64_t to) {
  std::vector<uint8_t> left(kJournalBlock), right(kJournalBlock);
  for (uint64_t at = from; at < to;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kJournalBlock, to - at));
    if (!ReadAt(a, left.data(), n, at) || !ReadAt(b, right.data(), n, at) ||
        std::memcmp(left.data(), right.data(), n) != 0)
      return false;
    at += n;
  }
  return true;
}

// The number of whole blocks at the start of the target that hold the new
// content, counting up to `limit` bytes.
uint64_t NewBlocksAtStart(const File& target, const Journal& journal, uint64_t limit) {
  std::vector<uint8_t> block(kJournalBlock);
  uint64_t i = 0;
  for (; (i + 1) * kJournalBlock <= std::min(limit, journal.newSize); ++i)
    if (!ReadAt(target, block.data(), kJournalBlock, i * kJournalBlock) ||
        BlockHash(block.data(), kJournalBlock) != journal.blockHashes[i])
      break;
  return i;
}

enum class TargetState { Old, New, HalfWritten, Changed };

// What the target holds: what it held before the save, all of the new content,
// what the write left when it stopped (the new content up to some point, the
// old after it), or anything else. A write in place goes from the start to the
// end and only then sets the length, so its target is never longer than the
// longer content nor shorter than the old one before the write is complete.
TargetState StateOf(const File& target, uint64_t size, const File& backup, const Journal& journal) {
  if (size == journal.oldSize && SameBytes(target, backup, 0, size)) return TargetState::Old;
  const uint64_t wholeBlocks = journal.newSize / kJournalBlock;
  if (size == journal.newSize && NewBlocksAtStart(target, journal, size) == wholeBlocks) {
    std::vector<uint8_t> tail(static_cast<size_t>(size - wholeBlocks * kJournalBlock));
    if (tail.empty() ||
        (ReadAt(target, tail.data(), tail.size(), wholeBlocks * kJournalBlock) &&
         BlockHash(tail.data(), tail.size()) == journal.blockHashes.back()))
      return TargetState::New;
  }
  const bool grown = journal.newSize > journal.oldSize && size > journal.oldSize && size <= journal.newSize;
  if (size != journal.oldSize && !grown) return TargetState::Changed;
  // The block being written when the write stopped is a mix no hash can
  // check; every block before it must be new and every byte after it old.
  const uint64_t written = NewBlocksAtStart(target, journal, size);
  if (grown && written < size / kJournalBlock) return TargetState::Changed;
  const uint64_t oldFrom = (written + 1) * kJournalBlock;
  const uint64_t oldTo = std::min(size, journal.oldSize);
  if (oldFrom < oldTo && !SameBytes(target, backup, oldFrom, oldTo)) return TargetState::Changed;
  return TargetState::HalfWritten;
}

// Settles one journal; true when the user is to be told what `save` says.
// `only` limits recovery to the saves of that target.
bool RecoverOne(const wxString& journalPath, const wxString& only, bool canTell, InterruptedSave& save) {
  File journalFile;
  FileInfo js;
  // A save under way holds its journal locked; a journal no save holds is a stopped one's.
  if (!journalFile.Open(journalPath, platform::Access::Read, false) || !journalFile.Info(js) ||
      js.kind != PathKind::File || !js.ours || js.size > (64 << 20) || !journalFile.Lock(false))
    return false;
  std::string record(static_cast<size_t>(js.size), '\0');
  const bool read = ReadAt(journalFile, reinterpret_cast<uint8_t*>(&record[0]), record.size(), 0);
  Journal journal;
  const wxString backupPath = journalPath.substr(0, journalPath.size() - (sizeof kJournalSuffix - 1));
  if (!read || !ParseJournal(record, journal) || FromBytes(journal.backup) != backupPath) {
    // Cut short while it was written, before the target was touched.
    if (only.empty()) {
      platform::RemoveFile(journalPath);
      platform::RemoveFile(backupPath);
    }
    return false;
  }
  const wxString targetPath = FromBytes(journal.target);
  if (!only.empty() && targetPath != only) return false;
  save.target = targetPath;
  save.restored = false;
  save.keptAt = backupPath;
  File target, backup;
  if (!target.Open(targetPath, platform::Access::ReadWrite, false))
    target.Open(targetPath, platform::Access::Read, false);
  backup.Open(backupPath, platform::Access::Read, false);
  FileInfo ts, bs;
  TargetState state = TargetState::Changed;
  const bool same = target.IsOpen() && target.Info(ts) && ts.kind == PathKind::File && ts.device == journal.device &&
                    ts.inode == journal.inode;
  const bool backupWhole = backup.IsOpen() && backup.Info(bs) && bs.size == journal.oldSize;
  if (same && backupWhole) state = StateOf(target, ts.size, backup, journal);
  bool tell = false;
  bool settled = true;
  if (state == TargetState::New) {
    // The write was complete; only its clean-up was cut short.
  } else if (state == TargetState::Old) {
    save.restored = true;
    tell = canTell;
  } else if (state == TargetState::HalfWritten && PutBack(backup, target, journal.oldSize)) {
    save.restored = true;
    tell = canTell;
  } else {
    // Changed since, or not writable: both stay, and the user learns where the old content is.
    settled = false;
    tell = canTell;
  }
  target.Close();
  backup.Close();
  if (settled) {
    platform::RemoveFile(journalPath);
    platform::RemoveFile(backupPath);
  } else if (canTell) {
    platform::RemoveFile(journalPath);  // told once; the backup stays where the notice says
  }
  if (!backupWhole && !settled) save.keptAt.clear();
  return tell;
}

std::vector<InterruptedSave> RecoverSaves(const wxString& only, bool canTell) {
  std::vector<InterruptedSave> found;
  const wxString folder = BackupFolder();
  std::vector<wxString> journals;
  for (const wxString& name : platform::FolderEntries(folder))
    if (name.length() > sizeof kJournalSuffix - 1 && name.EndsWith(kJournalSuffix))
      journals.push_back(platform::InFolder(folder, name));
  std::sort(journals.begin(), journals.end());
  for (const wxString& journal : journals) {
    InterruptedSave save;
    if (RecoverOne(journal, only, canTell, save)) found.push_back(save);
  }
  return found;
}

}  // namespace

std::vector<InterruptedSave> RecoverInterruptedSaves(bool canTell) { return RecoverSaves(wxString(), canTell); }

wxString InterruptedSaveNotice(const InterruptedSave& save) {
  if (save.restored)
    return "The save of " + save.target + " was interrupted; the file has its content from before that save again.";
  if (save.keptAt.empty())
    return "The save of " + save.target + " was interrupted, and its content from before that save could not be found.";
  return "The save of " + save.target + " was interrupted, and the file has changed since; its content from before "
         "that save is kept in " + save.keptAt + ".";
}

void ByteBuffer::Free::operator()(uint8_t* p) const { platform::FreeBuffer(p); }

bool ByteBuffer::Allocate(size_t size) {
  clear();
  void* memory = platform::AllocateBuffer(size);
  if (!memory) return false;
  bytes.reset(static_cast<uint8_t*>(memory));
  length = size;
  return true;
}

Failure ReadFileStart(const wxString& path, uint64_t wanted, ByteBuffer& bytes, uint64_t& fileSize) {
  bytes.clear();
  fileSize = 0;
  Failure failure;
  // Opened without waiting, so that a named pipe or a device cannot block
  // the open, and checked to be a regular file before anything is read.
  File file;
  FileInfo info;
  if (!file.Open(path, platform::Access::Read) || !file.Info(info)) {
    // Where a folder cannot be opened as a file, it is named as what it is.
    info.kind = platform::KindOf(path) == PathKind::Folder ? PathKind::Folder : PathKind::Missing;
    if (info.kind == PathKind::Missing) {
      failure.code = FileError::CannotOpenForReading;
      return failure;
    }
  }
  if (info.kind != PathKind::File) {
    failure.code = FileError::NotARegularFile;
    failure.detail.what = info.kind == PathKind::Folder   ? "a folder"
                          : info.kind == PathKind::Pipe   ? "a named pipe"
                          : info.kind == PathKind::Socket ? "a socket"
                                                          : "a device";
    return failure;
  }
  if (info.size == 0) {
    failure.code = FileError::FileEmpty;
    return failure;
  }
  if (info.size > limits::kMaxFileBytes) {
    failure.code = FileError::FileTooLarge;
    return failure;
  }
  fileSize = info.size;
  if (!bytes.Allocate(static_cast<size_t>(std::min(wanted, fileSize)))) {
    failure.code = FileError::OutOfMemoryReading;
    return failure;
  }
  if (!ReadAt(file, bytes.data(), bytes.size(), 0)) {
    bytes.clear();
    failure.code = FileError::ShortRead;
  }
  return failure;
}

Failure ReadWholeFile(const wxString& path, ByteBuffer& bytes) {
  uint64_t fileSize = 0;
  return ReadFileStart(path, UINT64_MAX, bytes, fileSize);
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
        DiscardBackup(other);
      } else {
        failure.detail.kept.push_back({other.requested, other.backup});
        // Said here, so no later start says it again.
        if (!other.journal.empty()) platform::RemoveFile(other.journal);
      }
    }
    for (PendingFile& other : pending)
      if (!other.written && !other.backup.empty()) DiscardBackup(other);
    return failure;
  };
  for (PendingFile& file : pending)
    if (!Prepare(file, failure)) return fail(file);
  // Two contents for one file: whichever came last would silently win.
  for (size_t i = 0; i < pending.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (platform::AbsolutePath(pending[i].target) == platform::AbsolutePath(pending[j].target) ||
          (pending[i].exists && pending[j].exists && pending[i].old.inode == pending[j].old.inode &&
           pending[i].old.device == pending[j].old.device)) {
        failure.code = FileError::SaveNamesOneFile;
        failure.detail.what = pending[j].requested;
        return fail(pending[i]);
      }
  // Everything is written out; now the files change. In-place writes first:
  // their failure can still be undone, a rename cannot.
  for (PendingFile& file : pending)
    if (file.inPlace && !CommitInPlace(file, failure)) return fail(file);
  for (PendingFile& file : pending)
    if (!file.inPlace && !CommitTemporary(file, failure)) return fail(file);
  for (PendingFile& file : pending) {
    if (file.backup.empty()) continue;
    Fault(fileio_testing::Stage::kDiscardBackup);
    DiscardBackup(file);
  }
  return failure;
}

Failure WriteWholeFile(const wxString& path, const uint8_t* data, size_t size) {
  return WriteWholeFiles({FileReplacement{path, data, size}});
}

wxString ResolveSymbolicLinks(const wxString& path) { return platform::ResolveLinks(path); }

namespace fileio_testing {

void SetFaultHook(FaultHook hook) { faultHook = hook; }

}  // namespace fileio_testing

// ---------------------------------------------------------------- batches

// A file of a new folder is written straight at its name in the hidden
// folder: its temp and target are that one name, and nothing is renamed.
struct BatchFileWriter::Pending {
  wxString requested, temp, target, folder;
  File file;
  uint64_t device = 0;
};

namespace {

void Discard(BatchFileWriter::Pending& file) {
  file.file.Close();
  if (!file.temp.empty()) platform::RemoveFile(file.temp);
  file.temp.clear();
}

}  // namespace

// Each pending file holds its temporary open (and locked) until it is
// renamed; the descriptors the system allows bound how many wait at once.
BatchFileWriter::BatchFileWriter() : maxOpen(platform::OpenFilesToHold()) {}

BatchFileWriter::~BatchFileWriter() { Finish(); }

// StageBatchFile's temporary beside the file, or none when the file is to be
// saved by WriteWholeFile.
Failure StageExistingFolder(const wxString& path, BatchFileWriter::Pending& file) {
  FileInfo old;
  bool exists = false;
  if (const Failure failure = Target(path, file.target, old, exists)) return failure;
  file.folder = platform::FolderOf(file.target);
  if (!exists || RenameSafe(old, file.folder)) {
    RemoveStaleTemporaries(file.folder);
    CreateNamedTemporary(file.file, file.folder, exists ? 0600 : 0666, file.temp);
  }
  if (file.file.IsOpen() && exists && !file.file.TakeOwnership(old)) Discard(file);
  return Failure();
}

// The part of Write that touches only this file's names, so many files can
// take it at once: `file` gets its written temporary, or none when the file
// is to be saved by WriteWholeFile (which is left to the caller, in order).
Failure StageBatchFile(const wxString& path, const uint8_t* data, size_t size, BatchFileWriter::Pending& file,
                       const wxString& staged) {
  file.requested = path;
  if (!staged.empty()) {
    file.folder = staged;
    file.target = platform::InFolder(staged, platform::NameOf(path));
    if (!file.file.Create(file.target, 0666)) return OpenError(platform::LastError());
    file.temp = file.target;
  } else if (const Failure failure = StageExistingFolder(path, file)) {
    return failure;
  }
  FileInfo made;
  if (file.file.IsOpen() && !file.file.Info(made)) Discard(file);
  if (!file.file.IsOpen()) return Failure();
  file.device = made.device;
  if (int err = WriteAllAt(file.file, data, size, 0, fileio_testing::Stage::kWriteTemporary)) {
    Discard(file);
    return WriteError(err);
  }
  return Failure();
}


Failure BatchFileWriter::Keep(Pending& file, const uint8_t* data, size_t size) {
  if (!file.file.IsOpen()) return WriteWholeFile(file.requested, data, size);  // with its own guarantees
  pending.push_back(std::move(file));
  if (pending.size() >= maxOpen) return Commit();
  return Failure();
}

Failure BatchFileWriter::IntoNewFolder(const wxString& folder) {
  const auto failed = [&](int err) {
    Failure failure = OpenError(err);
    failure.detail.path = folder;
    return failure;
  };
  const wxString parent = platform::FolderOf(folder);
  RemoveStaleTemporaries(parent);
  for (int attempt = 0; attempt < 100 && staged.empty(); ++attempt) {
    const wxString name = platform::InFolder(parent, kTempPrefix + RandomSuffix());
    if (!platform::MakeFolder(name)) {
      if (platform::KindOfError(platform::LastError()) == ErrorKind::Exists) continue;
      return failed(platform::LastError());
    }
    // Held until the folder has its name, so that no clean-up takes it for a
    // killed export's; one that did between the two calls leaves another folder.
    if (!stagedLock.HoldFolder(name)) {
      const int err = platform::LastError();
      platform::RemoveFolder(name);
      return failed(err);
    }
    FileInfo mine, named;
    if (!stagedLock.Info(mine) || !platform::InfoOf(name, named) || mine.inode != named.inode ||
        mine.device != named.device) {
      stagedLock.Close();
      continue;
    }
    staged = name;
  }
  if (staged.empty()) return failed(platform::ErrorNumber(platform::Error::Exists));
  newFolder = folder;
  return Failure();
}

wxString BatchFileWriter::StagingFor(const wxString& path) const {
  return !staged.empty() && platform::FolderOf(path) == newFolder ? staged : wxString();
}

Failure BatchFileWriter::Write(const wxString& path, const uint8_t* data, size_t size) {
  Pending file;
  if (const Failure failure = StageBatchFile(path, data, size, file, StagingFor(path))) return failure;
  return Keep(file, data, size);
}

Failure BatchFileWriter::WriteAll(const std::vector<FileReplacement>& files, size_t& written) {
  written = 0;
  while (written < files.size()) {
    // No more at once than may wait open, so the commit comes where Write's would.
    const size_t room = maxOpen > pending.size() ? maxOpen - pending.size() : 1;
    const size_t first = written, end = first + std::min(room, files.size() - first);
    std::vector<Pending> ready(end - first);
    std::vector<Failure> failures(end - first);
    size_t kept = first;  // ready[i - first] for i >= kept are still ours to discard
    try {
      parallel::ForEach(first, end, [&](size_t i) {
        failures[i - first] =
            StageBatchFile(files[i].path, files[i].data, files[i].size, ready[i - first], StagingFor(files[i].path));
      });
      // In order, as Write one after another: the in-place saves only up to
      // the first failure, and nothing of the files after it is left.
      for (; kept < end; ++kept) {
        Failure failure = failures[kept - first];
        if (!failure) failure = Keep(ready[kept - first], files[kept].data, files[kept].size);
        if (failure) {
          for (size_t j = kept + 1; j < end; ++j) Discard(ready[j - first]);
          return failure;
        }
        written = kept + 1;
      }
    } catch (...) {
      for (size_t j = kept; j < end; ++j) Discard(ready[j - first]);
      throw;
    }
  }
  return Failure();
}

Failure BatchFileWriter::Commit() {
  Failure failure;
  const auto fail = [&](Pending& file, Failure why) {
    if (!failure) {
      failure = why;
      failure.detail.path = file.requested;
    }
    Discard(file);
  };
  // One sync per file system writes every temporary's content; where the
  // system cannot report a failed sync that way, each file is synced.
  std::set<uint64_t> synced;
  for (Pending& file : pending) {
    if (synced.count(file.device)) continue;
    if (!file.file.FlushFileSystem()) break;
    synced.insert(file.device);
  }
  for (Pending& file : pending) {
    if (!synced.count(file.device) && !file.file.Flush()) {
      fail(file, WriteError(platform::LastError()));
      continue;
    }
    if (file.temp != file.target && !platform::MoveOver(file.temp, file.target)) {
      fail(file, OpenError(platform::LastError()));
      continue;
    }
    file.temp.clear();
    Discard(file);
  }
  std::set<wxString> folders;
  for (Pending& file : pending)
    if (folders.insert(file.folder).second) platform::SyncFolder(file.folder);
  pending.clear();
  return failure;
}

Failure BatchFileWriter::Finish() {
  Failure failure = Commit();
  if (staged.empty()) return failure;
  if (!platform::MoveNewFolder(staged, newFolder)) {
    // Something took the name meanwhile: the files go, as a failed file's would.
    if (!failure) {
      failure = OpenError(platform::LastError());
      failure.detail.path = newFolder;
    }
    stagedLock.Close();  // Windows removes no folder that is open
    RemoveStagedFolder(staged);
  }
  stagedLock.Close();
  staged.clear();
  return failure;
}
