// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/sprite_document.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "document/frame_order.h"
#include "formats/container.h"
#include "formats/frame_image.h"
#include "formats/game_background.h"

// Holds an open sprite's frames, attachment points and undo history, and carries out the edits on
// them. Editing methods check their arguments and pass a change to Edit, which runs it on copies,
// swaps these in on success and stores the former state as an undo step. A points table that is
// not empty runs parallel to the frames, so inserting, deleting or reordering frames does the same
// to its lines. Each new state takes a number from nextState, and Undo and Redo bring back the
// number along with the content.
void SpriteDocument::Reset() {
  frames.clear();
  path.clear();
  format = SpriteFormat::S32;
  pixelFormat = PixelFormat16::RGB565;
  currentState = nextState++;
  MarkCurrentSaved();
  undoStack.clear();
  redoStack.clear();
  ClearPoints();
  ReleaseUnusedFrameMemory();
}

wxString SpriteDocument::DisplayName() const {
  if (path.empty()) return "Untitled";
  ContainerPath where;
  if (SplitContainerPath(path, where))
    return wxFileName(where.container).GetFullName() + wxString::FromUTF8(" \u203a ") + where.entry;
  return wxFileName(path).GetFullName();
}

Failure SpriteDocument::Load(const wxString& filePath, const LoadOptions& options, uint64_t* neededPixels) {
  // The file is read into a local result, so a failed load leaves the open document as it was.
  SpriteLoadResult result = LoadSpriteFile(filePath, options);
  // Passed on before the failure check, so the caller gets it for a refused file too.
  if (neededPixels) *neededPixels = result.neededPixels;
  if (!result.ok) return result.failure;
  frames = std::move(result.frames);
  path = filePath;
  format = result.format;
  pixelFormat = result.pixelFormat;
  currentState = nextState++;
  MarkCurrentSaved();
  undoStack.clear();
  redoStack.clear();
  ClearPoints();
  // Needs the new frames in place, since their sizes go into reading the points.
  points = LoadPointsBeside(filePath, FrameSizes(frames));
  // The baseline that PointsToSave later hands over together with the current points.
  savedPoints = points.frames;
  ReleaseUnusedFrameMemory();  // the frames of the file before
  return {};
}

bool SpriteDocument::LooksLikeBackground() const { return BackgroundTilesLayout(format, frames).has_value(); }

bool SpriteDocument::OpenAsOnePicture() {
  const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(format, frames);
  if (!layout) return false;
  wxImage picture = JoinBackgroundTiles(frames, *layout);
  if (!picture.IsOk()) return false;
  // Replaces the tiles directly instead of through Edit, so this adds no undo step and keeps the
  // state number. Both refusals come earlier, while the tiles are still intact.
  frames = {std::move(picture)};
  ClearPoints();
  ReleaseUnusedFrameMemory();
  return true;
}

template <typename Name, typename Change>
EditResult SpriteDocument::Edit(const Name& name, Change change) {
  try {
    // wxImage is reference counted, so this copies handles rather than pixels. The change works on
    // these copies, and the document stays untouched if it refuses or throws.
    FrameList nextFrames = frames;
    PointTable nextPoints = points.frames;
    if (!change(nextFrames, nextPoints)) return EditResult::Unchanged;
    // Pushed with empty lists because push_back and the copy of the name can throw; the old frames
    // are moved in only once the step exists.
    undoStack.push_back({FrameList(), currentState, wxString(name), PointTable()});
    // Nothing below allocates: the edit is made whole or not at all.
    HistoryStep& step = undoStack.back();
    step.frames = std::move(frames);
    step.points = std::move(points.frames);
    frames = std::move(nextFrames);
    points.frames = std::move(nextPoints);
  } catch (const std::bad_alloc&) {
    // A change may throw std::bad_alloc itself to report an image that found no memory; it ends
    // here with the document as before.
    return EditResult::OutOfMemory;
  }
  currentState = nextState++;
  // The redo steps led on from the state just left, so they no longer fit.
  redoStack.clear();
  // Each edit adds one step, so dropping one is enough to return to the limit.
  if (undoStack.size() > MaxUndoSteps) undoStack.pop_front();
  ReleaseUnusedFrameMemory();  // the redo steps and the oldest undo step
  return EditResult::Changed;
}

EditResult SpriteDocument::InsertFrames(const FrameList& images, int position) {
  if (images.empty()) return EditResult::Unchanged;
  const size_t perLine = points.layout.pointsPerLine;
  return Edit("Insert Frames", [&](FrameList& next, PointTable& nextPoints) {
    // A negative position appends, and one past the end is pulled back: 9 in a list of 4 becomes
    // 4.
    const size_t at = position < 0 ? next.size() : std::min(static_cast<size_t>(position), next.size());
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), images.begin(), images.end());
    if (!nextPoints.empty())
      nextPoints.insert(nextPoints.begin() + static_cast<std::ptrdiff_t>(at), images.size(), AttLine(perLine));
    return true;
  });
}

EditResult SpriteDocument::ReplaceFrame(size_t index, const wxImage& image) {
  if (index >= frames.size()) return EditResult::Unchanged;
  return Edit("Replace Frame Image", [&](FrameList& next, PointTable&) {
    wxImage replacement = image;
    // Giving the copy alpha makes its pixels its own first, so the caller's
    // image keeps its (alpha-less) data.
    if (replacement.IsOk() && !EnsureAlpha(replacement)) throw std::bad_alloc();
    next[index] = replacement;
    return true;
  });
}

namespace {

// The Edit menu's name for undoing or redoing a transform.
const wchar_t* TransformName(FrameTransform transform) {
  switch (transform) {
    case FrameTransform::FlipHorizontal: return L"Flip Horizontal";
    case FrameTransform::FlipVertical: return L"Flip Vertical";
    case FrameTransform::RotateClockwise: return L"Rotate 90\u00B0 Clockwise";
    case FrameTransform::RotateAnticlockwise: return L"Rotate 90\u00B0 Anticlockwise";
    case FrameTransform::Trim: return L"Trim";
    case FrameTransform::TrimCommon: return L"Trim to Common Bounds";
  }
  return L"Transform";
}

void SortUnique(std::vector<size_t>& indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

}  // namespace

EditResult SpriteDocument::DeleteFrames(std::vector<size_t> indices) {
  if (frames.empty()) return EditResult::Unchanged;
  // A repeated index must not take a second, different frame with it.
  SortUnique(indices);
  return Edit("Delete Frames", [&](FrameList& next, PointTable& nextPoints) {
    // From the highest index down, so the lower ones stay valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
      if (*it >= next.size()) continue;
      next.erase(next.begin() + static_cast<std::ptrdiff_t>(*it));
      // Erases the line at the same index as the frame, so later lines stay with their frames.
      if (!nextPoints.empty()) nextPoints.erase(nextPoints.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    return true;
  });
}

EditResult SpriteDocument::DuplicateFrames(std::vector<size_t> indices) {
  // The copies go right after the largest index, which must therefore be a
  // frame; an index list without a place for them is refused.
  if (frames.empty() || indices.empty()) return EditResult::Unchanged;
  SortUnique(indices);
  const size_t last = indices.back();
  // The list is sorted, so checking the largest index covers the others.
  if (last >= frames.size()) return EditResult::Unchanged;
  return Edit("Duplicate Frames", [&](FrameList& next, PointTable& nextPoints) {
    // The copies are collected first, because inserting into next would move the elements still to
    // be read.
    FrameList copies;
    copies.reserve(indices.size());
    for (size_t index : indices) copies.push_back(next[index]);
    // Duplicating 1 and 3 puts the copies at 4 and 5, the places SelectionAfterDuplicate works
    // out.
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(last + 1), copies.begin(), copies.end());
    if (!nextPoints.empty()) {
      PointTable lines;
      for (size_t index : indices) lines.push_back(nextPoints[index]);
      nextPoints.insert(nextPoints.begin() + static_cast<std::ptrdiff_t>(last + 1), lines.begin(), lines.end());
    }
    return true;
  });
}

EditResult SpriteDocument::ReorderFrames(const std::vector<size_t>& order, const wxString& stepName) {
  if (order.size() != frames.size()) return EditResult::Unchanged;
  return Edit(stepName, [&](FrameList& next, PointTable& nextPoints) {
    // Anything but a permutation would lose or repeat frames, or read past the end.
    std::vector<bool> seen(order.size(), false);
    bool identity = true;
    for (size_t i = 0; i < order.size(); ++i) {
      const size_t from = order[i];
      // With n entries, all below n and none repeated, each old index occurs exactly once, so
      // InOrder can read without checks of its own.
      if (from >= order.size() || seen[from]) return false;
      seen[from] = true;
      identity = identity && from == i;
    }
    // Returning false makes Edit answer Unchanged, so no empty undo step appears.
    if (identity) return false;
    next = InOrder(next, order);
    if (!nextPoints.empty()) nextPoints = InOrder(nextPoints, order);
    return true;
  });
}

EditResult SpriteDocument::ReplaceFrameWithFrames(size_t index, const FrameList& images) {
  if (index >= frames.size() || images.empty()) return EditResult::Unchanged;
  return Edit("Slice Into Frames", [&](FrameList& next, PointTable& nextPoints) {
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
    // One frame has left and images.size() arrive, so the points table gains one line fewer: four
    // images add three lines to the one already there.
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(index), images.begin(), images.end());
    // Each new frame starts with the points of the one it came from.
    if (!nextPoints.empty())
      nextPoints.insert(nextPoints.begin() + static_cast<std::ptrdiff_t>(index), images.size() - 1,
                        nextPoints[index]);
    return true;
  });
}

EditResult SpriteDocument::ApplyTint(std::vector<size_t> indices, const tint::TintValues& tint,
                                     const ProgressCallback& progress) {
  if (tint == tint::kNeutralTint) return EditResult::Unchanged;
  try {
    // Building the table can run out of memory before Edit is entered, which is why this overload
    // has its own try block.
    const FrameTint framesTint(tint, format, pixelFormat);
    return ApplyTint(std::move(indices), framesTint, progress);
  } catch (const std::bad_alloc&) {
    return EditResult::OutOfMemory;  // the tint's table
  }
}

EditResult SpriteDocument::ApplyTint(std::vector<size_t> indices, const FrameTint& tint,
                                     const ProgressCallback& progress) {
  if (tint.Values() == tint::kNeutralTint) return EditResult::Unchanged;
  SortUnique(indices);
  // With invalid frames removed here, an invalid result in the loop below can only mean a cancel
  // or a lack of memory.
  indices.erase(std::remove_if(indices.begin(), indices.end(),
                               [this](size_t k) { return k >= frames.size() || !frames[k].IsOk(); }),
                indices.end());
  if (indices.empty()) return EditResult::Unchanged;

  // Progress runs from 0 to n * 1000 over all frames. The products are formed
  // in 64 bits so a very tall frame or a huge selection cannot overflow.
  const size_t n = indices.size();
  // Caps at INT32_MAX instead of wrapping, as the callback takes int values.
  const auto toInt = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
  const int total = toInt(static_cast<int64_t>(n) * 1000);
  bool cancelled = false;
  const EditResult result = Edit("Apply TINT", [&](FrameList& next, PointTable&) {
    for (size_t i = 0; i < n; ++i) {
      const size_t k = indices[i];
      tint::TintRowProgress rowProgress;
      if (progress) {
        const wxString message = wxString::Format("Tinting frame %zu (%zu of %zu)", k, i + 1, n);
        rowProgress = [&, message, i](int rowsDone, int rowCount) {
          // Turns the rows done into thousandths of this frame. Halfway through the second of
          // three frames, progress is 1000 + 500 out of 3000. A frame without rows counts as done.
          const int64_t part = rowCount > 0 ? int64_t{rowsDone} * 1000 / rowCount : 1000;
          // The answer is kept outside the callback, because an invalid image alone would not tell
          // a cancel from a lack of memory.
          cancelled = !progress(toInt(static_cast<int64_t>(i) * 1000 + part), total, message);
          return !cancelled;
        };
      }
      wxImage image = tint.Apply(next[k], rowProgress);
      // Must come before the memory check below. Frames already tinted are dropped as well, since
      // they exist only in Edit's copies.
      if (cancelled) return false;
      // Without a cancel, no image means its pixels found no memory.
      if (!EnsureAlpha(image)) throw std::bad_alloc();
      next[k] = std::move(image);
    }
    return true;
  });
  return result;
}

EditResult SpriteDocument::TransformFrames(std::vector<size_t> indices, FrameTransform transform) {
  SortUnique(indices);
  indices.erase(std::remove_if(indices.begin(), indices.end(), [this](size_t k) { return k >= frames.size(); }),
                indices.end());
  return Edit(TransformName(transform), [&](FrameList& next, PointTable& nextPoints) {
    FrameList chosen;
    chosen.reserve(indices.size());
    for (size_t k : indices) chosen.push_back(next[k]);
    // Only the chosen frames take part, so a common trim unites their content and ignores the rest
    // of the document.
    const FrameList changed = TransformFrameList(chosen, transform);
    bool anyChange = false;
    for (size_t i = 0; i < chosen.size(); ++i) {
      // A valid frame that turned invalid found no memory; throwing abandons the whole edit rather
      // than keeping part of it.
      if (chosen[i].IsOk() && !changed[i].IsOk()) throw std::bad_alloc();
      // IsSameAs compares the shared data, not the pixels. A frame the trim handed back untouched
      // counts as unchanged, while a flip makes a new image and counts as a change even if it
      // looks the same.
      if (!changed[i].IsSameAs(chosen[i])) anyChange = true;
    }
    if (!anyChange) return false;
    // Taken from chosen, the frames before the transform, so it is the same rectangle
    // TransformFrameList used.
    const wxRect common = transform == FrameTransform::TrimCommon ? CommonContentBounds(chosen) : wxRect();
    for (size_t i = 0; i < indices.size(); ++i) {
      next[indices[i]] = changed[i];
      if (!nextPoints.empty())
        nextPoints[indices[i]] = TransformFramePoints(nextPoints[indices[i]], chosen[i], transform, common);
    }
    return true;
  });
}

// Moves one step between the two stacks: the live state goes to the back of `to` and the back of
// `from` becomes live. Undo and Redo are this same action with the stacks exchanged. `from` must
// not be empty, which both callers check. The name travels along because it describes the edit
// between the two states.
void SpriteDocument::StepAcross(std::deque<HistoryStep>& from, std::deque<HistoryStep>& to) {
  // The step's place is made first, so running out of memory loses nothing.
  to.push_back({FrameList(), currentState, from.back().name, PointTable()});
  HistoryStep& back = to.back();
  HistoryStep& step = from.back();
  back.frames = std::move(frames);
  back.points = std::move(points.frames);
  frames = std::move(step.frames);
  points.frames = std::move(step.points);
  // Restores the number this content had before, so undoing and then redoing ends on the same
  // number.
  currentState = step.state;
  from.pop_back();
}

bool SpriteDocument::Undo() {
  if (undoStack.empty()) return false;
  StepAcross(undoStack, redoStack);
  return true;
}

bool SpriteDocument::Redo() {
  if (redoStack.empty()) return false;
  StepAcross(redoStack, undoStack);
  return true;
}

void SpriteDocument::NameLastStep(const wxString& name) {
  if (!undoStack.empty()) undoStack.back().name = name;
}

void SpriteDocument::SetModified(bool value) {
  if (value) {
    // Only the saved marker changes; the current state and the undo history stay.
    savedState = kNoState;
  } else {
    MarkCurrentSaved();
  }
}

void SpriteDocument::MarkSaved(const wxString& savedPath, SpriteFormat savedFormat) {
  path = savedPath;
  format = savedFormat;
  // The undo history is kept, so edits made before saving can still be undone.
  MarkCurrentSaved();
  // Saving wrote the points beside the sprite, or found them there unchanged.
  if (HasPoints() && FormatKeepsPoints(savedFormat)) {
    points.path = AttPathFor(savedPath);
    // Later saves compare against these points. When the format does not keep points, the earlier
    // baseline and path stay in force.
    savedPoints = points.frames;
  }
}

void SpriteDocument::ClearPoints() {
  points = BodyPoints();
  savedPoints.clear();
}

EditResult SpriteDocument::MovePoint(size_t frame, size_t point, AttPoint to) {
  if (frame >= frames.size() || frame >= points.frames.size() || point >= points.frames[frame].size())
    return EditResult::Unchanged;
  return Edit("Move Point", [&](FrameList&, PointTable& nextPoints) {
    // Frames that share a set of points all receive the move, not just the one that was edited.
    const std::vector<size_t> shared = FramesSharingPoints(frame, frames.size(), points.layout);
    bool change = false;
    for (size_t f : shared) {
      // The target is limited to each frame's own size, so a shared point may end at different
      // places in frames of different sizes.
      const AttPoint clamped = ClampToFrame(to, frames[f].GetSize());
      change = change || nextPoints[f][point] != clamped;
      nextPoints[f][point] = clamped;
    }
    // False when every sharing frame already had the point there, so a move to the same spot
    // leaves no undo step.
    return change;
  });
}

std::vector<CompanionFile> SpriteDocument::PointsToSave(const wxString& savePath, SpriteFormat saveFormat) const {
  // Passes the current points with the last saved ones, and the old path with the new.
  return PointsCompanion(points.frames, points.layout, savedPoints, points.path, savePath, saveFormat);
}

EditResult SpriteDocument::TakeSavedFrames(FrameList saved, const wxString& stepName) {
  // Going through Edit keeps the frames from before the save available to Undo.
  const EditResult result = Edit(stepName, [&](FrameList& next, PointTable&) {
    next = std::move(saved);
    return true;
  });
  // Has to follow Edit, which gives the new frames their own state number; marking earlier would
  // mark the state just left.
  if (result == EditResult::Changed) MarkCurrentSaved();
  return result;
}
