// The dispatch: the registry names each format's reader and writer; this is
// the door every load and save goes through.
#include "formats/sprite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/file.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "formats/limits.h"
#include "formats/registry.h"

namespace {

// The file a chain of symbolic links ends at (the path itself when it is not
// a link); saving replaces that file and keeps the links.
std::string ResolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    ssize_t n = readlink(path.c_str(), &target[0], target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
    target.resize(static_cast<size_t>(n));
    if (target[0] != '/') {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, std::min<size_t>(size, size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SpriteFormat FormatFromExtension(const wxString& path) {
  const FileFormat* format = FormatForPath(path);
  return format ? format->format : SpriteFormat::None;
}

bool ReadWholeFile(const wxString& path, std::vector<uint8_t>& bytes, wxString& error) {
  wxLogNull quiet;
  wxFile file;
  if (!wxFile::Exists(path) || !file.Open(path, wxFile::read)) {
    error = "Could not open the file for reading.";
    return false;
  }
  wxFileOffset length = file.Length();
  if (length <= 0) {
    error = "The file is empty.";
    return false;
  }
  if (static_cast<uint64_t>(length) > limits::kMaxFileBytes) {
    error = "The file is too large to open.";
    return false;
  }
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    error = limits::OutOfMemoryReading();
    return false;
  }
  // One read normally; the system returns at most about 2 GiB per call.
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n <= 0 || n == wxInvalidOffset) break;
    got += static_cast<size_t>(n);
  }
  if (got != bytes.size()) {
    error = "Could not read the whole file.";
    return false;
  }
  return true;
}

SpriteLoadResult LoadSpriteFile(const wxString& path, const ProgressCallback& progress) {
  // The extension chooses the reader; a name no game format claims is read
  // as an ordinary picture.
  const FileFormat* format = FormatForPath(path);
  try {
    if (format && format->loadFile) return format->loadFile(path, progress);
    SpriteLoadResult result;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, result.error)) return result;
    if (format && format->read) return format->read(bytes.data(), bytes.size(), progress);
    return ReadPicture(bytes.data(), bytes.size(), progress);
  } catch (const std::bad_alloc&) {
    SpriteLoadResult result;
    result.error = limits::OutOfMemoryReading();
    return result;
  }
}

bool SaveSpriteFile(const wxString& path, SpriteFormat format, const FrameList& frames, SpriteSaveOptions& options,
                    wxString& error, const ProgressCallback& progress) {
  // Only the background and sheet writers pad, and they set it again themselves.
  options.padded = false;
  const FileFormat* entry = FindFormat(format);
  if (!entry || !entry->Writable()) {
    error = "Unsupported output format.";
    return false;
  }
  try {
    if (entry->saveFile) return entry->saveFile(path, frames, options, error, progress);
    std::vector<uint8_t> bytes;
    return entry->write(frames, options, bytes, error, progress) && WriteWholeFile(path, bytes, error);
  } catch (const std::bad_alloc&) {
    error = limits::OutOfMemoryWriting();
    return false;
  }
}

bool WriteWholeFile(const wxString& path, const std::vector<uint8_t>& bytes, wxString& error) {
  const std::string target = ResolveLinks(std::string(path.fn_str()));
  const char* cannotOpen = "Could not open the file for writing.";
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  // A folder, or a file the user may not write, is refused as an in-place
  // open would refuse it; renaming over it would otherwise succeed.
  if (target.empty() || (exists && (!S_ISREG(existing.st_mode) || access(target.c_str(), W_OK) != 0))) {
    error = cannotOpen;
    return false;
  }
  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = FolderOf(target) + "/.tessaloom-save-XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    error = cannotOpen;
    return false;
  }
  // Some file systems keep no permission bits; that alone is no reason to fail.
  (void)fchmod(fd, mode);
  bool written = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(temp.c_str());
    error = "Could not write the whole file.";
    return false;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    error = cannotOpen;
    return false;
  }
  // Make the rename itself durable; failing here loses nothing already written.
  int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}
