// The steps that every conversion of an entity into its record takes.
#include "builder/CnvCommon.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfPenStyles.h"

// Holds the steps the entity conversions share: arguments are checked before anything is read, the
// pen is set before the record is made, and the draw kind and closing step follow once its points
// are in.
int CheckCnvArgs(const DxfEntity* entity, const VectImageHeader* header, int32_t index,
                 const DrawInfo* drawInfo) {
  if (entity == nullptr || header == nullptr || drawInfo == nullptr) {
    return DxfFail(kDxfCannotGoOn);
  }
  if (index < 0 || index >= header->blockCount) return DxfFail(kDxfCannotGoOn);
  return 1;
}

void SetDrawKind(MetaBlock* record, int32_t drawKind) {
  record->drawKind = drawKind;
  // Reads pointCount as it stands, so callers must set it first.
  record->drawCount = record->pointCount;
}

int EndMetaBlock(VectImageHeader* header, const MetaBlock* record) {
  (void)CnvOrglToDraw(header, 0, record->blockId);  // the kit's own data; nothing to check
  return 1;
}

void SetDrawPen(DrawInfo* drawInfo, int32_t lineType, uint32_t colour) {
  drawInfo->pen.style = GetDxfPenStyle(lineType);
  drawInfo->pen.colour = colour;
}

void TakeAttachedBlock(MetaBlock* record, const DxfEntity* entity) {
  // Only the pointer is copied, so entity and record share one block; after a failed build
  // ForgetTakenBlocks clears the entity's.
  if (entity->attachSize > 0) {
    record->attachSize = entity->attachSize;
    record->attachData = entity->attachData;
  }
}
