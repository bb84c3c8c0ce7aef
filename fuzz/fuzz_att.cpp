// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through ReadAtt: a result, never a crash, hang or runaway
// allocation. Every line holds the part's number of points, and what reads
// cleanly writes back to the same points.
#include <wx/gdicmn.h>

#include "formats/att.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  for (const std::vector<size_t>& allowed : {std::vector<size_t>{}, AttPointCounts('a')}) {
    AttReadResult read = ReadAtt(data, size, allowed);
    for (const AttLine& line : read.att.lines)
      if (line.size() != read.att.pointsPerLine) __builtin_trap();
    if (read.report.count > 0 && AttReportText(read.report, "x.att").empty()) __builtin_trap();
    CheckAttAgainstFrames(read.att, std::vector<wxSize>(3, wxSize(8, 8)), read.report);
    if (read.report.count > 0 || read.att.lines.empty()) continue;
    const std::vector<uint8_t> out = WriteAtt(read.att);
    AttReadResult again = ReadAtt(out.data(), out.size(), allowed);
    if (again.report.count != 0 || again.att.lines != read.att.lines) __builtin_trap();
  }
  return 0;
}
