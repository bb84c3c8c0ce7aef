// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_env.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace testenv {
namespace {
std::string homeDir;
pid_t owner = 0;

dev_t treeDevice = 0;

int OpenFolder(const char* path, const struct stat* st, int type, FTW*) {
  if (type != FTW_D && type != FTW_DNR) return 0;
  // A file system a failed test left mounted in the tree comes off first.
  if (st->st_dev != treeDevice) umount2(path, MNT_DETACH);
  chmod(path, 0700);
  return 0;
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
  remove(path);
  return 0;  // go on with the rest whatever one entry does
}

// Removes root and everything below it. A test may have left a folder
// read-only, so folders are first opened up, then emptied depth first.
void RemoveTree(const std::string& root) {
  struct stat st;
  if (lstat(root.c_str(), &st) != 0) return;
  treeDevice = st.st_dev;
  nftw(root.c_str(), OpenFolder, 32, FTW_PHYS);
  nftw(root.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

// Only the process that made the home removes it: a test's forked child that
// exits normally must not take it from under its parent.
void RemoveHomeAtExit() {
  if (getpid() == owner && !homeDir.empty()) RemoveTree(homeDir);
}

// A crash, the watchdog's abort or a kill at a time-out skips the exit
// handlers; a small process of its own then removes the home once this one is
// gone (the end of a pipe only this process holds).
void StartHomeGuard(const std::string& home) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[1]);
    setsid();  // out of the test's process group, which a time-out kills whole
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      // The test's output pipes must close when the test ends, not when this does.
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    char byte;
    while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    RemoveTree(home);
    _exit(0);
  }
  close(ends[0]);
  if (pid < 0) close(ends[1]);
  // Otherwise the write end stays open, unused, for the life of this process.
}
}  // namespace

void IsolateHome() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaloom-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  homeDir = pattern;
  owner = getpid();
  StartHomeGuard(homeDir);
  std::atexit(RemoveHomeAtExit);
  const std::string sub[] = {"/.config", "/.local", "/.local/share", "/.cache", "/runtime"};
  for (const auto& s : sub) mkdir((homeDir + s).c_str(), 0700);
  setenv("HOME", homeDir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (homeDir + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (homeDir + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (homeDir + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (homeDir + "/runtime").c_str(), 1);
  // Keep GTK quiet and predictable under Xvfb.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_THEME", "Adwaita", 0);
  // The file chooser stores its state through GSettings; without a session
  // bus dconf cannot, and no test should touch the user's settings anyway.
  setenv("GSETTINGS_BACKEND", "memory", 0);
}

const std::string& HomeDir() { return homeDir; }

std::string MakeTempDir(const std::string& tag) {
  std::string pattern = homeDir + "/" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

bool Mapped(const void* address) {
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~uintptr_t(sysconf(_SC_PAGESIZE) - 1);
  errno = 0;
  return msync(reinterpret_cast<void*>(page), 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace testenv
