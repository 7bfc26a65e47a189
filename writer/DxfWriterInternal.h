// Inside the DXF writer: the section writers, the entity writers and the layer number.
// They write groups into a DxfTextOut, which keeps a failure; the save driver alone turns
// a failed output into error 6.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/DxfErrors.h"
#include "plugin/DxfKinds.h"
#include "plugin/DxfRecords.h"
#include "writer/DxfTextOut.h"

// Sections.
void WriteDxfHeader(DxfTextOut& out, const VectImageHeader* header);
void WriteDxfTables(DxfTextOut& out);
// Writes the ENTITIES section over the first `recordCount` records, then the end of file,
// and stops at the first failed write. 0 when the user stopped it (error 1 reported), else
// 1: a failed output shows in `out`.
[[nodiscard]] int WriteDxfEntities(DxfTextOut& out, const VectImageHeader* header,
                                   int32_t recordCount, uint32_t progress);

// One entity of a record, on the layer named `layer`, per row of the table of kinds
// (`dir` is the image's coordinate direction).
#define GVZ_DXF_DECLARE_WRITER(kind, imageKind, name, convert, write) \
  void write(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir dir);
GVZ_DXF_KIND_TABLE(GVZ_DXF_DECLARE_WRITER, GVZ_DXF_SKIP_ROW)
#undef GVZ_DXF_DECLARE_WRITER

// The layer that encodes a record's pen style and colour: line-type group * 7 + colour - 1.
int32_t GetDxfLayerNo(const MetaBlock* record);
// The basic colour 0 to 7 nearest to an RGB value (red in the low byte).
int32_t GetNearColorNo(uint32_t rgb);

// How many bytes of the memory at `address` may be read when the record claims `claimed`:
// no more than the claim, and no more than the global memory block holds when the address
// lies in one that the platform knows. 0 for a null address or a negative claim.
size_t DxfReadableBytes(const void* address, int64_t claimed);
