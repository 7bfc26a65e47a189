// Global memory helpers shared by the plug-in: locked zero-filled blocks, overflow-checked
// sizes, and a guard that unlocks on every path.
#pragma once

#include <cstdint>

#include "platform/GlobalMemory.h"

// a * b as a block size; 0 when it does not fit in 32 bits (callers report error 3).
[[nodiscard]] inline int DxfCheckedMul(uint32_t a, uint32_t b, uint32_t* product) {
  if (b != 0 && a > UINT32_MAX / b) return 0;
  *product = a * b;
  return 1;
}

// Allocates `size` bytes of zero-filled memory and locks it: movable memory, or fixed
// memory when the platform refuses a movable block (GvzAllocMovableOrFixed), so that a
// reader still gets its working blocks and tables after a drawing's attached TEXT and
// POLYLINE blocks took every movable block a process may hold. The same calls lock,
// unlock and free both kinds. Returns the address, or null (nothing left allocated).
// Reports nothing: the caller reports error 3.
[[nodiscard]] inline void* DxfAllocLocked(uint32_t size) {
  HGLOBAL h = GvzAllocMovableOrFixed(size);
  if (h == nullptr) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) GlobalFree(h);
  return p;
}

// Unlocks and frees a block locked once at `p`; null does nothing.
inline void DxfFreeLocked(void* p) {
  if (p == nullptr) return;
  HGLOBAL h = GlobalHandle(p);
  GlobalUnlock(h);
  GlobalFree(h);
}

// Holds one lock of a movable block and releases it when it goes out of scope.
class DxfLockGuard {
 public:
  explicit DxfLockGuard(HGLOBAL h) : handle_(h), address_(h ? GlobalLock(h) : nullptr) {}
  ~DxfLockGuard() {
    if (address_ != nullptr) GlobalUnlock(handle_);
  }
  DxfLockGuard(const DxfLockGuard&) = delete;
  DxfLockGuard& operator=(const DxfLockGuard&) = delete;
  void* get() const { return address_; }

 private:
  HGLOBAL handle_;
  void* address_;
};
