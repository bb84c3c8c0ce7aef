// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include <cstdlib>

#include "platform/memory.h"

namespace platform {

// Plain blocks: large pages on Windows need a privilege users lack, and the
// frames of a batch are ordinary blocks of their own.
void* AllocateBuffer(size_t size) { return std::malloc(size > 0 ? size : 1); }

void FreeBuffer(void* buffer) { std::free(buffer); }

size_t PageSize() {
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

void* MapMemory(size_t, size_t) { return nullptr; }

void UnmapMemory(void*, size_t) {}

bool AskForHugePages(void*, size_t) { return false; }

bool PagesCanBePopulated() { return false; }

bool PopulatePages(void*, size_t) { return false; }

}  // namespace platform

#endif  // __WXMSW__
