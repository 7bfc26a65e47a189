// TEXT: the font, colour and alignment of the text, its points and its text block.
#include <cmath>
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

namespace {

// The text-alignment flags of a justification pair: left-bottom for the default pair,
// otherwise centre (centred or middle) or right, then baseline (baseline or middle) or
// bottom; other values add nothing (left, top).
int32_t TextAlign(int32_t hJustify, int32_t vJustify) {
  if (DxfTextAtFirstPoint(hJustify, vJustify)) return kAlignLeft + kAlignBottom;
  int32_t align = kAlignLeft + kAlignTop;
  if (hJustify == kHJustifyCenter || hJustify == kHJustifyMiddle) align += kAlignCentre;
  if (hJustify == kHJustifyRight) align += kAlignRight;
  if (vJustify == kVJustifyBaseline || vJustify == kVJustifyMiddle) align += kAlignBaseline;
  if (vJustify == kVJustifyBottom) align += kAlignBottom;
  return align;
}

}  // namespace

int CnvDxfText(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  if (e->attachData == nullptr) return DxfFail(kDxfCannotGoOn);
  // A block that is not a whole text data block is refused before anything is read.
  if (e->attachSize < static_cast<int32_t>(kDxfTextDataSize)) return DxfFail(kDxfCannotGoOn);
  const auto* text = static_cast<const DxfTextData*>(e->attachData);

  // The pen and the brush stay as the record before left them.
  d->font.height = 0;
  d->textHeight = text->height == 0.0 ? 0.0 : -std::fabs(text->height);
  d->font.escapement = GvzTruncToInt32(text->rotation * 10.0);
  d->font.orientation = GvzTruncToInt32(text->obliqueAngle * 10.0);
  d->textColor = static_cast<uint32_t>(text->colour);
  d->bkMode = kBkTransparent;
  d->textAlign = TextAlign(text->hJustify, text->vJustify);
  // The text need not be terminated inside its field: never read past it.
  const void* nul = std::memchr(text->text, 0, sizeof text->text);
  int32_t length = nul != nullptr ? static_cast<int32_t>(static_cast<const char*>(nul) - text->text)
                                  : static_cast<int32_t>(sizeof text->text);

  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaText);
  if (record == nullptr) return 0;

  record->pointCount = 2;
  if (DxfTextAtFirstPoint(text->hJustify, text->vJustify)) {
    record->points[0] = text->firstPoint;
    record->points[1] = text->secondPoint;
  } else {
    record->points[0] = text->secondPoint;
    record->points[1] = text->secondPoint;
  }

  if (length > 0) {
    int32_t size = TextBlockSize(length);
    unsigned char* dest = record->params;
    if (size > kMetaParamsSize) {
      dest = static_cast<unsigned char*>(AllocParaMem(record, kParaTextBlock, size));
      if (dest == nullptr) return 0;
    }
    const int32_t head[3] = {length, 0, 0};
    std::memcpy(dest, head, sizeof head);
    std::memcpy(dest + kTextBlockHead, text->text, static_cast<size_t>(length));
  }
  TakeAttachedBlock(record, e);
  SetDrawKind(record, kEmrExtTextOutA);
  return EndMetaBlock(h, record);
}
