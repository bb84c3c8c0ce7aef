// SPDX-License-Identifier: GPL-3.0-or-later
// The processor check runs as the first code of each program; these tests
// start the real programs without a display, so only the check's own output
// counts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct RunResult {
  int exitCode;
  std::string output;
};

// Each program with arguments that make it end quickly once it runs.
struct Program {
  const char* name;
  std::string command;
};

const Program kPrograms[] = {
    {"editor", std::string("'") + TESSALOOM_EXE + "'"},
    {"tessaloom-cli", std::string("'") + TESSALOOM_CLI + "' --version"},
    {"tessaloom-thumbnailer", std::string("'") + TESSALOOM_THUMBNAILER + "'"},
};

// Runs the program with the forcing variable set to value (or unset), without
// a display, and collects stdout and stderr.
RunResult RunProgram(const Program& program, const char* value) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY ";
  command +=
      value ? std::string("CREATURES_CPUCHECK_FORCE_FAIL='") + value + "' " : "-u CREATURES_CPUCHECK_FORCE_FAIL ";
  command += program.command + " 2>&1";
  RunResult result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const char kMessage[] =
    "This version of Tessaloom needs a processor with AVX2 (most PCs from 2013 onward).\n"
    "Please download the compatibility version from https://tessaloom.orvalde.org/download/compat.\n"
    "\n"
    "Open the download page?\n";

}  // namespace

TEST(ProcessorCheck, ForcedFailureExitsWithOneAndExplainsInEveryProgram) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    RunResult result = RunProgram(program, "1");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, kMessage);
  }
}

TEST(ProcessorCheck, OtherValuesOfTheVariableHaveNoEffect) {
  // The machines running this suite have AVX2, so the check passes and the
  // programs go on: the editor fails for want of a display, the tool prints
  // its version, the thumbnailer its usage; none shows the message.
  for (const Program& program : kPrograms) {
    for (const char* value : {"0", "11", "", static_cast<const char*>(nullptr)}) {
      SCOPED_TRACE(std::string(program.name) + " " + (value ? value : "(unset)"));
      RunResult result = RunProgram(program, value);
      EXPECT_NE(result.exitCode, 1);
      EXPECT_EQ(result.output.find("AVX2"), std::string::npos) << result.output;
    }
  }
}
