// SPDX-License-Identifier: GPL-3.0-or-later
// Memory straight from the system, for the large buffers of the core: whole
// files read at once and the frames of a batch in one block. One header, an
// implementation for POSIX systems and one for Windows.
#pragma once

#include <cstddef>

namespace platform {

// A buffer for size bytes, its content undefined; a large one in huge pages
// where the system offers them (a read into it then waits on a few 2 MiB
// pages instead of thousands of small ones). Null when memory runs out.
// Freed with FreeBuffer.
void* AllocateBuffer(size_t size);
void FreeBuffer(void* buffer);

// The size of the system's memory pages.
size_t PageSize();

// length bytes of zeroed memory starting on a multiple of alignment (a power
// of two, at least a page), or null where the system refuses or offers no
// such mapping. Given back with UnmapMemory.
void* MapMemory(size_t length, size_t alignment);
void UnmapMemory(void* start, size_t length);

// Asks for huge pages for [start, start + length); true when the system gives
// them on request, so that each first write brings in a whole huge page.
bool AskForHugePages(void* start, size_t length);

// Whether PopulatePages can work here at all.
bool PagesCanBePopulated();
// Has the system provide every page of [start, start + length) at once, to
// be written: one request costs far less than a fault on each page. Pages
// already in use stay as they are; false when the system refuses.
bool PopulatePages(void* start, size_t length);

}  // namespace platform
