// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/defs.h>

#ifndef __WXMSW__

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/memory.h"

namespace platform {
namespace {

// Provides large blocks of memory, from the C allocator or mapped directly, and asks for huge
// pages where they can help. The two sources must not be mixed: FreeBuffer takes only blocks from
// AllocateBuffer, UnmapMemory only ranges from MapMemory. Ask for huge pages before populating a
// range, as populating may otherwise fill it with ordinary pages.
constexpr size_t kHuge = size_t{2} << 20;

// Whether the system gives huge pages to memory that asks for them.
bool HugePagesOnRequest() {
  // Read once per process. The active choice is in brackets, as in "always [madvise] never"; a
  // missing file leaves text empty and gives false.
  static const bool offered = [] {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
  }();
  return offered;
}

}  // namespace

void* AllocateBuffer(size_t size) {
  // A request for 0 bytes becomes 1, so that null means only that memory ran out.
  if (size < 2 * kHuge) return std::malloc(size > 0 ? size : 1);
  void* memory = nullptr;
  if (posix_memalign(&memory, kHuge, size) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only whole huge pages are advised: of 5 MiB, the first 4. A refusal is harmless, so the result
  // is ignored.
  madvise(memory, size & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
  return memory;
}

void FreeBuffer(void* buffer) { std::free(buffer); }

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

void* MapMemory(size_t length, size_t alignment) {
#ifdef __linux__
  // Mapped with an alignment's worth to spare, and the spare cut off both ends.
  void* mapped = mmap(nullptr, length + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  // With start 0x201000 and alignment 0x200000, aligned is 0x400000: 0x1ff000 bytes go in front
  // and 0x1000 behind.
  const uintptr_t aligned = (start + alignment - 1) & ~uintptr_t{alignment - 1};
  if (aligned > start) munmap(mapped, aligned - start);
  if (start + alignment > aligned) munmap(reinterpret_cast<void*>(aligned + length), start + alignment - aligned);
  return reinterpret_cast<void*>(aligned);
#else
  (void)length;
  (void)alignment;
  return nullptr;
#endif
}

void UnmapMemory(void* start, size_t length) { munmap(start, length); }

bool AskForHugePages(void* start, size_t length) {
#ifdef MADV_HUGEPAGE
  // madvise can succeed even when the system setting is "never", so the setting is checked too.
  return madvise(start, length, MADV_HUGEPAGE) == 0 && HugePagesOnRequest();
#else
  (void)start;
  (void)length;
  return false;
#endif
}

bool PagesCanBePopulated() {
#ifdef MADV_POPULATE_WRITE
  // Tells only what the build knows; a running kernel may still refuse in PopulatePages.
  return true;
#else
  return false;
#endif
}

bool PopulatePages(void* start, size_t length) {
#ifdef MADV_POPULATE_WRITE
  return madvise(start, length, MADV_POPULATE_WRITE) == 0;
#else
  (void)start;
  (void)length;
  return false;
#endif
}

}  // namespace platform

#endif  // !__WXMSW__
