// SPDX-License-Identifier: GPL-3.0-or-later
// tessaloom-cli and the thumbnailer with their address space capped: from the
// least that lets them start up to what the command needs, every run either
// succeeds or exits 1 saying it ran out of memory, never a crash, and the
// tool's main says so where no file door does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "failure_checks.h"
#include "fixtures.h"
#include "formats/sprite_file.h"
#include "test_env.h"

extern char** environ;

namespace {

struct CappedRun {
  int exitCode = -1;  // -1 when the tool did not exit normally
  std::string err;
};

// Runs the tool on one processor (so that no worker thread needs room of its
// own) with its address space capped at `cap` bytes.
CappedRun RunCapped(const std::vector<std::string>& words, rlim_t cap) {
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText{"MALLOC_ARENA_MAX=1"};
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "MALLOC_ARENA_MAX=", 17) != 0)
      envText.push_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  cpu_set_t one;
  CPU_ZERO(&one);
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &one);
        break;
      }
  }

  CappedRun run;
  int errPipe[2];
  if (pipe(errPipe) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only system calls between fork and exec.
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    sched_setaffinity(0, sizeof one, &one);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errPipe[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<size_t>(got));
  close(errPipe[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(CliOutOfMemory, EveryCappedRunSucceedsOrSaysItRanOutOfMemory) {
#ifdef TESSALOOM_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit a capped address space";
#endif
  const std::string dir = testenv::MakeTempDir("cli_memory");
  const std::string input = dir + "/walk.c16";
  {
    const FrameList frames(24, fixtures::PatternImage(512, 512));  // 24 MiB of frames once decoded
    SpriteSaveOptions options;
    ASSERT_TRUE(Succeeded(SaveSpriteFile(input, SpriteFormat::C16, frames, options, {})));
  }
  const struct {
    std::vector<std::string> command;
    std::string mainSays;  // what the program's main says, which some cap must bring; empty: any message
  } programs[] = {
      {{TESSALOOM_CLI, "tint", input, "-o", dir + "/red.c16", "--values", "200", "128", "90", "128", "128"},
       "tessaloom-cli: There is not enough memory to finish this command."},
      {{TESSALOOM_THUMBNAILER, "-s", "256", input, dir + "/thumb.png"}, ""},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.command.front());
    // The least cap, in steps of 4 MiB, at which the program starts at all.
    constexpr rlim_t kStep = rlim_t{4} << 20;
    rlim_t cap = kStep;
    while (cap < (rlim_t{4} << 30) && RunCapped({program.command.front(), "--version"}, cap).exitCode != 0)
      cap += kStep;
    ASSERT_LT(cap, rlim_t{4} << 30) << "it does not start even with 4 GiB";

    int outOfMemory = 0, saidByMain = 0;
    bool succeeded = false;
    for (int step = 0; step < 200 && !succeeded; ++step, cap += kStep) {
      const CappedRun run = RunCapped(program.command, cap);
      SCOPED_TRACE("cap " + std::to_string(cap >> 20) + " MiB");
      ASSERT_NE(run.exitCode, -1) << "it crashed: " << run.err;
      if (run.exitCode == 0) {
        succeeded = true;
        continue;
      }
      ASSERT_EQ(run.exitCode, 1) << run.err;
      ASSERT_NE(run.err.find("There is not enough memory to "), std::string::npos) << run.err;
      ++outOfMemory;
      if (!program.mainSays.empty() && run.err.find(program.mainSays) != std::string::npos) ++saidByMain;
    }
    EXPECT_TRUE(succeeded) << "the command never had room enough";
    EXPECT_GT(outOfMemory, 0) << "no cap was too small for the command";
    if (!program.mainSays.empty()) {
      EXPECT_GT(saidByMain, 0) << "memory never ran out outside the file doors";
    }
  }
}

}  // namespace
