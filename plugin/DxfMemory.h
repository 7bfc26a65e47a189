// Global memory helpers shared by the plug-in: locked zero-filled blocks, overflow-checked
// sizes, and a guard that unlocks on every path.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/GlobalMemory.h"
#include "plugin/DxfErrors.h"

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

// A growing array in a locked block, freed when it goes unless Release hands it on.
template <typename T>
class DxfLockedArray {
 public:
  DxfLockedArray() = default;
  DxfLockedArray(const DxfLockedArray&) = delete;
  DxfLockedArray& operator=(const DxfLockedArray&) = delete;
  ~DxfLockedArray() { DxfFreeLocked(items_); }
  uint32_t size() const { return size_; }
  const T* data() const { return items_; }
  T* data() { return items_; }
  const T& operator[](uint32_t k) const { return items_[k]; }
  void Truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // Appends the item; 0 with error 3 when the array cannot grow.
  [[nodiscard]] int Append(const T& item) {
    if (size_ == capacity_ && !Grow()) return DxfFail(kDxfOutOfMemory);
    items_[size_++] = item;
    return 1;
  }
  // The locked block (null when empty), which the caller then owns and frees.
  T* Release() {
    T* items = items_;
    items_ = nullptr;
    size_ = capacity_ = 0;
    return items;
  }

 private:
  int Grow() {
    uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    uint32_t bytes = 0;
    if (capacity < capacity_ || !DxfCheckedMul(capacity, sizeof(T), &bytes)) return 0;
    auto* grown = static_cast<T*>(DxfAllocLocked(bytes));
    if (grown == nullptr) return 0;
    if (size_ > 0) std::memcpy(grown, items_, size_ * sizeof(T));
    DxfFreeLocked(items_);
    items_ = grown;
    capacity_ = capacity;
    return 1;
  }
  T* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};
