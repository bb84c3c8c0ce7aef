// SPDX-License-Identifier: GPL-3.0-or-later
// A creature put together from its body parts as the games join them: each
// part's first point meets a point of the part it hangs from (the body's six
// points hold the head, thighs, upper arms and tail; each limb's second point
// holds the next), drawn in the order the games draw them for each facing.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <vector>

#include "document/body_points.h"

// The games' four facings, in the order of the frames of a part.
enum class CreatureFacing { Right = 0, Left = 1, Out = 2, Away = 3 };
constexpr int kCreatureFacings = 4;

struct CreaturePart {
  FrameList frames;
  PointTable points;  // one line per frame
  wxString name;      // the file's name without folder, as found
};

struct CreatureParts {
  std::map<char, CreaturePart> parts;  // by part letter
  std::vector<wxString> missing;       // "d04a (left shin)": parts looked for and not found
};

// "left shin" for 'd'; empty for a letter that is no part.
wxString BodyPartName(char letter);

// The other parts of the creature the body-part file at path belongs to
// (same species, life stage and breed slot), any case, any sprite format;
// the part at path itself is read too.
CreatureParts LoadCreatureParts(const wxString& partPath);
// True when the file is a body part with at least one sibling part beside it.
bool HasSiblingParts(const wxString& partPath);

// The frame of a part of frameCount frames that shows the standing pose in
// the facing; frameCount when the part has too few frames. The newer games
// keep four angles per facing (16 frames a set), the older ones four for each
// side and one each for out and away (10).
size_t StandingFrame(size_t frameCount, CreatureFacing facing);

struct PlacedPart {
  char letter = 0;
  wxRect rect;  // where its frame was drawn in the picture
};

struct CreaturePicture {
  wxImage image;  // RGBA, transparent around the creature; invalid when nothing could be placed
  std::vector<PlacedPart> placed;  // in drawing order
  std::vector<wxString> unplaced;  // parts found that could not be joined, with why
};

CreaturePicture AssembleCreature(const CreatureParts& parts, CreatureFacing facing);
