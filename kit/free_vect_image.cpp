// Frees a vector image with everything its records own.
#include <cstring>

#include "kit/KitInternal.h"
#include "plugin/GvzCom.h"

namespace {

void FreeLockedBlock(void* address) {
  if (address == nullptr) return;
  HGLOBAL h = GlobalHandle(address);
  if (h == nullptr) return;  // not a block of ours: leave it
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace

void* KitDrawPointsOf(const MetaBlock* record) {
  void* memory = nullptr;
  std::memcpy(&memory, record->kit304, sizeof memory);
  return memory;
}

void KitSetDrawPoints(MetaBlock* record, void* memory) {
  std::memcpy(record->kit304, &memory, sizeof memory);
}

extern "C" int32_t GVAPI _GVFreeVectImage(HGLOBAL image) {
  if (image == nullptr) return 0;
  SIZE_T size = GlobalSize(image);
  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  if (header != nullptr) {
    // Never walk past the block, whatever blockCount says.
    int32_t n = RecordsThatFit(header->blockCount, size);
    for (int32_t i = 0; i < n; ++i) {
      MetaBlock* record = MetaBlockAt(header, i);
      FreeLockedBlock(record->paraMem);
      FreeLockedBlock(KitDrawPointsOf(record));
      FreeLockedBlock(record->attachData);
      record->paraMem = nullptr;
      KitSetDrawPoints(record, nullptr);
      record->attachData = nullptr;
      record->attachSize = 0;
    }
    GlobalUnlock(image);
  }
  GlobalFree(image);
  return 1;
}
