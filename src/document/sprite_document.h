// SPDX-License-Identifier: GPL-3.0-or-later
// The one document: ordered frames, where they came from, how 16-bit output is
// laid out, whether there are unsaved changes, and the undo/redo histories.
// It knows nothing of windows or selection.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "document/body_points.h"
#include "document/frame_tint.h"
#include "document/frame_transform.h"
#include "formats/sprite_file.h"
#include "tint/tint.h"

// What an edit did: made one undo step, changed nothing (its arguments were
// refused, or there was nothing to do), or ran out of memory part way, with
// the document and its histories left as they were.
enum class EditResult { Changed, Unchanged, OutOfMemory };

class SpriteDocument {
 public:
  SpriteDocument() = default;

  // Back to the new-document state (the New command).
  void Reset();

  // "Untitled" for a document never saved, else the file name without folder.
  wxString DisplayName() const;

  // Replaces the contents with the file's frames; on failure nothing changes.
  // `neededPixels`, when given, receives what the file needs by its headers
  // (above options.maxPixels when it was refused for its size).
  Failure Load(const wxString& path, const LoadOptions& options, uint64_t* neededPixels = nullptr);

  // True when the frames are the tiles of one of the games' backgrounds
  // (GameBackgroundLayout), which can be opened as one picture.
  bool LooksLikeBackground() const;
  // Right after Load: the tiles become the one picture they make, as if the
  // file had been opened that way (no undo step, not modified). False, with
  // nothing changed, when the frames are no background or memory runs out.
  bool OpenAsOnePicture();

  const FrameList& Frames() const { return frames; }
  size_t FrameCount() const { return frames.size(); }
  const wxString& Path() const { return path; }
  SpriteFormat Format() const { return format; }
  PixelFormat16 PixelFormat() const { return pixelFormat; }
  // True while the frames differ from the state last loaded or saved; undoing
  // or redoing back to that state clears it again.
  bool IsModified() const { return currentState != savedState; }
  bool CanUndo() const { return !undoStack.empty(); }
  bool CanRedo() const { return !redoStack.empty(); }
  // What Undo and Redo would undo or redo ("Delete Frames"); empty when
  // there is nothing.
  wxString UndoName() const { return undoStack.empty() ? wxString() : undoStack.back().name; }
  wxString RedoName() const { return redoStack.empty() ? wxString() : redoStack.back().name; }
  // Renames the most recent undo step, for commands that reach the document
  // through a general edit (Paste and Import both insert frames).
  void NameLastStep(const wxString& name);

  // The edits. Each validates its arguments first: a rejected call changes
  // nothing and returns Unchanged; an accepted one makes exactly one undo
  // step, marks the document modified and returns Changed. An edit is built
  // on copies and its undo step pushed only once it has succeeded, so one that
  // runs out of memory returns OutOfMemory with nothing changed. Frames are
  // replaced, never changed in place, so the snapshots keep sharing the old
  // pixels.

  // Inserts the images before position; a negative position or one beyond the
  // end appends. Rejected when images is empty.
  EditResult InsertFrames(const FrameList& images, int position);
  // Rejected when index is not a frame; an image without alpha gets one.
  EditResult ReplaceFrame(size_t index, const wxImage& image);
  // Indices beyond the end are skipped. Rejected when the document is empty.
  EditResult DeleteFrames(std::vector<size_t> indices);
  // Copies of the frames, as one block right after the largest index.
  // Rejected when the document or indices is empty or the largest index is not
  // a frame.
  EditResult DuplicateFrames(std::vector<size_t> indices);
  // New frame i is old frame order[i], as one undo step called stepName.
  // Rejected unless order is a permutation of 0 .. count - 1; the identity
  // changes nothing.
  EditResult ReorderFrames(const std::vector<size_t>& order, const wxString& stepName = "Move Frames");
  // Frame index gives way to the images, in order. Rejected when index is not a
  // frame or images is empty.
  EditResult ReplaceFrameWithFrames(size_t index, const FrameList& images);
  // Recolours the frames at the indices (duplicates and indices beyond the end
  // ignored). The neutral set, no frame to recolour, or a cancel by progress
  // changes nothing (Unchanged). The frames are tinted as the game would show
  // this document (FrameTint).
  EditResult ApplyTint(std::vector<size_t> indices, const tint::TintValues& tint, const ProgressCallback& progress);
  // The same with the tint given, for frames about to be saved in another
  // format than the document's.
  EditResult ApplyTint(std::vector<size_t> indices, const FrameTint& tint, const ProgressCallback& progress);
  // Flips, rotates or trims the frames at the indices (duplicates and indices
  // beyond the end ignored) as one undo step. Unchanged when no frame would
  // change (nothing selected, or nothing to trim).
  EditResult TransformFrames(std::vector<size_t> indices, FrameTransform transform);

  // Attachment points: read with the sprite from the file beside it, moved
  // with their frames by every edit, saved with the sprite when they changed.
  bool HasPoints() const { return !points.frames.empty(); }
  const PointTable& Points() const { return points.frames; }
  // What was wrong with the attachment file at Load, once; empty when nothing.
  const wxString& PointsNotice() const { return points.notice; }
  // Moves a point (clamped to its frame), with the frames sharing its line,
  // as one undo step. Unchanged, with nothing done, when nothing would change.
  EditResult MovePoint(size_t frame, size_t point, AttPoint to);
  // The attachment file to write with a save of the sprite to savePath in
  // format: none when the document has no points, the format keeps none, or
  // they are unchanged and already there.
  std::vector<CompanionFile> PointsToSave(const wxString& savePath, SpriteFormat saveFormat) const;

  // Step back or forward one snapshot; false (and nothing done) when there is
  // none.
  bool Undo();
  bool Redo();

  static constexpr size_t MaxUndoSteps = 100;

  // After a successful save to path in format: the document is that file
  // now, with nothing unsaved. The histories stay, so Undo still works (and
  // marks the document modified again).
  void MarkSaved(const wxString& savedPath, SpriteFormat savedFormat);

  // Written directly by the main window: the pixel format menu (not an edit).
  void SetPixelFormat(PixelFormat16 value) { pixelFormat = value; }
  void SetPath(const wxString& value) { path = value; }
  void SetFormat(SpriteFormat value) { format = value; }
  // False makes the frames as they are now the saved state (as a save
  // would); true leaves no state of the history matching the file.
  void SetModified(bool value);

  // Replaces every frame with what a save wrote, as one undo step after
  // which the document is unmodified: the window shows what the file holds.
  EditResult TakeSavedFrames(FrameList saved, const wxString& stepName);

 private:
  // One step of a history: the frames of a state, which state that is, and
  // the name of the edit between it and its neighbour.
  struct HistoryStep {
    FrameList frames;
    uint64_t state = 0;
    wxString name;
    PointTable points;  // the frames' attachment points
  };

  // Every edit: `change` gets copies of the frames and their points and
  // returns false to refuse; what it made then becomes the document's, and
  // the state before one undo step named `name` (made into a wxString only
  // there, so that it too may run out of memory). Running out of memory on
  // the way leaves everything as it was.
  template <typename Name, typename Change>
  EditResult Edit(const Name& name, Change change);
  // Undo (from the undo history to the redo one) or Redo (the other way).
  void StepAcross(std::deque<HistoryStep>& from, std::deque<HistoryStep>& to);
  // The frames as they are now become the file's.
  void MarkCurrentSaved() { savedState = currentState; }
  void ClearPoints();

  FrameList frames;
  wxString path;
  SpriteFormat format = SpriteFormat::S32;
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  // Every frame list the document holds gets a new number; the saved state
  // is the number of the one the file matches (none matches: kNoState).
  static constexpr uint64_t kNoState = UINT64_MAX;
  uint64_t currentState = 0;
  uint64_t savedState = 0;
  uint64_t nextState = 1;
  // Deques: dropping the oldest step moves no other (a wxString moved may be
  // copied, which can fail after an edit is made).
  std::deque<HistoryStep> undoStack;  // oldest first, most recent at the back
  std::deque<HistoryStep> redoStack;  // next to redo at the back
  BodyPoints points;
  PointTable savedPoints;  // as the file on disk has them
};
