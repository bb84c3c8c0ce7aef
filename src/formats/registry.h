// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of file formats. Every place that names formats (the dispatch,
// the dialogs' filters and the Save As rules, the command-line tool's format
// choices and help, the MIME types, the user guide's table, the tint and the
// game backgrounds) is derived from this table, so a new format is one file
// pair with its reader, writer and entry (FileFormat), and one line in the
// list in registry.cpp (docs/architecture.md).
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/game_background.h"
#include "formats/sprite_file.h"

// Game formats are the sprite, background and sheet files the program saves;
// pictures are the ordinary image files it opens as one frame; containers are
// the agent files whose blocks carry game files (formats/container.h).
enum class FormatFamily { Game, Picture, Container };

// What a file of the format can hold.
struct FormatCapabilities {
  bool frames = false;    // several frames: a sprite
  bool tiles = false;     // one picture cut into tiles: a background
  bool pixels16 = false;  // 16-bit pixels in RGB565 or RGB555
  bool palette8 = false;  // 8-bit indices into a 256-color palette
  bool hedSheet = false;  // frames as cells of one sheet, laid out by a companion HED file
  // No leading bytes of its own: a file is taken for it by its extension
  // alone, and then its header is tried before any other reading.
  bool knownByName = false;
};

// A reader takes the file's bytes; a writer builds the whole file in memory,
// returning why it could not (an empty Failure when it could).
using FormatReader = std::function<SpriteLoadResult(const uint8_t* data, size_t size, const LoadOptions&)>;
using FormatWriter = std::function<Failure(const FrameList& frames, SpriteSaveOptions& options,
                                           std::vector<uint8_t>& out, const ProgressCallback& progress)>;
// Reads only the records (see SpriteHeader) from the first `size` bytes of a
// file of `fileSize` bytes. False when they are not enough: with `needed` set
// to how many it needs at least (it is then called again with more), or left
// at 0 when only decoding can tell the frames' sizes (the file is then loaded
// whole).
using FormatHeaderReader = std::function<bool(const uint8_t* data, size_t size, uint64_t fileSize,
                                              SpriteHeader& header, uint64_t& needed)>;
// A format kept in more than one file (a sheet and its HED) opens and saves
// by path through these instead.
using FormatFileLoader = std::function<SpriteLoadResult(const wxString& path, const LoadOptions&)>;
using FormatFileSaver = std::function<Failure(const wxString& path, const FrameList& frames, SpriteSaveOptions& options,
                                              const ProgressCallback& progress)>;
// True when the leading bytes look like the format.
using FormatRecogniser = std::function<bool(const uint8_t* data, size_t size)>;

struct FileFormat {
  std::string id;                            // "s16": the command-line tool's --format name
  SpriteFormat format = SpriteFormat::None;  // what a document of the format records; None for pictures
  FormatFamily family = FormatFamily::Game;
  std::string displayName;              // "S16", shown after "Format:" and in the tool's output
  std::string filterLabel;              // the Save As filter: "S16 - 16-bit uncompressed"
  std::string proseName;                // in running text, when not displayName: "BMP sheets with HED"
  std::vector<std::string> extensions;  // lower case, without the dot; the first is the one names get
  std::string mimeType;                 // the desktop's type, when the program registers one
  std::string mimeComment;              // its description in the MIME package
  // How the format is known from its first bytes, and how strongly: a
  // priority above 0 means the bytes are distinctive enough for the desktop
  // to recognise a file without its extension (the MIME package's magic
  // priority); 0 means the test is a hint only.
  FormatRecogniser recognise;
  int magicPriority = 0;
  // The same test in the MIME package's terms: the <match> elements of its
  // <magic>, written where magicPriority is above 0.
  std::string mimeMagic;
  FormatCapabilities caps;
  // The games' backgrounds kept in files of this format as a grid of tiles:
  // such a file opens as one picture, and one picture of exactly that size is
  // saved as its tiles.
  std::optional<BackgroundLayout> gameBackground;
  // Position in the list the program offers for writing this family (Save As
  // for game formats, Export Frame for pictures), most recommended first; -1
  // when not offered.
  int offerOrder = -1;
  FormatReader read;
  FormatHeaderReader readHeader;  // empty: the header is read by loading the file
  FormatWriter write;
  FormatFileLoader loadFile;
  FormatFileSaver saveFile;

  bool Writable() const { return static_cast<bool>(write) || static_cast<bool>(saveFile); }
  const std::string& PrimaryExtension() const;
  const std::string& ProseName() const { return proseName.empty() ? displayName : proseName; }
};

// What the entries made beside each format's reader and writer share.
// The fields every game format fills alike: the id "s16" gives the display
// name "S16" and the one extension.
FileFormat GameFormat(std::string id, SpriteFormat format, std::string filterLabel, int offerOrder);
// The 32-bit flags word every game format but SPR starts with, masked.
bool FlagsAre(const uint8_t* data, size_t size, uint32_t value, uint32_t mask = 0xFFFFFFFFu);
// The file starts with these bytes.
bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length);
// A header reader for a format whose records need the whole file (the PNG
// streams they point at give the sizes).
FormatHeaderReader WholeFileHeader(bool (*read)(const uint8_t* data, size_t size, SpriteHeader& header));

// What one file of a game format is called in a sentence: "C16 sprite",
// "BLK background", "BMP sprite sheet".
wxString FormatNoun(const FileFormat& format);

// Every format, game formats first. Order matters: it is the order of the
// Open dialog's lists and the user guide's table.
const std::vector<FileFormat>& FormatTable();

// Adds a format at the end of its family (for a test's dummy format, or a
// format known only at run time). Replaces an entry with the same id.
void RegisterFormat(FileFormat format);
// Removes the format with this id; false when there is none.
bool UnregisterFormat(const std::string& id);

// The game format of a document format; null for None and unknown values.
const FileFormat* FindFormat(SpriteFormat format);
// The game format with this --format name (any case); null when none.
const FileFormat* FindFormatById(const wxString& id);
// The format of the family the path's extension names (the text after the
// last ".", any case); null when none does. A name no game format claims is
// read as a picture.
const FileFormat* FormatForPath(const wxString& path, FormatFamily family = FormatFamily::Game);
// The first format whose leading bytes match, distinctive ones first; null
// when none.
const FileFormat* RecogniseFormat(const uint8_t* data, size_t size);

// The game formats Save As offers, in its order.
std::vector<const FileFormat*> SaveAsFormats();
// The pictures Export Frame offers, in its order.
std::vector<const FileFormat*> ExportFormats();
// The pictures that hold a whole animation (Export Animation), in table order.
std::vector<const FileFormat*> AnimationFormats();
// The game formats that can be written, by their document format's value
// (the command-line tool's --format choices).
std::vector<const FileFormat*> WritableFormatsByValue();
// The formats of a family, in table order.
std::vector<const FileFormat*> FormatsOf(FormatFamily family);
// The MIME types the program registers, in table order (the desktop entry
// and the thumbnailer handle exactly these).
std::vector<std::string> RegisteredMimeTypes();

// "a, b or c" / "a, b and c".
wxString JoinWords(const std::vector<wxString>& words, const wxString& last);
