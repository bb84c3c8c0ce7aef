// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/creature.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <climits>

#include "formats/registry.h"

namespace {

// Finds the body-part files that belong together, loads them with their points, and joins one
// standing frame of each into a picture. The joint table drives loading and placing: each part
// hangs from a parent placed earlier, so its order matters. Placing works in coordinates relative
// to the body and may go negative; the bounds are measured afterwards and everything is shifted
// into the image. Drawing then follows a separate order for the facing. Parts that cannot be
// loaded or joined are reported, and the rest are still used.
struct Joint {
  char letter;
  char parent;       // 0 for the body, which everything hangs from
  size_t parentPoint;  // the parent's point this part's first point meets
  const char* name;
};

// Parents come before their children.
constexpr Joint kJoints[] = {
    {'b', 0, 0, "body"},          {'a', 'b', 0, "head"},           {'c', 'b', 1, "left thigh"},
    {'f', 'b', 2, "right thigh"}, {'i', 'b', 3, "left upper arm"}, {'k', 'b', 4, "right upper arm"},
    {'m', 'b', 5, "tail root"},   {'d', 'c', 1, "left shin"},      {'g', 'f', 1, "right shin"},
    {'j', 'i', 1, "left forearm"}, {'l', 'k', 1, "right forearm"}, {'e', 'd', 1, "left foot"},
    {'h', 'g', 1, "right foot"},  {'n', 'm', 1, "tail tip"},       {'o', 'a', 2, "left ear"},
    {'p', 'a', 3, "right ear"},   {'q', 'a', 4, "hair"},
};

// The games' drawing order for each facing, back to front.
constexpr const char* kDrawOrder[kCreatureFacings] = {
    "mncdeijboaqpkfglh",  // right: the left side is the far side
    "mnfghklbpaqocdeij",  // left
    "mncijkfdglbehqopa",  // out of the screen: the head in front
    "cijaopqkfdglehbmn",  // away: the body in front, the tail over it
};

// Null also serves as the test for a letter that is no body part.
const Joint* FindJoint(char letter) {
  for (const Joint& joint : kJoints)
    if (joint.letter == letter) return &joint;
  return nullptr;
}

bool IsSpriteName(const wxString& name) {
  const FileFormat* format = FormatForPath(name);
  return format && format->caps.frames;
}

// The sibling of each letter: "<letter><rest of the stem>.<sprite extension>",
// the open file's own extension first.
std::map<char, wxString> FindSiblings(const wxString& partPath) {
  std::map<char, wxString> found;
  const wxFileName part(partPath);
  // Without a part letter there is no stem to match, so the folder is not searched.
  if (!BodyPartLetter(partPath)) return found;
  const wxString rest = part.GetName().Lower().Mid(1);
  const wxString ownExt = part.GetExt().Lower();
  // A bare file name has no folder part, so the current folder is searched.
  wxDir dir(part.GetPath().empty() ? wxString(".") : part.GetPath());
  if (!dir.IsOpened()) return found;
  wxString entry;
  for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&entry)) {
    const wxFileName name(entry);
    const wxString stem = name.GetName().Lower();
    // For b04a the rest is "04a", so a04a matches and a05a does not. Both stems are in lower case,
    // which makes the match independent of case.
    if (stem.length() != 4 || stem.Mid(1) != rest || !IsSpriteName(entry)) continue;
    const char letter = BodyPartLetter(entry);
    if (!FindJoint(letter)) continue;
    auto it = found.find(letter);
    // With b04a.c16 open, a04a.c16 replaces an a04a.s16 found earlier and is not replaced by one
    // found later. Between two foreign extensions the first one listed stays.
    if (it == found.end() || (name.GetExt().Lower() == ownExt && wxFileName(it->second).GetExt().Lower() != ownExt))
      found[letter] = wxFileName(part.GetPath(), entry).GetFullPath();
  }
  return found;
}

}  // namespace

wxString BodyPartName(char letter) {
  const Joint* joint = FindJoint(letter);
  return joint ? wxString(joint->name) : wxString();
}

bool HasSiblingParts(const wxString& partPath) {
  const char own = BodyPartLetter(partPath);
  if (!own) return false;
  const std::map<char, wxString> siblings = FindSiblings(partPath);
  // The file itself is normally among the results, so a non-empty map would prove nothing; a
  // different letter is needed.
  return std::any_of(siblings.begin(), siblings.end(), [own](const auto& s) { return s.first != own; });
}

CreatureParts LoadCreatureParts(const wxString& partPath) {
  CreatureParts result;
  const std::map<char, wxString> siblings = FindSiblings(partPath);
  const wxString rest = wxFileName(partPath).GetName().Lower().Mid(1);
  // One ear or hair file is enough to expect all three, so the absent ones are then listed as
  // missing.
  const bool village = siblings.count('o') || siblings.count('p') || siblings.count('q');
  for (const Joint& joint : kJoints) {
    const wxString stem = wxString(joint.letter) + rest;
    auto it = siblings.find(joint.letter);
    if (it == siblings.end()) {
      // Ears and hair belong only to the games that have them.
      if (village || (joint.letter < 'o')) result.missing.push_back(stem + " (" + joint.name + ")");
      continue;
    }
    LoadOptions options;
    options.maxPixels = uint64_t{1} << 26;  // far more than any body part
    SpriteLoadResult loaded = LoadSpriteFile(it->second, options);
    if (!loaded.ok) {
      result.missing.push_back(stem + " (" + joint.name + "): " + loaded.Text());
      continue;
    }
    CreaturePart part;
    // The points must be read before the next line moves the frames away, since their sizes are
    // needed here.
    part.points = LoadPointsBeside(it->second, FrameSizes(loaded.frames)).frames;
    part.frames = std::move(loaded.frames);
    part.name = wxFileName(it->second).GetFullName();
    result.parts[joint.letter] = std::move(part);
  }
  return result;
}

size_t StandingFrame(size_t frameCount, CreatureFacing facing) {
  const size_t f = static_cast<size_t>(facing);
  // In sets of 16, Away (3) gives frame 12. In the 10-frame layout, Right and Left give 0 and 4,
  // Out 6 + 2 = 8 and Away 9. Multiples of 16 are tested first because they would also pass the
  // second test. Returning frameCount is one past the last frame, which AssembleCreature detects.
  if (frameCount >= 16 && frameCount % 16 == 0) return 4 * f;
  if (frameCount >= 10) return f < 2 ? 4 * f : 6 + f;
  return frameCount;
}

CreaturePicture AssembleCreature(const CreatureParts& parts, CreatureFacing facing) {
  CreaturePicture picture;
  struct Placed {
    const wxImage* frame = nullptr;
    const AttLine* points = nullptr;
    wxPoint at;
  };
  std::map<char, Placed> placed;
  // Parents come first in kJoints, so a parent not in placed by now will not appear later.
  for (const Joint& joint : kJoints) {
    auto it = parts.parts.find(joint.letter);
    if (it == parts.parts.end()) continue;
    const CreaturePart& part = it->second;
    const wxString label = part.name + " (" + joint.name + ")";
    const size_t frame = StandingFrame(part.frames.size(), facing);
    if (frame >= part.frames.size() || !part.frames[frame].IsOk()) {
      picture.unplaced.push_back(label + wxString::Format(": no frame %zu", frame));
      continue;
    }
    Placed here{&part.frames[frame], frame < part.points.size() ? &part.points[frame] : nullptr, wxPoint()};
    if (joint.parent) {
      auto parent = placed.find(joint.parent);
      // Failure passes down the chain: without the left thigh, the shin is not placed, and so
      // neither is the foot.
      if (parent == placed.end()) {
        picture.unplaced.push_back(label + ": the part it joins is missing");
        continue;
      }
      const AttLine* parentPoints = parent->second.points;
      if (!here.points || here.points->empty() || !parentPoints || parentPoints->size() <= joint.parentPoint) {
        picture.unplaced.push_back(label + ": no attachment points");
        continue;
      }
      const AttPoint meet = (*parentPoints)[joint.parentPoint];
      const AttPoint own = here.points->front();
      // With the parent at (0, 0), its point at (20, 30) and this part's first point at (5, 4),
      // the part's corner goes to (15, 26), where both points coincide.
      here.at = parent->second.at + wxPoint(meet.x - own.x, meet.y - own.y);
    }
    placed[joint.letter] = here;
  }
  if (placed.empty()) return picture;

  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto& [letter, p] : placed) {
    left = std::min(left, p.at.x);
    top = std::min(top, p.at.y);
    right = std::max(right, p.at.x + p.frame->GetWidth());
    bottom = std::max(bottom, p.at.y + p.frame->GetHeight());
  }
  const int width = right - left, height = bottom - top;
  // The product is taken in 64 bits so that it cannot overflow before the limit is tested. On this
  // return the image stays invalid, but unplaced keeps its reasons.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (int64_t{1} << 26)) return picture;
  wxImage image(width, height, true);
  image.InitAlpha();
  // The picture must start fully transparent, because the blending below reads the alpha already
  // there.
  std::fill(image.GetAlpha(), image.GetAlpha() + static_cast<size_t>(width) * height, 0);
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  for (const char* letter = kDrawOrder[static_cast<int>(facing)]; *letter; ++letter) {
    auto it = placed.find(*letter);
    if (it == placed.end()) continue;
    const wxImage& frame = *it->second.frame;
    // Shifts the part so that the leftmost and topmost edges land on 0: with left = -10, a part at
    // x = -10 is drawn at column 0.
    const wxPoint at = it->second.at - wxPoint(left, top);
    picture.placed.push_back({*letter, wxRect(at, frame.GetSize())});
    const unsigned char* src = frame.GetData();
    const unsigned char* srcAlpha = frame.HasAlpha() ? frame.GetAlpha() : nullptr;
    for (int y = 0; y < frame.GetHeight(); ++y) {
      for (int x = 0; x < frame.GetWidth(); ++x) {
        const size_t s = static_cast<size_t>(y) * frame.GetWidth() + x;
        const size_t d = static_cast<size_t>(at.y + y) * width + (at.x + x);
        const unsigned a = srcAlpha ? srcAlpha[s] : 255;
        // Skipping these pixels also keeps out at 1 or more, so the division below is never by
        // zero.
        if (a == 0) continue;
        // Source over what is already there.
        const unsigned under = alpha[d] * (255 - a) / 255;
        // For a = 128 over an opaque pixel, under is 127 and out is 255; colour 200 over 100 gives
        // (25600 + 12700 + 127) / 255 = 150. Adding out / 2 rounds to the nearest value.
        const unsigned out = a + under;
        for (int c = 0; c < 3; ++c)
          rgb[3 * d + c] = static_cast<unsigned char>((src[3 * s + c] * a + rgb[3 * d + c] * under + out / 2) / out);
        alpha[d] = static_cast<unsigned char>(out);
      }
    }
  }
  picture.image = image;
  return picture;
}
