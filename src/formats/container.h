// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures inside the game's agent files. Three layouts carry them:
//  - PRAY (Creatures 3 and Docking Station agents, exported creatures):
//    "PRAY", then blocks of a 4-byte type, a 128-byte name, the stored and
//    the unpacked size and a flags word whose bit 0 marks zlib data. FILE
//    blocks carry whole files by name; PHOT blocks carry an S16 photo.
//  - Creatures 2 COB: "cob2", then blocks of a 4-byte type and a size. A
//    "file" block carries one file (type 0 is a sprite); an "agnt" block
//    ends with the injector's 16-bit RGB565 thumbnail. The injector also
//    takes a whole COB packed with gzip (.cob.gz).
//  - Creatures 1 COB: version 1, scripts, then one 8-bit picture in the game
//    palette, stored bottom row first.
// Every picture is read and written as the sprite file it is (or, for a
// thumbnail and a C1 picture, as a one-frame S16 or SPR made of its pixels),
// so each goes through its own format's reader and writer. Replacing one
// changes only its block; every other byte of the container stays.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/registry.h"
#include "formats/sprite_file.h"

enum class ContainerKind { Pray, Cob2, Cob1 };

enum class EntryKind {
  File,       // a whole sprite or background file
  Photo,      // a PRAY photo: an S16 file
  Thumbnail,  // a C2 agent's thumbnail: width, height, RGB565 words
  Picture,    // the C1 COB picture: width, height, width again, palette indices
};

struct ContainerEntry {
  wxString name;  // how the entry is named after "::"
  EntryKind kind = EntryKind::File;
  SpriteFormat format = SpriteFormat::None;  // the format it is read and saved in
  PixelFormat16 pixelFormat = PixelFormat16::RGB565;
  size_t frames = 0;
  wxSize size;         // the first frame's
  uint64_t bytes = 0;  // the picture file's size, unpacked

  // Where its bytes lie in the container: the stored bytes (packed when
  // `compressed`) and the block holding them, for the size fields to patch.
  uint64_t blockStart = 0;
  uint64_t dataStart = 0, dataSize = 0;
  bool compressed = false;
};

struct ContainerListing {
  bool ok = false;
  Failure failure;
  ContainerKind kind = ContainerKind::Pray;
  std::vector<ContainerEntry> entries;
  // A COB packed whole: its entries lie in these unpacked bytes, which are
  // packed again when one is replaced.
  bool packed = false;
  std::vector<uint8_t> unpacked;

  wxString Text() const { return failure.Text(); }
};

// A path naming one entry: "agent.agents::ball.c16".
struct ContainerPath {
  wxString container;
  wxString entry;
};

// The separator between a container's path and an entry's name.
extern const char kEntrySeparator[];

// True when the path's extension is that of a container format.
bool IsContainerPath(const wxString& path);
// Splits "CONTAINER::NAME" where CONTAINER has a container's extension;
// false for every other path.
bool SplitContainerPath(const wxString& path, ContainerPath& where);
wxString JoinContainerPath(const wxString& container, const wxString& entry);

// Lists the pictures inside, each with its frame count and first size,
// checking every block against the bytes that remain. Packed blocks are
// unpacked within the memory `options.maxPixels` allows.
ContainerListing ListContainer(const uint8_t* data, size_t size, const LoadOptions& options = {});

// The entry named `name` (any case), or null.
const ContainerEntry* FindEntry(const ContainerListing& listing, const wxString& name);

// The entry as the sprite file its format reads.
bool EntryFileBytes(const uint8_t* data, size_t size, const ContainerEntry& entry, uint64_t maxBytes,
                    std::vector<uint8_t>& out, Failure& failure);

SpriteLoadResult ReadContainerEntry(const uint8_t* data, size_t size, const ContainerEntry& entry,
                                    const LoadOptions& options);

// The whole container with the entry's block holding `frames`, encoded in the
// entry's own format and packed when it was; every other byte as it was.
Failure ReplaceContainerEntry(const uint8_t* data, size_t size, const ContainerEntry& entry, const FrameList& frames,
                              SpriteSaveOptions& options, std::vector<uint8_t>& out, const ProgressCallback& progress);

// The entry named `name` of a container's bytes, or its first picture when
// the name is empty.
SpriteLoadResult ReadContainerBytes(const uint8_t* data, size_t size, const wxString& name,
                                    const LoadOptions& options);

// The file doors: a "CONTAINER::NAME" path, or a container's path alone for
// its first picture.
SpriteLoadResult LoadContainerEntry(const wxString& path, const LoadOptions& options);
ContainerListing LoadContainerListing(const wxString& containerPath, const LoadOptions& options = {});
Failure SaveContainerEntry(const ContainerPath& where, const FrameList& frames, SpriteSaveOptions& options,
                           const ProgressCallback& progress);

// The registry entries of agents and COBs: they name the extensions and MIME
// types; each picture inside is read through the game format it is.
std::vector<FileFormat> ContainerFormats();
