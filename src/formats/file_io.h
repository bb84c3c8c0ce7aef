// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading and the one safe way this program replaces a file.
#pragma once

#include <wx/string.h>

#include "formats/errors.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The bytes of a whole file. The memory is not cleared first: every byte of
// it is about to be read from the file, and clearing a large sprite costs.
class ByteBuffer {
 public:
  // Makes room for size bytes, dropping what was held. False when memory runs out.
  bool Allocate(size_t size);
  void clear() {
    bytes.reset();
    length = 0;
  }
  uint8_t* data() { return bytes.get(); }
  const uint8_t* data() const { return bytes.get(); }
  size_t size() const { return length; }
  bool empty() const { return length == 0; }
  const uint8_t* begin() const { return bytes.get(); }
  const uint8_t* end() const { return bytes.get() + length; }

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, Free> bytes;
  size_t length = 0;
};

// Reads the whole file into `bytes`. Fails on a missing, empty or unreadable
// file, on anything but a regular file (a folder, a named pipe or a device is
// refused before anything is read, so none of them can block), and on one too
// large for any sprite this program can hold.
Failure ReadWholeFile(const wxString& path, ByteBuffer& bytes);

// Reads the first `wanted` bytes of the file (all of it when it is shorter)
// into `bytes`, and its size into `fileSize`; fails as ReadWholeFile does.
Failure ReadFileStart(const wxString& path, uint64_t wanted, ByteBuffer& bytes, uint64_t& fileSize);

// One file of a save: where it goes and its complete content.
struct FileReplacement {
  wxString path;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Replaces the files (for a symbolic link, the file it points to) with their
// content, as one save: every new content is first written out completely
// and flushed, and only then are the files replaced, so a failure while
// preparing any of them changes none.
//
// A file is written to a temporary beside it and renamed over it when that is
// safe: the folder is writable, the file has one link and is ours. Otherwise
// it is written in place, after its old content was copied to a backup in
// the user's cache folder ($XDG_CACHE_HOME/Tessaloom), which restores it if
// the write fails. Mode, owner and group are kept where the system allows.
//
// On failure the code says what went wrong, with the system's error number,
// and detail.path names the file it went wrong with.
Failure WriteWholeFiles(const std::vector<FileReplacement>& files);

// WriteWholeFiles for one file.
Failure WriteWholeFile(const wxString& path, const uint8_t* data, size_t size);
inline Failure WriteWholeFile(const wxString& path, const std::vector<uint8_t>& bytes) {
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

// Writes the many files of an export without a sync per file. Each file is
// written to a locked temporary beside it; at the end (or when many are
// open) their content is synced at once, each temporary is renamed over its
// file, and then each folder is synced. After a crash every file is complete
// or absent; a file that cannot be written so (another owner's, several
// links, a folder we may not add to) is saved by WriteWholeFile at once.
class BatchFileWriter {
 public:
  BatchFileWriter();
  BatchFileWriter(const BatchFileWriter&) = delete;
  BatchFileWriter& operator=(const BatchFileWriter&) = delete;
  // Commits what was written and not yet committed.
  ~BatchFileWriter();

  // Writes one file of the batch. On failure no part of it is left.
  Failure Write(const wxString& path, const uint8_t* data, size_t size);

  // Write for each file in order, their system calls on every core, up to
  // the first that fails: its failure, and nothing of it or of the files
  // after it is left. `written` is how many were written, the first ones.
  Failure WriteAll(const std::vector<FileReplacement>& files, size_t& written);

  // The files to come in `folder`, which does not exist yet, are written
  // straight into a hidden folder beside it, which Finish gives the folder's
  // name once they are on disk: no temporary and no rename for each file, and
  // after a crash the folder is absent instead of partly written.
  Failure IntoNewFolder(const wxString& folder);

  // Puts every file written into place and syncs. On failure of any of them
  // the failure is the first's (detail.path names it); the others are in place.
  // A new folder that cannot take its name goes with its files (detail.path
  // names the folder).
  Failure Finish();

  struct Pending;

 private:
  Failure Commit();
  Failure Keep(Pending& file, const uint8_t* data, size_t size);
  wxString StagingFor(const wxString& path) const;
  std::vector<Pending> pending;
  size_t maxOpen;
  wxString newFolder, staged;
  platform::File stagedLock;
};

// A save written in place (see WriteWholeFiles) that was cut short, by a kill
// or a lost machine, and what recovery made of it.
struct InterruptedSave {
  wxString target;
  bool restored = false;  // the target has its content from before the save again
  wxString keptAt;        // otherwise: the file that holds that content
};

// Looks for in-place saves of this user that were cut short and puts each
// target's old content back from its backup when the target is as the write
// left it; a target that has changed since keeps its content, and its backup
// is kept beside it. Returns what the user is to be told, once each. A program
// that cannot tell the user (canTell false) leaves such a kept backup for one
// that can. Saves another program is running now are left alone.
std::vector<InterruptedSave> RecoverInterruptedSaves(bool canTell = true);

// What to tell the user about one interrupted save.
wxString InterruptedSaveNotice(const InterruptedSave& save);

// The file a chain of symbolic links ends at; the path itself when it is no link.
wxString ResolveSymbolicLinks(const wxString& path);

namespace fileio_testing {

// Where a save can be made to fail: before the temporary is made as an
// unnamed file (O_TMPFILE), before the content is written to the temporary,
// before the old content is backed up, before its journal is written, before
// each chunk of the new content written in place, before a backup is copied
// back, and before the backup of a finished in-place write is removed.
enum class Stage { kUnnamedTemporary, kWriteTemporary, kBackup, kJournal, kWriteInPlace, kRestore, kDiscardBackup };

// Called at each stage; a non-zero result is taken as the system's error
// number there. Null (the default) for none.
using FaultHook = int (*)(Stage stage);
void SetFaultHook(FaultHook hook);

}  // namespace fileio_testing
