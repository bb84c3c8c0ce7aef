// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/att.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>

namespace {

// Turns the text of an attachment file into points per frame and back, and finds that file beside
// a sprite. ReadAtt splits the bytes into lines, decides where the trailing notes begin and parses
// the non-blank lines above them, keeping an entry even for a damaged line. CheckAttAgainstFrames
// needs the sprite's frame sizes, so it runs afterwards and can add to the same report, which
// AttReportText puts into words. WriteAtt rebuilds the bytes from the parsed lines and the notes.
// The path functions at the end ignore case when looking for an existing file.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// One line of the file between its line breaks.
struct RawLine {
  // Offsets into the file's bytes: the text is [begin, end), and the next line begins at `after`.
  size_t begin = 0;
  size_t end = 0;   // one past the last byte before the break
  size_t after = 0; // one past the break
};

// Breaks on LF, CR LF or a lone CR. Only the first break sets `crlf`; without one the caller's
// value stands. "1 2\r\n3 4" gives {0, 3, 5} and {5, 8, 8}.
std::vector<RawLine> SplitLines(const uint8_t* data, size_t size, bool& crlf, bool& sawBreak) {
  std::vector<RawLine> lines;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != '\n' && data[i] != '\r') continue;
    RawLine line{start, i, i + 1};
    const bool pair = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
    if (pair) line.after = i + 2;
    if (!sawBreak) {
      crlf = pair;
      sawBreak = true;
    }
    lines.push_back(line);
    start = line.after;
    // The loop's ++i then lands on line.after, so the LF of a pair is not taken for a second
    // break.
    i = line.after - 1;
  }
  // A last line without a break still counts; a file ending in a break gets no extra empty line.
  if (start < size) lines.push_back({start, size, size});
  return lines;
}

// The first byte of the line that is not a space or tab; end when none.
size_t FirstVisible(const uint8_t* data, const RawLine& line) {
  size_t p = line.begin;
  while (p < line.end && IsBlank(data[p])) ++p;
  return p;
}

// Judges by the first visible byte alone, so a damaged "12 x" stays among the frames' lines
// instead of passing into the notes.
bool LooksNumeric(const uint8_t* data, const RawLine& line) {
  const size_t p = FirstVisible(data, line);
  return p < line.end && (IsDigit(data[p]) || data[p] == '-');
}

// The numbers of a line, or false when it holds anything else, an odd count
// or more than any part has.
bool ParseNumbers(const uint8_t* data, const RawLine& line, std::vector<int>& numbers) {
  // After a false return this may hold the numbers read before the bad one; ReadAtt uses them only
  // when the line is ok.
  numbers.clear();
  size_t p = line.begin;
  for (;;) {
    while (p < line.end && IsBlank(data[p])) ++p;
    if (p >= line.end) break;
    const bool negative = data[p] == '-';
    if (negative) ++p;
    size_t digits = 0;
    long value = 0;
    while (p < line.end && IsDigit(data[p])) {
      if (++digits > 9) return false;  // no frame is that large, and it keeps the value in range
      value = value * 10 + (data[p] - '0');
      ++p;
    }
    // Refuses a lone "-", and a number with anything but a blank behind it, such as "1.5" or
    // "12x".
    if (digits == 0 || (p < line.end && !IsBlank(data[p]))) return false;
    if (numbers.size() >= 2 * kMaxAttPoints) return false;
    numbers.push_back(static_cast<int>(negative ? -value : value));
  }
  return !numbers.empty() && numbers.size() % 2 == 0;
}

}  // namespace

// Folder, extension and case play no part: "A04A.C16" is reduced to "a04a" and gives 'a'.
char BodyPartLetter(const wxString& path) {
  const wxString name = wxFileName(path).GetName().Lower();
  if (name.length() != 4) return 0;
  const wxUniChar part = name[0], species = name[1], stage = name[2], slot = name[3];
  if (part < 'a' || part > 'q') return 0;
  if (species < '0' || species > '7' || stage < '0' || stage > '9') return 0;
  if (!((slot >= 'a' && slot <= 'z') || (slot >= '0' && slot <= '9'))) return 0;
  return static_cast<char>(part.GetValue());
}

// The order matters: ReadAtt falls back on the first count when no line settles which one applies.
std::vector<size_t> AttPointCounts(char partLetter) {
  if (partLetter == 'a') return {2, 5};  // neck and mouth; then ears and hair in the later games
  if (partLetter == 'b') return {6};     // head, thighs, upper arms, tail root
  if (partLetter == 'q') return {1};     // hair: where it sits on the head
  if (partLetter >= 'c' && partLetter <= 'p') return {2};  // limbs and ears: start and end
  return {};
}

AttReadResult ReadAtt(const uint8_t* data, size_t size, const std::vector<size_t>& allowedCounts) {
  AttReadResult result;
  AttFile& att = result.att;
  if (size > kMaxAttBytes) {
    AttFault fault;
    fault.problem = AttProblem::TooLarge;
    result.report.Add(fault);
    att.pointsPerLine = allowedCounts.empty() ? 0 : allowedCounts.front();
    return result;
  }
  bool sawBreak = false;
  const std::vector<RawLine> raw = SplitLines(data, size, att.crlf, sawBreak);

  // The notes, if any, follow the last line of numbers; a stray word between
  // lines of numbers is a damaged line.
  size_t lastNumeric = raw.size();
  // Searches from the end; lastNumeric stays raw.size() when no line starts like a number, and the
  // whole file is then notes without any frame lines.
  for (size_t i = raw.size(); i-- > 0;) {
    if (LooksNumeric(data, raw[i])) {
      lastNumeric = i;
      break;
    }
  }
  // Starts past the last line's break, because WriteAtt ends each line with its own before
  // appending the notes.
  const size_t trailerStart = lastNumeric == raw.size() ? 0 : raw[lastNumeric].after;
  for (size_t p = trailerStart; p < size; ++p) {
    if (!IsBlank(data[p]) && data[p] != '\r' && data[p] != '\n') {
      // Kept from trailerStart, with any blank lines ahead of the first word; a tail of nothing
      // but blanks and breaks is dropped.
      att.trailer.assign(reinterpret_cast<const char*>(data) + trailerStart, size - trailerStart);
      break;
    }
  }

  // Every line with something on it up to the notes is the line of one frame.
  struct Parsed {
    bool ok = false;
    std::vector<int> numbers;
  };
  std::vector<Parsed> parsed;
  const size_t lineEnd = lastNumeric == raw.size() ? 0 : lastNumeric + 1;
  for (size_t i = 0; i < lineEnd; ++i) {
    // Skipped lines take no index, so blank lines do not shift later points to other frames.
    if (FirstVisible(data, raw[i]) >= raw[i].end) continue;  // blank
    Parsed line;
    line.ok = ParseNumbers(data, raw[i], line.numbers);
    parsed.push_back(std::move(line));
  }

  // The first readable line decides. With {2, 5} allowed, 5 points there set 5 for the whole file;
  // 3 points leave 2, and that line is itself reported below.
  size_t expected = allowedCounts.empty() ? 0 : allowedCounts.front();
  for (const Parsed& line : parsed) {
    if (!line.ok) continue;
    const size_t count = line.numbers.size() / 2;
    if (allowedCounts.empty() || std::find(allowedCounts.begin(), allowedCounts.end(), count) != allowedCounts.end())
      expected = count;
    break;
  }
  att.pointsPerLine = expected;

  att.lines.reserve(parsed.size());
  for (size_t i = 0; i < parsed.size(); ++i) {
    AttLine points(expected);
    AttFault fault;
    fault.line = i;
    if (!parsed[i].ok) {
      fault.problem = AttProblem::NotNumbers;
      result.report.Add(fault);
    } else {
      const std::vector<int>& numbers = parsed[i].numbers;
      const size_t count = numbers.size() / 2;
      // Surplus points are dropped and missing ones stay at (0, 0), so each entry has exactly
      // `expected` points.
      for (size_t k = 0; k < std::min(count, expected); ++k) points[k] = {numbers[2 * k], numbers[2 * k + 1]};
      if (count != expected) {
        fault.problem = AttProblem::WrongPointCount;
        fault.count = count;
        fault.expected = expected;
        result.report.Add(fault);
      }
    }
    att.lines.push_back(std::move(points));
  }
  return result;
}

// 16 lines serve 192 frames as 12 sets. Equal counts give false here; the caller tests for those
// itself.
bool AttLinesRepeat(size_t lines, size_t frames) {
  return (lines == 16 || lines == 10) && frames > lines && frames % lines == 0;
}

void CheckAttAgainstFrames(const AttFile& att, const std::vector<wxSize>& frameSizes, AttReport& report) {
  const size_t lines = att.lines.size(), frames = frameSizes.size();
  const bool fits = lines == frames || AttLinesRepeat(lines, frames);
  if (!fits) {
    AttFault fault;
    fault.problem = AttProblem::LineCount;
    fault.count = lines;
    fault.expected = frames;
    report.Add(fault);
  }
  // Keeps f % lines below from dividing by zero.
  if (lines == 0) return;
  for (size_t f = 0; f < frames; ++f) {
    const size_t l = fits ? f % lines : f;
    if (l >= lines) break;
    const wxSize frame = frameSizes[f];
    for (size_t k = 0; k < att.lines[l].size(); ++k) {
      const AttPoint p = att.lines[l][k];
      // The (0, 0) of a damaged line lies inside any frame that has pixels, so it is not reported
      // again here.
      if (p.x >= 0 && p.y >= 0 && p.x < frame.x && p.y < frame.y) continue;
      AttFault fault;
      fault.problem = AttProblem::PointOutside;
      // The frame's index, not the line's: a bad point in a repeated line is reported for each
      // frame that uses it.
      fault.line = f;
      fault.point = k;
      fault.at = p;
      fault.frameSize = frame;
      report.Add(fault);
    }
  }
}

// Spacing is made uniform and blank lines between frames are not restored; only the trailer
// returns byte for byte.
std::vector<uint8_t> WriteAtt(const AttFile& att) {
  std::string text;
  for (const AttLine& line : att.lines) {
    for (const AttPoint& p : line) {
      text += std::to_string(p.x);
      text += ' ';
      text += std::to_string(p.y);
      text += ' ';
    }
    text += att.crlf ? "\r\n" : "\n";
  }
  text += att.trailer;
  return std::vector<uint8_t>(text.begin(), text.end());
}

wxString AttReportText(const AttReport& report, const wxString& fileName) {
  if (report.count == 0) return wxString();
  const AttFault& i = report.first;
  wxString text;
  switch (i.problem) {
    case AttProblem::None: break;
    case AttProblem::TooLarge:
      text = wxString::Format("%s is too large to be an attachment file; its points were not read.", fileName);
      break;
    case AttProblem::NotNumbers:
      text = wxString::Format("In %s, the line of frame %zu is not pairs of whole numbers.", fileName, i.line);
      break;
    case AttProblem::WrongPointCount:
      text = wxString::Format("In %s, the line of frame %zu has %zu %s where this part has %zu.", fileName, i.line,
                              i.count, i.count == 1 ? "point" : "points", i.expected);
      break;
    case AttProblem::LineCount:
      text = wxString::Format("%s has %zu %s of points for %zu frames.", fileName, i.count,
                              i.count == 1 ? "line" : "lines", i.expected);
      break;
    case AttProblem::PointOutside:
      text = wxString::Format("In %s, point %zu of frame %zu (%d, %d) lies outside the %d x %d frame.", fileName,
                              i.point, i.line, i.at.x, i.at.y, i.frameSize.x, i.frameSize.y);
      break;
  }
  // The count includes the problem already described, so 3 reads as "2 more".
  if (report.count == 2) text += " There is 1 more problem.";
  if (report.count > 2) text += wxString::Format(" There are %zu more problems.", report.count - 1);
  return text;
}

// The exact name wins over one differing only in case, and spares a scan of the folder.
wxString FindFileAnyCase(const wxString& folder, const wxString& name) {
  const wxString exact = wxFileName(folder, name).GetFullPath();
  if (wxFileName::FileExists(exact)) return exact;
  // An empty folder means the current directory, while the path returned stays relative.
  wxDir dir(folder.empty() ? wxString(".") : folder);
  if (!dir.IsOpened()) return wxString();
  wxString entry;
  for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&entry)) {
    if (entry.CmpNoCase(name) == 0) return wxFileName(folder, entry).GetFullPath();
  }
  return wxString();
}

wxString FindAttBeside(const wxString& spritePath) {
  const wxFileName sprite(spritePath);
  return FindFileAnyCase(sprite.GetPath(), sprite.GetName() + ".att");
}

wxString AttPathFor(const wxString& spritePath) {
  const wxString found = FindAttBeside(spritePath);
  // Reusing the name found avoids creating a second file that differs only in case.
  if (!found.empty()) return found;
  wxFileName name(spritePath);
  const wxString ext = name.GetExt();
  // "C16" gives "ATT"; "c16" and mixed case give "att". An extension without letters equals both
  // its upper and lower forms, so the last test sends it to "att".
  name.SetExt(!ext.empty() && ext == ext.Upper() && ext != ext.Lower() ? "ATT" : "att");
  return name.GetFullPath();
}
