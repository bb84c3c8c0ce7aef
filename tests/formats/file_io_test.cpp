// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing files: what must survive a save (links, owner, mode, attributes,
// the old content on any failure) and what must not be left behind.
#include "formats/file_io.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <wx/filename.h>

#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "fixtures.h"
#include "platform/files.h"
#include "platform/system.h"
#include "test_env.h"

namespace {

using testenv::kSeparator;

std::string Str(const wxString& s) { return std::string(s.utf8_str()); }

// The error numbers the fault hook gives, and the system's words for them.
#ifdef _WIN32
const int kNoSpace = ERROR_DISK_FULL, kIoError = ERROR_WRITE_FAULT, kNotSupported = ERROR_NOT_SUPPORTED,
          kRefused = ERROR_ACCESS_DENIED;
// Windows words its errors in the user's language and its version's way.
std::string Reason(int error) { return Str(platform::SystemErrorText(error)); }
#else
const int kNoSpace = ENOSPC, kIoError = EIO, kNotSupported = EOPNOTSUPP, kRefused = EACCES;
std::string Reason(int error) {
  switch (error) {
    case ENOSPC: return "No space left on device";
    case EIO: return "Input/output error";
    case EISDIR: return "Is a directory";
    case ELOOP: return "Too many levels of symbolic links";
  }
  return "error " + std::to_string(error);
}
#endif

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder), error))
    names.push_back(entry.path().filename().u8string());
#else
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
#endif
  std::sort(names.begin(), names.end());
  return names;
}

// A second name for a file: a save then writes it in place.
bool HardLink(const std::string& file, const std::string& link) {
#ifdef _WIN32
  return CreateHardLinkW(wxString::FromUTF8(link).wc_str(), wxString::FromUTF8(file).wc_str(), nullptr) != 0;
#else
  return ::link(file.c_str(), link.c_str()) == 0;
#endif
}

bool MakeFolder(const std::string& path) { return wxFileName::Mkdir(wxString::FromUTF8(path)); }

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// Ends this process at once, as a kill does: no destructor or exit handler runs.
[[noreturn]] void KillThisProcess() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), testenv::kKilled);
#else
  raise(SIGKILL);
#endif
  std::abort();
}

#ifndef _WIN32
// Owners, groups, permission bits and other users are POSIX things: on
// Windows a file's security goes with it through ReplaceFileW, and Windows
// users cannot be switched by a test.
constexpr uid_t kThrowawayUser = 54321;

struct stat Stat(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

// Runs body in a child process; its result is the child's. Nothing in the
// child may use the test framework.
bool InChild(const std::function<bool()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs body as a throwaway user with its own cache folder.
bool AsThrowawayUser(const std::string& cache, const std::function<bool()>& body) {
  return InChild([&] {
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    if (setgroups(0, nullptr) != 0 || setresgid(kThrowawayUser, kThrowawayUser, kThrowawayUser) != 0 ||
        setresuid(kThrowawayUser, kThrowawayUser, kThrowawayUser) != 0)
      return false;
    return body();
  });
}

// Runs its action when the test ends, however it ends.
struct AtEnd {
  std::function<void()> action;
  ~AtEnd() { action(); }
};

// Below /tmp (the throwaway user cannot enter a test's home): a folder of
// root's that the user may read but not write, and a cache folder of the
// user's own; all removed when the test ends.
struct ReadOnlyFolder {
  std::string shared, folder, home;
  bool made = false;
  ReadOnlyFolder() {
    char pattern[] = "/tmp/tessaloom-user-XXXXXX";
    if (!mkdtemp(pattern)) return;
    shared = pattern;
    folder = shared + "/sprites";
    home = shared + "/cache";
    made = chmod(shared.c_str(), 0755) == 0 && mkdir(folder.c_str(), 0755) == 0 && mkdir(home.c_str(), 0700) == 0 &&
           chown(home.c_str(), kThrowawayUser, kThrowawayUser) == 0;
  }
  ~ReadOnlyFolder() {
    if (!shared.empty()) {
      EXPECT_EQ(system(("rm -rf " + shared).c_str()), 0);
    }
  }
};
#endif

std::vector<uint8_t> Content(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 9)) & 0xFF);
  return bytes;
}

// Killing a save at a chosen stage: the stage's n-th call.
struct KillPoint {
  const char* what;
  fileio_testing::Stage stage;
  int call;
};

// What the folder of a save in a child offers: everything, no unnamed files
// (so the temporary has a name a kill leaves behind), or no new file at all
// (so the file is written in place).
enum class FolderOffers { Everything, NoUnnamedFiles, NoNewFile };

// A save of Content(size, seed) over target, killed at the point.
struct ChildSave {
  std::string target;
  size_t size;
  unsigned seed;
  KillPoint kill;
  FolderOffers offers = FolderOffers::Everything;
};

fileio_testing::Stage killStage;
int killCall, calls;
FolderOffers offered;
int KillAt(fileio_testing::Stage stage) {
  if (stage == fileio_testing::Stage::kUnnamedTemporary && offered == FolderOffers::NoUnnamedFiles)
    return kNotSupported;
  if (stage == fileio_testing::Stage::kUnnamedTemporary && offered == FolderOffers::NoNewFile) return kRefused;
  if (stage == killStage && ++calls == killCall) KillThisProcess();
  return 0;
}

// The save in the child process; true when it succeeded.
bool RunSave(const ChildSave& save) {
  killStage = save.kill.stage;
  killCall = save.kill.call;
  calls = 0;
  offered = save.offers;
  fileio_testing::SetFaultHook(KillAt);
  wxString error;
  return Succeeded(WriteWholeFile(wxString::FromUTF8(save.target), Content(save.size, save.seed)), error);
}

// A batch of two files (a new one in dir and target) killed before it is
// put in place.
[[noreturn]] void RunKilledBatch(const std::string& dir, const std::string& target) {
  const std::vector<uint8_t> next(30000, 'n');
  BatchFileWriter batch;
  batch.Write(wxString::FromUTF8(dir + "/a.png"), next.data(), next.size());
  batch.Write(wxString::FromUTF8(target), next.data(), next.size());
  KillThisProcess();
}

// A batch into a new folder killed before it is put in place.
[[noreturn]] void RunKilledNewFolderBatch(const std::string& folder) {
  const std::vector<uint8_t> next(30000, 'n');
  BatchFileWriter batch;
  batch.IntoNewFolder(wxString::FromUTF8(folder));
  batch.Write(wxString::FromUTF8(folder + "/a.png"), next.data(), next.size());
  KillThisProcess();
}

#ifdef _WIN32
// A child's exit code: 0 or 1 for a save that ended, kKilled for a kill;
// anything else (a child that never started) fails the test.
bool EndedWell(unsigned long code) {
  EXPECT_TRUE(code == 0 || code == 1 || code == testenv::kKilled) << "the child ended with " << code;
  return code == 0;
}

const testenv::ChildBodyName saveBody("save", [](const std::vector<std::string>& args) {
  if (args.size() != 6) return 3;
  const KillPoint kill{"", static_cast<fileio_testing::Stage>(std::stoi(args[3])), std::stoi(args[4])};
  return RunSave({args[0], std::stoul(args[1]), static_cast<unsigned>(std::stoul(args[2])), kill,
                  static_cast<FolderOffers>(std::stoi(args[5]))})
             ? 0
             : 1;
});
const testenv::ChildBodyName batchBody("batch", [](const std::vector<std::string>& args) {
  if (args.size() != 2) return 3;
  RunKilledBatch(args[0], args[1]);
});
const testenv::ChildBodyName newFolderBatchBody("new-folder-batch", [](const std::vector<std::string>& args) {
  if (args.size() != 1) return 3;
  RunKilledNewFolderBatch(args[0]);
});
#endif

// Runs the save in a child process; true when it succeeded (false when killed).
bool SavedInChild(const ChildSave& save) {
#ifdef _WIN32
  return EndedWell(testenv::RunInChild("save", {save.target, std::to_string(save.size), std::to_string(save.seed),
                                                std::to_string(static_cast<int>(save.kill.stage)),
                                                std::to_string(save.kill.call),
                                                std::to_string(static_cast<int>(save.offers))}));
#else
  return InChild([&] { return RunSave(save); });
#endif
}

bool NewFolderBatchSurvivedInChild(const std::string& folder) {
#ifdef _WIN32
  return EndedWell(testenv::RunInChild("new-folder-batch", {folder}));
#else
  return InChild([&] {
    RunKilledNewFolderBatch(folder);
    return true;
  });
#endif
}

bool BatchSurvivedInChild(const std::string& dir, const std::string& target) {
#ifdef _WIN32
  return EndedWell(testenv::RunInChild("batch", {dir, target}));
#else
  return InChild([&] {
    RunKilledBatch(dir, target);
    return true;
  });
#endif
}

#ifdef _WIN32
// The variable platform::CacheFolder reads first.
const char kCacheVariable[] = "LOCALAPPDATA";
#else
const char kCacheVariable[] = "XDG_CACHE_HOME";
#endif

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written as the system writes paths, to compare with those the core makes.
    dir = testenv::Native(testenv::MakeTempDir("replace"));
    target = dir + kSeparator + "walk.c16";
    ASSERT_TRUE(fixtures::WriteFileBytes(target, old));
    // A cache of its own, so that one test's kept backup is not another's litter.
    const char* previous = std::getenv(kCacheVariable);
    previousCache = previous ? previous : "";
    const std::string cacheHome = testenv::Native(testenv::MakeTempDir("cache"));
    SetEnvironment(kCacheVariable, cacheHome);
    cache = cacheHome + kSeparator + "Tessaloom";
  }
  void TearDown() override {
    fileio_testing::SetFaultHook(nullptr);
    SetEnvironment(kCacheVariable, previousCache);
  }
  // The cache holds no backup once a save is over.
  bool NoBackupsLeft() { return Names(cache).empty(); }

  std::string dir, target, cache, previousCache;
  const std::vector<uint8_t> old = std::vector<uint8_t>(20000, 'o');
  const std::vector<uint8_t> next = std::vector<uint8_t>(30000, 'n');
};

TEST_F(FileReplace, NewFilesAppearWholeWithTheUsersDefaultMode) {
#ifndef _WIN32
  const mode_t mask = umask(022);
  umask(mask);
#endif
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/new.s16", next), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/new.s16"), next);
#ifndef _WIN32
  EXPECT_EQ(Stat(dir + "/new.s16").st_mode & 07777, 0666 & ~mask);
#endif
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"new.s16", "walk.c16"}));
}

#ifndef _WIN32
// Each way a file can be shared or owned, and what a save keeps of it.
TEST_F(FileReplace, HardLinksOwnerGroupAndModeSurvive) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    bool hardLink;
    bool sameInode;  // written in place rather than renamed over
  };
  const Case cases[] = {
      {"our own file", 0, 0, false, false},
      {"our file in another group", 0, 12345, false, false},
      {"a second hard link", 0, 0, true, true},
      {"another user's file", kThrowawayUser, kThrowawayUser, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixtures::WriteFileBytes(target, old));
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    const std::string link = dir + "/other-name.c16";
    unlink(link.c_str());
    if (c.hardLink) {
      ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
    }
    const ino_t inode = Stat(target).st_ino;
    wxString error;
    ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
    const struct stat after = Stat(target);
    EXPECT_EQ(fixtures::ReadFileBytes(target), next);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_ino == inode, c.sameInode);
    if (c.hardLink) {
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(fixtures::ReadFileBytes(link), next);
    }
    EXPECT_TRUE(NoBackupsLeft());
    unlink(link.c_str());
    EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
  }
}

// Root ignores permissions, so this runs as a user who owns the file but not
// the folder it is in.
TEST_F(FileReplace, WritableFileInAReadOnlyFolderSaves) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to a throwaway user needs root";
  const ReadOnlyFolder shared;
  ASSERT_TRUE(shared.made);
  const std::string &folder = shared.folder, &home = shared.home;
  const std::string file = folder + "/norn.s16";
  ASSERT_TRUE(fixtures::WriteFileBytes(file, old));
  ASSERT_EQ(chown(file.c_str(), kThrowawayUser, kThrowawayUser), 0);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);

  EXPECT_TRUE(AsThrowawayUser(home, [&] {
    wxString error;
    if (Succeeded(WriteWholeFile(file, next), error)) return true;
    fprintf(stderr, "%s\n", Str(error).c_str());
    return false;
  }));
  EXPECT_EQ(fixtures::ReadFileBytes(file), next);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"norn.s16"});
  EXPECT_EQ(Names(home + "/Tessaloom"), std::vector<std::string>{}) << "the backup is removed";
  // A new file there is refused with the system's reason, as the user.
  EXPECT_TRUE(AsThrowawayUser(home, [&] {
    wxString error;
    return !Succeeded(WriteWholeFile(folder + "/new.s16", next), error) &&
           error == "Could not open the file for writing: Permission denied.";
  }));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"norn.s16"});
}
#endif

// A failing write at each stage leaves the old content and nothing else.
TEST_F(FileReplace, AFailedWriteAtAnyStageKeepsTheOldFile) {
  struct Case {
    const char* what;
    fileio_testing::Stage stage;
    bool hardLink;  // forces the in-place write
    const char* error;
  };
  const Case cases[] = {
      {"temporary", fileio_testing::Stage::kWriteTemporary, false, "Could not write the whole file: NO SPACE."},
      {"backup", fileio_testing::Stage::kBackup, true, "Could not make a backup of the old file in CACHE: NO SPACE."},
      {"in place", fileio_testing::Stage::kWriteInPlace, true, "Could not write the whole file: NO SPACE."},
  };
  static fileio_testing::Stage failing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = dir + "/other-name.c16";
    std::remove(link.c_str());
    if (c.hardLink) {
      ASSERT_TRUE(HardLink(target, link));
    }
    failing = c.stage;
    fileio_testing::SetFaultHook([](fileio_testing::Stage stage) { return stage == failing ? kNoSpace : 0; });
    wxString error;
    EXPECT_FALSE(Succeeded(WriteWholeFile(target, next), error));
    std::string expected = c.error;
    if (expected.find("CACHE") != std::string::npos) expected.replace(expected.find("CACHE"), 5, cache);
    expected.replace(expected.find("NO SPACE"), 8, Reason(kNoSpace));
    EXPECT_EQ(Str(error), expected);
    EXPECT_EQ(fixtures::ReadFileBytes(target), old);
    EXPECT_TRUE(NoBackupsLeft());
    std::remove(link.c_str());
    EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
  }
}

TEST_F(FileReplace, WhenTheOldContentCannotBePutBackTheBackupIsKeptAndNamed) {
  ASSERT_TRUE(HardLink(target, dir + "/other-name.c16"));
  fileio_testing::SetFaultHook([](fileio_testing::Stage stage) {
    return stage == fileio_testing::Stage::kWriteInPlace || stage == fileio_testing::Stage::kRestore ? kIoError : 0;
  });
  wxString error;
  EXPECT_FALSE(Succeeded(WriteWholeFile(target, next), error));
  std::vector<std::string> backups = Names(cache);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(Str(error), "Could not write the whole file: " + Reason(kIoError) + ". The old content of " + target +
                            " is kept in " + cache + kSeparator + backups[0] + ".");
  EXPECT_EQ(fixtures::ReadFileBytes(cache + kSeparator + backups[0]), old);
}

#ifndef _WIN32
// (A small file system that fills up needs a mount; on Windows the full disk
// is the fault hook's, above.)

// The real thing: a small file system that fills up during the save.
TEST_F(FileReplace, AFullDiskKeepsTheOldFileAndLeavesNoLitter) {
  const std::string mount = testenv::MakeTempDir("tmpfs");
  if (geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root and the right to mount";
  const AtEnd unmount{[&] { umount(mount.c_str()); }};
  const std::string file = mount + "/bg.blk";
  ASSERT_TRUE(fixtures::WriteFileBytes(file, old));
  const std::vector<uint8_t> large(100000, 'L');
  for (bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "in place" : "temporary");
    if (hardLink) {
      ASSERT_EQ(link(file.c_str(), (mount + "/second.blk").c_str()), 0);
    }
    wxString error;
    EXPECT_FALSE(Succeeded(WriteWholeFile(file, large), error));
    EXPECT_EQ(Str(error), "Could not write the whole file: No space left on device.");
    EXPECT_EQ(fixtures::ReadFileBytes(file), old);
    EXPECT_TRUE(NoBackupsLeft());
  }
  EXPECT_EQ(Names(mount), (std::vector<std::string>{"bg.blk", "second.blk"}));
}

#endif

const KillPoint kTemporaryKill = {"before the temporary is written", fileio_testing::Stage::kWriteTemporary, 1};

TEST_F(FileReplace, AKilledSaveLeavesTheOldFileAndItsTemporaryGoesAtTheNextSave) {
#ifndef _WIN32
  // With an unnamed temporary a kill leaves nothing at all.
  EXPECT_FALSE(SavedInChild({target, 30000, 2, kTemporaryKill}));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
#endif

  // Where the file system has none (Windows has none), the named temporary
  // stays until the next save in that folder.
  EXPECT_FALSE(SavedInChild({target, 30000, 2, kTemporaryKill, FolderOffers::NoUnnamedFiles}));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(".tessaloom-save-", 0), 0u) << names[0];
  // Someone else's file of a similar name is no business of ours, and a
  // temporary another save still holds is that save's.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/.tessaloom-save-notes.txt", {1}));
  const std::string held = dir + kSeparator + ".tessaloom-save-abcdef";
#ifdef _WIN32
  const HANDLE holder = CreateFileW(wxString::FromUTF8(held).wc_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
  const int holder = open(held.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
#endif

  fileio_testing::SetFaultHook(
      [](fileio_testing::Stage stage) { return stage == fileio_testing::Stage::kUnnamedTemporary ? kNotSupported : 0; });
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  EXPECT_EQ(Names(dir),
            (std::vector<std::string>{".tessaloom-save-abcdef", ".tessaloom-save-notes.txt", "walk.c16"}));
#ifdef _WIN32
  CloseHandle(holder);
#else
  close(holder);
#endif
  std::remove(held.c_str());
}

TEST_F(FileReplace, APairChangesOnlyWhenBothCanBeWritten) {
  const std::string second = dir + "/walk.hed";
  ASSERT_TRUE(fixtures::WriteFileBytes(second, {1, 2, 3}));
  const std::vector<uint8_t> hed = {4, 5, 6, 7};
  ASSERT_TRUE(MakeFolder(dir + "/blocked.hed"));
  Failure failure =
      WriteWholeFiles({{target, next.data(), next.size()}, {dir + "/blocked.hed", hed.data(), hed.size()}});
  EXPECT_TRUE(failure);
  EXPECT_EQ(Str(failure.detail.path), dir + "/blocked.hed");
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);

  // Written in place (a hard link) and renamed alike.
  ASSERT_TRUE(HardLink(target, dir + "/other-name.c16"));
  failure = WriteWholeFiles({{target, next.data(), next.size()}, {second, hed.data(), hed.size()}});
  ASSERT_FALSE(failure) << Str(failure.Text());
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  EXPECT_EQ(fixtures::ReadFileBytes(second), hed);
  EXPECT_TRUE(NoBackupsLeft());
}

// Runs a save of Content(size, seed) over target in a child killed at the
// point; written in place where a second hard link or the folder forces it.
bool KilledSave(const KillPoint& point, const std::string& target, size_t size, unsigned seed,
                FolderOffers offers = FolderOffers::Everything) {
  return SavedInChild({target, size, seed, point, offers});
}

const KillPoint kKillPoints[] = {
    {"before the write", fileio_testing::Stage::kWriteInPlace, 1},
    {"during the write", fileio_testing::Stage::kWriteInPlace, 3},
    {"after the write", fileio_testing::Stage::kDiscardBackup, 1},
};

TEST_F(FileReplace, AKilledInPlaceSaveLeavesEveryNameOldOrNewOnceRecovered) {
  const std::string second = dir + "/other-name.c16";
  ASSERT_TRUE(HardLink(target, second));
  // Growing and shrinking: the write sets the length only at its end.
  for (const auto& [oldSize, newSize] : {std::pair<size_t, size_t>{2500000, 3500000}, {3500000, 2500000}}) {
    const std::vector<uint8_t> before = Content(oldSize, 1), after = Content(newSize, 2);
    for (const KillPoint& point : kKillPoints) {
      SCOPED_TRACE(std::string(point.what) + (newSize > oldSize ? ", growing" : ", shrinking"));
      ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
      EXPECT_FALSE(KilledSave(point, target, newSize, 2));
      const bool finished = point.stage == fileio_testing::Stage::kDiscardBackup;
      if (point.call == 3) {
        EXPECT_NE(fixtures::ReadFileBytes(target), before) << "the write had begun";
      }
      const std::vector<InterruptedSave> told = RecoverInterruptedSaves();
      for (const std::string& name : {target, second})
        EXPECT_EQ(fixtures::ReadFileBytes(name), finished ? after : before) << name;
      if (finished) {
        EXPECT_TRUE(told.empty());
      } else {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].restored);
        EXPECT_EQ(Str(InterruptedSaveNotice(told[0])),
                  "The save of " + target + " was interrupted; the file has its content from before that save again.");
      }
      EXPECT_TRUE(NoBackupsLeft());
      EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "said once";
    }
  }
}

TEST_F(FileReplace, AfterAKilledSaveTheNextSaveOfThatFileStartsFromItsOldContent) {
  const std::string second = dir + "/other-name.c16";
  ASSERT_TRUE(HardLink(target, second));
  const std::vector<uint8_t> before = Content(2500000, 1), third = Content(100, 3);
  ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
  EXPECT_FALSE(KilledSave(kKillPoints[1], target, 3500000, 2));
  // Killed again, before it writes: what it backed up must be the old content.
  EXPECT_FALSE(KilledSave(kKillPoints[0], target, 100, 3));
  EXPECT_EQ(fixtures::ReadFileBytes(second), before);
  EXPECT_EQ(RecoverInterruptedSaves().size(), 1u);
  EXPECT_EQ(fixtures::ReadFileBytes(second), before);
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, third), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(second), third);
  EXPECT_TRUE(NoBackupsLeft());
}

TEST_F(FileReplace, AKilledSaveOfAFileChangedSinceKeepsBothAndSaysWhere) {
  const std::string second = dir + "/other-name.c16";
  ASSERT_TRUE(HardLink(target, second));
  const std::vector<uint8_t> before = Content(2500000, 1);
  ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
  EXPECT_FALSE(KilledSave(kKillPoints[1], target, 3500000, 2));
  // Someone edits the half-written file in place before any program starts.
  {
    std::FILE* file = std::fopen(target.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 3000000, SEEK_SET);
    std::fputs("edited", file);
    std::fclose(file);
  }
  const std::vector<uint8_t> edited = fixtures::ReadFileBytes(target);
  const std::vector<InterruptedSave> told = RecoverInterruptedSaves(false);
  EXPECT_TRUE(told.empty()) << "left for a program that can tell";
  const std::vector<InterruptedSave> later = RecoverInterruptedSaves();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_FALSE(later[0].restored);
  EXPECT_EQ(fixtures::ReadFileBytes(target), edited);
  const std::vector<std::string> kept = Names(cache);
  ASSERT_EQ(kept.size(), 1u) << "the backup alone";
  EXPECT_EQ(Str(later[0].keptAt), cache + kSeparator + kept[0]);
  EXPECT_EQ(fixtures::ReadFileBytes(cache + kSeparator + kept[0]), before);
  EXPECT_EQ(Str(InterruptedSaveNotice(later[0])),
            "The save of " + target +
                " was interrupted, and the file has changed since; its content from before that save is kept in " +
                cache + kSeparator + kept[0] + ".");
  EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "said once";
}

#ifndef _WIN32
TEST_F(FileReplace, AKilledSaveInAReadOnlyFolderIsRecovered) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to a throwaway user needs root";
  const ReadOnlyFolder shared;
  ASSERT_TRUE(shared.made);
  const std::string &folder = shared.folder, &home = shared.home;
  const std::string file = folder + "/norn.s16";
  const std::vector<uint8_t> before = Content(2500000, 1), after = Content(3500000, 2);
  for (const KillPoint& point : kKillPoints) {
    SCOPED_TRACE(point.what);
    ASSERT_TRUE(fixtures::WriteFileBytes(file, before));
    ASSERT_EQ(chown(file.c_str(), kThrowawayUser, kThrowawayUser), 0);
    const bool finished = point.stage == fileio_testing::Stage::kDiscardBackup;
    EXPECT_TRUE(AsThrowawayUser(home, [&] {
      return !KilledSave(point, file, after.size(), 2) && RecoverInterruptedSaves().size() == (finished ? 0u : 1u);
    }));
    EXPECT_EQ(fixtures::ReadFileBytes(file), finished ? after : before);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"norn.s16"});
    EXPECT_EQ(Names(home + "/Tessaloom"), std::vector<std::string>{});
  }
}

#endif

TEST(FileRead, ReadsEveryByteAndRefusesWhatIsNoFile) {
  const std::string dir = testenv::MakeTempDir("read");
  std::vector<uint8_t> content(100001);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/a.s16", content));
  ByteBuffer bytes;
  ASSERT_TRUE(Succeeded(ReadWholeFile(dir + "/a.s16", bytes)));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), content);
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/empty.s16", {}));
  // A named pipe nobody writes to would block a reader for ever.
#ifdef _WIN32
  const std::string pipe = "\\\\.\\pipe\\tessaloom-test-" + std::to_string(GetCurrentProcessId());
  const HANDLE server = CreateNamedPipeW(wxString(pipe).wc_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                         nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string device = "NUL";
#else
  const std::string pipe = dir + "/pipe.s16", device = "/dev/zero";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
#endif
  const std::pair<std::string, const char*> refused[] = {
      {dir + "/missing.s16", "Could not open the file for reading."},
      {dir, "This is a folder, not a file that can be opened."},
      {pipe, "This is a named pipe, not a file that can be opened."},
      {device, "This is a device, not a file that can be opened."},
      {dir + "/empty.s16", "The file is empty."},
  };
  for (const auto& [path, text] : refused) {
    EXPECT_EQ(Str(ReadWholeFile(path, bytes).Text()), text) << path;
    EXPECT_TRUE(bytes.empty());
  }
#ifdef _WIN32
  CloseHandle(server);
#endif
}

}  // namespace

namespace {

int batchWrites = 0;

// Fails the third temporary written, as a full disk would.
int FailTheThirdWrite(fileio_testing::Stage stage) {
  return stage == fileio_testing::Stage::kWriteTemporary && ++batchWrites == 3 ? kNoSpace : 0;
}

bool IsTemporary(const std::string& name) { return name.rfind(".tessaloom-save-", 0) == 0; }

}  // namespace

// A batch puts its files in place only once all their content is synced:
// until then (and after a crash) they are absent, never partly written. A
// file that fails leaves nothing; those before it are put in place.
TEST_F(FileReplace, ABatchPutsItsFilesInPlaceTogetherAndAFailedOneLeavesNothing) {
#ifndef _WIN32
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
#endif
  batchWrites = 0;
  fileio_testing::SetFaultHook(FailTheThirdWrite);
  {
    BatchFileWriter batch;
    wxString error;
    ASSERT_TRUE(Succeeded(batch.Write(target, next.data(), next.size()), error)) << Str(error);
    ASSERT_TRUE(Succeeded(batch.Write(dir + "/a.png", old.data(), 7), error)) << Str(error);
    std::vector<std::string> names = Names(dir);
    ASSERT_EQ(names.size(), 3u);  // the old file and two temporaries
    EXPECT_TRUE(IsTemporary(names[0]) && IsTemporary(names[1]));
    EXPECT_EQ(fixtures::ReadFileBytes(target), old);
    EXPECT_FALSE(Succeeded(batch.Write(dir + "/b.png", next.data(), next.size()), error));
    EXPECT_EQ(Str(error), "Could not write the whole file: " + Reason(kNoSpace) + ".");
    EXPECT_TRUE(Succeeded(batch.Write(dir + "/c.png", next.data(), 3), error)) << Str(error);
    EXPECT_TRUE(Succeeded(batch.Finish(), error)) << Str(error);
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.png", "c.png", "walk.c16"}));
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
#ifndef _WIN32
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/a.png"), std::vector<uint8_t>(7, 'o'));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/c.png"), std::vector<uint8_t>(3, 'n'));

  // A file that is a folder fails at once; the batch puts the others in place.
  ASSERT_TRUE(MakeFolder(dir + "/d.png"));
  BatchFileWriter batch;
  wxString error;
  EXPECT_FALSE(Succeeded(batch.Write(dir + "/d.png", next.data(), 5), error));
  EXPECT_EQ(Str(error), "Could not open the file for writing: " +
                            Reason(platform::ErrorNumber(platform::Error::IsFolder)) + ".");
  EXPECT_TRUE(Succeeded(batch.Write(dir + "/e.png", next.data(), 5), error));
  EXPECT_TRUE(Succeeded(batch.Finish(), error));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png", "walk.c16"}));
}

TEST_F(FileReplace, AKilledBatchLeavesNoneOfItsFilesAndItsTemporariesGoAtTheNextSave) {
  EXPECT_FALSE(BatchSurvivedInChild(dir, target));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(IsTemporary(names[0]) && IsTemporary(names[1]));
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/a.png", next), error)) << Str(error);
  fileio_testing::SetFaultHook(
      [](fileio_testing::Stage stage) { return stage == fileio_testing::Stage::kUnnamedTemporary ? kNotSupported : 0; });
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.png", "walk.c16"}));
}

// Many files written at once give what writing them one after another gives:
// up to the first failure by order (not the first to happen), those before
// it in place, in place too where a file has a second name, and nothing of
// those after it, not even a file saved in place.
TEST_F(FileReplace, ABatchWrittenAtOnceStopsWhereOneAfterAnotherWould) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "one after another");
    const std::string folder = dir + (atOnce ? "/at-once" : "/in-turn");
    ASSERT_TRUE(MakeFolder(folder));
    for (const char* linked : {"/l.png", "/m.png"}) {
      ASSERT_TRUE(fixtures::WriteFileBytes(folder + linked, old));
      ASSERT_TRUE(HardLink(folder + linked, folder + linked + "2"));
    }
#ifdef _WIN32
    // Windows saves through a link by its own name (and Wine makes none): the
    // first file that cannot be written is a folder there too.
    ASSERT_TRUE(MakeFolder(folder + "/loop.png"));
    const std::string firstError = Reason(platform::ErrorNumber(platform::Error::IsFolder));
#else
    ASSERT_EQ(symlink("loop.png", (folder + "/loop.png").c_str()), 0);
    const std::string firstError = Reason(ELOOP);
#endif
    ASSERT_TRUE(MakeFolder(folder + "/d.png"));
    std::vector<wxString> paths;
    for (const char* name : {"a.png", "l.png", "loop.png", "b.png", "m.png", "d.png", "c.png"})
      paths.push_back(wxString::FromUTF8(folder + "/" + name));
    std::vector<FileReplacement> files;
    for (const wxString& path : paths) files.push_back({path, next.data(), next.size()});
    BatchFileWriter batch;
    size_t written = 0;
    Failure failure;
    if (atOnce) {
      failure = batch.WriteAll(files, written);
    } else {
      while (written < files.size() && !(failure = batch.Write(paths[written], next.data(), next.size()))) ++written;
    }
    wxString error;
    EXPECT_FALSE(Succeeded(failure, error));
    EXPECT_EQ(Str(error), "Could not open the file for writing: " + firstError + ".");
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(Succeeded(batch.Finish(), error)) << Str(error);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.png", "d.png", "l.png", "l.png2", "loop.png", "m.png",
                                                       "m.png2"}));
    EXPECT_EQ(fixtures::ReadFileBytes(folder + "/a.png"), next);
    EXPECT_EQ(fixtures::ReadFileBytes(folder + "/l.png2"), next);
    EXPECT_EQ(fixtures::ReadFileBytes(folder + "/m.png2"), old);
  }
  EXPECT_TRUE(NoBackupsLeft());
}

// A batch into a folder that is not there yet: the folder appears at the end
// with every file written (and only those), or, after a kill, not at all,
// and the hidden folder the kill left goes at the next such batch beside it.
TEST_F(FileReplace, ANewFoldersBatchShowsTheFolderOnlyWithItsFilesOnDisk) {
  const std::string parent = dir + "/exports";
  ASSERT_TRUE(MakeFolder(parent));
  const auto write = [&](const std::string& folder, size_t files) {
    BatchFileWriter batch;
    Failure failure = batch.IntoNewFolder(wxString::FromUTF8(folder));
    std::vector<FileReplacement> all;
    std::vector<wxString> paths;
    for (size_t i = 0; i < files; ++i) paths.push_back(wxString::FromUTF8(folder + "/f" + std::to_string(i) + ".png"));
    for (const wxString& path : paths) all.push_back({path, next.data(), next.size()});
    size_t written = 0;
    // In one thread, so that the third write to happen is the third file's.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    if (!failure) failure = batch.WriteAll(all, written);
    const bool seenEarly = wxFileName::Exists(wxString::FromUTF8(folder));
    const Failure finished = batch.Finish();
    return std::make_tuple(failure, written, seenEarly, finished);
  };

  EXPECT_FALSE(NewFolderBatchSurvivedInChild(parent + "/killed"));
  std::vector<std::string> names = Names(parent);
  ASSERT_EQ(names.size(), 1u);  // no "killed": only the hidden folder with the file
  EXPECT_TRUE(IsTemporary(names[0]));
  EXPECT_EQ(Names(parent + "/" + names[0]), std::vector<std::string>{"a.png"});

  // The third file fails: the folder comes with the two before it.
  batchWrites = 0;
  fileio_testing::SetFaultHook(FailTheThirdWrite);
  const auto [failure, written, seenEarly, finished] = write(parent + "/frames", 4);
  fileio_testing::SetFaultHook(nullptr);
  wxString error;
  EXPECT_FALSE(Succeeded(failure, error));
  EXPECT_EQ(Str(error), "Could not write the whole file: " + Reason(kNoSpace) + ".");
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(seenEarly);
  EXPECT_TRUE(Succeeded(finished, error)) << Str(error);
  EXPECT_EQ(Names(parent), std::vector<std::string>{"frames"});  // and the killed batch's hidden folder is gone
  EXPECT_EQ(Names(parent + "/frames"), (std::vector<std::string>{"f0.png", "f1.png"}));
  EXPECT_EQ(fixtures::ReadFileBytes(parent + "/frames/f1.png"), next);
#ifndef _WIN32
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(Stat(parent + "/frames").st_mode & 07777, 0777 & ~mask);
  EXPECT_EQ(Stat(parent + "/frames/f0.png").st_mode & 07777, 0666 & ~mask);
#endif

  // Something else took the name meanwhile: it is left as it is, and the
  // batch's files go.
  {
    BatchFileWriter batch;
    ASSERT_TRUE(Succeeded(batch.IntoNewFolder(wxString::FromUTF8(parent + "/taken")), error));
    ASSERT_TRUE(Succeeded(batch.Write(wxString::FromUTF8(parent + "/taken/a.png"), next.data(), 5), error));
    ASSERT_TRUE(MakeFolder(parent + "/taken"));
    ASSERT_TRUE(fixtures::WriteFileBytes(parent + "/taken/mine.txt", old));
    EXPECT_FALSE(Succeeded(batch.Finish(), error));
#ifdef _WIN32
    EXPECT_EQ(Str(error), "Could not open the file for writing: " + Reason(ERROR_ALREADY_EXISTS) + ".");
#else
    EXPECT_EQ(Str(error), "Could not open the file for writing: Directory not empty.");
#endif
  }
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"frames", "taken"}));
  EXPECT_EQ(Names(parent + "/taken"), std::vector<std::string>{"mine.txt"});
}

namespace {
std::string cacheSeen;
std::vector<std::string> seenDuringTheWrite;
int NoNewFileAndLookAtTheCache(fileio_testing::Stage stage) {
  if (stage == fileio_testing::Stage::kWriteInPlace && seenDuringTheWrite.empty()) seenDuringTheWrite = Names(cacheSeen);
  return stage == fileio_testing::Stage::kUnnamedTemporary ? kRefused : 0;
}
}  // namespace

// Where the folder takes no new file (the temporary is refused) the file is
// written in place, after a backup and its journal in the cache; killed at
// any point, the next start settles it.
TEST_F(FileReplace, WhereTheFolderTakesNoNewFileTheFileIsWrittenInPlaceAndAKilledSaveIsSettled) {
  platform::FileInfo before, after;
  ASSERT_TRUE(platform::InfoOf(wxString::FromUTF8(target), before));
  cacheSeen = cache;
  seenDuringTheWrite.clear();
  fileio_testing::SetFaultHook(NoNewFileAndLookAtTheCache);
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
  fileio_testing::SetFaultHook(nullptr);
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  ASSERT_TRUE(platform::InfoOf(wxString::FromUTF8(target), after));
  EXPECT_TRUE(after.inode == before.inode && after.device == before.device) << "the same file, written in place";
  ASSERT_EQ(seenDuringTheWrite.size(), 2u) << "a backup and its journal";
  EXPECT_EQ(seenDuringTheWrite[0].rfind("walk.c16.", 0), 0u) << seenDuringTheWrite[0];
  EXPECT_EQ(seenDuringTheWrite[1], seenDuringTheWrite[0] + ".journal");
  EXPECT_TRUE(NoBackupsLeft());
  EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});

  const std::vector<uint8_t> first = Content(2500000, 1), grown = Content(3500000, 2);
  for (const KillPoint& point : kKillPoints) {
    SCOPED_TRACE(point.what);
    ASSERT_TRUE(fixtures::WriteFileBytes(target, first));
    EXPECT_FALSE(KilledSave(point, target, grown.size(), 2, FolderOffers::NoNewFile));
    const bool finished = point.stage == fileio_testing::Stage::kDiscardBackup;
    EXPECT_EQ(Names(cache).size(), 2u) << "the backup and its journal stay until the next start";
    EXPECT_EQ(RecoverInterruptedSaves().size(), finished ? 0u : 1u);
    EXPECT_EQ(fixtures::ReadFileBytes(target), finished ? grown : first);
    EXPECT_TRUE(NoBackupsLeft());
    EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
  }
}

#ifdef _WIN32
// What Windows keeps with a file besides its content: its attributes stay
// what they were, whether the save renames a new file over it or (a second
// hard link) writes it in place.
TEST_F(FileReplace, ASaveKeepsTheFilesAttributes) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const struct {
    const char* what;
    DWORD attributes;
  } cases[] = {
      {"none", 0},
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  const wxString path = wxString::FromUTF8(target);
  for (const auto& c : cases) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inPlace ? ", in place" : ", renamed over"));
      const std::string link = dir + "/other-name.c16";
      std::remove(link.c_str());
      if (inPlace) {
        ASSERT_TRUE(HardLink(target, link));
      }
      ASSERT_TRUE(SetFileAttributesW(path.wc_str(), c.attributes ? c.attributes : FILE_ATTRIBUTE_NORMAL));
      ASSERT_EQ(GetFileAttributesW(path.wc_str()) & kKept, c.attributes);
      wxString error;
      ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
      EXPECT_EQ(fixtures::ReadFileBytes(target), next);
      EXPECT_EQ(GetFileAttributesW(path.wc_str()) & kKept, c.attributes);
      SetFileAttributesW(path.wc_str(), FILE_ATTRIBUTE_NORMAL);
      std::remove(link.c_str());
      EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
      EXPECT_TRUE(NoBackupsLeft());
    }
  }
}

// Wine's own functions carry its name.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// A file another program holds open (here a reader) can be replaced only
// where that program shares its deletion (and not under Wine, whose
// ReplaceFileW never replaces an open file); otherwise the save fails with
// the system's reason, and the file and its folder are as they were.
TEST_F(FileReplace, AFileAnotherProgramHoldsOpenIsLeftAsItWas) {
  const struct {
    const char* what;
    DWORD sharing;
    bool saves;
  } cases[] = {
      {"shared with nobody", 0, false},
      {"shared for reading", FILE_SHARE_READ, false},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"shared for everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, !UnderWine()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixtures::WriteFileBytes(target, old));
    const HANDLE holder = CreateFileW(wxString::FromUTF8(target).wc_str(), GENERIC_READ, c.sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    wxString error;
    const bool saved = Succeeded(WriteWholeFile(target, next), error);
    CloseHandle(holder);
    EXPECT_EQ(saved, c.saves) << Str(error);
    if (!c.saves) {
      EXPECT_EQ(Str(error), "Could not open the file for writing: " + Reason(ERROR_SHARING_VIOLATION) + ".");
    }
    EXPECT_EQ(fixtures::ReadFileBytes(target), c.saves ? next : old);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
    EXPECT_TRUE(NoBackupsLeft());
  }
}
#endif
