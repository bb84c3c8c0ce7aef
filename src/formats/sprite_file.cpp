// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch: the registry names each format's reader and writer; this is
// the door every load and save goes through.
#include "formats/sprite_file.h"

#include <algorithm>
#include <new>

#include "formats/container.h"
#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/picture_probe.h"
#include "formats/registry.h"

SpriteFormat FormatFromExtension(const wxString& path) {
  const FileFormat* format = FormatForPath(path);
  return format ? format->format : SpriteFormat::None;
}

namespace {

// Text (printable characters and line breaks only, UTF-8 allowed), or the
// bytes of another format.
bool IsPlainlyNot(const FileFormat& format, const uint8_t* data, size_t size) {
  if (size < 4) return false;
  const size_t checked = std::min<size_t>(size, 512);
  const bool text = std::all_of(data, data + checked, [](uint8_t c) {
    return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r' || c == '\f';
  });
  if (text) return true;
  if (format.recognise && format.recognise(data, size)) return false;
  const FileFormat* other = RecogniseFormat(data, size);
  return other && other != &format && (other->family == FormatFamily::Picture || other->magicPriority > 0);
}

// An ordinary picture whose name gives a type known by its name alone: its
// header is then tried before the bytes' own signature.
bool NameGivesPictureType(const wxString& path) {
  const FileFormat* picture = FormatForPath(path, FormatFamily::Picture);
  return picture && picture->caps.knownByName;
}

// The bytes read by the format's reader, or as an ordinary picture when there
// is none.
SpriteLoadResult ReadAs(const FileFormat* format, const uint8_t* data, size_t size, bool pictureByName,
                        const LoadOptions& options) {
  SpriteLoadResult result = format && format->read ? format->read(data, size, options)
                                                   : ReadPicture(data, size, pictureByName, options);
  // Bytes that are plainly something else (text, another format): that
  // first, then where the reader gave up. A file merely cut short is still
  // its format.
  if (!result.ok && format && result.failure.code != FileError::Cancelled &&
      result.failure.code != FileError::OutOfMemoryReading && IsPlainlyNot(*format, data, size))
    result.failure.detail.notFormat = FormatNoun(*format);
  return result;
}

}  // namespace

SpriteLoadResult LoadSpriteFile(const wxString& path, const LoadOptions& options) {
  // The extension chooses the reader; a name no game format claims is read
  // as an ordinary picture.
  // The one place running out of memory while reading is caught.
  SpriteLoadResult result;
  try {
    const FileFormat* format = FormatForPath(path);
    // A picture inside an agent, or an agent's first picture.
    if (IsContainerPath(path) || path.Contains(kEntrySeparator)) {
      ContainerPath where;
      if (IsContainerPath(path) || SplitContainerPath(path, where)) return LoadContainerEntry(path, options);
    }
    if (format && format->loadFile) return format->loadFile(path, options);
    ByteBuffer bytes;
    if ((result.failure = ReadWholeFile(path, bytes))) return result;
    result = ReadAs(format, bytes.data(), bytes.size(), NameGivesPictureType(path), options);
  } catch (const std::bad_alloc&) {
    result = SpriteLoadResult();
    result.Fail(FileError::OutOfMemoryReading);
  }
  return result;
}

SpriteLoadResult ReadSpriteBytes(const uint8_t* data, size_t size, const wxString& name, const LoadOptions& options) {
  const FileFormat* format = name.empty() ? RecogniseFormat(data, size) : FormatForPath(name);
  if (format && format->family == FormatFamily::Picture) format = nullptr;
  const bool container = name.empty() ? format && format->family == FormatFamily::Container : IsContainerPath(name);
  // A format kept in several files (a sheet and its HED) has only its
  // picture here.
  if (format && !format->read) format = nullptr;
  try {
    if (container) return ReadContainerBytes(data, size, {}, options);
    return ReadAs(format, data, size, !name.empty() && NameGivesPictureType(name), options);
  } catch (const std::bad_alloc&) {
    SpriteLoadResult result;
    result.Fail(FileError::OutOfMemoryReading);
    return result;
  }
}

namespace {

// The header from the records alone, reading the file's start again longer
// while the format's header reader needs more: the records of most sprites
// lie in their first few megabytes.
SpriteHeader ReadRecordsOnly(const wxString& path, const FileFormat& format) {
  uint64_t wanted = uint64_t{1} << 20;
  for (;;) {
    SpriteHeader header;
    ByteBuffer bytes;
    uint64_t fileSize = 0, needed = 0;
    if ((header.failure = ReadFileStart(path, wanted, bytes, fileSize))) return header;
    if (format.readHeader(bytes.data(), bytes.size(), fileSize, header, needed)) return header;
    if (needed == 0 || bytes.size() >= fileSize) return SpriteHeader{};  // only loading tells
    wanted = std::max<uint64_t>(needed, bytes.size() + bytes.size() / 2);
  }
}

// An ordinary picture: the probe that checks its stream before any decoder
// sees it also tells its size, so no pixel is decoded. False when only
// decoding can tell (what the probe finds damaged is loaded after all, for
// the decoder's own failure).
bool ProbeHeader(const wxString& path, const ProgressCallback& progress, SpriteHeader& header) {
  ByteBuffer bytes;
  if (progress) progress(0, 0, "Loading image");
  if ((header.failure = ReadWholeFile(path, bytes))) return true;
  const PictureInfo info = ProbePicture(bytes.data(), bytes.size(), NameGivesPictureType(path));
  Failure tooLarge;
  if (info.state != PictureInfo::State::Sized ||
      !limits::CheckPictureSize(info.width, info.height, "The picture", tooLarge))
    return false;
  header.ok = true;
  header.format = kPictureDocumentFormat;
  header.picture = info.type;
  header.frameSizes.emplace_back(static_cast<int>(info.width), static_cast<int>(info.height));
  return true;
}

}  // namespace

SpriteHeader LoadSpriteHeader(const wxString& path, const ProgressCallback& progress) {
  const FileFormat* format = FormatForPath(path);
  ContainerPath where;
  const bool entry = IsContainerPath(path) || SplitContainerPath(path, where);
  if (entry) format = nullptr;  // the entry is loaded
  // Running out of memory while reading the records is caught here, as
  // LoadSpriteFile catches it for the whole load.
  try {
    if (format && format->readHeader) {
      SpriteHeader header = ReadRecordsOnly(path, *format);
      if (header.ok || header.failure) return header;
    }
    if (!entry && (!format || format->family == FormatFamily::Picture)) {
      SpriteHeader header;
      if (ProbeHeader(path, progress, header)) return header;
    }
  } catch (const std::bad_alloc&) {
    SpriteHeader header;
    header.failure = {FileError::OutOfMemoryReading, {}};
    return header;
  }
  SpriteLoadResult loaded = LoadSpriteFile(path, progress);
  SpriteHeader header;
  header.ok = loaded.ok;
  header.failure = loaded.failure;
  header.format = loaded.format;
  header.pixelFormat = loaded.pixelFormat;
  header.picture = loaded.picture;
  for (const wxImage& frame : loaded.frames)
    header.frameSizes.emplace_back(frame.IsOk() ? frame.GetWidth() : 0, frame.IsOk() ? frame.GetHeight() : 0);
  return header;
}

Failure WriteWithCompanions(std::vector<FileReplacement> files, const std::vector<CompanionFile>& companions) {
  const size_t own = files.size();
  for (const CompanionFile& companion : companions)
    files.push_back({companion.path, companion.bytes.data(), companion.bytes.size()});
  Failure failure = WriteWholeFiles(files);
  for (size_t i = own; failure && i < files.size(); ++i)
    if (files[i].path == failure.detail.path) return {FileError::CompanionUnwritable, Because(files[i].path, failure)};
  return failure;
}

Failure SaveSpriteFile(const wxString& path, SpriteFormat format, const FrameList& frames, SpriteSaveOptions& options,
                       const ProgressCallback& progress) {
  // Only the background and sheet writers pad, and they set it again themselves.
  options.padded = false;
  options.mappedColours = 0;
  options.backgroundTiles = false;
  // The one place running out of memory while writing is caught.
  try {
    // Into its block of an agent, in the entry's own format.
    ContainerPath where;
    if (SplitContainerPath(path, where)) return SaveContainerEntry(where, frames, options, progress);
    const FileFormat* entry = FindFormat(format);
    if (!entry || !entry->Writable()) return {FileError::UnsupportedOutput, {}};
    if (entry->saveFile) return entry->saveFile(path, frames, options, progress);
    std::vector<uint8_t> bytes;
    if (Failure failure = entry->write(frames, options, bytes, progress)) return failure;
    if (options.companions.empty()) return WriteWholeFile(path, bytes);
    return WriteWithCompanions({{path, bytes.data(), bytes.size()}}, options.companions);
  } catch (const std::bad_alloc&) {
    return {FileError::OutOfMemoryWriting, {}};
  }
}

Failure SaveAnimation(const wxString& path, const FrameList& frames, int delayHundredths,
                      const ProgressCallback& progress) {
  const std::vector<const FileFormat*> formats = AnimationFormats();
  if (formats.empty()) return {FileError::UnsupportedOutput, {}};
  const std::string extension(path.AfterLast('.').Lower().utf8_str());
  const FileFormat* chosen = formats.front();
  for (const FileFormat* f : formats)
    if (std::find(f->extensions.begin(), f->extensions.end(), extension) != f->extensions.end()) chosen = f;
  SpriteSaveOptions options;
  options.frameDelay = delayHundredths;
  try {
    std::vector<uint8_t> bytes;
    if (Failure failure = chosen->write(frames, options, bytes, progress)) return failure;
    return WriteWholeFile(path, bytes);
  } catch (const std::bad_alloc&) {
    return {FileError::OutOfMemoryWriting, {}};
  }
}
