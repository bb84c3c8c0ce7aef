// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/registry.h"

#include <algorithm>
#include <cstring>

#include "formats/animated_gif.h"
#include "formats/blk.h"
#include "formats/bmp_sheet.h"
#include "formats/container.h"
#include "formats/byte_io.h"
#include "formats/frame_image.h"
#include "formats/game_background.h"
#include "formats/limits.h"
#include "formats/picture_decode.h"
#include "formats/s16_c16.h"
#include "formats/s32.h"
#include "formats/spr.h"

namespace {

// The flags word every game format starts with.
bool FlagsAre(const uint8_t* data, size_t size, uint32_t value, uint32_t mask = 0xFFFFFFFFu) {
  return size >= 4 && (byteio::U32(data) & mask) == value;
}

bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

// BLK and BLK32: the first tile record (offset 14) is 128 x 128.
bool FirstTileIsWhole(const uint8_t* data, size_t size) {
  return size >= 18 && byteio::U32(data + 14) == (uint32_t{kBlkTileSide} << 16 | kBlkTileSide);
}

// S32: a PNG stream right after the records of up to 128 frames.
bool PngAfterRecords(const uint8_t* data, size_t size) {
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  for (size_t at = 14; at <= 1030 && at + 8 <= size; ++at)
    if (std::memcmp(data + at, kPng, 8) == 0) return true;
  return false;
}

FormatReader Reader(SpriteLoadResult (*read)(const uint8_t*, size_t, const LoadOptions&)) { return read; }

// A header reader that needs the whole file: the records point at the PNG
// streams whose own headers give the sizes.
FormatHeaderReader WholeFileHeader(bool (*read)(const uint8_t*, size_t, SpriteHeader&)) {
  return [read](const uint8_t* data, size_t size, uint64_t fileSize, SpriteHeader& header, uint64_t& needed) {
    if (size < fileSize) {
      needed = fileSize;
      return false;
    }
    return read(data, size, header);
  };
}

// The writer of a format that also holds the game's backgrounds: one picture
// of exactly the background's size is written as its tiles.
FormatWriter WithBackgroundTiles(SpriteFormat format, FormatWriter write) {
  return [format, write](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                         const ProgressCallback& progress) -> Failure {
    const std::optional<BackgroundLayout> layout = BackgroundPictureLayout(format, frames);
    if (!layout) return write(frames, options, out, progress);
    const FrameList tiles = CutBackgroundTiles(frames[0], *layout);
    if (tiles.empty()) return {FileError::OutOfMemoryWriting, {}};
    options.backgroundTiles = true;
    return write(tiles, options, out, progress);
  };
}

std::vector<FileFormat> BuiltInFormats() {
  std::vector<FileFormat> table;
  auto game = [&](std::string id, SpriteFormat format, std::string filterLabel, int offerOrder) -> FileFormat& {
    FileFormat& f = table.emplace_back();
    f.id = id;
    f.format = format;
    f.family = FormatFamily::Game;
    f.displayName = wxString(id).Upper().ToStdString();
    f.filterLabel = std::move(filterLabel);
    f.extensions = {id};
    f.offerOrder = offerOrder;
    return f;
  };

  // S16 and C16: one reader; the flags' bit 1 tells them apart, bit 0 the pixel layout.
  auto sprite16 = [&](std::string id, SpriteFormat format, std::string label, int offerOrder, uint32_t flags,
                      Failure (*write)(const FrameList&, PixelFormat16, std::vector<uint8_t>&,
                                       const ProgressCallback&)) -> FileFormat& {
    FileFormat& f = game(id, format, std::move(label), offerOrder);
    f.mimeType = "image/x-creatures-" + id;
    f.mimeComment = "Creatures " + f.displayName + " sprite";
    f.recognise = [flags](const uint8_t* d, size_t n) { return FlagsAre(d, n, flags, ~1u); };
    f.caps.frames = f.caps.pixels16 = true;
    f.read = Reader(ReadS16C16);
    f.readHeader = ReadS16C16Header;
    f.write = [write](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                      const ProgressCallback& progress) { return write(frames, options.pixelFormat, out, progress); };
    return f;
  };
  FileFormat& s16 = sprite16("s16", SpriteFormat::S16, "S16 - 16-bit uncompressed", 2, 0, WriteS16);
  s16.gameBackground = BackgroundLayout{58, 16};  // the second game's: 928 tiles
  sprite16("c16", SpriteFormat::C16, "C16 - 16-bit compressed", 1, 2, WriteC16);

  FileFormat& s32 = game("s32", SpriteFormat::S32, "S32 - 32-bit RGBA, lossless", 0);
  s32.mimeType = "image/x-creatures-s32";
  s32.mimeComment = "Creatures S32 sprite";
  s32.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 4) && PngAfterRecords(d, n); };
  s32.magicPriority = 50;
  s32.mimeMagic =
      "<!-- flags 4, then the first PNG right after the records of up to 128 frames -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"4\">\n"
      "  <match type=\"string\" offset=\"14:1030\" value=\"\\x89PNG\\r\\n\\x1a\\n\"/>\n"
      "</match>";
  s32.caps.frames = true;
  s32.read = Reader(ReadS32);
  s32.readHeader = WholeFileHeader(ReadS32Header);
  s32.write = [](const FrameList& frames, SpriteSaveOptions&, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) { return WriteS32(frames, out, progress); };

  FileFormat& blk = game("blk", SpriteFormat::BLK, "BLK background - 16-bit", 5);
  blk.mimeType = "image/x-creatures-blk";
  blk.mimeComment = "Creatures BLK background";
  blk.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 0, ~1u) && FirstTileIsWhole(d, n); };
  blk.magicPriority = 60;
  blk.mimeMagic =
      "<!-- flags 0 or 1 (RGB555 or RGB565), first tile 128 x 128 -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"0\" mask=\"0xfffffffe\">\n"
      "  <match type=\"little32\" offset=\"14\" value=\"0x00800080\"/>\n"
      "</match>";
  blk.caps.tiles = blk.caps.pixels16 = true;
  blk.read = Reader(ReadBlk);
  blk.readHeader = WholeFileHeader(ReadBlkHeader);
  blk.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) {
    return WriteBlk(false, frames, options.pixelFormat, options, out, progress);
  };

  FileFormat& blk32 = game("blk32", SpriteFormat::BLK32, "BLK32 background - 32-bit RGBA, lossless", 4);
  blk32.mimeType = "image/x-creatures-blk32";
  blk32.mimeComment = "Creatures BLK32 background";
  blk32.recognise = [](const uint8_t* d, size_t n) { return FlagsAre(d, n, 4) && FirstTileIsWhole(d, n); };
  blk32.magicPriority = 60;  // above S32, whose test a BLK32 file also passes
  blk32.mimeMagic =
      "<!-- flags 4, first tile 128 x 128; above S32, whose magic it also matches -->\n"
      "<match type=\"little32\" offset=\"0\" value=\"4\">\n"
      "  <match type=\"little32\" offset=\"14\" value=\"0x00800080\"/>\n"
      "</match>";
  blk32.caps.tiles = true;
  blk32.read = Reader(ReadBlk);
  blk32.readHeader = WholeFileHeader(ReadBlkHeader);
  blk32.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                   const ProgressCallback& progress) {
    return WriteBlk(true, frames, options.pixelFormat, options, out, progress);
  };

  // Creatures 1 sprites. No flags word: the first record's offset pointing
  // right past the records is only a hint.
  FileFormat& spr = game("spr", SpriteFormat::SPR, "SPR - Creatures 1, 256-color palette", 6);
  spr.mimeType = "image/x-creatures-spr";
  spr.mimeComment = "Creatures 1 SPR sprite";
  spr.recognise = [](const uint8_t* d, size_t n) {
    return n >= 6 && byteio::U16(d) > 0 && byteio::U32(d + 2) == 2u + 8u * byteio::U16(d);
  };
  spr.caps.frames = spr.caps.palette8 = true;
  spr.gameBackground = BackgroundLayout{58, 8};  // the first game's: 464 tiles
  spr.read = [](const uint8_t* data, size_t size, const LoadOptions& options) {
    return ReadSpr(data, size, SprColoursInUse()->palette, options);
  };
  spr.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) {
    return WriteSpr(frames, *SprColoursInUse(), out, options.mappedColours, progress, options.dither);
  };

  // The sheet is an ordinary BMP; its frames come from the HED file beside it,
  // so it has no type of its own on the desktop.
  FileFormat& bmp = game("bmp", SpriteFormat::BMP, "BMP sprite sheet with .hed file", 3);
  bmp.proseName = "BMP sheets with HED";
  bmp.recognise = [](const uint8_t* d, size_t n) { return StartsWith(d, n, "BM", 2); };
  bmp.caps.frames = bmp.caps.hedSheet = true;
  bmp.read = [](const uint8_t* data, size_t size, const LoadOptions& options) {
    return DecodeBmpSheet(data, size, {}, options);
  };
  bmp.loadFile = ReadBmpSheet;
  bmp.saveFile = WriteBmpSheet;

  // Ordinary pictures, known by their leading bytes (TGA, which has none, by
  // its extension) and read through the one decoder of their type. Only the
  // first few are offered in the dialogs' lists.
  auto picture = [&](std::string id, std::string name, std::vector<std::string> extensions, int offerOrder,
                     PictureType type) {
    FileFormat& f = table.emplace_back();
    f.id = std::move(id);
    f.family = FormatFamily::Picture;
    f.displayName = std::move(name);
    f.extensions = std::move(extensions);
    f.offerOrder = offerOrder;
    f.caps.knownByName = type == PictureType::TGA;
    const bool byName = f.caps.knownByName;
    if (!byName) f.recognise = [type](const uint8_t* d, size_t n) { return ProbePicture(d, n).type == type; };
    f.read = [byName](const uint8_t* d, size_t n, const LoadOptions& options) {
      return ReadPicture(d, n, byName, options);
    };
  };
  picture("png", "PNG", {"png"}, 0, PictureType::PNG);
  picture("jpeg", "JPEG", {"jpg", "jpeg"}, -1, PictureType::JPEG);
  picture("gif", "GIF", {"gif"}, -1, PictureType::GIF);
  // Export Animation writes all frames into one looping GIF.
  FileFormat& gif = table.back();
  gif.caps.frames = true;
  gif.write = [](const FrameList& frames, SpriteSaveOptions& options, std::vector<uint8_t>& out,
                 const ProgressCallback& progress) {
    return EncodeAnimatedGif(frames, options.frameDelay, out, progress);
  };
  picture("tiff", "TIFF", {"tif", "tiff"}, 2, PictureType::TIFF);
  picture("tga", "TGA", {"tga"}, -1, PictureType::TGA);
  picture("bmp-picture", "BMP", {"bmp"}, 1, PictureType::BMP);

  // Agents and COBs: opened entry by entry, each picture inside through the
  // game format its name or block gives (formats/container.h).
  auto container = [&](std::string id, std::string name, std::vector<std::string> extensions, std::string comment,
                       const char* magic) {
    FileFormat& f = table.emplace_back();
    f.id = id;
    f.family = FormatFamily::Container;
    f.displayName = std::move(name);
    f.extensions = std::move(extensions);
    f.mimeType = "application/x-creatures-" + id;
    f.mimeComment = std::move(comment);
    f.recognise = [magic](const uint8_t* d, size_t n) { return StartsWith(d, n, magic, 4); };
    f.magicPriority = 80;
    f.mimeMagic = std::string("<match type=\"string\" offset=\"0\" value=\"") + magic + "\"/>";
    f.loadFile = LoadContainerEntry;  // the first picture inside
  };
  container("pray", "PRAY agent", {"agents", "agent", "creature", "family"}, "Creatures agent", "PRAY");
  // Creatures 1 COBs start with nothing but their version, 1: known by name alone.
  container("cob", "COB", {"cob", "rcb", "cob.gz"}, "Creatures COB agent", "cob2");
  return table;
}

// What every entry gets from its fields: a format that holds the games'
// backgrounds writes one picture of their size as its tiles.
FileFormat Completed(FileFormat format) {
  if (format.gameBackground && format.write) format.write = WithBackgroundTiles(format.format, format.write);
  return format;
}

std::vector<FileFormat>& Table() {
  static std::vector<FileFormat> table = [] {
    std::vector<FileFormat> formats;
    for (FileFormat& f : BuiltInFormats()) formats.push_back(Completed(std::move(f)));
    return formats;
  }();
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
    return f.family == family && f.offerOrder >= 0 && (family == FormatFamily::Picture || f.Writable());
  });
  std::stable_sort(out.begin(), out.end(),
                   [](const FileFormat* a, const FileFormat* b) { return a->offerOrder < b->offerOrder; });
  return out;
}

}  // namespace

const std::string& FileFormat::PrimaryExtension() const {
  static const std::string none;
  return extensions.empty() ? none : extensions.front();
}

const std::vector<FileFormat>& FormatTable() { return Table(); }

void RegisterFormat(FileFormat format) {
  std::vector<FileFormat>& table = Table();
  UnregisterFormat(format.id);
  // Keep game formats ahead of the pictures.
  auto end = format.family == FormatFamily::Game
                 ? std::find_if(table.begin(), table.end(),
                                [](const FileFormat& f) { return f.family == FormatFamily::Picture; })
                 : table.end();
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
    if (!f.recognise || !f.recognise(data, size)) continue;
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
    if (i > 0) out += i + 1 == words.size() ? " " + last + " " : wxString(", ");
    out += words[i];
  }
  return out;
}
