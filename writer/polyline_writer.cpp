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
  // A wide polyline's record draws its band: its vertices are the block's.
  const uint32_t blockVertices =
      head->vertexCount > 0 && static_cast<uint32_t>(head->vertexCount) < vertexRecords
          ? static_cast<uint32_t>(head->vertexCount)
          : static_cast<uint32_t>(vertexRecords);
  const unsigned char* vertices = base + sizeof(DxfPolylineHead);
  const bool band = DxfPolylineDrawsBand(*head, vertices, blockVertices);
  if (band) count = static_cast<int32_t>(blockVertices);

  const Pnt3d elevation = head->elevation;
  out.Text(0, "POLYLINE");
  out.Text(8, layer);
  out.Integer(66, head->verticesFollow);
  out.Point(10, elevation);
  out.Real(39, head->thickness);
  out.Integer(70, head->flags);
  out.Real(40, head->startWidth);
  out.Real(41, head->endWidth);
  out.Integer(71, head->meshM);
  out.Integer(72, head->meshN);
  out.Integer(73, head->smoothM);
  out.Integer(74, head->smoothN);
  out.Integer(75, head->curveType);
  for (int32_t k = 0; k < count; ++k) {
    DxfVertex v{};
    if (static_cast<size_t>(k) < vertexRecords) {
      std::memcpy(&v, vertices + static_cast<size_t>(k) * sizeof(DxfVertex), sizeof v);
    }
    Pnt3d p = v.position;
    if (!band) std::memcpy(&p, points + static_cast<size_t>(k) * sizeof(Pnt3d), sizeof p);
    out.Text(0, "VERTEX");
    out.Point(10, p);
    out.Real(40, v.startWidth);
    out.Real(41, v.endWidth);
    out.Real(42, v.bulge);
    out.Integer(70, v.flags);
    out.Real(50, v.tangent);
    out.Integer(71, v.index1);
    out.Integer(72, v.index2);
    out.Integer(73, v.index3);
    out.Integer(74, v.index4);
  }
  out.Text(0, "SEQEND");
}
