// The vector image builder: from the entity table to the kit's vector image.
#pragma once

#include <cstdint>

#include "plugin/DxfKinds.h"
#include "plugin/DxfRecords.h"

// Returns the image's movable handle, unlocked, or 0 after an error code was set.
// After a success the image owns every entity's attached block. After a failure the
// image is freed together with the attached blocks it had taken, and those entities'
// attachData are set to null; the other attached blocks are still the table's.
[[nodiscard]] HGLOBAL BuildVectImage(DxfReadState* state, int32_t width, int32_t height,
                                     uint32_t progress);
[[nodiscard]] int SetViewMapping(DrawInfo* drawInfo, ViewMapping* viewMapping,
                                 const DxfReadState* state, int32_t width, int32_t height);
[[nodiscard]] int SetVectImageHeader(VectImageHeader* header, ViewMapping viewMapping,
                                     const DxfReadState* state);

// The conversions of the table of kinds: each makes record `i` from entity `e`.
#define GVZ_DXF_DECLARE_CONVERSION(kind, imageKind, name, convert, write) \
  [[nodiscard]] int convert(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
GVZ_DXF_KIND_TABLE(GVZ_DXF_DECLARE_CONVERSION, GVZ_DXF_SKIP_ROW)
#undef GVZ_DXF_DECLARE_CONVERSION
