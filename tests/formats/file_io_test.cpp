// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing files: what must survive a save (links, owner, mode, the old
// content on any failure) and what must not be left behind.
#include "formats/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "fixtures.h"
#include "test_env.h"

namespace {

std::string Str(const wxString& s) { return std::string(s.utf8_str()); }

constexpr uid_t kThrowawayUser = 54321;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  wxArrayString found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testenv::MakeTempDir("replace");
    target = dir + "/walk.c16";
    ASSERT_TRUE(fixtures::WriteFileBytes(target, old));
    // A cache of its own, so that one test's kept backup is not another's litter.
    previousCache = std::getenv("XDG_CACHE_HOME");
    const std::string cacheHome = testenv::MakeTempDir("cache");
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    cache = cacheHome + "/Tessaloom";
  }
  void TearDown() override {
    fileio_testing::SetFaultHook(nullptr);
    setenv("XDG_CACHE_HOME", previousCache.c_str(), 1);
  }
  // The cache holds no backup once a save is over.
  bool NoBackupsLeft() { return Names(cache).empty(); }

  std::string dir, target, cache, previousCache;
  const std::vector<uint8_t> old = std::vector<uint8_t>(20000, 'o');
  const std::vector<uint8_t> next = std::vector<uint8_t>(30000, 'n');
};

TEST_F(FileReplace, NewFilesAppearWholeWithTheUsersDefaultMode) {
  const mode_t mask = umask(022);
  umask(mask);
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/new.s16", next), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/new.s16"), next);
  EXPECT_EQ(Stat(dir + "/new.s16").st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"new.s16", "walk.c16"}));
}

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

// A failing write at each stage leaves the old content and nothing else.
TEST_F(FileReplace, AFailedWriteAtAnyStageKeepsTheOldFile) {
  struct Case {
    const char* what;
    fileio_testing::Stage stage;
    bool hardLink;  // forces the in-place write
    const char* error;
  };
  const Case cases[] = {
      {"temporary", fileio_testing::Stage::kWriteTemporary, false,
       "Could not write the whole file: No space left on device."},
      {"backup", fileio_testing::Stage::kBackup, true,
       "Could not make a backup of the old file in CACHE: No space left on device."},
      {"in place", fileio_testing::Stage::kWriteInPlace, true,
       "Could not write the whole file: No space left on device."},
  };
  static fileio_testing::Stage failing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = dir + "/other-name.c16";
    unlink(link.c_str());
    if (c.hardLink) {
      ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
    }
    failing = c.stage;
    fileio_testing::SetFaultHook([](fileio_testing::Stage stage) { return stage == failing ? ENOSPC : 0; });
    wxString error;
    EXPECT_FALSE(Succeeded(WriteWholeFile(target, next), error));
    std::string expected = c.error;
    if (expected.find("CACHE") != std::string::npos) expected.replace(expected.find("CACHE"), 5, cache);
    EXPECT_EQ(Str(error), expected);
    EXPECT_EQ(fixtures::ReadFileBytes(target), old);
    EXPECT_TRUE(NoBackupsLeft());
    unlink(link.c_str());
    EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});
  }
}

TEST_F(FileReplace, WhenTheOldContentCannotBePutBackTheBackupIsKeptAndNamed) {
  ASSERT_EQ(link(target.c_str(), (dir + "/other-name.c16").c_str()), 0);
  fileio_testing::SetFaultHook([](fileio_testing::Stage stage) {
    return stage == fileio_testing::Stage::kWriteInPlace || stage == fileio_testing::Stage::kRestore ? EIO : 0;
  });
  wxString error;
  EXPECT_FALSE(Succeeded(WriteWholeFile(target, next), error));
  std::vector<std::string> backups = Names(cache);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(Str(error), "Could not write the whole file: Input/output error. The old content of " + target +
                            " is kept in " + cache + "/" + backups[0] + ".");
  EXPECT_EQ(fixtures::ReadFileBytes(cache + "/" + backups[0]), old);
}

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

TEST_F(FileReplace, AKilledSaveLeavesTheOldFileAndItsTemporaryGoesAtTheNextSave) {
  // With an unnamed temporary a kill leaves nothing at all.
  EXPECT_FALSE(InChild([this] {
    fileio_testing::SetFaultHook([](fileio_testing::Stage stage) {
      if (stage == fileio_testing::Stage::kWriteTemporary) raise(SIGKILL);
      return 0;
    });
    wxString error;
    return Succeeded(WriteWholeFile(target, next), error);
  }));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"walk.c16"});

  // Where the file system has none, the named temporary stays until the next
  // save in that folder.
  EXPECT_FALSE(InChild([this] {
    fileio_testing::SetFaultHook([](fileio_testing::Stage stage) {
      if (stage == fileio_testing::Stage::kUnnamedTemporary) return EOPNOTSUPP;
      if (stage == fileio_testing::Stage::kWriteTemporary) raise(SIGKILL);
      return 0;
    });
    wxString error;
    return Succeeded(WriteWholeFile(target, next), error);
  }));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(".tessaloom-save-", 0), 0u) << names[0];
  // Someone else's file of a similar name is no business of ours.
  ASSERT_TRUE(fixtures::WriteFileBytes(dir + "/.tessaloom-save-notes.txt", {1}));

  fileio_testing::SetFaultHook(
      [](fileio_testing::Stage stage) { return stage == fileio_testing::Stage::kUnnamedTemporary ? EOPNOTSUPP : 0; });
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(target, next), error)) << Str(error);
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{".tessaloom-save-notes.txt", "walk.c16"}));
}

TEST_F(FileReplace, APairChangesOnlyWhenBothCanBeWritten) {
  const std::string second = dir + "/walk.hed";
  ASSERT_TRUE(fixtures::WriteFileBytes(second, {1, 2, 3}));
  const std::vector<uint8_t> hed = {4, 5, 6, 7};
  ASSERT_EQ(mkdir((dir + "/blocked.hed").c_str(), 0755), 0);
  Failure failure =
      WriteWholeFiles({{target, next.data(), next.size()}, {dir + "/blocked.hed", hed.data(), hed.size()}});
  EXPECT_TRUE(failure);
  EXPECT_EQ(Str(failure.detail.path), dir + "/blocked.hed");
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);

  // Written in place (a hard link) and renamed alike.
  ASSERT_EQ(link(target.c_str(), (dir + "/other-name.c16").c_str()), 0);
  failure = WriteWholeFiles({{target, next.data(), next.size()}, {second, hed.data(), hed.size()}});
  ASSERT_FALSE(failure) << Str(failure.Text());
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  EXPECT_EQ(fixtures::ReadFileBytes(second), hed);
  EXPECT_TRUE(NoBackupsLeft());
}

// Killing a save written in place (a second hard link forces it) at a chosen
// stage: the stage's n-th call.
struct KillPoint {
  const char* what;
  fileio_testing::Stage stage;
  int call;
};
fileio_testing::Stage killStage;
int killCall, calls;
int KillAt(fileio_testing::Stage stage) {
  if (stage == killStage && ++calls == killCall) raise(SIGKILL);
  return 0;
}

std::vector<uint8_t> Content(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 9)) & 0xFF);
  return bytes;
}

// Runs a save of `next` over target in a child killed at the point.
bool KilledSave(const KillPoint& point, const std::string& target, const std::vector<uint8_t>& next) {
  return InChild([&] {
    killStage = point.stage;
    killCall = point.call;
    calls = 0;
    fileio_testing::SetFaultHook(KillAt);
    wxString error;
    return Succeeded(WriteWholeFile(target, next), error);
  });
}

const KillPoint kKillPoints[] = {
    {"before the write", fileio_testing::Stage::kWriteInPlace, 1},
    {"during the write", fileio_testing::Stage::kWriteInPlace, 3},
    {"after the write", fileio_testing::Stage::kDiscardBackup, 1},
};

TEST_F(FileReplace, AKilledInPlaceSaveLeavesEveryNameOldOrNewOnceRecovered) {
  const std::string second = dir + "/other-name.c16";
  ASSERT_EQ(link(target.c_str(), second.c_str()), 0);
  // Growing and shrinking: the write sets the length only at its end.
  for (const auto& [oldSize, newSize] : {std::pair<size_t, size_t>{2500000, 3500000}, {3500000, 2500000}}) {
    const std::vector<uint8_t> before = Content(oldSize, 1), after = Content(newSize, 2);
    for (const KillPoint& point : kKillPoints) {
      SCOPED_TRACE(std::string(point.what) + (newSize > oldSize ? ", growing" : ", shrinking"));
      ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
      EXPECT_FALSE(KilledSave(point, target, after));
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
  ASSERT_EQ(link(target.c_str(), second.c_str()), 0);
  const std::vector<uint8_t> before = Content(2500000, 1), after = Content(3500000, 2), third = Content(100, 3);
  ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
  EXPECT_FALSE(KilledSave(kKillPoints[1], target, after));
  // Killed again, before it writes: what it backed up must be the old content.
  EXPECT_FALSE(KilledSave(kKillPoints[0], target, third));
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
  ASSERT_EQ(link(target.c_str(), second.c_str()), 0);
  const std::vector<uint8_t> before = Content(2500000, 1), after = Content(3500000, 2);
  ASSERT_TRUE(fixtures::WriteFileBytes(target, before));
  EXPECT_FALSE(KilledSave(kKillPoints[1], target, after));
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
  EXPECT_EQ(Str(later[0].keptAt), cache + "/" + kept[0]);
  EXPECT_EQ(fixtures::ReadFileBytes(cache + "/" + kept[0]), before);
  EXPECT_EQ(Str(InterruptedSaveNotice(later[0])),
            "The save of " + target +
                " was interrupted, and the file has changed since; its content from before that save is kept in " +
                cache + "/" + kept[0] + ".");
  EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "said once";
}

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
      return !KilledSave(point, file, after) && RecoverInterruptedSaves().size() == (finished ? 0u : 1u);
    }));
    EXPECT_EQ(fixtures::ReadFileBytes(file), finished ? after : before);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"norn.s16"});
    EXPECT_EQ(Names(home + "/Tessaloom"), std::vector<std::string>{});
  }
}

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
  ASSERT_EQ(mkfifo((dir + "/pipe.s16").c_str(), 0600), 0);
  const std::pair<std::string, const char*> refused[] = {
      {dir + "/missing.s16", "Could not open the file for reading."},
      {dir, "This is a folder, not a file that can be opened."},
      {dir + "/pipe.s16", "This is a named pipe, not a file that can be opened."},
      {"/dev/zero", "This is a device, not a file that can be opened."},
      {dir + "/empty.s16", "The file is empty."},
  };
  for (const auto& [path, text] : refused) {
    EXPECT_EQ(Str(ReadWholeFile(path, bytes).Text()), text) << path;
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace

namespace {

int batchWrites = 0;

// Fails the third temporary written, as a full disk would.
int FailTheThirdWrite(fileio_testing::Stage stage) {
  return stage == fileio_testing::Stage::kWriteTemporary && ++batchWrites == 3 ? ENOSPC : 0;
}

bool IsTemporary(const std::string& name) { return name.rfind(".tessaloom-save-", 0) == 0; }

}  // namespace

// A batch puts its files in place only once all their content is synced:
// until then (and after a crash) they are absent, never partly written. A
// file that fails leaves nothing; those before it are put in place.
TEST_F(FileReplace, ABatchPutsItsFilesInPlaceTogetherAndAFailedOneLeavesNothing) {
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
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
    EXPECT_EQ(Str(error), "Could not write the whole file: No space left on device.");
    EXPECT_TRUE(Succeeded(batch.Write(dir + "/c.png", next.data(), 3), error)) << Str(error);
    EXPECT_TRUE(Succeeded(batch.Finish(), error)) << Str(error);
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.png", "c.png", "walk.c16"}));
  EXPECT_EQ(fixtures::ReadFileBytes(target), next);
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/a.png"), std::vector<uint8_t>(7, 'o'));
  EXPECT_EQ(fixtures::ReadFileBytes(dir + "/c.png"), std::vector<uint8_t>(3, 'n'));

  // A file that is a folder fails at once; the batch puts the others in place.
  ASSERT_EQ(mkdir((dir + "/d.png").c_str(), 0755), 0);
  BatchFileWriter batch;
  wxString error;
  EXPECT_FALSE(Succeeded(batch.Write(dir + "/d.png", next.data(), 5), error));
  EXPECT_EQ(Str(error), "Could not open the file for writing: Is a directory.");
  EXPECT_TRUE(Succeeded(batch.Write(dir + "/e.png", next.data(), 5), error));
  EXPECT_TRUE(Succeeded(batch.Finish(), error));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png", "walk.c16"}));
}

TEST_F(FileReplace, AKilledBatchLeavesNoneOfItsFilesAndItsTemporariesGoAtTheNextSave) {
  EXPECT_FALSE(InChild([this] {
    BatchFileWriter batch;
    batch.Write(dir + "/a.png", next.data(), next.size());
    batch.Write(target, next.data(), next.size());
    raise(SIGKILL);
    return true;
  }));
  EXPECT_EQ(fixtures::ReadFileBytes(target), old);
  std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(IsTemporary(names[0]) && IsTemporary(names[1]));
  wxString error;
  ASSERT_TRUE(Succeeded(WriteWholeFile(dir + "/a.png", next), error)) << Str(error);
  fileio_testing::SetFaultHook(
      [](fileio_testing::Stage stage) { return stage == fileio_testing::Stage::kUnnamedTemporary ? EOPNOTSUPP : 0; });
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
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const char* linked : {"/l.png", "/m.png"}) {
      ASSERT_TRUE(fixtures::WriteFileBytes(folder + linked, old));
      ASSERT_EQ(link((folder + linked).c_str(), (folder + linked + "2").c_str()), 0);
    }
    ASSERT_EQ(symlink("loop.png", (folder + "/loop.png").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/d.png").c_str(), 0755), 0);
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
    EXPECT_EQ(Str(error), "Could not open the file for writing: Too many levels of symbolic links.");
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
  ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
  const auto write = [&](const std::string& folder, size_t files) {
    BatchFileWriter batch;
    Failure failure = batch.IntoNewFolder(wxString::FromUTF8(folder));
    std::vector<FileReplacement> all;
    std::vector<wxString> paths;
    for (size_t i = 0; i < files; ++i) paths.push_back(wxString::FromUTF8(folder + "/f" + std::to_string(i) + ".png"));
    for (const wxString& path : paths) all.push_back({path, next.data(), next.size()});
    size_t written = 0;
    if (!failure) failure = batch.WriteAll(all, written);
    const bool seenEarly = access(folder.c_str(), F_OK) == 0;
    const Failure finished = batch.Finish();
    return std::make_tuple(failure, written, seenEarly, finished);
  };

  EXPECT_FALSE(InChild([&] {
    BatchFileWriter batch;
    batch.IntoNewFolder(wxString::FromUTF8(parent + "/killed"));
    batch.Write(wxString::FromUTF8(parent + "/killed/a.png"), next.data(), next.size());
    raise(SIGKILL);
    return true;
  }));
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
  EXPECT_EQ(Str(error), "Could not write the whole file: No space left on device.");
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(seenEarly);
  EXPECT_TRUE(Succeeded(finished, error)) << Str(error);
  EXPECT_EQ(Names(parent), std::vector<std::string>{"frames"});  // and the killed batch's hidden folder is gone
  EXPECT_EQ(Names(parent + "/frames"), (std::vector<std::string>{"f0.png", "f1.png"}));
  EXPECT_EQ(fixtures::ReadFileBytes(parent + "/frames/f1.png"), next);
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(Stat(parent + "/frames").st_mode & 07777, 0777 & ~mask);
  EXPECT_EQ(Stat(parent + "/frames/f0.png").st_mode & 07777, 0666 & ~mask);

  // Something else took the name meanwhile: it is left as it is, and the
  // batch's files go.
  {
    BatchFileWriter batch;
    ASSERT_TRUE(Succeeded(batch.IntoNewFolder(wxString::FromUTF8(parent + "/taken")), error));
    ASSERT_TRUE(Succeeded(batch.Write(wxString::FromUTF8(parent + "/taken/a.png"), next.data(), 5), error));
    ASSERT_EQ(mkdir((parent + "/taken").c_str(), 0755), 0);
    ASSERT_TRUE(fixtures::WriteFileBytes(parent + "/taken/mine.txt", old));
    EXPECT_FALSE(Succeeded(batch.Finish(), error));
    EXPECT_EQ(Str(error), "Could not open the file for writing: Directory not empty.");
  }
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"frames", "taken"}));
  EXPECT_EQ(Names(parent + "/taken"), std::vector<std::string>{"mine.txt"});
}
