// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/byte_io.h"
#include "formats/registry.h"
#include "formats/s16_c16.h"
#include "formats/spr.h"

// SplitContainerPath steps over this with a fixed 2, so a separator of another length needs a
// change there as well.
const char kEntrySeparator[] = "::";

namespace {

// 144 bytes. The parts fix the offsets used further down: name at 4, stored size at 132, unpacked
// size at 136, flags at 140.
constexpr size_t kPrayHeader = 4 + 128 + 12;  // type, name, stored size, unpacked size, flags
constexpr size_t kCobHeader = 8;              // type, size
// These two lengths double as the offset of the pixel data in the one-frame files that
// EntryFileBytes builds: 14 for S16, 10 for SPR.
constexpr size_t kS16Header = 4 + 2 + 8;      // flags, count, one record
constexpr size_t kSprHeader = 2 + 8;          // count, one record

// Reads a container's fields in order, each checked against the end of the
// range it lies in.
struct Cursor {
  // The pointer is to the start of the whole buffer; the positions below are offsets into it, not
  // into the range. That lets an entry store c.at directly as its dataStart.
  const uint8_t* data;
  uint64_t at, end;
  // Once false it stays false: later reads give 0 and do not move. A caller can thus read a run of
  // fields and test ok once at the end.
  bool ok = true;

  // Each advance is checked here first, or in Text by finding the NUL inside the range, so at does
  // not pass end and "end - at" cannot wrap.
  bool Has(uint64_t n) {
    if (ok && byteio::InRange(at, n, end)) return true;
    ok = false;
    return false;
  }
  uint32_t U8() { return Has(1) ? data[at++] : 0; }
  uint32_t U16() {
    // Moves on before reading, hence the "at - 2" below; U32 does the same with 4.
    if (!Has(2)) return 0;
    at += 2;
    return byteio::U16(data + at - 2);
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    at += 4;
    return byteio::U32(data + at - 4);
  }
  void Skip(uint64_t n) {
    if (Has(n)) at += n;
  }
  // A NUL-terminated string (C2 COB).
  std::string Text() {
    // Text does not go through Has, so it has to test for an earlier failure itself.
    if (!ok) return {};
    const uint8_t* from = data + at;
    const void* nul = std::memchr(from, 0, end - at);
    if (!nul) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(from), static_cast<const uint8_t*>(nul) - from);
    // The extra 1 steps over the NUL, which is not part of the returned string.
    at += s.size() + 1;
    return s;
  }
  // A length-prefixed string as MFC stores one (C1 COB): one byte; 255, then
  // two; 255 and 65535, then four.
  void SkipCounted() {
    // Each marker value means that a wider length follows. The byte 5 skips 5 bytes; 255 followed
    // by the word 300 skips 300. A single byte cannot be 65535, so the third test can only succeed
    // after the second has read a word.
    uint32_t n = U8();
    if (n == 255) n = U16();
    if (n == 65535) n = U32();
    Skip(n);
  }
};

// Each byte maps to one character, so a name with accented letters converts whatever the user's
// locale is.
wxString Latin1(const std::string& bytes) { return wxString::From8BitData(bytes.data(), bytes.size()); }

// The game format a file of this name is read as, when it is a picture this
// program opens from bytes.
const FileFormat* PictureFormatFor(const wxString& name) {
  const FileFormat* f = FormatForPath(name);
  // Formats with a loadFile of their own are left out, such as BMP sheets, which look for a second
  // file beside the path; an entry inside a container has no such neighbour.
  if (!f || !f->read || f->loadFile || !(f->caps.frames || f->caps.tiles)) return nullptr;
  return f;
}

uint64_t MaxBlockBytes(const LoadOptions& options) {
  // No picture within the pixel budget needs a file larger than its RGBA
  // pixels, and none in an agent comes near the largest single picture's.
  const uint64_t pixels = std::min<uint64_t>(options.maxPixels, limits::kMaxPicturePixels);
  // The floor of 65536 leaves room for headers and tables when the pixel budget is tiny: a budget
  // of 10000 pixels would otherwise allow just 40000 bytes.
  return std::max<uint64_t>(pixels * 4, 1 << 16);
}

// Unpacks a zlib stream into exactly `expected` bytes; a stream that ends
// sooner, or goes on past them (a bomb), is refused without unpacking more.
// The output grows with what arrives, so a false size costs nothing.
constexpr int kZlib = 15, kGzip = 15 + 16;  // zlib's window bits for each wrapper

// The buffer starts at 65536 bytes at most and doubles while data keeps coming: for an expected
// size of 200000 it is 65536, then 131072, then 200000. On success out holds exactly the expected
// bytes; on failure its contents are not to be used.
bool Inflate(const uint8_t* in, uint64_t inSize, uint64_t expected, const wxString& what, std::vector<uint8_t>& out,
             Failure& failure, int windowBits = kZlib) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) {
    failure = {FileError::OutOfMemoryReading, {}};
    return false;
  }
  z.next_in = const_cast<Bytef*>(in);
  // zlib counts its input in 32 bits, so a longer range is offered up to that limit.
  z.avail_in = static_cast<uInt>(std::min<uint64_t>(inSize, UINT32_MAX));
  out.clear();
  int rc = Z_OK;
  uint8_t extra = 0;
  bool overflow = false;
  while (rc == Z_OK) {
    // Tested before the buffer grows, so an expected size of 0 comes straight here and the stream
    // must then hold no data at all.
    if (z.total_out == expected) {
      // Full: one more byte tells a bomb from a stream whose end marker is next.
      z.next_out = &extra;
      z.avail_out = 1;
      rc = inflate(&z, Z_NO_FLUSH);
      overflow = z.avail_out == 0;
      break;
    }
    const size_t have = out.size();
    out.resize(static_cast<size_t>(std::min<uint64_t>(expected, std::max<uint64_t>(2 * have, 1 << 16))));
    // Worked out again on each pass, because the resize may have moved the buffer.
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
  }
  const uint64_t produced = z.total_out;
  inflateEnd(&z);
  // A size that does not match is told apart from damage: too much output, or a proper end marker
  // after too little, means that the size field and the stream disagree.
  if (overflow || (rc == Z_STREAM_END && produced != expected)) {
    failure = {FileError::ContainerBlockSizeWrong, Named(what, expected)};
    return false;
  }
  // A stream cut short ends up here: with its input used up, inflate returns Z_BUF_ERROR, which
  // ends the loop without an end marker.
  if (rc != Z_STREAM_END) {
    failure = {rc == Z_MEM_ERROR ? FileError::OutOfMemoryReading : FileError::ContainerBlockDamaged, Named(what)};
    return false;
  }
  out.resize(static_cast<size_t>(produced));
  return true;
}

// The output is sized with deflateBound first, so one call with Z_FINISH has room to finish the
// stream. The default writes a zlib wrapper for PRAY blocks; SaveContainerEntry asks for gzip.
bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int windowBits = kZlib) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  // Cuts the buffer from the upper bound down to the bytes written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return done;
}

// gzip's leading bytes, and its trailer's last field: the unpacked size.
bool IsGzip(const uint8_t* data, size_t size) { return size >= 18 && data[0] == 0x1F && data[1] == 0x8B; }

// Fills in an entry's format, frame count and size from its file's records.
bool DescribeEntry(const uint8_t* data, size_t size, ContainerEntry& entry, const FileFormat& format,
                   const LoadOptions& options, Failure& failure) {
  std::vector<uint8_t> file;
  // Needs the entry's kind, position, sizes and compression already filled in by the listing
  // function, since the file is built from them.
  if (!EntryFileBytes(data, size, entry, MaxBlockBytes(options), file, failure)) return false;
  // From now on this is the size of the stand-alone file, not of the stored data: a thumbnail
  // stored as 4 bytes and its words counts 14 and its words. For a compressed entry the value does
  // not change, because Inflate has just enforced it, so EntryFileBytes can use it again later.
  entry.bytes = file.size();
  SpriteHeader header;
  uint64_t needed = 0;
  bool known = false;
  if (format.readHeader) {
    // The cheap way: the records alone. If they are not enough or report a failure, the file is
    // decoded in full below.
    known = format.readHeader(file.data(), file.size(), file.size(), header, needed) && !header.failure;
  }
  if (!known) {
    LoadOptions decode = options;
    // The caller asked for a list, so decoding done just to measure a picture reports no progress.
    decode.progress = {};
    SpriteLoadResult r = format.read(file.data(), file.size(), decode);
    if (!r.ok) {
      failure = r.failure;  // the entry's own reader says why
      return false;
    }
    header.format = r.format;
    header.pixelFormat = r.pixelFormat;
    for (const wxImage& f : r.frames) header.frameSizes.push_back(f.GetSize());
  }
  entry.format = header.format;
  entry.pixelFormat = header.pixelFormat;
  entry.frames = header.frameSizes.size();
  // With several frames, the first one's size stands for the entry.
  entry.size = header.frameSizes.empty() ? wxSize() : header.frameSizes.front();
  return true;
}

// Walks the blocks from just after the 4-byte magic. Each step moves at least a header's 144
// bytes, so the loop ends even when stored sizes are 0. Blocks without a picture are stepped over,
// but their headers and extents are still checked, since the next block is found through them.
bool ListPray(const uint8_t* data, size_t size, const LoadOptions& options, ContainerListing& listing) {
  uint64_t at = 4;
  for (uint64_t block = 0; at < size; ++block) {
    if (!byteio::InRange(at, kPrayHeader, size)) {
      listing.failure = {FileError::ContainerBlockCut, Numbers(block)};
      return false;
    }
    const uint8_t* h = data + at;
    // A name that fills its field has no NUL; then all 128 bytes belong to it.
    const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(h + 4, 0, 128));
    const std::string name(reinterpret_cast<const char*>(h + 4), nameEnd ? nameEnd - (h + 4) : 128);
    const std::string type(reinterpret_cast<const char*>(h), 4);
    const uint32_t stored = byteio::U32(h + 132), unpacked = byteio::U32(h + 136), flags = byteio::U32(h + 140);
    const wxString what = Latin1(name);
    if (!byteio::InRange(at + kPrayHeader, stored, size)) {
      listing.failure = {FileError::ContainerBlockPastEnd, Named(what, block)};
      return false;
    }
    const bool compressed = (flags & 1) != 0;
    // A FILE block is judged by its name's extension, a PHOT block is read as S16 whatever its
    // name. Other types leave format null and produce no entry.
    const FileFormat* format = type == "FILE"   ? PictureFormatFor(what)
                               : type == "PHOT" ? FindFormat(SpriteFormat::S16)
                                                : nullptr;
    if (format) {
      // Without compression the two sizes describe the same bytes, so they have to agree.
      if (!compressed && stored != unpacked) {
        listing.failure = {FileError::ContainerBlockSizeWrong, Named(what, unpacked)};
        return false;
      }
      ContainerEntry entry;
      entry.name = what;
      entry.kind = type == "FILE" ? EntryKind::File : EntryKind::Photo;
      entry.blockStart = at;
      entry.dataStart = at + kPrayHeader;
      entry.dataSize = stored;
      entry.compressed = compressed;
      entry.bytes = unpacked;
      // One picture that cannot be described ends the whole listing, with that picture's failure
      // as the reason.
      if (!DescribeEntry(data, size, entry, *format, options, listing.failure)) return false;
      listing.entries.push_back(entry);
    }
    // Widened to 64 bits before adding, so a stored size near 4 GB cannot wrap the position back
    // to an earlier block.
    at += kPrayHeader + uint64_t{stored};
  }
  return true;
}

// Same walk as ListPray, with 8-byte headers: a 4-character type and a length. Pictures come from
// "file" blocks and from the thumbnail at the end of the fields read from "agnt" blocks.
bool ListCob2(const uint8_t* data, size_t size, const LoadOptions& options, ContainerListing& listing) {
  uint64_t at = 4;
  int thumbnails = 0;
  for (uint64_t block = 0; at < size; ++block) {
    if (!byteio::InRange(at, kCobHeader, size)) {
      listing.failure = {FileError::ContainerBlockCut, Numbers(block)};
      return false;
    }
    const std::string type(reinterpret_cast<const char*>(data + at), 4);
    const uint32_t length = byteio::U32(data + at + 4);
    if (!byteio::InRange(at + kCobHeader, length, size)) {
      listing.failure = {FileError::ContainerBlockPastEnd, Named(Latin1(type), block)};
      return false;
    }
    // The range ends with this block, so a false length or a missing NUL inside it cannot make the
    // cursor read into the next one.
    Cursor c{data, at + kCobHeader, at + kCobHeader + length};
    ContainerEntry entry;
    entry.blockStart = at;
    const FileFormat* format = nullptr;
    if (type == "file") {
      const uint32_t fileType = c.U16();
      c.Skip(4);
      const uint32_t fileSize = c.U32();
      const wxString name = Latin1(c.Text());
      // The format is assigned last in the condition, so it stays null when the fields were cut or
      // the type is not 0, and the block is then passed over without an entry.
      if (c.ok && fileType == 0 && (format = PictureFormatFor(name)) != nullptr) {
        entry.name = name;
        entry.kind = EntryKind::File;
        entry.dataStart = c.at;
        entry.dataSize = fileSize;
        // The file's bytes follow its name directly. Skipping them checks that the stated size
        // fits in the block; if not, ok turns false and the listing fails below.
        c.Skip(fileSize);
      }
    } else if (type == "agnt") {
      // 26 bytes of fixed fields. They and the strings after them are read just to reach the
      // thumbnail, which has no offset of its own.
      c.Skip(2 + 4 + 4 + 4 + 12);
      for (int s = 0; s < 4; ++s) c.Text();
      const uint32_t events = c.U16();
      // Testing ok stops the loop at the first missing string, so a false count does not run on to
      // the end.
      for (uint32_t e = 0; e < events && c.ok; ++e) c.Text();
      const uint32_t dependencies = c.U16();
      for (uint32_t d = 0; d < dependencies && c.ok; ++d) {
        c.U16();
        c.Text();
      }
      // Noted before the sides are read, because the entry's data includes them: EntryFileBytes
      // takes width and height from its first 4 bytes.
      const uint64_t thumbnailAt = c.at;
      const uint32_t width = c.U16(), height = c.U16();
      // Two bytes a pixel, multiplied in 64 bits: two sides of 65535 would overflow 32.
      c.Skip(2ull * width * height);
      // A side of 0 means the agent has no picture, which is no error.
      if (c.ok && width > 0 && height > 0) {
        ++thumbnails;
        // The format gives thumbnails no name, so they are numbered in file order: "thumbnail",
        // then "thumbnail-2", and so on. Saving finds the entry again by this name.
        entry.name = thumbnails == 1 ? wxString("thumbnail") : wxString::Format("thumbnail-%d", thumbnails);
        entry.kind = EntryKind::Thumbnail;
        entry.dataStart = thumbnailAt;
        entry.dataSize = 4 + 2ull * width * height;
        format = FindFormat(SpriteFormat::S16);
      }
    }
    // Checked before the entry is described, so that no picture is built from fields that were
    // cut. Other block types do not touch the cursor and pass.
    if (!c.ok) {
      listing.failure = {FileError::ContainerFieldsCut, Named(Latin1(type), block)};
      return false;
    }
    if (format) {
      if (!DescribeEntry(data, size, entry, *format, options, listing.failure)) return false;
      listing.entries.push_back(entry);
    }
    at += kCobHeader + uint64_t{length};
  }
  return true;
}

// This layout has no blocks and no size for the whole: the picture can be found only by reading
// past everything before it, so the cursor runs over the entire file.
bool ListCob1(const uint8_t* data, size_t size, const LoadOptions& options, ContainerListing& listing) {
  Cursor c{data, 0, size};
  c.U16();  // version 1
  c.Skip(2 + 12);
  const uint32_t objectScripts = c.U16(), installScripts = c.U16();
  c.Skip(4);
  // Both kinds of script are stored as counted strings, one after the other, and can be skipped in
  // one loop. Two 16-bit counts cannot overflow the 32-bit sum.
  for (uint32_t s = 0; s < objectScripts + installScripts && c.ok; ++s) c.SkipCounted();
  const uint64_t pictureAt = c.at;
  const uint32_t width = c.U32(), height = c.U32();
  // A third field of 2 bytes follows the sides. With it the picture's header is 4 + 4 + 2 = 10
  // bytes, the 10 added to dataSize below.
  c.U16();
  // One byte a pixel, so this is also the length of the data; 64 bits keep the product of two
  // 32-bit sides from wrapping.
  const uint64_t pixels = uint64_t{width} * height;
  c.Skip(pixels);
  if (!c.ok) {
    listing.failure = {FileError::ContainerFieldsCut, Named("COB", 0)};
    return false;
  }
  // No picture is a valid result here; ListContainer turns the empty list into its own failure.
  if (pixels == 0) return true;
  // The sides are 32-bit here but 16-bit in an SPR record, so larger ones would be cut off when
  // EntryFileBytes writes them.
  if (width > 65535 || height > 65535) {
    listing.failure = {FileError::StoredSideTooLarge, Numbers(0, width, height)};
    return false;
  }
  ContainerEntry entry;
  entry.name = "picture";
  entry.kind = EntryKind::Picture;
  entry.blockStart = 0;
  entry.dataStart = pictureAt;
  entry.dataSize = 10 + pixels;
  if (!DescribeEntry(data, size, entry, *FindFormat(SpriteFormat::SPR), options, listing.failure)) return false;
  listing.entries.push_back(entry);
  return true;
}

// The size is tested first, so an empty or very short buffer is not read.
bool Magic(const uint8_t* data, size_t size, const char* magic) { return size >= 4 && std::memcmp(data, magic, 4) == 0; }

}  // namespace

// Compares endings of the lowered path instead of taking its extension, because one of the
// registered ones, "cob.gz", has a dot inside.
bool IsContainerPath(const wxString& path) {
  const wxString lower = path.Lower();
  for (const FileFormat* f : FormatsOf(FormatFamily::Container))
    for (const std::string& ext : f->extensions)
      if (lower.EndsWith("." + wxString(ext))) return true;
  return false;
}

// "pets.agents::cat.c16" gives the container "pets.agents" and the entry "cat.c16". The last
// separator counts, and the part before it must end like a container; an ordinary path that
// happens to contain "::" is refused. On false, where is left untouched, which LoadContainerEntry
// relies on.
bool SplitContainerPath(const wxString& path, ContainerPath& where) {
  const size_t at = path.rfind(wxString(kEntrySeparator));
  if (at == wxString::npos) return false;
  const wxString container = path.Left(at);
  if (!IsContainerPath(container)) return false;
  where.container = container;
  where.entry = path.Mid(at + 2);
  return true;
}

wxString JoinContainerPath(const wxString& container, const wxString& entry) {
  return container + kEntrySeparator + entry;
}

// Picks the layout from the first bytes, not from the name. Offsets in the entries refer to the
// buffer that was walked: data itself, or listing.unpacked when listing.packed is set. Callers
// have to pass the matching one on.
ContainerListing ListContainer(const uint8_t* data, size_t size, const LoadOptions& options) {
  ContainerListing listing;
  bool ok = false;
  if (Magic(data, size, "PRAY")) {
    listing.kind = ContainerKind::Pray;
    ok = ListPray(data, size, options, listing);
  } else if (Magic(data, size, "cob2")) {
    listing.kind = ContainerKind::Cob2;
    ok = ListCob2(data, size, options, listing);
  } else if (IsGzip(data, size)) {
    // A packed COB, unpacked to the size its trailer gives, within the budget.
    const uint64_t unpacked = byteio::U32(data + size - 4);
    listing.kind = ContainerKind::Cob2;
    listing.packed = true;
    // Refused before anything is unpacked, since the trailer is just a claim by the file.
    if (unpacked > MaxBlockBytes(options)) {
      listing.failure = {FileError::ContainerBlockTooLarge, Named("COB", unpacked, MaxBlockBytes(options))};
    } else if (Inflate(data, size, unpacked, "COB", listing.unpacked, listing.failure, kGzip)) {
      if (Magic(listing.unpacked.data(), listing.unpacked.size(), "cob2"))
        ok = ListCob2(listing.unpacked.data(), listing.unpacked.size(), options, listing);
      else
        listing.failure = {FileError::ContainerUnknown, {}};
    }
  } else if (size >= 2 && byteio::U16(data) == 1) {
    listing.kind = ContainerKind::Cob1;
    ok = ListCob1(data, size, options, listing);
  } else {
    listing.failure = {FileError::ContainerUnknown, {}};
  }
  // A sound container without pictures still counts as a failure, so ok promises at least one
  // entry.
  if (ok && listing.entries.empty()) listing.failure = {FileError::ContainerNoPictures, {}};
  listing.ok = ok && !listing.entries.empty();
  if (!listing.ok) {
    // Entries found before the failure are dropped, so a caller does not work with half a list.
    listing.entries.clear();
    listing.unpacked.clear();
  }
  return listing;
}

// Ignores case, and the first of several entries with the same name wins. The pointer is into the
// listing, so it holds as long as the listing lives and its entries are unchanged.
const ContainerEntry* FindEntry(const ContainerListing& listing, const wxString& name) {
  for (const ContainerEntry& e : listing.entries)
    if (e.name.IsSameAs(name, false)) return &e;
  return nullptr;
}

// Turns an entry into the bytes of a stand-alone sprite file that the ordinary readers accept.
// File and photo blocks already hold one; thumbnails and pictures hold bare pixels and get a
// header made up here. ReplaceContainerEntry undoes these steps.
bool EntryFileBytes(const uint8_t* data, size_t size, const ContainerEntry& entry, uint64_t maxBytes,
                    std::vector<uint8_t>& out, Failure& failure) {
  // Entry and buffer arrive separately, so the range is checked again for this buffer before the
  // first byte is touched.
  if (!byteio::InRange(entry.dataStart, entry.dataSize, size)) {
    failure = {FileError::ContainerBlockPastEnd, Named(entry.name)};
    return false;
  }
  const uint8_t* stored = data + entry.dataStart;
  switch (entry.kind) {
    case EntryKind::File:
    case EntryKind::Photo:
      if (entry.compressed) {
        // The limit applies to the size after unpacking, and is tested before Inflate starts to
        // grow its buffer.
        if (entry.bytes > maxBytes) {
          failure = {FileError::ContainerBlockTooLarge, Named(entry.name, entry.bytes, maxBytes)};
          return false;
        }
        return Inflate(stored, entry.dataSize, entry.bytes, entry.name, out, failure);
      }
      out.assign(stored, stored + entry.dataSize);
      return true;
    case EntryKind::Thumbnail: {
      // One S16 frame of its RGB565 words.
      const uint32_t width = byteio::U16(stored), height = byteio::U16(stored + 2);
      out.clear();
      // The 14-byte header in order: flags 1, frame count 1, the data's offset, then width and
      // height.
      byteio::AppendU32(out, 1);
      byteio::AppendU16(out, 1);
      byteio::AppendU32(out, kS16Header);
      byteio::AppendU16(out, width);
      byteio::AppendU16(out, height);
      // Skips the stored width and height, 4 bytes, and takes over the words unchanged.
      out.insert(out.end(), stored + 4, stored + entry.dataSize);
      return true;
    }
    case EntryKind::Picture: {
      // One SPR frame, its rows turned top first.
      const uint32_t width = byteio::U32(stored), height = byteio::U32(stored + 4);
      out.clear();
      byteio::AppendU16(out, 1);
      byteio::AppendU32(out, kSprHeader);
      byteio::AppendU16(out, width);
      byteio::AppendU16(out, height);
      // Makes room for the rows, which are copied in reverse: with a height of 3, rows 0, 1 and 2
      // of the SPR come from stored rows 2, 1 and 0. The stored pixels begin 10 bytes in, after
      // the sides and the third field.
      out.resize(kSprHeader + size_t{width} * height);
      for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + kSprHeader + size_t{y} * width, stored + 10 + size_t{height - 1 - y} * width, width);
      return true;
    }
  }
  return false;
}

// Uses the format that DescribeEntry put in the entry, so the entry must come from a successful
// listing of the same bytes.
SpriteLoadResult ReadContainerEntry(const uint8_t* data, size_t size, const ContainerEntry& entry,
                                    const LoadOptions& options) {
  SpriteLoadResult result;
  const FileFormat* format = FindFormat(entry.format);
  std::vector<uint8_t> file;
  if (!format || !format->read) {
    result.Fail(FileError::ContainerBlockDamaged, Named(entry.name));
    return result;
  }
  if (!EntryFileBytes(data, size, entry, MaxBlockBytes(options), file, result.failure)) return result;
  return format->read(file.data(), file.size(), options);
}

// Writes the frames as a sprite file, converts it back to the form the block stores, then builds
// the new container in out: everything before the data, the new data, everything after it. Last,
// the size fields in front of the data are corrected. The old buffer is left as it was.
Failure ReplaceContainerEntry(const uint8_t* data, size_t size, const ContainerEntry& entry, const FrameList& frames,
                              SpriteSaveOptions& options, std::vector<uint8_t>& out, const ProgressCallback& progress) {
  const FileFormat* format = FindFormat(entry.format);
  if (!format || !format->write || !byteio::InRange(entry.dataStart, entry.dataSize, size))
    return {FileError::UnsupportedOutput, {}};
  const bool oneFrame = entry.kind == EntryKind::Thumbnail || entry.kind == EntryKind::Picture;
  if (oneFrame && frames.size() != 1)
    return {frames.empty() ? FileError::NoFramesToSave : FileError::ContainerNeedsOneFrame, {}};
  // Overrides the caller's choice: the replacement keeps the pixel format the entry had.
  options.pixelFormat = entry.pixelFormat;
  // A thumbnail or picture is one frame of its own size: written by the
  // writers themselves, never cut into a background's tiles.
  std::vector<uint8_t> file;
  const Failure written = entry.kind == EntryKind::Thumbnail ? WriteS16(frames, PixelFormat16::RGB565, file, progress)
                          : entry.kind == EntryKind::Picture
                              ? WriteSpr(frames, *SprColoursInUse(), file, options.mappedColours, progress)
                              : format->write(frames, options, file, progress);
  if (written) return written;
  // Taken now because the swap below empties file.
  const uint64_t unpacked = file.size();

  // The block's new stored bytes.
  std::vector<uint8_t> stored;
  switch (entry.kind) {
    case EntryKind::File:
    case EntryKind::Photo:
      // A block keeps its kind of storage: what was compressed is compressed again, what was plain
      // stays plain.
      if (entry.compressed) {
        if (!Deflate(file, stored)) return {FileError::OutOfMemoryWriting, {}};
      } else {
        stored.swap(file);
      }
      break;
    case EntryKind::Thumbnail: {
      const wxSize s = frames[0].GetSize();
      byteio::AppendU16(stored, static_cast<uint32_t>(s.x));
      byteio::AppendU16(stored, static_cast<uint32_t>(s.y));
      // Drops the 14-byte S16 header, so that just the pixel words follow the two sides written
      // above.
      stored.insert(stored.end(), file.begin() + kS16Header, file.end());
      break;
    }
    case EntryKind::Picture: {
      const uint32_t width = static_cast<uint32_t>(frames[0].GetWidth());
      const uint32_t height = static_cast<uint32_t>(frames[0].GetHeight());
      byteio::AppendU32(stored, width);
      byteio::AppendU32(stored, height);
      // The third field repeats the width; some files leave it 0.
      byteio::AppendU16(stored, byteio::U16(data + entry.dataStart + 8) == 0 ? 0 : width);
      // Keeps the 10 bytes already written and makes room for the pixels. The loop turns the rows
      // bottom first again, the reverse of EntryFileBytes.
      stored.resize(10 + size_t{width} * height);
      for (uint32_t y = 0; y < height; ++y)
        std::memcpy(stored.data() + 10 + size_t{height - 1 - y} * width, file.data() + kSprHeader + size_t{y} * width,
                    width);
      break;
    }
  }
  // Signed, because the new data may be shorter: 900 bytes in place of 1000 give -100, which is
  // then added to the block's length.
  const int64_t delta = static_cast<int64_t>(stored.size()) - static_cast<int64_t>(entry.dataSize);

  // Patches a 32-bit size field lying before the data; false when it overflows.
  auto patch = [&](uint64_t at, uint64_t value) {
    // The position is the same in out as in data, since the bytes before the entry's data are
    // copied unchanged.
    if (value > UINT32_MAX) return false;
    byteio::PatchU32(out, static_cast<size_t>(at), static_cast<uint32_t>(value));
    return true;
  };
  out.clear();
  out.reserve(size + std::max<int64_t>(delta, 0));
  out.insert(out.end(), data, data + entry.dataStart);
  out.insert(out.end(), stored.begin(), stored.end());
  out.insert(out.end(), data + entry.dataStart + entry.dataSize, data + size);
  bool fits = true;
  const uint64_t b = entry.blockStart;
  if (entry.kind == EntryKind::File || entry.kind == EntryKind::Photo) {
    if (entry.dataStart == b + kPrayHeader) {  // a PRAY block
      fits = patch(b + 132, stored.size()) && patch(b + 136, unpacked);
    } else {  // a C2 COB file block: its size and the file's
      // The block length changes by the difference, as it also covers the fields and the name. The
      // file's own size lies 6 bytes into the block's data, after the 2-byte type and 4 skipped
      // bytes, and is simply replaced.
      fits = patch(b + 4, byteio::U32(data + b + 4) + delta) && patch(b + kCobHeader + 6, stored.size());
    }
  } else if (entry.kind == EntryKind::Thumbnail) {
    // The thumbnail's sides are part of its data and already written, so only the length of the
    // block around it is left. A COB picture has no size field in front of it and needs no patch.
    fits = patch(b + 4, byteio::U32(data + b + 4) + delta);
  }
  if (!fits) {
    // A container with wrong sizes must not reach the disk, so the half-patched bytes are thrown
    // away.
    out.clear();
    return {FileError::ContainerBlockOverflow, {}};
  }
  return {};
}

ContainerListing LoadContainerListing(const wxString& containerPath, const LoadOptions& options) {
  ContainerListing listing;
  // A door of its own (the windows and the tool list an agent's pictures
  // through it), so running out of memory is caught here as LoadSpriteFile
  // catches it.
  try {
    ByteBuffer bytes;
    if ((listing.failure = ReadWholeFile(containerPath, bytes))) return listing;
    return ListContainer(bytes.data(), bytes.size(), options);
  } catch (const std::bad_alloc&) {
    // Starts from a fresh listing, so that no entries or unpacked bytes from before the exception
    // remain.
    listing = ContainerListing();
    listing.failure = {FileError::OutOfMemoryReading, {}};
    return listing;
  }
}

SpriteLoadResult LoadContainerEntry(const wxString& path, const LoadOptions& options) {
  SpriteLoadResult result;
  ContainerPath where;
  // A path without an entry part is the container itself; the entry name stays empty, and
  // ReadContainerBytes then takes the first picture.
  if (!SplitContainerPath(path, where)) where.container = path;
  ByteBuffer bytes;
  if ((result.failure = ReadWholeFile(where.container, bytes))) return result;
  return ReadContainerBytes(bytes.data(), bytes.size(), where.entry, options);
}

SpriteLoadResult ReadContainerBytes(const uint8_t* data, size_t size, const wxString& name,
                                    const LoadOptions& options) {
  SpriteLoadResult result;
  const ContainerListing listing = ListContainer(data, size, options);
  if (!listing.ok) {
    result.failure = listing.failure;
    return result;
  }
  // front() is valid because a listing that is ok has at least one entry.
  const ContainerEntry* entry = name.empty() ? &listing.entries.front() : FindEntry(listing, name);
  if (!entry) {
    result.Fail(FileError::ContainerEntryMissing, Named(name));
    return result;
  }
  // The entry's offsets count from the start of the unpacked bytes here, so using data would read
  // the wrong place.
  if (listing.packed) return ReadContainerEntry(listing.unpacked.data(), listing.unpacked.size(), *entry, options);
  return ReadContainerEntry(data, size, *entry, options);
}

// Reads and lists the container afresh, swaps one entry in memory, and writes the file once at the
// end. A failure at any step before that leaves the file on disk as it was.
Failure SaveContainerEntry(const ContainerPath& where, const FrameList& frames, SpriteSaveOptions& options,
                           const ProgressCallback& progress) {
  ByteBuffer bytes;
  if (Failure failure = ReadWholeFile(where.container, bytes)) return failure;
  const ContainerListing listing = ListContainer(bytes.data(), bytes.size());
  if (!listing.ok) return listing.failure;
  const ContainerEntry* entry = FindEntry(listing, where.entry);
  if (!entry) return {FileError::ContainerEntryMissing, Named(where.entry)};
  std::vector<uint8_t> out;
  if (!listing.packed) {
    if (Failure failure = ReplaceContainerEntry(bytes.data(), bytes.size(), *entry, frames, options, out, progress))
      return failure;
    return WriteWholeFile(where.container, out);
  }
  // A packed COB is packed again as a whole.
  if (Failure failure = ReplaceContainerEntry(listing.unpacked.data(), listing.unpacked.size(), *entry, frames, options,
                                              out, progress))
    return failure;
  std::vector<uint8_t> packed;
  // gzip's trailer records the new unpacked size, which is what ListContainer reads when the file
  // is opened again.
  if (!Deflate(out, packed, kGzip)) return {FileError::OutOfMemoryWriting, {}};
  return WriteWholeFile(where.container, packed);
}

namespace {

FileFormat Container(std::string id, std::string name, std::vector<std::string> extensions, std::string comment,
                     const char* magic) {
  FileFormat f;
  f.id = id;
  f.family = FormatFamily::Container;
  f.displayName = std::move(name);
  f.extensions = std::move(extensions);
  f.mimeType = "application/x-creatures-" + id;
  f.mimeComment = std::move(comment);
  // The lambda keeps the pointer, not the characters, so magic has to outlive the registry entry;
  // the string literals passed below do.
  f.recognise = [magic](const uint8_t* d, size_t n) { return StartsWith(d, n, magic, 4); };
  f.magicPriority = 80;
  f.mimeMagic = std::string("<match type=\"string\" offset=\"0\" value=\"") + magic + "\"/>";
  f.loadFile = LoadContainerEntry;  // the first picture inside
  return f;
}

}  // namespace

std::vector<FileFormat> ContainerFormats() {
  // The name only leads a file to this reader. Which of the COB layouts it has, version 1, "cob2"
  // or packed, is settled by ListContainer from its bytes.
  return {Container("pray", "PRAY agent", {"agents", "agent", "creature", "family"}, "Creatures agent", "PRAY"),
          // Creatures 1 COBs start with nothing but their version, 1: known by name alone.
          Container("cob", "COB", {"cob", "rcb", "cob.gz"}, "Creatures COB agent", "cob2")};
}
