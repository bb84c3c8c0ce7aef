// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/registry.h"

#include <algorithm>
#include <cstring>

#include "formats/blk.h"
#include "formats/bmp_sheet.h"
#include "formats/byte_io.h"
#include "formats/container.h"
#include "formats/game_background.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "formats/spr.h"

namespace {

// The writer of a format that also holds the games' backgrounds: one picture
// of exactly the background's size is written as its tiles.
FormatWriter WithBackgroundTiles(SpriteFormat format, FormatWriter write) {
  // The returned writer keeps its own copies of the format and the inner writer, so it stays
  // usable after the entry it was made from has been moved into the table.
  return [format, write](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                         const ProgressCallback& progress) -> Failure {
    const std::optional<BackgroundLayout> layout = BackgroundPictureLayout(format, frames);
    if (!layout) return write(frames, options, out, progress);
    const FrameList tiles = CutBackgroundTiles(frames[0], *layout);
    // No tiles means there was no memory to cut them; the inner writer is not called, so `out` is
    // left as it was.
    if (tiles.empty()) return {FileError::OutOfMemoryWriting, {}};
    // `options` is the caller's own object, so the flag is set for the inner writer and is still
    // set when the save returns. A picture written as it is leaves the flag alone.
    options.backgroundTiles = true;
    // The inner writer sees the tiles as ordinary frames: a background in the S16 layout of 58 by
    // 16 reaches it as 928 frames, and its progress counts those.
    return write(tiles, options, out, progress);
  };
}

// What every entry gets from its fields: a format that holds the games'
// backgrounds writes one picture of their size as its tiles.
FileFormat Completed(FileFormat format) {
  // An entry without a writer must stay without one: wrapping an empty `write` would make
  // Writable() true and the save would then throw on calling it.
  if (format.gameBackground && format.write) format.write = WithBackgroundTiles(format.format, format.write);
  return format;
}

// The list of formats: one line per format file, whose entries are made
// beside their readers and writers. Game formats first; the order is the
// Open dialog's lists' and the user guide's.
std::vector<FileFormat> BuiltInFormats() {
  std::vector<FileFormat> table;
  const auto add = [&table](std::vector<FileFormat> formats) {
    for (FileFormat& f : formats) table.push_back(Completed(std::move(f)));
  };
  add({S16Format(), C16Format()});    // s16_c16.h
  add({S32Format()});                 // s32.h
  add({BlkFormat(), Blk32Format()});  // blk.h
  add({SprFormat()});                 // spr.h
  add({BmpSheetFormat()});            // bmp_sheet.h
  add(PictureFormats());              // picture_decode.h
  add(ContainerFormats());            // container.h
  return table;
}

// The table is built on first use, so it needs no start-up order between source files. Lookups
// hand out pointers into this vector, so a pointer is good only until the next RegisterFormat or
// UnregisterFormat, which may move the entries.
std::vector<FileFormat>& Table() {
  static std::vector<FileFormat> table = BuiltInFormats();
  return table;
}

std::vector<const FileFormat*> Select(const std::function<bool(const FileFormat&)>& keep) {
  std::vector<const FileFormat*> out;
  for (const FileFormat& f : Table())
    if (keep(f)) out.push_back(&f);
  return out;
}

std::vector<const FileFormat*> OfferedInOrder(FormatFamily family) {
  std::vector<const FileFormat*> out = Select([family](const FileFormat& f) {
    // A game format must also have a writer to be offered; a picture is listed by its offerOrder
    // alone.
    return f.family == family && f.offerOrder >= 0 && (family == FormatFamily::Picture || f.Writable());
  });
  // Equal positions keep table order. C16 has position 1 and S16 has 2, so C16 is offered first
  // although S16 comes first in the table.
  std::stable_sort(out.begin(), out.end(),
                   [](const FileFormat* a, const FileFormat* b) { return a->offerOrder < b->offerOrder; });
  return out;
}

}  // namespace

const std::string& FileFormat::PrimaryExtension() const {
  // Static, because a reference is returned and must outlive the call.
  static const std::string none;
  return extensions.empty() ? none : extensions.front();
}

FileFormat GameFormat(std::string id, SpriteFormat format, std::string filterLabel, int offerOrder) {
  FileFormat f;
  // The id has to be lower case: FindFormatById and FormatForPath lower what they are given and
  // then compare exactly.
  f.id = id;
  f.format = format;
  f.family = FormatFamily::Game;
  f.displayName = wxString(id).Upper().ToStdString();
  f.filterLabel = std::move(filterLabel);
  f.extensions = {id};
  f.offerOrder = offerOrder;
  return f;
}

bool FlagsAre(const uint8_t* data, size_t size, uint32_t value, uint32_t mask) {
  // The size is tested first so that a short file is never read past its end. With value 2 and
  // mask ~1u, flags 2 and 3 both match, which lets one test cover both pixel layouts of C16.
  return size >= 4 && (byteio::U32(data) & mask) == value;
}

bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

FormatHeaderReader WholeFileHeader(bool (*read)(const uint8_t*, size_t, SpriteHeader&)) {
  return [read](const uint8_t* data, size_t size, uint64_t fileSize, SpriteHeader& header, uint64_t& needed) {
    // Asking for the whole file makes the caller come back with all of it; only then is `read`
    // run.
    if (size < fileSize) {
      needed = fileSize;
      return false;
    }
    return read(data, size, header);
  };
}

const std::vector<FileFormat>& FormatTable() { return Table(); }

void RegisterFormat(FileFormat format) {
  std::vector<FileFormat>& table = Table();
  // This must come before the insert position is looked up, since erasing an entry invalidates
  // iterators into the vector.
  UnregisterFormat(format.id);
  // Keep game formats ahead of the pictures.
  auto end = format.family == FormatFamily::Game
                 ? std::find_if(table.begin(), table.end(),
                                [](const FileFormat& f) { return f.family == FormatFamily::Picture; })
                 : table.end();
  // A game format goes before the first picture, or last when there is none. Any other family goes
  // at the very end of the table.
  table.insert(end, Completed(std::move(format)));
}

bool UnregisterFormat(const std::string& id) {
  std::vector<FileFormat>& table = Table();
  auto it = std::find_if(table.begin(), table.end(), [&](const FileFormat& f) { return f.id == id; });
  if (it == table.end()) return false;
  table.erase(it);
  return true;
}

const FileFormat* FindFormat(SpriteFormat format) {
  // Entries that are not game formats may carry None too, so it never identifies one.
  if (format == SpriteFormat::None) return nullptr;
  for (const FileFormat& f : Table())
    if (f.family == FormatFamily::Game && f.format == format) return &f;
  return nullptr;
}

const FileFormat* FindFormatById(const wxString& id) {
  const std::string wanted = id.Lower().ToStdString();
  for (const FileFormat& f : Table())
    if (f.family == FormatFamily::Game && f.id == wanted) return &f;
  return nullptr;
}

const FileFormat* FormatForPath(const wxString& path, FormatFamily family) {
  const std::string ext = path.AfterLast('.').Lower().ToStdString();
  if (ext.empty()) return nullptr;
  for (const FileFormat& f : Table()) {
    if (f.family != family) continue;
    if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end()) return &f;
  }
  return nullptr;
}

wxString FormatNoun(const FileFormat& format) {
  const wxString name = wxString::FromUTF8(format.displayName);
  if (format.caps.tiles) return name + " background";
  if (format.caps.hedSheet) return name + " sprite sheet";
  return name + " sprite";
}

const FileFormat* RecogniseFormat(const uint8_t* data, size_t size) {
  const FileFormat* best = nullptr;
  for (const FileFormat& f : Table()) {
    // An empty recogniser is skipped, as calling it would throw.
    if (!f.recognise || !f.recognise(data, size)) continue;
    // Only a strictly higher priority replaces the match, so the earlier entry wins a tie. The
    // whole table is scanned because a later entry may rank higher.
    if (!best || f.magicPriority > best->magicPriority) best = &f;
  }
  return best;
}

std::vector<const FileFormat*> SaveAsFormats() { return OfferedInOrder(FormatFamily::Game); }

std::vector<const FileFormat*> ExportFormats() { return OfferedInOrder(FormatFamily::Picture); }

std::vector<const FileFormat*> AnimationFormats() {
  return Select([](const FileFormat& f) { return f.family == FormatFamily::Picture && f.caps.frames && f.Writable(); });
}

std::vector<const FileFormat*> WritableFormatsByValue() {
  std::vector<const FileFormat*> out =
      Select([](const FileFormat& f) { return f.family == FormatFamily::Game && f.Writable(); });
  std::stable_sort(out.begin(), out.end(), [](const FileFormat* a, const FileFormat* b) {
    return static_cast<int32_t>(a->format) < static_cast<int32_t>(b->format);
  });
  return out;
}

std::vector<const FileFormat*> FormatsOf(FormatFamily family) {
  return Select([family](const FileFormat& f) { return f.family == family; });
}

std::vector<std::string> RegisteredMimeTypes() {
  std::vector<std::string> out;
  for (const FileFormat& f : Table())
    if (!f.mimeType.empty()) out.push_back(f.mimeType);
  return out;
}

wxString JoinWords(const std::vector<wxString>& words, const wxString& last) {
  wxString out;
  for (size_t i = 0; i < words.size(); ++i) {
    // For a, b, c and "or", i = 1 adds a comma and i = 2, the last, adds " or ". A single word
    // gets no separator, and an empty list gives an empty string.
    if (i > 0) out += i + 1 == words.size() ? " " + last + " " : wxString(", ");
    out += words[i];
  }
  return out;
}
