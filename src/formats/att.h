// SPDX-License-Identifier: GPL-3.0-or-later
// Attachment files: the text file beside each body-part sprite of a creature
// that gives, for every frame, the points where the part joins the others.
// One line per frame, pairs of whole numbers (x y), each followed by a space.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AttPoint {
  int x = 0;
  int y = 0;
  bool operator==(const AttPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const AttPoint& other) const { return !(*this == other); }
};

// The points of one frame, in the file's order.
using AttLine = std::vector<AttPoint>;

struct AttFile {
  std::vector<AttLine> lines;
  size_t pointsPerLine = 0;
  bool crlf = true;     // how its lines end; a new file ends them as the games' own files do
  std::string trailer;  // notes some files carry after the numbers, kept as they are
};

// What can be wrong with an attachment file; the sprite opens regardless.
enum class AttProblem {
  None,
  TooLarge,         // far larger than any creature's file
  NotNumbers,       // line: not pairs of whole numbers
  WrongPointCount,  // line, count, expected
  LineCount,        // count (lines), expected (frames)
  PointOutside,     // line (frame), point, x, y, and the frame's size
};

struct AttFault {
  AttProblem problem = AttProblem::None;
  size_t line = 0;
  size_t point = 0;
  size_t count = 0;
  size_t expected = 0;
  AttPoint at;
  wxSize frameSize;
  explicit operator bool() const { return problem != AttProblem::None; }
};

// The first problem found and how many there were in all.
struct AttReport {
  AttFault first;
  size_t count = 0;
  void Add(const AttFault& fault) {
    if (count++ == 0) first = fault;
  }
};

struct AttReadResult {
  AttFile att;
  AttReport report;
};

// Larger than this is no attachment file (a head of 192 frames is ~6 KB).
constexpr size_t kMaxAttBytes = size_t{1} << 20;
// More points on one line than any part has, and then some.
constexpr size_t kMaxAttPoints = 32;

// The part letter of a creature's body-part file name ("a04a.c16" is a
// head: 'a'), in lower case; 0 when the name is not one.
char BodyPartLetter(const wxString& path);

// How many points a part of that letter has; empty when the letter is no
// part. A head has 2 (the older games, and the newer ones' own tools) or 5.
std::vector<size_t> AttPointCounts(char partLetter);

// Reads the lines. With `allowedCounts` empty, every line must hold as many
// points as the first. A damaged line reads as points at (0, 0), so lines
// still match frames; every problem is added to the report.
AttReadResult ReadAtt(const uint8_t* data, size_t size, const std::vector<size_t>& allowedCounts);

// True when the frames are whole sets of the lines: the games reuse the
// lines of one set of poses (16 in the newer games, 10 in the older) for
// each of a head's expressions and a body's stages of pregnancy.
bool AttLinesRepeat(size_t lines, size_t frames);

// Adds to the report a line count that fits no frame count and every point
// outside its frame. The lines fit when there is one per frame, or when the
// frames are whole sets of them (the games reuse a head's lines for each
// expression, a body's for each stage of pregnancy).
void CheckAttAgainstFrames(const AttFile& att, const std::vector<wxSize>& frameSizes, AttReport& report);

// The file as the games lay it out: "x y x y " per line, lines ended as
// att.crlf says, then the trailer.
std::vector<uint8_t> WriteAtt(const AttFile& att);

// The report's one message, naming the file: its first problem and how many
// more there are.
wxString AttReportText(const AttReport& report, const wxString& fileName);

// The file named `name` in `folder`, in whatever case it was written (the
// games' files come from Windows); empty when there is none.
wxString FindFileAnyCase(const wxString& folder, const wxString& name);

// The attachment file standing beside the sprite, any case; empty when none.
wxString FindAttBeside(const wxString& spritePath);
// Where a sprite's attachment file goes: the one already there, else the
// sprite's name with ".att" in the case of the sprite's extension.
wxString AttPathFor(const wxString& spritePath);
