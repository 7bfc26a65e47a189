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

// The data of a block is preceded by this prefix, so GlobalHandle finds the handle.
struct alignas(16) DataPrefix {
  struct Block* owner;
  uint32_t large;  // 1: from AllocLargeBlock
};

struct Block {
  DataPrefix* prefix;  // malloc'd: prefix then `size` bytes of data
  uint32_t size;
  uint32_t flags;
  int32_t locks;
};

// Pointers to pointers (or a set of pointers: Value unused), by open addressing with
// linear probing in a table of a power of two. Every global memory call looks a block up:
// the standard containers divided to hash and allocated a node per block, which with the
// mutex made this stand-in 11% of a load.
template <typename Key, typename Value>
class PointerTable {
 public:
  struct Slot {
    Key key;  // null: empty
    Value second;
  };

  size_t size() const { return used_; }
  Slot* end() const { return nullptr; }
  Slot* find(Key key) {
    if (used_ == 0) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i];
      if (slots_[i].key == nullptr) return nullptr;
    }
  }
  size_t count(Key key) { return find(key) != nullptr ? 1 : 0; }
  void insert(Key key) { emplace(key, Value{}); }
  void emplace(Key key, Value value) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i].key != nullptr && slots_[i].key != key) i = (i + 1) & mask_;
    if (slots_[i].key == nullptr) ++used_;
    slots_[i] = Slot{key, value};
  }
  size_t erase(Key key) {
    Slot* found = find(key);
    if (found == nullptr) return 0;
    // Moves back every later entry of the run that the hole would cut off from its home.
    size_t hole = static_cast<size_t>(found - slots_.data());
    for (size_t j = (hole + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
      size_t home = Home(slots_[j].key);
      bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!between) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole].key = nullptr;
    --used_;
    return 1;
  }

 private:
  size_t Home(Key key) const {
    uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B1u;
    return (h ^ (h >> 16)) & mask_;
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() < 64 ? 64 : slots_.size() * 2, Slot{nullptr, Value{}});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.key != nullptr) emplace(slot.key, slot.second);
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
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

// Movable blocks a process may hold at once, as under Windows and Wine.
constexpr int32_t kMovableHandleLimit = 65536;

struct Registry {
  SpinLock mutex;
  PointerTable<Block*, char> live;
  PointerTable<const DataPrefix*, Block*> byData;  // for GlobalHandle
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

unsigned char* DataOf(Block* b) { return reinterpret_cast<unsigned char*>(b->prefix + 1); }

bool IsMovable(const Block* b) { return (b->flags & GMEM_MOVEABLE) != 0; }

// A movable block's handle is its record; a fixed block's is its data.
HGLOBAL HandleOf(Block* b) { return IsMovable(b) ? static_cast<HGLOBAL>(b) : DataOf(b); }

// The live block of a handle, or null. Called with the mutex held; a fixed block's
// handle is looked up, never dereferenced.
Block* Find(Registry& r, HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Block* b = static_cast<Block*>(mem);
  if (r.live.count(b) != 0 && IsMovable(b)) return b;
  auto found = r.byData.find(
      reinterpret_cast<const DataPrefix*>(reinterpret_cast<uintptr_t>(mem) - sizeof(DataPrefix)));
  if (found == r.byData.end() || IsMovable(found->second)) return nullptr;
  return found->second;
}

// Whether new data bytes start as zero.
enum DataStart { kDataAsIs, kDataZeroed };

size_t DataBytes(uint32_t size) { return sizeof(DataPrefix) + (size == 0 ? 1 : size); }

DataPrefix* NewData(Block* owner, uint32_t size, DataStart start) {
  size_t total = DataBytes(size);
  bool large = total >= kLargeBlockBytes;  // zero-filled as well
  void* raw = large                  ? AllocLargeBlock(total)
              : start == kDataZeroed ? std::calloc(1, total)
                                     : std::malloc(total);
  if (raw == nullptr) return nullptr;
  DataPrefix* prefix = static_cast<DataPrefix*>(raw);
  prefix->owner = owner;
  prefix->large = large ? 1 : 0;
  return prefix;
}

void FreeData(DataPrefix* prefix, uint32_t size) {
  if (prefix->large != 0) {
    FreeLargeBlock(prefix, DataBytes(size));
  } else {
    std::free(prefix);
  }
}

}  // namespace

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
  Block* b = new (std::nothrow) Block{nullptr, bytes, flags, 0};
  if (b == nullptr) return nullptr;
  b->prefix = NewData(b, bytes, (flags & GMEM_ZEROINIT) != 0 ? kDataZeroed : kDataAsIs);
  if (b->prefix == nullptr) {
    delete b;
    return nullptr;
  }
  r.live.insert(b);
  r.byData.emplace(b->prefix, b);
  r.bytes += bytes;
  if (movable) ++r.movable;
  return HandleOf(b);
}

HGLOBAL GVAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Block* b = Find(r, mem);
  if (b == nullptr) return nullptr;
  if (FaultNow(r, kGvzMemReAlloc)) return nullptr;
  // A locked or fixed block moves only when the caller allows it (GMEM_MOVEABLE); a fixed
  // block that moves gets the new address as its handle.
  if ((b->locks > 0 || !IsMovable(b)) && (flags & GMEM_MOVEABLE) == 0 && bytes > b->size) {
    return nullptr;
  }
  DataPrefix* fresh = NewData(b, bytes, kDataAsIs);
  if (fresh == nullptr) return nullptr;
  uint32_t keep = bytes < b->size ? bytes : b->size;
  std::memcpy(fresh + 1, b->prefix + 1, keep);
  if (bytes > keep) {
    unsigned char* tail = reinterpret_cast<unsigned char*>(fresh + 1) + keep;
    if ((flags & GMEM_ZEROINIT) != 0) {
      std::memset(tail, 0, bytes - keep);
    } else {
      std::memset(tail, 0xCD, bytes - keep);  // not zero: shows reliance on zero-fill
    }
  }
  r.byData.erase(b->prefix);
  FreeData(b->prefix, b->size);
  b->prefix = fresh;
  r.byData.emplace(fresh, b);
  r.bytes += static_cast<int64_t>(bytes) - b->size;
  b->size = bytes;
  return HandleOf(b);
}

void* GVAPI GlobalLock(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Block* b = Find(r, mem);
  if (b == nullptr) return nullptr;
  if (!IsMovable(b)) return DataOf(b);  // a fixed block is never locked, never refused
  if (FaultNow(r, kGvzMemLock)) return nullptr;
  ++b->locks;
  ++r.locks;
  return DataOf(b);
}

BOOL GVAPI GlobalUnlock(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Block* b = Find(r, mem);
  if (b == nullptr) return 0;
  if (!IsMovable(b)) return 1;  // no effect, as Windows and Wine report
  if (b->locks == 0) return 0;
  --b->locks;
  --r.locks;
  return b->locks > 0;
}

HGLOBAL GVAPI GlobalHandle(const void* mem) {
  if (mem == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  const DataPrefix* prefix =
      reinterpret_cast<const DataPrefix*>(reinterpret_cast<uintptr_t>(mem) - sizeof(DataPrefix));
  // Looked up, never dereferenced: a foreign address gives null.
  auto found = r.byData.find(prefix);
  return found == r.byData.end() ? nullptr : HandleOf(found->second);
}

HGLOBAL GVAPI GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Block* b = Find(r, mem);
  if (b == nullptr) return mem;  // not a live handle: Windows returns it back
  r.live.erase(b);
  if (IsMovable(b)) --r.movable;
  r.bytes -= b->size;
  r.locks -= b->locks;
  r.byData.erase(b->prefix);
  FreeData(b->prefix, b->size);
  delete b;
  return nullptr;
}

SIZE_T GVAPI GlobalSize(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  Block* b = Find(r, mem);
  return b == nullptr ? 0 : b->size;
}

GvzMemStats GVAPI GvzMemGetStats(void) {
  Registry& r = TheRegistry();
  std::lock_guard<SpinLock> hold(r.mutex);
  return GvzMemStats{static_cast<int32_t>(r.live.size()), static_cast<int32_t>(r.bytes),
                     static_cast<int32_t>(r.locks), r.movable};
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
