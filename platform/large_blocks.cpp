#include "platform/LargeBlocks.h"

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define GVZ_LARGE_BLOCKS_FROM_CALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GVZ_LARGE_BLOCKS_FROM_CALLOC 1
#endif
#endif
#if defined(_WIN32)
#define GVZ_LARGE_BLOCKS_FROM_CALLOC 1
#endif

#if defined(GVZ_LARGE_BLOCKS_FROM_CALLOC)

void* AllocLargeBlock(size_t bytes) { return std::calloc(1, bytes); }
void FreeLargeBlock(void* block, size_t) { std::free(block); }

#else

#include <sys/mman.h>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

size_t MappedBytes(size_t bytes) {
  return static_cast<size_t>((bytes + kHugePage - 1) & ~(kHugePage - 1));
}

}  // namespace

void* AllocLargeBlock(size_t bytes) {
  const size_t length = MappedBytes(bytes);
  if (length < bytes || length + kHugePage < length) return nullptr;  // beyond the address space
  // One huge page more than needed, so that a start on a huge-page boundary lies inside;
  // the slack before and after it is given back.
  void* raw =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = first + length + kHugePage;
  if (start > first) munmap(raw, start - first);
  if (last > start + length) munmap(reinterpret_cast<void*>(start + length), last - start - length);
  void* block = reinterpret_cast<void*>(start);
  madvise(block, length, MADV_HUGEPAGE);  // a hint: without huge pages it is only slower
  return block;
}

void FreeLargeBlock(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, MappedBytes(bytes));
}

#endif
