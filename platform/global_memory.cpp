// Windows global memory for Linux, with Windows' semantics for movable blocks: a handle
// stays valid while its data moves on reallocation, locks are counted, GlobalHandle maps
// a locked address back to its handle. As on Windows, a process gets at most 65536
// movable blocks at once; fixed blocks (without GMEM_MOVEABLE) are not limited, their
// handle is their address, GlobalLock returns it and GlobalUnlock has no effect. Every
// live block is registered, so that a stale or foreign handle is refused instead of
// corrupting memory, and so that tests can count what is still allocated.
#if !defined(_WIN32)

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/FaultCountdown.h"
#include "platform/GlobalMemory.h"
#include "platform/MemoryTestSeams.h"

namespace {

// The data of a block is preceded by this prefix, so GlobalHandle finds the handle.
struct alignas(16) DataPrefix {
  struct Block* owner;
};

struct Block {
  DataPrefix* prefix;  // malloc'd: prefix then `size` bytes of data
  uint32_t size;
  uint32_t flags;
  int32_t locks;
};

// Movable blocks a process may hold at once, as under Windows and Wine.
constexpr int32_t kMovableHandleLimit = 65536;

struct Registry {
  std::mutex mutex;
  std::unordered_set<Block*> live;
  std::unordered_map<const DataPrefix*, Block*> byData;  // for GlobalHandle
  int64_t bytes = 0;
  int64_t locks = 0;
  int32_t movable = 0;  // live movable blocks
  FaultCountdown fault;
  // An injected allocation fault is an out-of-memory: when it refused a movable block,
  // the fixed block asked for right after it is refused too.
  bool refuseFixedRetry = false;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: usable during exit
  return *registry;
}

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

DataPrefix* NewData(Block* owner, uint32_t size, DataStart start) {
  size_t total = sizeof(DataPrefix) + (size == 0 ? 1 : size);
  void* raw = start == kDataZeroed ? std::calloc(1, total) : std::malloc(total);
  if (raw == nullptr) return nullptr;
  DataPrefix* prefix = static_cast<DataPrefix*>(raw);
  prefix->owner = owner;
  return prefix;
}

}  // namespace

extern "C" {

HGLOBAL GVAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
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
  std::lock_guard<std::mutex> hold(r.mutex);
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
  std::free(b->prefix);
  b->prefix = fresh;
  r.byData.emplace(fresh, b);
  r.bytes += static_cast<int64_t>(bytes) - b->size;
  b->size = bytes;
  return HandleOf(b);
}

void* GVAPI GlobalLock(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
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
  std::lock_guard<std::mutex> hold(r.mutex);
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
  std::lock_guard<std::mutex> hold(r.mutex);
  const DataPrefix* prefix =
      reinterpret_cast<const DataPrefix*>(reinterpret_cast<uintptr_t>(mem) - sizeof(DataPrefix));
  // Looked up, never dereferenced: a foreign address gives null.
  auto found = r.byData.find(prefix);
  return found == r.byData.end() ? nullptr : HandleOf(found->second);
}

HGLOBAL GVAPI GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
  Block* b = Find(r, mem);
  if (b == nullptr) return mem;  // not a live handle: Windows returns it back
  r.live.erase(b);
  if (IsMovable(b)) --r.movable;
  r.bytes -= b->size;
  r.locks -= b->locks;
  r.byData.erase(b->prefix);
  std::free(b->prefix);
  delete b;
  return nullptr;
}

SIZE_T GVAPI GlobalSize(HGLOBAL mem) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
  Block* b = Find(r, mem);
  return b == nullptr ? 0 : b->size;
}

GvzMemStats GVAPI GvzMemGetStats(void) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
  return GvzMemStats{static_cast<int32_t>(r.live.size()), static_cast<int32_t>(r.bytes),
                     static_cast<int32_t>(r.locks), r.movable};
}

void GVAPI GvzMemFailNth(uint32_t opMask, int32_t n) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
  r.fault.Arm(opMask, n);
  r.refuseFixedRetry = false;
}

int32_t GVAPI GvzMemFaultFired(void) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.mutex);
  return r.fault.fired;
}

}  // extern "C"

#endif  // !_WIN32
