// The vector image builder: from the entity table to the kit's vector image.
#pragma once

#include <cstdint>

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

[[nodiscard]] int CnvDxf3dFace(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfArc(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfCircle(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfLine(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfPoint(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfPolyline(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfSolid(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
[[nodiscard]] int CnvDxfText(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d);
