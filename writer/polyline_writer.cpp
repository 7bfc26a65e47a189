// POLYLINE with its VERTEX entities and SEQEND, from the record's points and the polyline
// data block attached to it. VERTEX and SEQEND carry no layer group.
#include <cstring>

#include "writer/DxfWriterInternal.h"

namespace {

// The point array of a record: its parameter memory when it has one, else its inline
// points; `available` is how many points may be read there.
const unsigned char* PointsOf(const MetaBlock* record, int32_t* available) {
  if (record->paraMem == nullptr) {
    *available = kMetaInlinePoints;
    return reinterpret_cast<const unsigned char*>(record) + offsetof(MetaBlock, points);
  }
  int64_t claimed = static_cast<int64_t>(record->pointCount) * static_cast<int64_t>(sizeof(Pnt3d));
  *available = static_cast<int32_t>(DxfReadableBytes(record->paraMem, claimed) / sizeof(Pnt3d));
  return static_cast<const unsigned char*>(record->paraMem);
}

}  // namespace

void WriteDxfPolyline(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  size_t blockBytes = DxfReadableBytes(record->attachData, record->attachSize);
  if (blockBytes < sizeof(DxfPolylineHead)) return;  // no polyline data block
  auto* base = static_cast<unsigned char*>(record->attachData);
  auto* head = static_cast<DxfPolylineHead*>(record->attachData);
  // The vertex records follow the head directly, whatever the stored pointer says.
  head->vertices = reinterpret_cast<DxfVertex*>(base + sizeof(DxfPolylineHead));
  size_t vertexRecords = (blockBytes - sizeof(DxfPolylineHead)) / sizeof(DxfVertex);

  int32_t available = 0;
  const unsigned char* points = PointsOf(record, &available);
  // There is no vertex without its point; vertex records that the block lacks read as zero.
  int32_t count = record->pointCount < available ? record->pointCount : available;

  const Pnt3d elevation = head->elevation;
  out.Write("  0\nPOLYLINE\n");
  out.Write("  8\n%s\n", layer);
  out.Write(" 66\n%d\n", head->verticesFollow);
  out.Write(" 10\n%f\n", elevation.x);
  out.Write(" 20\n%f\n", elevation.y);
  out.Write(" 30\n%f\n", elevation.z);
  out.Write(" 39\n%f\n", head->thickness);
  out.Write(" 70\n%d\n", head->flags);
  out.Write(" 40\n%f\n", head->startWidth);
  out.Write(" 41\n%f\n", head->endWidth);
  out.Write(" 71\n%d\n", head->meshM);
  out.Write(" 72\n%d\n", head->meshN);
  out.Write(" 73\n%d\n", head->smoothM);
  out.Write(" 74\n%d\n", head->smoothN);
  out.Write(" 75\n%d\n", head->curveType);
  for (int32_t k = 0; k < count; ++k) {
    Pnt3d p;
    std::memcpy(&p, points + static_cast<size_t>(k) * sizeof(Pnt3d), sizeof p);
    DxfVertex v{};
    if (static_cast<size_t>(k) < vertexRecords) {
      std::memcpy(&v, base + sizeof(DxfPolylineHead) + static_cast<size_t>(k) * sizeof(DxfVertex),
                  sizeof v);
    }
    out.Write("  0\nVERTEX\n");
    out.Write(" 10\n%f\n", p.x);
    out.Write(" 20\n%f\n", p.y);
    out.Write(" 30\n%f\n", p.z);
    out.Write(" 40\n%f\n", v.startWidth);
    out.Write(" 41\n%f\n", v.endWidth);
    out.Write(" 42\n%f\n", v.bulge);
    out.Write(" 70\n%d\n", v.flags);
    out.Write(" 50\n%f\n", v.tangent);
    out.Write(" 71\n%d\n", v.index1);
    out.Write(" 72\n%d\n", v.index2);
    out.Write(" 73\n%d\n", v.index3);
    out.Write(" 74\n%d\n", v.index4);
  }
  out.Write("  0\nSEQEND\n");
}
