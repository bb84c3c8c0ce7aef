// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/errors.h"

#include <string>

#include "formats/limits.h"
#include "platform/system.h"

namespace {

// Each code's text. "{what}" is the item named, "{0}" to "{2}" the numbers.
const char* Template(FileError code) {
  // Each case returns a string literal, so the pointer stays valid for the whole run. With no
  // default, a compiler that checks enum switches can warn about a code left without a text. A new
  // text may use only the placeholders ErrorText knows: what, path, cause, a bare number, or a
  // number after "mem" or "s". Any other word ends up in std::stoul, which throws.
  switch (code) {
    case FileError::None: return "";
    case FileError::Cancelled: return "Cancelled.";
    // The closing full stop matters here and in the texts like it: ErrorText swaps it for a colon
    // and the system's message, and adds no system message to a text that ends otherwise.
    case FileError::CannotOpenForReading: return "Could not open the file for reading.";
    case FileError::NotARegularFile: return "This is {what}, not a file that can be opened.";
    case FileError::FileEmpty: return "The file is empty.";
    case FileError::FileTooLarge: return "The file is too large to open.";
    case FileError::ShortRead: return "Could not read the whole file.";
    case FileError::CannotOpenForWriting: return "Could not open the file for writing.";
    case FileError::ShortWrite: return "Could not write the whole file.";
    case FileError::UnsupportedOutput: return "Unsupported output format.";
    case FileError::OutOfMemoryReading: return "There is not enough memory to open this file.";
    case FileError::OutOfMemoryWriting: return "There is not enough memory to build the file.";
    case FileError::PictureUnreadable:
      return "Could not read this image. The format may be unsupported or the file may be damaged.";
    case FileError::PictureTooLarge:
      return "{what} is {0} x {1} pixels, more than the {2} pixels this program can hold in one picture.";
    case FileError::TotalTooLarge:
      return "{what} would bring this file above {0} pixels in all, more than this program can hold in memory.";
    case FileError::StoredSideTooLarge:
      return "Frame {0} is {1} x {2} pixels; this file format holds frames of at most 65535 x 65535 pixels.";
    // The two numbers are pixel counts, not bytes: the "mem" form turns them into an amount of
    // memory when the text is filled in.
    case FileError::LoadTooLarge: return "Opening this file needs {mem0} of memory, more than the limit of {mem1}.";
    case FileError::PictureUnsupported: return "This picture format is not supported.";
    case FileError::NoFramesToSave: return "There are no frames to save.";
    case FileError::SpriteHeaderTooSmall: return "File is too small to contain a sprite header.";
    case FileError::FrameHeadersCut: return "The file ends before all frame headers can be read.";
    case FileError::FrameSizeInvalid: return "Frame {0} has invalid size {1}x{2}.";
    case FileError::FramePixelsPastEnd: return "Frame {0} pixel data runs past the end of the file.";
    case FileError::FrameLineMalformed: return "Frame {0} line {1} is malformed.";
    case FileError::S16TooManyFrames: return "An S16 file cannot hold more than 65535 frames.";
    case FileError::C16TooManyFrames: return "A C16 file cannot hold more than 65535 frames.";
    case FileError::FramesBeyondOffsets:
      // A 32-bit offset reaches at most byte 4294967295, which is where the 4 GiB comes from.
      return "The frames do not fit in one file: its offsets cannot reach beyond 4 GiB.";
    case FileError::S32HeaderTooSmall: return "File is too small to contain an S32 header.";
    case FileError::S32FlagMissing: return "The file header is missing the S32 format flag.";
    case FileError::FramePngRangeInvalid: return "Frame {0} has an invalid PNG byte range (start {1}, end {2}).";
    case FileError::FramePngUnreadable: return "Could not read the PNG for frame {0}.";
    case FileError::S32TooManyFrames: return "An S32 file cannot hold more than 65535 frames.";
    case FileError::FramePngUnwritable: return "Could not convert frame {0} to PNG.";
    case FileError::S32BeyondOffsets:
      return "The frames do not fit in one S32 file: its offsets cannot reach beyond 4 GiB.";
    case FileError::BlkHeaderTooSmall: return "File is too small to contain a BLK header.";
    case FileError::BlkNoTiles: return "BLK background has no tiles.";
    case FileError::BlkTileCountMismatch:
      // Numbers are picked by index, not by their place in the sentence. With n = 12, 4, 4 this
      // reads "grid is 4 x 4 tiles" and ends with "(12)", so the caller must put the tile count
      // first and the grid after it.
      return "The background's grid is {1} x {2} tiles, but the file holds another number of tiles ({0}).";
    case FileError::TileHeadersCut: return "The file ends before all background tile headers can be read.";
    case FileError::TileSizeInvalid: return "Tile {0} has invalid size {1}x{2}.";
    case FileError::TilePixelsTruncated: return "Tile {0} pixel data is truncated.";
    case FileError::TilePngRangeInvalid: return "Background tile {0} has an invalid PNG byte range.";
    case FileError::TilePngUnreadable: return "Could not read the PNG for background tile {0}.";
    case FileError::BackgroundNeedsAFrame: return "Add a frame before saving a background.";
    case FileError::BackgroundNeedsOneFrame:
      // The two literals join into one string; the space that ends the first keeps "the" and
      // "background" apart.
      return "BLK and BLK32 backgrounds require exactly one frame. Keep only the frame you want to save as the "
             "background.";
    case FileError::BackgroundEmpty: return "The background image is empty.";
    case FileError::BackgroundTooManyTiles: return "The background is too large: it needs more than 65535 tiles.";
    case FileError::TilePngUnwritable: return "Could not convert background tile {0} to PNG.";
    case FileError::TilesBeyondOffsets:
      return "The tiles do not fit in one file: its offsets cannot reach beyond 4 GiB.";
    case FileError::ContainerUnknown: return "This is not an agent or COB file this program can read.";
    case FileError::ContainerNoPictures: return "The file holds no sprites, backgrounds or pictures.";
    case FileError::ContainerBlockCut: return "The file ends inside the header of block {0}.";
    case FileError::ContainerBlockPastEnd: return "Block {0} (\"{what}\") runs past the end of the file.";
    case FileError::ContainerFieldsCut: return "The fields of block {0} (\"{what}\") run past the end of the block.";
    case FileError::ContainerBlockTooLarge:
      return "\"{what}\" would unpack to {0} bytes, more than the {1} bytes this program holds for one file.";
    case FileError::ContainerBlockDamaged: return "\"{what}\" is damaged: its packed data cannot be unpacked.";
    case FileError::ContainerBlockSizeWrong:
      return "\"{what}\" is damaged: it does not unpack to the {0} bytes its block says it holds.";
    case FileError::ContainerEntryMissing: return "The file holds no picture named \"{what}\".";
    case FileError::ContainerNeedsOneFrame:
      return "A thumbnail or COB picture holds exactly one frame. Keep only the frame you want to save.";
    case FileError::ContainerBlockOverflow:
      return "The picture does not fit in its block: a block's size cannot reach beyond 4 GiB.";
    case FileError::BmpUndecodable: return "Could not decode the BMP file.";
    case FileError::BmpUnwritable: return "Failed to write the BMP file.";
    // This text tells the user that the BMP is on disk, so it is true only when the BMP was
    // written before the .hed file failed.
    case FileError::HedUnwritable: return "The BMP was saved. Its companion .hed frame layout file could not be saved.";
    case FileError::FramesHaveNoPixels: return "Frames have no pixels.";
    case FileError::HedTooManyFrames: return "A BMP sheet's .hed file cannot hold more than 65535 frames.";
    // Nothing follows {cause}, here or in the other texts that end with it, because the text
    // filled in brings its own full stop.
    case FileError::BmpFileUnwritable: return "Failed to write the BMP file. {cause}";
    case FileError::HedFileUnwritable: return "Could not save the companion .hed frame layout file {what}. {cause}";
    case FileError::CompanionUnwritable: return "Could not save the companion file {what}. {cause}";
    case FileError::PictureTypeUnknown: return "No picture format is known for this file name.";
    case FileError::PictureUnencodable: return "Could not encode the frame in this picture format.";
    case FileError::NoFramesToExport: return "There are no frames to export.";
    case FileError::SheetNamesClash:
      return "The sheet and its frame list would both be written to {what}. Name the sheet with .png.";
    case FileError::SheetOutOfMemory: return "Not enough memory for the sheet.";
    case FileError::SheetPngUnwritable: return "Could not encode the sheet as PNG.";
    case FileError::SheetFileUnwritable: return "Could not write {what}. {cause}";
    case FileError::SheetCutOutOfMemory: return "Not enough memory to cut the picture.";
    case FileError::FrameListTooDeep: return "{what} is too large or too deeply nested to be a frame list.";
    case FileError::FrameListNotJson: return "{what} is not valid JSON.";
    case FileError::FrameListNoFrames: return "{what} has no \"frames\" list.";
    case FileError::FrameListTooLong: return "{what} lists {0} frames; at most {1} are read.";
    case FileError::FrameListNoRectangle:
      return "Frame {0} in {what} has no \"frame\" with whole numbers x, y, w and h.";
    case FileError::FrameListRotated: return "Frame {0} in {what} is stored rotated, which Tessaloom does not read.";
    case FileError::FrameListOutside:
      // The longest use of the numbers: indices 0 to 6 must all be set. The "s" form prints a
      // signed value, since a frame list can give a negative corner. With n = 2, -4, 0, 32, 32,
      // 64, 64 it reads "Frame 2 in ... (-4, 0, 32 x 32) lies outside the 64 x 64 picture."
      return "Frame {0} in {what} ({s1}, {s2}, {s3} x {s4}) lies outside the {5} x {6} picture.";
    case FileError::FrameListTooLarge: return "{what} is too large to be a frame list.";
    case FileError::FrameListUnreadable: return "{what} could not be read: {cause}";
    case FileError::GifFrameMissing: return "A frame has no picture.";
    case FileError::GifTooLarge: return "A GIF is at most {0} pixels wide and high; the largest frame is {1} x {2}.";
    case FileError::SprHeaderTooSmall: return "File is too small to contain an SPR header.";
    case FileError::SprTooManyFrames: return "An SPR file cannot hold more than 65535 frames.";
    case FileError::SprEmptyFrame: return "An SPR file cannot hold an empty frame.";
    case FileError::SprFrameInHeaders: return "Frame {0} pixel data starts inside the frame headers.";
    case FileError::SprNoMatching: return "No palette matching is set up for SPR files.";
    case FileError::PaletteWrongSize:
      // 768 is 256 colors times 3 bytes; {0} is the size actually found.
      return "A palette file holds exactly 768 bytes (256 colors of red, green and blue); this one has {0}.";
    case FileError::PaletteValueTooHigh: return "A palette file holds values from 0 to 63; byte {0} is {1}.";
    case FileError::BackupFailed: return "Could not make a backup of the old file in {what}.";
    // The one text that uses {path}: it names both files, so it needs a second name beside {what}.
    case FileError::SaveNamesOneFile: return "Two files of this save are one file: {what} and {path}.";
  }
  // Reached only by a value that has no case above. ErrorText then starts from an empty text, to
  // which kept files and the format sentence can still be added.
  return "";
}

// "This file is not a C16 sprite.": a file whose leading bytes cannot be the
// format its name says, said before the reader's own words.
wxString NotThisFormatText(const wxString& formatNoun) {
  // "an S16 sprite", "a C16 sprite": by how the first letter is said.
  const bool vowelSound = !formatNoun.empty() && wxString("AEFHILMNORSX").Contains(formatNoun.Left(1));
  // The test looks at the first letter as it is spelled out, so "SPR" gets "an" and "BLK" gets
  // "a". U is not in the set because its name starts with a "y" sound. Only capitals match; a noun
  // in lower case gets "a".
  return wxString::Format("This file is not %s %s.", vowelSound ? "an" : "a", formatNoun);
}

}  // namespace

// Builds the message in a fixed order: the template with its placeholders filled, the system's
// message in place of the last full stop, a sentence for each kept file, and the format sentence
// in front. Changing the order changes which sentence the system's message is joined to.
wxString ErrorText(FileError code, const ErrorDetail& detail) {
  // No error means no text, even when the detail carries a system error or kept files.
  if (code == FileError::None) return wxString();
  // One pass over the template, so that nothing filled in (a path with
  // braces, a cause's text) is read as a placeholder.
  const std::string pattern = Template(code);
  wxString text;
  // Each turn copies the plain text up to the next placeholder, then the value for it. For "Frame
  // {0} has", open is 6 and close is 8, the name is "0", and the next turn starts at 9.
  for (size_t at = 0; at < pattern.size();) {
    const size_t open = pattern.find('{', at);
    // When there is no opening brace, npos is passed on instead of being used as a search
    // position. One test below then covers both a text with no placeholder left and a brace that
    // is never closed; either way the rest is copied as it stands.
    const size_t close = open == std::string::npos ? open : pattern.find('}', open);
    if (close == std::string::npos) {
      text += wxString::FromUTF8(pattern.substr(at));
      break;
    }
    // Cutting at a brace cannot split a character, since the bytes of a multi-byte UTF-8 character
    // are never ASCII.
    text += wxString::FromUTF8(pattern.substr(at, open - at));
    const std::string name = pattern.substr(open + 1, close - open - 1);
    // Skips the letters before the digits, then uses the rest as an index: skip 3 turns "mem1"
    // into n[1]. The index is not checked against the size of n here, so a template must stay
    // within it.
    const auto number = [&](size_t skip) { return detail.n[std::stoul(name.substr(skip))]; };
    if (name == "what") {
      text += detail.what;
    } else if (name == "path") {
      text += detail.path;
    } else if (name == "cause") {
      // The cause is optional, and a null one adds nothing.
      if (detail.cause) text += detail.cause->Text();
    } else if (name.rfind("mem", 0) == 0) {
      text += limits::MemoryText(number(3));  // pixels shown as the memory their RGBA takes
    } else if (name[0] == 's') {
      // The signed cast keeps a negative value readable: -4 prints as -4, where the unsigned
      // branch below would print 18446744073709551612.
      text += wxString::Format("%lld", static_cast<long long>(number(1)));
    } else {
      // The last branch takes every name not matched above, so a new word placeholder needs its
      // own branch before it. The cast makes the argument fit %llu whatever integer type n holds.
      text += wxString::Format("%llu", static_cast<unsigned long long>(number(0)));
    }
    at = close + 1;
  }
  // "Could not write the whole file: No space left on device."
  if (detail.systemError != 0 && text.EndsWith(".")) {
    // This must come before the kept files are added, or the system's message would be joined to
    // the last of their sentences instead of the error's own.
    text.RemoveLast();
    text += ": " + platform::SystemErrorText(detail.systemError) + ".";
  }
  for (const KeptContent& kept : detail.kept)
    text += " The old content of " + kept.file + " is kept in " + kept.keptAt + ".";
  // Goes in front once the rest is complete, giving for example "This file is not a C16 sprite.
  // File is too small to contain a sprite header."
  if (!detail.notFormat.empty()) text = NotThisFormatText(detail.notFormat) + " " + text;
  return text;
}
