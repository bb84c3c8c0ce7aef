// SPDX-License-Identifier: GPL-3.0-or-later
// The processor check runs as the first code of each program; these tests
// start the real programs without a display, so only the check's own output
// counts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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

namespace {

// On a processor without AVX2 (qemu's user-mode Nehalem) the check follows
// the build: a build for x86-64-v3 refuses with the message, the default one
// starts.
TEST(ProcessorCheck, OnAProcessorWithoutAvx2TheCheckFollowsTheBuild) {
#if defined(TESSALOOM_SANITIZED)
  GTEST_SKIP() << "sanitized programs do not run under the emulator";
#endif
  if (std::system("command -v qemu-x86_64 >/dev/null 2>&1") != 0) GTEST_FAIL() << "qemu-x86_64 is missing";
  const Program nehalem{"tessaloom-cli on Nehalem",
                        std::string("qemu-x86_64 -cpu Nehalem '") + TESSALOOM_CLI + "' --version"};
  const RunResult result = RunProgram(nehalem, nullptr);
#if defined(TESSALOOM_REQUIRES_X86_64_V3)
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kMessage);
#else
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("AVX2"), std::string::npos) << result.output;
#endif
  // The forcing variable still forces the message.
  const RunResult forced = RunProgram(nehalem, "1");
  EXPECT_EQ(forced.exitCode, 1);
  EXPECT_EQ(forced.output, kMessage);
}

}  // namespace
