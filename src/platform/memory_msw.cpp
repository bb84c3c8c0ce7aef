// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifdef __WXMSW__

#include <wx/msw/wrapwin.h>

#include <cstdint>
#include <cstdlib>

#include "platform/memory.h"

namespace platform {

// Plain blocks: large pages on Windows need a privilege users lack.
void* AllocateBuffer(size_t size) { return std::malloc(size > 0 ? size : 1); }

void FreeBuffer(void* buffer) { std::free(buffer); }

size_t PageSize() {
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

void* MapMemory(size_t length, size_t alignment) {
  // VirtualAlloc aligns to 64 KiB and gives a block back only whole: so an
  // alignment's worth more is reserved to find an aligned start, given back,
  // and the aligned part taken at once. Another thread may take that range
  // in between; then it is tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* reserved = ::VirtualAlloc(nullptr, length + alignment, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
    void* aligned = reinterpret_cast<void*>((start + alignment - 1) & ~uintptr_t{alignment - 1});
    ::VirtualFree(reserved, 0, MEM_RELEASE);
    // Committed memory reads as zeros; its pages come on first use.
    if (void* mapped = ::VirtualAlloc(aligned, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) return mapped;
  }
  return nullptr;
}

void UnmapMemory(void* start, size_t) { ::VirtualFree(start, 0, MEM_RELEASE); }

bool AskForHugePages(void*, size_t) { return false; }

bool PagesCanBePopulated() { return false; }

bool PopulatePages(void*, size_t) { return false; }

}  // namespace platform

#endif  // __WXMSW__
