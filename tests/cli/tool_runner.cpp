// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// Starts the command-line tool as a child process and gathers its exit code and both output
// streams. RunTool and RunToolOnTerminal differ in what they open for standard error, a pipe or a
// pseudo-terminal pair; each passes the reading and writing ends to Run. Run spawns the child with
// the environment from ChildEnvironment, reads until both streams end, and only then waits for the
// child.
extern char** environ;

namespace clitest {

namespace {

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> env = overrides;
  env.emplace("DISPLAY", "");
  env.emplace("WAYLAND_DISPLAY", "");
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (env.count(text.substr(0, text.find('='))) == 0) result.push_back(text);
  }
  // An empty value means removal: the name's presence in env kept the inherited entry out above,
  // and this loop adds nothing in its place.
  for (const auto& [name, value] : env)
    if (!value.empty()) result.push_back(name + "=" + value);
  return result;
}

// Spawns the tool with stdout on a pipe and stderr on errFd's other end;
// reads both until they close.
ToolRun Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int errRead,
            int errWrite) {
  ToolRun run;
  int outPipe[2];
  if (pipe(outPipe) != 0) return run;
  std::vector<std::string> words{TESSALOOM_CLI};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv holds pointers into the strings of words, so words must neither grow nor change until the
  // spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = ChildEnvironment(env);
  std::vector<char*> envp;
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite, 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errRead);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the writing ends, or the reads below would never see the
  // streams end.
  close(outPipe[1]);
  close(errWrite);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errRead);
    return run;
  }

  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errRead, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    // Both streams are drained in turn; reading one to its end first could leave the child blocked
    // on a full buffer in the other.
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        // End of file, or EIO once the terminal's last writer has gone.
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  int errPipe[2];
  if (pipe(errPipe) != 0) return ToolRun();
  return Run(args, env, errPipe[0], errPipe[1]);
}

ToolRun RunToolOnTerminal(const std::vector<std::string>& args) {
  int controller = -1, terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return ToolRun();
  return Run(args, {}, controller, terminal);
}

}  // namespace clitest
