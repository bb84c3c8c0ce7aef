// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built tessaloom-cli as a child process, without a display, and
// collects what it printed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace clitest {

struct ToolRun {
  int exitCode = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// env entries replace (or, with an empty value, remove) the variables the
// child inherits. DISPLAY and WAYLAND_DISPLAY are always removed.
ToolRun RunTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// The same, with standard error on a pseudo-terminal, as in an interactive
// shell; err is what the terminal received.
ToolRun RunToolOnTerminal(const std::vector<std::string>& args);

}  // namespace clitest
