// The ENTITIES section: one DXF entity per record, in stored order, with progress after
// every record written (not while the values are only checked); and the six entities whose
// values all lie in the record itself. Coordinates are written as stored: the records hold
// drawing units.
#include <charconv>
#include <cmath>
#include <cstring>

#include "writer/DxfWriterInternal.h"

namespace {

// Centre and radius of the circle whose bounding box has the opposite corners P0 and P1.
// The radius is the mean of the half width and the half height.
struct CircleOf {
  double cx, cy, radius;
};

CircleOf CircleFromBox(const MetaBlock* record) {
  const Pnt3d p0 = record->points[0];
  const Pnt3d p1 = record->points[1];
  double halfWidth = std::fabs(p0.x - p1.x) * 0.5;
  double halfHeight = std::fabs(p0.y - p1.y) * 0.5;
  return CircleOf{(p1.x + p0.x) * 0.5, (p1.y + p0.y) * 0.5, (halfHeight + halfWidth) * 0.5};
}

// The entity's name and its layer, which every entity but VERTEX and SEQEND begins with.
void BeginEntity(DxfTextOut& out, const char* name, const char* layer) {
  out.Text(0, name);
  out.Text(8, layer);
}

void WriteCircleBody(DxfTextOut& out, const MetaBlock* record, const CircleOf& c) {
  out.Real(39, record->thickness);
  out.Real(10, c.cx);
  out.Real(20, c.cy);
  out.Real(30, record->points[0].z);
  out.Real(40, c.radius);
}

}  // namespace

void WriteDxf3dFace(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const Pnt3d* p = record->points;
  BeginEntity(out, "3DFACE", layer);
  out.Point(10, p[0]);
  out.Point(11, p[1]);
  out.Point(12, p[2]);
  // A three-cornered face repeats its third corner as the fourth.
  out.Point(13, record->pointCount == kDxfMaxCorners ? p[3] : p[2]);
  out.Integer(70, GetParamWord(*record, kParamEdgeFlags));
}

void WriteDxfArc(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir dir) {
  const CircleOf c = CircleFromBox(record);
  const Pnt3d start = record->points[2];
  const Pnt3d end = record->points[3];
  double startAngle = CnvCrdToAng(c.cx, c.cy, start.x, start.y, dir);
  double endAngle = CnvCrdToAng(c.cx, c.cy, end.x, end.y, dir);
  BeginEntity(out, "ARC", layer);
  WriteCircleBody(out, record, c);
  out.Real(50, startAngle);
  out.Real(51, endAngle);
}

void WriteDxfCircle(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const CircleOf c = CircleFromBox(record);
  BeginEntity(out, "CIRCLE", layer);
  WriteCircleBody(out, record, c);
}

void WriteDxfLine(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  BeginEntity(out, "LINE", layer);
  out.Real(39, record->thickness);
  out.Point(10, record->points[0]);
  out.Point(11, record->points[1]);
}

void WriteDxfPoint(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  BeginEntity(out, "POINT", layer);
  out.Point(10, record->points[0]);
  out.Real(39, record->thickness);
  out.Real(50, record->angle);
}

void WriteDxfSolid(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const Pnt3d* p = record->points;
  BeginEntity(out, "SOLID", layer);
  out.Point(10, p[0]);
  out.Point(11, p[1]);
  // The record keeps the corners in outline order; a DXF SOLID lists its last two crosswise.
  out.Point(12, record->pointCount == kDxfMaxCorners ? p[3] : p[2]);
  out.Point(13, p[2]);
  out.Real(39, record->thickness);
}

int WriteDxfEntities(DxfTextOut& out, const VectImageHeader* header, int32_t recordCount,
                     uint32_t progress) {
  CrdDir dir{};
  GetCrdDirFromMap(&header->crdMap, &dir);
  out.Text(0, "SECTION");
  out.Text(2, "ENTITIES");
  for (int32_t i = 0; i < recordCount && out.ok(); ++i) {
    const MetaBlock* record = MetaBlockAt(header, i);
    char layer[12] = {};
    std::to_chars(layer, layer + sizeof layer - 1, GetDxfLayerNo(record));
    switch (record->blockType) {
#define GVZ_DXF_WRITE_CASE(kind, imageKind, name, convert, write) \
  case imageKind: write(out, record, layer, dir); break;
      GVZ_DXF_KIND_TABLE(GVZ_DXF_WRITE_CASE, GVZ_DXF_SKIP_ROW)
#undef GVZ_DXF_WRITE_CASE
      default: break;  // not a type of ours: nothing is written
    }
    // A failed output ends the section at once: no report follows it.
    if (out.writes() && out.ok() && PercentProgress(i, recordCount - 1, 0, 100, progress) == 0) {
      return DxfFail(kDxfStopped);
    }
  }
  out.Text(0, "ENDSEC");
  out.Text(0, "EOF");
  return 1;
}
