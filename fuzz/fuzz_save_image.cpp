// Saves images that a host may hand over corrupted: a drawing is loaded, then patches from
// the input overwrite bytes of the image (counts, types, coordinates, any non-finite
// value, the tag) and of the memory its records own, keeping only the addresses that
// lead to that memory. The save must succeed with a file that holds no non-finite
// number, or fail with a code and leave no file; nothing stays allocated.
//
// Input: drawing, patches, patch-count byte (0xA0 + count, 0 to 15; any other byte is part
// of the drawing and means no patch), fault trailer (FuzzSupport.h). A patch is 13 bytes:
// where (bit 0 clear: the image; set: memory of record (where >> 2), its parameter memory
// when bit 1 is set, else its attached block), a 4-byte offset into that block (taken
// modulo its size), 8 bytes of value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/GlobalMemory.h"
#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#include "plugin/VectImage.h"

namespace {

constexpr size_t kPatchSize = 13;

// True when bytes [at, at + n) of the image touch an address field of a record.
bool TouchesAddress(size_t at, size_t n) {
  if (at + n <= kVectHeaderSize) return false;
  for (size_t b = at; b < at + n; ++b) {
    if (b < kVectHeaderSize) continue;
    size_t inRecord = (b - kVectHeaderSize) % kMetaBlockSize;
    if ((inRecord >= offsetof(MetaBlock, kit304) && inRecord < offsetof(MetaBlock, attachSize)) ||
        (inRecord >= offsetof(MetaBlock, attachData) && inRecord < offsetof(MetaBlock, params))) {
      return true;
    }
  }
  return false;
}

constexpr size_t kMaxPatches = 15;

// The image's bytes that the patches replaced, so that they can be put back before the
// release walks the image: the image is patched in place, never copied (a copy of an image
// of 1.28M records does not fit beside it in a 32-bit process).
struct ImageUndo {
  struct Entry {
    size_t at;
    size_t n;
    unsigned char bytes[8];
  };
  Entry entries[kMaxPatches];
  size_t count = 0;

  void Restore(HGLOBAL image) {
    auto* bytes = static_cast<unsigned char*>(GlobalLock(image));
    if (bytes == nullptr) std::abort();
    while (count > 0) {  // the last patch first, where two overlap
      const Entry& e = entries[--count];
      std::memcpy(bytes + e.at, e.bytes, e.n);
    }
    GlobalUnlock(image);
  }
};

void Patch(unsigned char* block, size_t blockSize, const uint8_t* patch, ImageUndo* undo) {
  if (blockSize == 0) return;
  uint32_t offset = 0;
  std::memcpy(&offset, patch + 1, sizeof offset);
  size_t at = offset % blockSize;
  size_t n = blockSize - at < 8 ? blockSize - at : 8;
  if (undo != nullptr) {  // the image itself
    if (TouchesAddress(at, n)) return;
    ImageUndo::Entry& e = undo->entries[undo->count++];
    e.at = at;
    e.n = n;
    std::memcpy(e.bytes, block + at, n);
  }
  std::memcpy(block + at, patch + 5, n);
}

void ApplyPatches(HGLOBAL image, const uint8_t* patches, size_t count, ImageUndo* undo) {
  SIZE_T imageSize = GlobalSize(image);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(image));
  if (bytes == nullptr) std::abort();
  auto* header = reinterpret_cast<VectImageHeader*>(bytes);
  int32_t records = static_cast<int32_t>((imageSize - kVectHeaderSize) / kMetaBlockSize);
  if (header->blockCount < records) records = header->blockCount;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* patch = patches + i * kPatchSize;
    uint8_t where = patch[0];
    if ((where & 1) == 0) {
      Patch(bytes, imageSize, patch, undo);
      continue;
    }
    if (records <= 0) continue;
    MetaBlock* record = MetaBlockAt(header, static_cast<int32_t>((where >> 2) % records));
    void* memory = (where & 2) != 0 ? record->paraMem : record->attachData;
    HGLOBAL owner = memory != nullptr ? GlobalHandle(memory) : nullptr;
    if (owner == nullptr) continue;
    Patch(static_cast<unsigned char*>(memory), GlobalSize(owner), patch, nullptr);
  }
  GlobalUnlock(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  size_t patchCount = 0;
  if (size > 0 && (data[size - 1] & 0xF0) == 0xA0) {
    patchCount = data[size - 1] & 0x0F;
    static_assert(0x0F <= kMaxPatches, "every patch has its undo entry");
    size -= 1;
    if (patchCount * kPatchSize > size) patchCount = size / kPatchSize;
    size -= patchCount * kPatchSize;
  }
  const uint8_t* patches = data + size;
  const std::string& in = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
  HGLOBAL image = _GVDxfFileLoad(in.c_str(), 0, 0, 0, 0, 0, 0);
  if (image != nullptr) {
    // The counts that the release walks are put back before it.
    ImageUndo undo;
    ApplyPatches(image, patches, patchCount, &undo);
    FuzzSave(image, mode, mode.memoryFault);
    undo.Restore(image);
    _GVFreeVectImage(image);
  }
  if (GvzTextFileGetStats().openFiles != 0) std::abort();
  AbortOnLeak(baseline, "save of a patched image");
  return 0;
}
