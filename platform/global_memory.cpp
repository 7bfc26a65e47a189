// Windows global memory for Linux, with Windows' semantics for movable blocks: a handle
// stays valid while its data moves on reallocation, locks are counted, GlobalHandle maps
// a locked address back to its handle. As on Windows, a process gets at most 65536
// movable blocks at once; fixed blocks (without GMEM_MOVEABLE) are not limited, their
// handle is their address, GlobalLock returns it and GlobalUnlock has no effect. Every
// live block is registered, so that a stale or foreign handle is refused instead of
// corrupting memory, and so that tests can count what is still allocated.
#if !defined(_WIN32)

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/FaultCountdown.h"
#include "platform/GlobalMemory.h"
#include "platform/LargeBlocks.h"
#include "platform/MemoryTestSeams.h"

namespace {

// The data of a block is preceded by this prefix, which says what the block is.
struct alignas(16) DataPrefix {
  uint32_t size;   // bytes of data
  uint32_t flags;  // as given to GlobalAlloc: GMEM_MOVEABLE tells the kind
  uint32_t entry;  // a movable block's entry in the handle table
  uint32_t large;  // 1: from AllocLargeBlock
};

// Movable blocks a process may hold at once, as under Windows and Wine.
constexpr int32_t kMovableHandleLimit = 65536;

// A movable block's handle names its entry: the entry's index in bits 4 to 19 and the
// entry's use count in bits 20 to 31, so that a handle kept after its block was freed is
// refused even when the entry serves a new block; the low four bits are 4. A fixed
// block's handle is its data address, which is a multiple of 8: the two never meet.
constexpr uintptr_t kMovableTag = 4;
constexpr uintptr_t kTagMask = 15;

struct Entry {
  DataPrefix* prefix;  // null while the entry is free
  int32_t locks;
  uint32_t uses;      // blocks the entry has served
  uint32_t nextFree;  // while free: the next free entry
};

// The data addresses of the live blocks: one bit for every 8 bytes of the address space,
// in leaves of 256 KiB of it that exist while they hold a bit. Every global memory call
// that takes an address looks it up here without touching the address itself, so a
// stale or foreign address is refused; a hash table of the addresses made every look-up a
// cache miss in a table of megabytes (a fifth of the time of loads with many TEXTs and
// POLYLINEs), where a leaf serves the blocks allocated one after another.
class AddressSet {
 public:
  bool Has(uintptr_t a) {
    const Leaf* leaf = Find(a >> kLeafShift);
    return leaf != nullptr && (leaf->words[Word(a)] & Bit(a)) != 0;
  }
  // False when the leaf for `a` cannot be had.
  bool Add(uintptr_t a) {
    Leaf* leaf = Find(a >> kLeafShift);
    if (leaf == nullptr && (leaf = Make(a >> kLeafShift)) == nullptr) return false;
    leaf->words[Word(a)] |= Bit(a);
    ++leaf->count;
    return true;
  }
  // `a` must be in the set.
  void Remove(uintptr_t a) {
    Leaf* leaf = Find(a >> kLeafShift);
    leaf->words[Word(a)] &= ~Bit(a);
    if (--leaf->count == 0) Drop(leaf);
  }

 private:
  static constexpr unsigned kLeafShift = 18;
  static constexpr unsigned kGrainShift = 3;
  static constexpr size_t kWords = (size_t{1} << (kLeafShift - kGrainShift)) / 32;
  struct Leaf {
    uintptr_t region;  // the address >> kLeafShift
    uint32_t count;    // bits set
    uint32_t words[kWords];
  };

  static size_t Word(uintptr_t a) { return (a >> (kGrainShift + 5)) & (kWords - 1); }
  static uint32_t Bit(uintptr_t a) { return 1u << ((a >> kGrainShift) & 31); }

  size_t Home(uintptr_t region) const {
    const uint64_t wide = region;
    const uint32_t h = static_cast<uint32_t>(wide ^ (wide >> 32)) * 0x9E3779B1u;
    return (h ^ (h >> 15)) & mask_;
  }

  Leaf* Find(uintptr_t region) {
    if (last_ != nullptr && last_->region == region) return last_;
    if (used_ == 0) return nullptr;
    for (size_t i = Home(region);; i = (i + 1) & mask_) {
      Leaf* leaf = slots_[i];
      if (leaf == nullptr) return nullptr;
      if (leaf->region == region) return last_ = leaf;
    }
  }

  Leaf* Make(uintptr_t region) {
    if ((used_ + 1) * 2 > slotCount_ && !Grow()) return nullptr;
    Leaf* leaf = spare_;
    spare_ = nullptr;
    if (leaf == nullptr) leaf = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
    if (leaf == nullptr) return nullptr;
    leaf->region = region;
    Insert(leaf);
    return last_ = leaf;
  }

  void Insert(Leaf* leaf) {
    size_t i = Home(leaf->region);
    while (slots_[i] != nullptr) i = (i + 1) & mask_;
    slots_[i] = leaf;
    ++used_;
  }

  // Takes an empty leaf out; one is kept for the next leaf needed, so that a block
  // allocated and freed again and again alone in its part of memory costs no calloc.
  void Drop(Leaf* leaf) {
    size_t hole = Home(leaf->region);
    while (slots_[hole] != leaf) hole = (hole + 1) & mask_;
    // Moves back every later leaf of the run that the hole would cut off from its home.
    for (size_t j = (hole + 1) & mask_; slots_[j] != nullptr; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j]->region);
      const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!between) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = nullptr;
    --used_;
    if (last_ == leaf) last_ = nullptr;
    if (spare_ == nullptr) {
      spare_ = leaf;  // every bit of it is clear
    } else {
      std::free(leaf);
    }
  }

  bool Grow() {
    const size_t size = slotCount_ < 64 ? 64 : slotCount_ * 2;
    Leaf** grown = static_cast<Leaf**>(std::calloc(size, sizeof(Leaf*)));
    if (grown == nullptr) return false;
    Leaf** old = slots_;
    const size_t oldSize = slotCount_;
    slots_ = grown;
    slotCount_ = size;
    mask_ = size - 1;
    used_ = 0;
    for (size_t i = 0; i < oldSize; ++i) {
      if (old[i] != nullptr) Insert(old[i]);
    }
    std::free(old);
    return true;
  }

  Leaf** slots_ = nullptr;  // calloc'd; null: empty
  size_t slotCount_ = 0;
  size_t mask_ = 0;
  size_t used_ = 0;
  Leaf* last_ = nullptr;  // the leaf found last
  Leaf* spare_ = nullptr;
};

// The registry's lock: every call holds it for a few instructions only, so a waiting
// thread spins briefly and then yields instead of sleeping in the kernel.
class SpinLock {
 public:
  void lock() {
    for (int tries = 0; flag_.exchange(true, std::memory_order_acquire); ++tries) {
      if (tries >= 64) std::this_thread::yield();
    }
  }
  void unlock() { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

constexpr uint32_t kNoEntry = ~0u;

struct Registry {
  SpinLock mutex;
  AddressSet data;             // the data addresses of every live block
  std::vector<Entry> entries;  // of movable blocks, reserved for the limit at the first
  uint32_t firstFree = kNoEntry;
  int32_t live = 0;
  int64_t bytes = 0;
  int64_t locks = 0;
  int32_t movable = 0;  // live movable blocks
  FaultCountdown fault;
  // An injected allocation fault is an out-of-memory: when it refused a movable block,
  // the fixed block asked for right after it is refused too.
  bool refuseFixedRetry = false;
};

// Made when the library is loaded and never destroyed: usable during exit, and no guard
// of a function-local static to test on every call.
Registry* const gRegistry = new Registry;

Registry& TheRegistry() { return *gRegistry; }

// Called with the mutex held: true when this operation is the armed fault.
bool FaultNow(Registry& r, uint32_t op) { return r.fault.Fires(op); }

unsigned char* DataOf(DataPrefix* prefix) { return reinterpret_cast<unsigned char*>(prefix + 1); }

uintptr_t AddressOf(DataPrefix* prefix) { return reinterpret_cast<uintptr_t>(prefix + 1); }

bool IsMovable(const DataPrefix* prefix) { return (prefix->flags & GMEM_MOVEABLE) != 0; }

HGLOBAL MovableHandle(uint32_t index, uint32_t uses) {
  return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(uses & 0xFFFu) << 20 |
                                   static_cast<uintptr_t>(index) << 4 | kMovableTag);
}

HGLOBAL HandleOf(Registry& r, DataPrefix* prefix) {
  if (!IsMovable(prefix)) return DataOf(prefix);
  return MovableHandle(prefix->entry, r.entries[prefix->entry].uses);
}

// A live block found by its handle: its data, and its entry when it is movable.
struct Found {
  DataPrefix* prefix = nullptr;
  Entry* entry = nullptr;
};

// The live block of a handle, or nothing. Called with the mutex held; a handle is looked
// up, never dereferenced.
Found Find(Registry& r, HGLOBAL mem) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(mem);
  Found found;
  if ((v & kTagMask) == kMovableTag) {
    const uint32_t index = static_cast<uint32_t>(v >> 4) & 0xFFFFu;
    if (index < r.entries.size() && r.entries[index].prefix != nullptr &&
        MovableHandle(index, r.entries[index].uses) == mem) {
      found.entry = &r.entries[index];
      found.prefix = found.entry->prefix;
    }
  } else if ((v & 7) == 0 && v != 0 && r.data.Has(v)) {
    DataPrefix* prefix = reinterpret_cast<DataPrefix*>(v) - 1;
    if (!IsMovable(prefix)) found.prefix = prefix;  // a movable block's data is no handle
  }
  return found;
}

// Whether new data bytes start as zero.
enum DataStart { kDataAsIs, kDataZeroed };

size_t DataBytes(uint32_t size) { return sizeof(DataPrefix) + (size == 0 ? 1 : size); }

DataPrefix* NewData(uint32_t size, uint32_t flags, DataStart start) {
  size_t total = DataBytes(size);
  bool large = total >= kLargeBlockBytes;  // zero-filled as well
  void* raw = large                  ? AllocLargeBlock(total)
              : start == kDataZeroed ? std::calloc(1, total)
                                     : std::malloc(total);
  if (raw == nullptr) return nullptr;
  DataPrefix* prefix = static_cast<DataPrefix*>(raw);
  prefix->size = size;
  prefix->flags = flags;
  prefix->entry = kNoEntry;
  prefix->large = large ? 1 : 0;
  return prefix;
}

void FreeData(DataPrefix* prefix) {
  if (prefix->large != 0) {
    FreeLargeBlock(prefix, DataBytes(prefix->size));
  } else {
    std::free(prefix);
  }
}

// A free entry for a new movable block (there is one: the limit is checked first).
uint32_t TakeEntry(Registry& r) {
  if (r.firstFree != kNoEntry) {
    const uint32_t index = r.firstFree;
    r.firstFree = r.entries[index].nextFree;
    return index;
  }
  // Reserved whole at the first, so that it never moves or fails to grow.
  if (r.entries.empty()) r.entries.reserve(kMovableHandleLimit);
  r.entries.push_back(Entry{nullptr, 0, 0, kNoEntry});
  return static_cast<uint32_t>(r.entries.size() - 1);
}

void ReturnEntry(Registry& r, Entry* entry) {
  entry->prefix = nullptr;
  entry->locks = 0;
  entry->nextFree = r.firstFree;
  r.firstFree = static_cast<uint32_t>(entry - r.entries.data());
}

}  // namespace

bool GvzBlockSizeAt(const void* data, SIZE_T* size) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(data);
  if (v == 0 || (v & 7) != 0) return false;
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  if (!r.data.Has(v)) return false;
  *size = (reinterpret_cast<DataPrefix*>(v) - 1)->size;
  return true;
}

extern "C" {

HGLOBAL GVAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  // The fixed retry right after an injected fault refused a movable block is refused
  // too. The limit comes before the fault: with no movable block left, an armed fault
  // falls on the fixed block the caller asks for next.
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  bool retry = r.refuseFixedRetry;
  r.refuseFixedRetry = false;
  if (!movable && retry) return nullptr;
  if (movable && r.movable >= kMovableHandleLimit) return nullptr;
  if (FaultNow(r, kGvzMemAlloc)) {
    r.refuseFixedRetry = movable;
    return nullptr;
  }
  DataPrefix* prefix =
      NewData(bytes, flags, (flags & GMEM_ZEROINIT) != 0 ? kDataZeroed : kDataAsIs);
  if (prefix == nullptr) return nullptr;
  if (!r.data.Add(AddressOf(prefix))) {
    FreeData(prefix);
    return nullptr;
  }
  ++r.live;
  r.bytes += bytes;
  if (!movable) return DataOf(prefix);
  const uint32_t index = TakeEntry(r);
  Entry& entry = r.entries[index];
  entry.prefix = prefix;
  ++entry.uses;
  prefix->entry = index;
  ++r.movable;
  return MovableHandle(index, entry.uses);
}

HGLOBAL GVAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Found b = Find(r, mem);
  if (b.prefix == nullptr) return nullptr;
  if (FaultNow(r, kGvzMemReAlloc)) return nullptr;
  // A locked or fixed block moves only when the caller allows it (GMEM_MOVEABLE); a fixed
  // block that moves gets the new address as its handle.
  const uint32_t size = b.prefix->size;
  const bool locked = b.entry == nullptr || b.entry->locks > 0;
  if (locked && (flags & GMEM_MOVEABLE) == 0 && bytes > size) return nullptr;
  DataPrefix* fresh = NewData(bytes, b.prefix->flags, kDataAsIs);
  if (fresh == nullptr) return nullptr;
  if (!r.data.Add(AddressOf(fresh))) {
    FreeData(fresh);
    return nullptr;
  }
  uint32_t keep = bytes < size ? bytes : size;
  std::memcpy(fresh + 1, b.prefix + 1, keep);
  if (bytes > keep) {
    unsigned char* tail = DataOf(fresh) + keep;
    if ((flags & GMEM_ZEROINIT) != 0) {
      std::memset(tail, 0, bytes - keep);
    } else {
      std::memset(tail, 0xCD, bytes - keep);  // not zero: shows reliance on zero-fill
    }
  }
  fresh->entry = b.prefix->entry;
  r.data.Remove(AddressOf(b.prefix));
  FreeData(b.prefix);
  r.bytes += static_cast<int64_t>(bytes) - size;
  if (b.entry == nullptr) return DataOf(fresh);
  b.entry->prefix = fresh;
  return HandleOf(r, fresh);
}

void* GVAPI GlobalLock(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Found b = Find(r, mem);
  if (b.prefix == nullptr) return nullptr;
  if (b.entry == nullptr) return DataOf(b.prefix);  // a fixed block is never locked, never refused
  if (FaultNow(r, kGvzMemLock)) return nullptr;
  ++b.entry->locks;
  ++r.locks;
  return DataOf(b.prefix);
}

BOOL GVAPI GlobalUnlock(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Found b = Find(r, mem);
  if (b.prefix == nullptr) return 0;
  if (b.entry == nullptr) return 1;  // no effect, as Windows and Wine report
  if (b.entry->locks == 0) return 0;
  --b.entry->locks;
  --r.locks;
  return b.entry->locks > 0;
}

HGLOBAL GVAPI GlobalHandle(const void* mem) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(mem);
  if (v == 0 || (v & 7) != 0) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  // Looked up, never dereferenced: a foreign address gives null.
  if (!r.data.Has(v)) return nullptr;
  return HandleOf(r, reinterpret_cast<DataPrefix*>(v) - 1);
}

HGLOBAL GVAPI GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Found b = Find(r, mem);
  if (b.prefix == nullptr) return mem;  // not a live handle: Windows returns it back
  --r.live;
  r.bytes -= b.prefix->size;
  if (b.entry != nullptr) {
    r.locks -= b.entry->locks;
    --r.movable;
    ReturnEntry(r, b.entry);
  }
  r.data.Remove(AddressOf(b.prefix));
  FreeData(b.prefix);
  return nullptr;
}

SIZE_T GVAPI GlobalSize(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Found b = Find(r, mem);
  return b.prefix == nullptr ? 0 : b.prefix->size;
}

GvzMemStats GVAPI GvzMemGetStats(void) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  return GvzMemStats{r.live, static_cast<int32_t>(r.bytes), static_cast<int32_t>(r.locks),
                     r.movable};
}

void GVAPI GvzMemFailNth(uint32_t opMask, int32_t n) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  r.fault.Arm(opMask, n);
  r.refuseFixedRetry = false;
}

int32_t GVAPI GvzMemFaultFired(void) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  return r.fault.fired;
}

}  // extern "C"

#endif  // !_WIN32
