// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/sprite_document.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "formats/container.h"
#include "formats/frame_image.h"
#include "formats/game_background.h"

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

bool SpriteDocument::Load(const wxString& filePath, wxString& error, const LoadOptions& options,
                          uint64_t* neededPixels) {
  SpriteLoadResult result = LoadSpriteFile(filePath, options);
  if (neededPixels) *neededPixels = result.neededPixels;
  if (!result.ok) {
    error = result.error;
    return false;
  }
  frames = std::move(result.frames);
  path = filePath;
  format = result.format;
  pixelFormat = result.pixelFormat;
  currentState = nextState++;
  MarkCurrentSaved();
  undoStack.clear();
  redoStack.clear();
  ClearPoints();
  points = LoadPointsBeside(filePath, FrameSizes(frames));
  savedPoints = points.frames;
  ReleaseUnusedFrameMemory();  // the frames of the file before
  return true;
}

bool SpriteDocument::LooksLikeBackground() const { return BackgroundTilesLayout(format, frames).has_value(); }

bool SpriteDocument::OpenAsOnePicture() {
  const std::optional<BackgroundLayout> layout = BackgroundTilesLayout(format, frames);
  if (!layout) return false;
  wxImage picture = JoinBackgroundTiles(frames, *layout);
  if (!picture.IsOk()) return false;
  frames = {std::move(picture)};
  ClearPoints();
  ReleaseUnusedFrameMemory();
  return true;
}

void SpriteDocument::PushUndoSnapshot(const wxString& name) {
  undoStack.push_back({frames, currentState, name, points.frames});
  currentState = nextState++;
  redoStack.clear();
  if (undoStack.size() > MaxUndoSteps) undoStack.erase(undoStack.begin());
  ReleaseUnusedFrameMemory();  // the redo steps and the oldest undo step
}

bool SpriteDocument::InsertFrames(const FrameList& images, int position) {
  if (images.empty()) return false;
  PushUndoSnapshot("Insert Frames");
  const size_t at = position < 0 ? frames.size() : std::min(static_cast<size_t>(position), frames.size());
  frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(at), images.begin(), images.end());
  if (HasPoints())
    points.frames.insert(points.frames.begin() + static_cast<std::ptrdiff_t>(at), images.size(),
                         AttLine(points.layout.pointsPerLine));
  return true;
}

bool SpriteDocument::ReplaceFrame(size_t index, const wxImage& image) {
  if (index >= frames.size()) return false;
  PushUndoSnapshot("Replace Frame Image");
  wxImage replacement = image;
  // InitAlpha makes the pixels exclusive first, so the caller's image keeps
  // its own (alpha-less) data.
  if (replacement.IsOk() && !replacement.HasAlpha()) replacement.InitAlpha();
  frames[index] = replacement;
  return true;
}

namespace {

// The Edit menu's name for undoing or redoing a transform.
wxString TransformName(FrameTransform transform) {
  switch (transform) {
    case FrameTransform::FlipHorizontal: return "Flip Horizontal";
    case FrameTransform::FlipVertical: return "Flip Vertical";
    case FrameTransform::RotateClockwise: return L"Rotate 90\u00B0 Clockwise";
    case FrameTransform::RotateAnticlockwise: return L"Rotate 90\u00B0 Anticlockwise";
    case FrameTransform::Trim: return "Trim";
    case FrameTransform::TrimCommon: return "Trim to Common Bounds";
  }
  return "Transform";
}

void SortUnique(std::vector<size_t>& indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

}  // namespace

bool SpriteDocument::DeleteFrames(std::vector<size_t> indices) {
  if (frames.empty()) return false;
  PushUndoSnapshot("Delete Frames");
  // A repeated index must not take a second, different frame with it.
  SortUnique(indices);
  // From the highest index down, so the lower ones stay valid.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    if (*it >= frames.size()) continue;
    frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(*it));
    if (HasPoints()) points.frames.erase(points.frames.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  return true;
}

bool SpriteDocument::DuplicateFrames(std::vector<size_t> indices) {
  // The copies go right after the largest index, which must therefore be a
  // frame; an index list without a place for them is refused.
  if (frames.empty() || indices.empty()) return false;
  SortUnique(indices);
  const size_t last = indices.back();
  if (last >= frames.size()) return false;
  PushUndoSnapshot("Duplicate Frames");
  FrameList copies;
  copies.reserve(indices.size());
  for (size_t index : indices) copies.push_back(frames[index]);
  frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(last + 1), copies.begin(), copies.end());
  if (HasPoints()) {
    PointTable lines;
    for (size_t index : indices) lines.push_back(points.frames[index]);
    points.frames.insert(points.frames.begin() + static_cast<std::ptrdiff_t>(last + 1), lines.begin(), lines.end());
  }
  return true;
}

bool SpriteDocument::ReorderFrames(const std::vector<size_t>& order) {
  if (order.size() != frames.size()) return false;
  // Anything but a permutation would lose or repeat frames, or read past the end.
  std::vector<bool> seen(order.size(), false);
  for (size_t from : order) {
    if (from >= order.size() || seen[from]) return false;
    seen[from] = true;
  }
  PushUndoSnapshot("Move Frames");
  FrameList reordered;
  reordered.reserve(order.size());
  for (size_t from : order) reordered.push_back(frames[from]);
  frames = std::move(reordered);
  if (HasPoints()) {
    PointTable lines;
    lines.reserve(order.size());
    for (size_t from : order) lines.push_back(points.frames[from]);
    points.frames = std::move(lines);
  }
  return true;
}

bool SpriteDocument::ReplaceFrameWithFrames(size_t index, const FrameList& images) {
  if (index >= frames.size() || images.empty()) return false;
  PushUndoSnapshot("Slice Into Frames");
  frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(index));
  frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(index), images.begin(), images.end());
  // Each new frame starts with the points of the one it came from.
  if (HasPoints())
    points.frames.insert(points.frames.begin() + static_cast<std::ptrdiff_t>(index), images.size() - 1,
                         points.frames[index]);
  return true;
}

bool SpriteDocument::ApplyTint(std::vector<size_t> indices, const tint::TintValues& tint,
                               const ProgressCallback& progress) {
  if (tint == tint::kNeutralTint) return true;
  return ApplyTint(std::move(indices), FrameTint(tint, format, pixelFormat), progress);
}

bool SpriteDocument::ApplyTint(std::vector<size_t> indices, const FrameTint& tint, const ProgressCallback& progress) {
  if (tint.Values() == tint::kNeutralTint) return true;
  SortUnique(indices);
  indices.erase(std::remove_if(indices.begin(), indices.end(),
                               [this](size_t k) { return k >= frames.size() || !frames[k].IsOk(); }),
                indices.end());
  if (indices.empty()) return true;

  // Progress runs from 0 to n * 1000 over all frames. The products are formed
  // in 64 bits so a very tall frame or a huge selection cannot overflow.
  const size_t n = indices.size();
  const auto toInt = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
  const int total = toInt(static_cast<int64_t>(n) * 1000);
  FrameList tinted;
  tinted.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t k = indices[i];
    tint::TintRowProgress rowProgress;
    if (progress) {
      const wxString message = wxString::Format("Tinting frame %zu (%zu of %zu)", k, i + 1, n);
      rowProgress = [&progress, message, toInt, i, total](int rowsDone, int rowCount) {
        const int64_t part = rowCount > 0 ? int64_t{rowsDone} * 1000 / rowCount : 1000;
        return progress(toInt(static_cast<int64_t>(i) * 1000 + part), total, message);
      };
    }
    wxImage image = tint.Apply(frames[k], rowProgress);
    // A cancel or a failed transform: nothing has been changed yet.
    if (!image.IsOk()) return false;
    tinted.push_back(std::move(image));
  }

  PushUndoSnapshot("Apply TINT");
  for (size_t i = 0; i < n; ++i) {
    wxImage& image = tinted[i];
    if (!image.HasAlpha()) image.InitAlpha();
    frames[indices[i]] = std::move(image);
  }
  return true;
}

bool SpriteDocument::TransformFrames(std::vector<size_t> indices, FrameTransform transform) {
  SortUnique(indices);
  indices.erase(std::remove_if(indices.begin(), indices.end(), [this](size_t k) { return k >= frames.size(); }),
                indices.end());
  FrameList chosen;
  chosen.reserve(indices.size());
  for (size_t k : indices) chosen.push_back(frames[k]);
  const FrameList changed = TransformFrameList(chosen, transform);
  bool anyChange = false;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i].IsOk() && !changed[i].IsOk()) return false;  // out of memory: leave everything as it was
    if (!changed[i].IsSameAs(chosen[i])) anyChange = true;
  }
  if (!anyChange) return false;
  PushUndoSnapshot(TransformName(transform));
  const wxRect common = transform == FrameTransform::TrimCommon ? CommonContentBounds(chosen) : wxRect();
  for (size_t i = 0; i < indices.size(); ++i) {
    frames[indices[i]] = changed[i];
    if (HasPoints())
      points.frames[indices[i]] = TransformFramePoints(points.frames[indices[i]], chosen[i], transform, common);
  }
  return true;
}

void SpriteDocument::StepAcross(std::vector<HistoryStep>& from, std::vector<HistoryStep>& to) {
  HistoryStep step = std::move(from.back());
  from.pop_back();
  to.push_back({std::move(frames), currentState, step.name, std::move(points.frames)});
  frames = std::move(step.frames);
  points.frames = std::move(step.points);
  currentState = step.state;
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
    savedState = kNoState;
  } else {
    MarkCurrentSaved();
  }
}

void SpriteDocument::MarkSaved(const wxString& savedPath, SpriteFormat savedFormat) {
  path = savedPath;
  format = savedFormat;
  MarkCurrentSaved();
  // Saving wrote the points beside the sprite, or found them there unchanged.
  if (HasPoints() && FormatKeepsPoints(savedFormat)) {
    points.path = AttPathFor(savedPath);
    savedPoints = points.frames;
  }
}

void SpriteDocument::ClearPoints() {
  points = BodyPoints();
  savedPoints.clear();
}

bool SpriteDocument::MovePoint(size_t frame, size_t point, AttPoint to) {
  if (frame >= frames.size() || frame >= points.frames.size() || point >= points.frames[frame].size()) return false;
  const std::vector<size_t> shared = FramesSharingPoints(frame, frames.size(), points.layout);
  bool change = false;
  for (size_t f : shared) change = change || points.frames[f][point] != ClampToFrame(to, frames[f].GetSize());
  if (!change) return false;
  PushUndoSnapshot("Move Point");
  for (size_t f : shared) points.frames[f][point] = ClampToFrame(to, frames[f].GetSize());
  return true;
}

std::vector<CompanionFile> SpriteDocument::PointsToSave(const wxString& savePath, SpriteFormat saveFormat) const {
  return PointsCompanion(points.frames, points.layout, savedPoints, points.path, savePath, saveFormat);
}

void SpriteDocument::TakeSavedFrames(FrameList saved, const wxString& stepName) {
  PushUndoSnapshot(stepName);
  frames = std::move(saved);
  MarkCurrentSaved();
}
