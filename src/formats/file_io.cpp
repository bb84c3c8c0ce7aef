// SPDX-License-Identifier: GPL-3.0-or-later
// Reading whole files and replacing them without ever losing the old content.
#include "formats/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>

#include "formats/errors.h"
#include "formats/limits.h"

namespace {

const char kTempPrefix[] = ".tessaloom-save-";
constexpr size_t kTempSuffixLength = 6;

fileio_testing::FaultHook faultHook = nullptr;

// The injected error number for stage, or 0.
int Fault(fileio_testing::Stage stage) { return faultHook ? faultHook(stage) : 0; }

Failure OpenError(int err) { return SystemFailure(FileError::CannotOpenForWriting, err); }
Failure WriteError(int err) { return SystemFailure(FileError::ShortWrite, err); }
Failure BackupError(const std::string& folder, int err) {
  Failure failure = SystemFailure(FileError::BackupFailed, err);
  failure.detail.what = wxString::FromUTF8(folder);
  return failure;
}

// The file a chain of symbolic links ends at (the path itself when it is not
// a link); saving replaces that file and keeps the links.
std::string ResolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    ssize_t n = readlink(path.c_str(), &target[0], target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
    target.resize(static_cast<size_t>(n));
    if (target[0] != '/') {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

// The path from the root, for records read from another folder.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd(4096, '\0');
  if (!getcwd(&cwd[0], cwd.size())) return path;
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd + "/" + path;
}

// Whether a resolved path is still a link: a chain of links that never ends
// at a file (a loop). That is no name to write to: replacing it would put a
// plain file where the user's link was.
bool EndsInALink(const std::string& target) {
  struct stat link;
  return lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes everything at offset; false with errno set on failure.
bool WriteAllAt(int fd, const uint8_t* data, size_t size, off_t offset, fileio_testing::Stage stage) {
  if (int err = Fault(stage)) {
    errno = err;
    return false;
  }
  while (size > 0) {
    ssize_t n = pwrite(fd, data, std::min<size_t>(size, size_t{1} << 30), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Copies all of `from` to the start of `to`; false with errno set on failure.
bool CopyContent(int from, int to, off_t length, fileio_testing::Stage stage) {
  std::vector<uint8_t> chunk(std::min<off_t>(length, off_t{1} << 20));
  for (off_t offset = 0; offset < length;) {
    ssize_t n = pread(from, chunk.data(), std::min<off_t>(length - offset, chunk.size()), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (!WriteAllAt(to, chunk.data(), static_cast<size_t>(n), offset, stage)) return false;
    offset += n;
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string suffix(kTempSuffixLength, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

// A save in progress holds an exclusive lock on its temporary, so a
// temporary of ours that nobody holds was left by a save that was killed.
// Each folder is looked through once a run: an export replacing thousands of
// files in one folder should not read it thousands of times.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex guard;
  static std::set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!cleaned.insert(folder).second) return;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const size_t prefix = sizeof kTempPrefix - 1;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempSuffixLength) continue;
    int fd = openat(dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirfd(dir), name, 0);
    close(fd);
  }
  closedir(dir);
}

// A new, locked temporary with a name in folder; -1 with errno set on failure.
int CreateNamedTemporary(const std::string& folder, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/" + kTempPrefix + RandomSuffix();
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between the open and the lock a cleaner could take it for stale; then
    // the name is gone or another file's, and we try a new one.
    struct stat mine, named;
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &mine) == 0 && stat(name.c_str(), &named) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed temporary fd a name; false with errno set on failure.
bool LinkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc, linking by descriptor needs a privilege most users lack.
  return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

std::string BackupFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder;
  if (cache && cache[0] == '/') {
    folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : "/tmp") + "/.cache";
  }
  return folder + "/Tessaloom";
}

bool MakeFolders(const std::string& folder) {
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// One file of a save, from preparation to commit.
struct PendingFile {
  wxString requested;
  std::string target, folder;
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool exists = false;
  struct stat old {};
  bool inPlace = false;
  int fd = -1;  // the temporary, or the target itself when written in place
  bool unnamed = false;
  std::string tempName;  // the named temporary, when the system gave no unnamed one
  std::string backup;    // in place: the copy of the old content
  int backupFd = -1;
  std::string journal;  // in place: the record that the write is under way
  int journalFd = -1;   // held locked while the save runs
  bool written = false;  // in place: the target now holds new bytes

  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (fd >= 0) close(fd);
    if (!tempName.empty()) unlink(tempName.c_str());
    if (backupFd >= 0) close(backupFd);
    if (journalFd >= 0) close(journalFd);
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

bool WriteJournal(PendingFile& file) {
  std::string record(kJournalMagic, sizeof kJournalMagic);
  PutText(record, AbsolutePath(file.target));
  PutText(record, file.backup);
  PutU64(record, static_cast<uint64_t>(file.old.st_dev));
  PutU64(record, static_cast<uint64_t>(file.old.st_ino));
  PutU64(record, static_cast<uint64_t>(file.old.st_size));
  PutU64(record, file.size);
  for (uint64_t at = 0; at < file.size; at += kJournalBlock)
    PutU64(record, BlockHash(file.data + at, static_cast<size_t>(std::min<uint64_t>(kJournalBlock, file.size - at))));
  PutU64(record, BlockHash(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
  file.journal = file.backup + kJournalSuffix;
  file.journalFd = open(file.journal.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (file.journalFd < 0) {
    file.journal.clear();
    return false;
  }
  // Held for the whole save: recovery in another program leaves a locked journal alone.
  if (flock(file.journalFd, LOCK_EX) != 0 ||
      !WriteAllAt(file.journalFd, reinterpret_cast<const uint8_t*>(record.data()), record.size(), 0,
                  fileio_testing::Stage::kJournal) ||
      fsync(file.journalFd) != 0) {
    const int err = errno;
    unlink(file.journal.c_str());
    file.journal.clear();
    errno = err;
    return false;
  }
  SyncFolder(FolderOf(file.journal));
  return true;
}

// The in-place write is over, one way or the other: the journal and the backup go.
void DiscardBackup(PendingFile& file) {
  if (!file.journal.empty()) unlink(file.journal.c_str());
  if (!file.backup.empty()) unlink(file.backup.c_str());
  file.journal.clear();
}

// Makes the old content's backup for an in-place write.
bool PrepareBackup(PendingFile& file, Failure& error) {
  const std::string folder = BackupFolder();
  std::string name = folder + "/" + NameOf(file.target) + ".XXXXXX";
  if (!MakeFolders(folder) || (file.backupFd = mkostemp(&name[0], O_CLOEXEC)) < 0) {
    error = BackupError(folder, errno);
    return false;
  }
  file.backup = name;
  if (!CopyContent(file.fd, file.backupFd, file.old.st_size, fileio_testing::Stage::kBackup) ||
      fsync(file.backupFd) != 0) {
    error = BackupError(folder, errno);
    unlink(file.backup.c_str());
    file.backup.clear();
    return false;
  }
  if (!WriteJournal(file)) {
    error = BackupError(folder, errno);
    unlink(file.backup.c_str());
    file.backup.clear();
    return false;
  }
  // Ask for the room now, so that a full disk refuses before the file is touched.
  if (file.size > static_cast<size_t>(file.old.st_size) &&
      fallocate(file.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(file.size)) != 0 && errno == ENOSPC) {
    error = WriteError(errno);
    return false;
  }
  return true;
}

// Writes the content to a temporary beside the target, to be renamed over it.
// False when no temporary can be made there (errno set); `error` is set
// only when one was made and writing it failed.
bool PrepareTemporary(PendingFile& file, Failure& error) {
  const mode_t mode = file.exists ? 0600 : 0666;  // a new file gets the umask from the system
  int fd = -1;
  if (int err = Fault(fileio_testing::Stage::kUnnamedTemporary)) {
    errno = err;
  } else {
    fd = open(file.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  }
  if (fd >= 0) {
    file.unnamed = true;
    flock(fd, LOCK_EX);  // held once it gets a name (see RemoveStaleTemporaries)
  } else if (errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOENT || errno == ENOTDIR) {
    return false;
  } else {
    RemoveStaleTemporaries(file.folder);
    fd = CreateNamedTemporary(file.folder, mode, file.tempName);
    if (fd < 0) {
      file.tempName.clear();
      return false;
    }
  }
  file.fd = fd;
  if (file.exists) {
    // Another user's group we may not give; then the file is written in place.
    struct stat made;
    if (fstat(fd, &made) != 0 || (made.st_gid != file.old.st_gid && fchown(fd, -1, file.old.st_gid) != 0)) {
      close(fd);
      file.fd = -1;
      if (!file.tempName.empty()) unlink(file.tempName.c_str());
      file.tempName.clear();
      errno = EPERM;
      return false;
    }
    // Some file systems keep no permission bits; that alone is no reason to fail.
    (void)fchmod(fd, file.old.st_mode & 07777);
  }
  if (!WriteAllAt(fd, file.data, file.size, 0, fileio_testing::Stage::kWriteTemporary) || fsync(fd) != 0) {
    error = WriteError(errno);
    return false;
  }
  return true;
}

std::vector<InterruptedSave> RecoverSaves(const std::string& only, bool canTell);

bool Prepare(PendingFile& file, Failure& error) {
  file.target = ResolveLinks(std::string(file.requested.fn_str()));
  if (file.target.empty()) {
    error = OpenError(ENOENT);
    return false;
  }
  // A save of this file that was cut short is settled before this one backs
  // anything up; what the user must hear of is left for the next start.
  RecoverSaves(AbsolutePath(file.target), false);
  file.folder = FolderOf(file.target);
  if (EndsInALink(file.target)) {
    error = OpenError(ELOOP);
    return false;
  }
  file.exists = stat(file.target.c_str(), &file.old) == 0;
  if (file.exists && !S_ISREG(file.old.st_mode)) {
    error = OpenError(S_ISDIR(file.old.st_mode) ? EISDIR : EINVAL);
    return false;
  }
  bool renameSafe = true;
  if (file.exists) {
    // Whether this user may write the file at all, as an in-place open would tell.
    int probe = open(file.target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) {
      error = OpenError(errno);
      return false;
    }
    close(probe);
    renameSafe = file.old.st_nlink == 1 && file.old.st_uid == geteuid() &&
                 faccessat(AT_FDCWD, file.folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  }
  if (renameSafe) {
    if (PrepareTemporary(file, error)) return true;
    if (error) return false;
    if (!file.exists) {
      error = OpenError(errno);
      return false;
    }
    // The folder takes no new file (read-only, or not ours): write in place.
  }
  file.inPlace = true;
  file.fd = open(file.target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    error = OpenError(errno);
    return false;
  }
  return PrepareBackup(file, error);
}

// Puts the old content back after a failed in-place write.
bool Restore(PendingFile& file) {
  return CopyContent(file.backupFd, file.fd, file.old.st_size, fileio_testing::Stage::kRestore) &&
         ftruncate(file.fd, file.old.st_size) == 0 && fsync(file.fd) == 0;
}

bool CommitInPlace(PendingFile& file, Failure& error) {
  file.written = true;
  constexpr size_t kChunk = size_t{1} << 20;
  bool ok = true;
  for (size_t at = 0; ok && at < file.size; at += kChunk)
    ok = WriteAllAt(file.fd, file.data + at, std::min(kChunk, file.size - at), static_cast<off_t>(at),
                    fileio_testing::Stage::kWriteInPlace);
  if (ok && ftruncate(file.fd, static_cast<off_t>(file.size)) == 0 && fsync(file.fd) == 0) return true;
  error = WriteError(errno);
  return false;
}

bool CommitTemporary(PendingFile& file, Failure& error) {
  if (file.unnamed && !file.exists && LinkUnnamed(file.fd, file.target)) {
    SyncFolder(file.folder);
    return true;
  }
  if (file.unnamed) {
    // Replacing needs a name to rename from; one a kill left behind here goes.
    RemoveStaleTemporaries(file.folder);
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      file.tempName = file.folder + "/" + kTempPrefix + RandomSuffix();
      linked = LinkUnnamed(file.fd, file.tempName);
      if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
      file.tempName.clear();
      error = OpenError(errno);
      return false;
    }
  }
  if (rename(file.tempName.c_str(), file.target.c_str()) != 0) {
    error = OpenError(errno);
    return false;
  }
  file.tempName.clear();
  // Make the rename itself durable; failing here loses nothing already written.
  SyncFolder(file.folder);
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

bool ReadAt(int fd, uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Whether bytes [from, to) of both files are the same.
bool SameBytes(int a, int b, uint64_t from, uint64_t to) {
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
uint64_t NewBlocksAtStart(int target, const Journal& journal, uint64_t limit) {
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
TargetState StateOf(int target, uint64_t size, int backup, const Journal& journal) {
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

// Copies the backup over the target and sets its length; false on any failure.
bool PutBack(int backup, int target, uint64_t size) {
  return CopyContent(backup, target, static_cast<off_t>(size), fileio_testing::Stage::kRestore) &&
         ftruncate(target, static_cast<off_t>(size)) == 0 && fsync(target) == 0;
}

wxString FileNameText(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

// Settles one journal; true when the user is to be told what `save` says.
// `only` limits recovery to the saves of that target.
bool RecoverOne(const std::string& journalPath, const std::string& only, bool canTell, InterruptedSave& save) {
  const int journalFd = open(journalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (journalFd < 0) return false;
  struct stat js;
  // A save under way holds its journal locked; a journal no save holds is a stopped one's.
  if (fstat(journalFd, &js) != 0 || !S_ISREG(js.st_mode) || js.st_uid != geteuid() || js.st_size > (64 << 20) ||
      flock(journalFd, LOCK_EX | LOCK_NB) != 0) {
    close(journalFd);
    return false;
  }
  std::string record(static_cast<size_t>(js.st_size), '\0');
  const bool read = ReadAt(journalFd, reinterpret_cast<uint8_t*>(&record[0]), record.size(), 0);
  Journal journal;
  const std::string backupPath = journalPath.substr(0, journalPath.size() - (sizeof kJournalSuffix - 1));
  if (!read || !ParseJournal(record, journal) || journal.backup != backupPath) {
    // Cut short while it was written, before the target was touched.
    if (only.empty()) {
      unlink(journalPath.c_str());
      unlink(backupPath.c_str());
    }
    close(journalFd);
    return false;
  }
  if (!only.empty() && journal.target != only) {
    close(journalFd);
    return false;
  }
  save.target = FileNameText(journal.target);
  save.restored = false;
  save.keptAt = FileNameText(journal.backup);
  int target = open(journal.target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (target < 0) target = open(journal.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  const int backup = open(journal.backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat ts, bs;
  TargetState state = TargetState::Changed;
  const bool same = target >= 0 && fstat(target, &ts) == 0 && S_ISREG(ts.st_mode) &&
                    static_cast<uint64_t>(ts.st_dev) == journal.device &&
                    static_cast<uint64_t>(ts.st_ino) == journal.inode;
  const bool backupWhole = backup >= 0 && fstat(backup, &bs) == 0 && static_cast<uint64_t>(bs.st_size) == journal.oldSize;
  if (same && backupWhole) state = StateOf(target, static_cast<uint64_t>(ts.st_size), backup, journal);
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
  if (target >= 0) close(target);
  if (backup >= 0) close(backup);
  if (settled) {
    unlink(journalPath.c_str());
    unlink(journal.backup.c_str());
  } else if (canTell) {
    unlink(journalPath.c_str());  // told once; the backup stays where the notice says
  }
  if (!backupWhole && !settled) save.keptAt.clear();
  close(journalFd);
  return tell;
}

std::vector<InterruptedSave> RecoverSaves(const std::string& only, bool canTell) {
  std::vector<InterruptedSave> found;
  const std::string folder = BackupFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  std::vector<std::string> journals;
  const size_t suffix = sizeof kJournalSuffix - 1;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kJournalSuffix) == 0)
      journals.push_back(folder + "/" + name);
  }
  closedir(dir);
  std::sort(journals.begin(), journals.end());
  for (const std::string& journal : journals) {
    InterruptedSave save;
    if (RecoverOne(journal, only, canTell, save)) found.push_back(save);
  }
  return found;
}

}  // namespace

std::vector<InterruptedSave> RecoverInterruptedSaves(bool canTell) { return RecoverSaves(std::string(), canTell); }

wxString InterruptedSaveNotice(const InterruptedSave& save) {
  if (save.restored)
    return "The save of " + save.target + " was interrupted; the file has its content from before that save again.";
  if (save.keptAt.empty())
    return "The save of " + save.target + " was interrupted, and its content from before that save could not be found.";
  return "The save of " + save.target + " was interrupted, and the file has changed since; its content from before "
         "that save is kept in " + save.keptAt + ".";
}

void ByteBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

bool ByteBuffer::Allocate(size_t size) {
  clear();
  // A large file is read into huge pages where the system offers them: the
  // read then waits on a few 2 MiB pages instead of thousands of small ones.
  constexpr size_t kHuge = size_t{2} << 20;
  void* memory = nullptr;
  if (size >= 2 * kHuge) {
    if (posix_memalign(&memory, kHuge, size) != 0) return false;
#ifdef MADV_HUGEPAGE
    madvise(memory, size & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
  } else {
    memory = std::malloc(size > 0 ? size : 1);
  }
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
  int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    failure.code = FileError::CannotOpenForReading;
    return failure;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    failure.code = FileError::NotARegularFile;
    failure.detail.what = S_ISDIR(st.st_mode)    ? "a folder"
                          : S_ISFIFO(st.st_mode) ? "a named pipe"
                          : S_ISSOCK(st.st_mode) ? "a socket"
                                                 : "a device";
    return failure;
  }
  if (st.st_size <= 0) {
    close(fd);
    failure.code = FileError::FileEmpty;
    return failure;
  }
  if (static_cast<uint64_t>(st.st_size) > limits::kMaxFileBytes) {
    close(fd);
    failure.code = FileError::FileTooLarge;
    return failure;
  }
  fileSize = static_cast<uint64_t>(st.st_size);
  if (!bytes.Allocate(static_cast<size_t>(std::min(wanted, fileSize)))) {
    close(fd);
    failure.code = FileError::OutOfMemoryReading;
    return failure;
  }
  // One read normally; the system returns at most about 2 GiB per call.
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != bytes.size()) {
    bytes.clear();
    failure.code = FileError::ShortRead;
  }
  return failure;
}

bool ReadFileStart(const wxString& path, uint64_t wanted, ByteBuffer& bytes, uint64_t& fileSize, wxString& error) {
  const Failure failure = ReadFileStart(path, wanted, bytes, fileSize);
  if (!failure) return true;
  error = failure.Text();
  return false;
}

Failure ReadWholeFile(const wxString& path, ByteBuffer& bytes) {
  uint64_t fileSize = 0;
  return ReadFileStart(path, UINT64_MAX, bytes, fileSize);
}

bool ReadWholeFile(const wxString& path, ByteBuffer& bytes, wxString& error) {
  uint64_t fileSize = 0;
  return ReadFileStart(path, UINT64_MAX, bytes, fileSize, error);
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
        failure.detail.kept.push_back({other.requested, wxString::FromUTF8(other.backup)});
        // Said here, so no later start says it again.
        if (!other.journal.empty()) unlink(other.journal.c_str());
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
      if (AbsolutePath(pending[i].target) == AbsolutePath(pending[j].target) ||
          (pending[i].exists && pending[j].exists && pending[i].old.st_ino == pending[j].old.st_ino &&
           pending[i].old.st_dev == pending[j].old.st_dev)) {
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

wxString ResolveSymbolicLinks(const wxString& path) {
  return wxString(ResolveLinks(std::string(path.fn_str())).c_str(), *wxConvFileName);
}

namespace fileio_testing {

void SetFaultHook(FaultHook hook) { faultHook = hook; }

}  // namespace fileio_testing

// ---------------------------------------------------------------- batches

struct BatchFileWriter::Pending {
  wxString requested;
  std::string temp, target, folder;
  int fd = -1;
  dev_t device = 0;
};

namespace {

void Discard(BatchFileWriter::Pending& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.temp.empty()) unlink(file.temp.c_str());
  file.temp.clear();
}

}  // namespace

BatchFileWriter::BatchFileWriter() {
  // Each pending file holds its temporary open (and locked) until it is
  // renamed; the descriptors the system allows bound how many wait at once.
  struct rlimit limit;
  maxOpen = 64;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 8192 && limit.rlim_cur < limit.rlim_max) {
      struct rlimit raised = limit;
      raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const rlim_t usable = limit.rlim_cur == RLIM_INFINITY ? 8192 : limit.rlim_cur;
    maxOpen = std::max<size_t>(maxOpen, std::min<size_t>(usable / 2, 4096));
  }
}

BatchFileWriter::~BatchFileWriter() { Commit(); }

Failure BatchFileWriter::Write(const wxString& path, const uint8_t* data, size_t size) {
  Pending file;
  file.requested = path;
  file.target = ResolveLinks(std::string(path.fn_str()));
  if (file.target.empty()) return OpenError(ENOENT);
  if (EndsInALink(file.target)) return OpenError(ELOOP);
  file.folder = FolderOf(file.target);
  struct stat old;
  const bool exists = stat(file.target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return OpenError(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  const bool renameSafe = !exists || (old.st_nlink == 1 && old.st_uid == geteuid() &&
                                      faccessat(AT_FDCWD, file.folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0);
  if (renameSafe) {
    RemoveStaleTemporaries(file.folder);
    file.fd = CreateNamedTemporary(file.folder, exists ? 0600 : 0666, file.temp);
    if (file.fd < 0) file.temp.clear();
  }
  struct stat made;
  if (file.fd >= 0 &&
      (fstat(file.fd, &made) != 0 || (exists && made.st_gid != old.st_gid && fchown(file.fd, -1, old.st_gid) != 0)))
    Discard(file);
  if (file.fd < 0) return WriteWholeFile(path, data, size);  // with its own guarantees
  if (exists) (void)fchmod(file.fd, old.st_mode & 07777);
  file.device = made.st_dev;
  if (!WriteAllAt(file.fd, data, size, 0, fileio_testing::Stage::kWriteTemporary)) {
    const Failure failure = WriteError(errno);
    Discard(file);
    return failure;
  }
  pending.push_back(std::move(file));
  if (pending.size() >= maxOpen) return Commit();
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
  std::set<dev_t> synced;
  for (Pending& file : pending) {
    if (synced.count(file.device)) continue;
    if (syncfs(file.fd) != 0) break;
    synced.insert(file.device);
  }
  for (Pending& file : pending) {
    if (!synced.count(file.device) && fsync(file.fd) != 0) {
      fail(file, WriteError(errno));
      continue;
    }
    if (rename(file.temp.c_str(), file.target.c_str()) != 0) {
      fail(file, OpenError(errno));
      continue;
    }
    file.temp.clear();
    Discard(file);
  }
  std::set<std::string> folders;
  for (Pending& file : pending)
    if (folders.insert(file.folder).second) SyncFolder(file.folder);
  pending.clear();
  return failure;
}

Failure BatchFileWriter::Finish() { return Commit(); }
