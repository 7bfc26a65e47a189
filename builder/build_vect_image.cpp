// Build driver: from the entity table to the kit's vector image.
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"

namespace {

// Converts the entity by its kind's row; an entity of no kind is error 2.
int ConvertEntity(const DxfEntity* entity, VectImageHeader* header, int32_t i, DrawInfo* drawInfo) {
  switch (entity->kind) {
#define GVZ_DXF_CONVERT_CASE(kind, imageKind, name, convert, write) \
  case kind: return convert(entity, header, i, drawInfo);
    GVZ_DXF_KIND_TABLE(GVZ_DXF_CONVERT_CASE, GVZ_DXF_SKIP_ROW)
#undef GVZ_DXF_CONVERT_CASE
    default: return DxfFail(kDxfCannotGoOn);
  }
}

constexpr int32_t kFirstPercent = 51;
constexpr int32_t kLastPercent = 100;

DxfEntity* EntityAt(unsigned char* table, int32_t i) {
  return reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * static_cast<uint32_t>(i));
}

// Converts every entity of the locked table into its record; 0 after an error code was
// set.
int ConvertEntities(unsigned char* table, int32_t n, VectImageHeader* header, DrawInfo* drawInfo,
                    uint32_t progress) {
  for (int32_t i = 0; i < n; ++i) {
    DxfEntity* entity = EntityAt(table, i);
    if (!ConvertEntity(entity, header, i, drawInfo)) return 0;
    if (!PercentProgress(i, n - 1, kFirstPercent, kLastPercent, progress)) {
      return DxfFail(kDxfStopped);
    }
  }
  return 1;
}

// After a failed build: the records that took an attached block give it up with the
// image, so their entities forget it, and the load's release frees only the others.
void ForgetTakenBlocks(unsigned char* table, VectImageHeader* header, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (MetaBlockAt(header, i)->attachData == nullptr) continue;
    DxfEntity* entity = EntityAt(table, i);
    entity->attachData = nullptr;
    entity->attachSize = 0;
  }
}

// Reports `code` and returns the null handle of a failed build.
HGLOBAL FailBuild(int32_t code) {
  SetErrorStatus(code);
  return nullptr;
}

}  // namespace

HGLOBAL BuildVectImage(DxfReadState* state, int32_t width, int32_t height, uint32_t progress) {
  DrawInfo drawInfo;
  std::memset(&drawInfo, 0, sizeof drawInfo);
  InitDrawInfoLD(&drawInfo);
  ViewMapping viewMapping;
  if (!SetViewMapping(&drawInfo, &viewMapping, state, width, height)) return nullptr;

  int32_t n = state->entityCount;
  // The table must hold every entity the count names (an empty one may be missing).
  if (n < 0) return FailBuild(kDxfCannotGoOn);
  if (n > 0 && (state->entityTable == nullptr ||
                GlobalSize(state->entityTable) / kDxfEntitySize < static_cast<uint32_t>(n))) {
    return FailBuild(kDxfCannotGoOn);
  }
  uint32_t recordBytes = 0;
  if (!DxfCheckedMul(static_cast<uint32_t>(n), kMetaBlockSize, &recordBytes) ||
      recordBytes > UINT32_MAX - kVectHeaderSize) {
    return FailBuild(kDxfOutOfMemory);
  }

  // Fixed memory when no movable block is left: the attached blocks of a large drawing
  // may have taken every movable handle the process gets.
  HGLOBAL image = GvzAllocMovableOrFixed(kVectHeaderSize + recordBytes);
  if (image == nullptr) return FailBuild(kDxfOutOfMemory);
  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  if (header == nullptr) {
    SetErrorStatus(kDxfOutOfMemory);
    (void)_GVFreeVectImage(image);
    return nullptr;
  }

  int ok = 0;
  unsigned char* table = nullptr;
  header->blockCount = n;
  if (SetVectImageHeader(header, viewMapping, state)) {
    if (state->entityTable == nullptr) {
      ok = 1;  // no entities: the header is the whole image
    } else if ((table = static_cast<unsigned char*>(GlobalLock(state->entityTable))) == nullptr) {
      SetErrorStatus(kDxfOutOfMemory);
    } else {
      ok = ConvertEntities(table, n, header, &drawInfo, progress);
    }
  }

  if (!ok && table != nullptr) ForgetTakenBlocks(table, header, n);
  GlobalUnlock(image);
  if (table != nullptr) GlobalUnlock(state->entityTable);
  if (ok) return image;
  (void)_GVFreeVectImage(image);
  return nullptr;
}
