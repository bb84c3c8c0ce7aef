// The processor check runs as the first code of the process; these tests start
// the real program without a display, so only the check's own output counts.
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

// Runs the program with the forcing variable set to value (or unset), without
// a display, and collects stdout and stderr.
RunResult RunProgram(const char* value) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY ";
  command +=
      value ? std::string("CREATURES_CPUCHECK_FORCE_FAIL='") + value + "' " : "-u CREATURES_CPUCHECK_FORCE_FAIL ";
  command += std::string("'") + TESSALOOM_EXE + "' 2>&1";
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

TEST(ProcessorCheck, ForcedFailureExitsWithOneAndExplains) {
  RunResult result = RunProgram("1");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kMessage);
}

TEST(ProcessorCheck, OtherValuesOfTheVariableHaveNoEffect) {
  // The machines running this suite have AVX2, so the check passes and the
  // program goes on to fail for want of a display, without the message.
  for (const char* value : {"0", "11", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(value ? value : "(unset)");
    RunResult result = RunProgram(value);
    EXPECT_NE(result.exitCode, 1);
    EXPECT_EQ(result.output.find("AVX2"), std::string::npos) << result.output;
  }
}
