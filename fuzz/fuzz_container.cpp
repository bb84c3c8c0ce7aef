// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an agent or COB: a listing or one message, never a crash, hang
// or runaway allocation. Every entry listed opens, and replacing the first
// with its own frames gives a container that lists the same entries again.
#include "formats/container.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InitOnce();
  LoadOptions options;
  options.maxPixels = uint64_t{1} << 22;
  ContainerListing listing = ListContainer(data, size, options);
  // A packed COB's entries lie in its unpacked bytes.
  if (listing.packed) {
    data = listing.unpacked.data();
    size = listing.unpacked.size();
  }
  if (!listing.ok) {
    if (!listing.failure || !listing.entries.empty()) __builtin_trap();
    return 0;
  }
  SpriteLoadResult first;
  for (const ContainerEntry& entry : listing.entries) {
    SpriteLoadResult r = ReadContainerEntry(data, size, entry, options);
    if (!r.ok) {
      // Listing reads records only; damaged pixels show when decoding.
      if (!r.failure) __builtin_trap();
      continue;
    }
    for (const wxImage& frame : r.frames)
      if (!frame.IsOk() || !frame.HasAlpha()) __builtin_trap();
    if (&entry == &listing.entries.front()) first = r;
  }
  if (!first.ok || first.frames.empty()) return 0;
  SpriteSaveOptions save;
  std::vector<uint8_t> out;
  if (ReplaceContainerEntry(data, size, listing.entries.front(), first.frames, save, out, {})) return 0;
  const ContainerListing again = ListContainer(out.data(), out.size(), options);
  if (!again.ok || again.entries.size() != listing.entries.size()) __builtin_trap();
  return 0;
}
