// The ENTITIES section: one DXF entity per record, in stored order, with progress after
// every record written (not while the values are only checked); and the six entities whose values
// all lie in the record itself. Coordinates are written as stored: the records hold drawing units.
#include <charconv>
#include <cmath>
#include <cstring>

#include "writer/DxfWriterInternal.h"

namespace {

void WritePoint(DxfTextOut& out, const Pnt3d& p, const char* x, const char* y, const char* z) {
  out.Write(x, p.x);
  out.Write(y, p.y);
  out.Write(z, p.z);
}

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

void WriteCircleBody(DxfTextOut& out, const MetaBlock* record, const CircleOf& c) {
  out.Write(" 39\n%f\n", record->thickness);
  out.Write(" 10\n%f\n", c.cx);
  out.Write(" 20\n%f\n", c.cy);
  out.Write(" 30\n%f\n", record->points[0].z);
  out.Write(" 40\n%f\n", c.radius);
}

}  // namespace

void WriteDxf3dFace(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const Pnt3d* p = record->points;
  out.Write("  0\n3DFACE\n");
  out.Write("  8\n%s\n", layer);
  WritePoint(out, p[0], " 10\n%f\n", " 20\n%f\n", " 30\n%f\n");
  WritePoint(out, p[1], " 11\n%f\n", " 21\n%f\n", " 31\n%f\n");
  WritePoint(out, p[2], " 12\n%f\n", " 22\n%f\n", " 32\n%f\n");
  // A three-cornered face repeats its third corner as the fourth.
  WritePoint(out, record->pointCount == 4 ? p[3] : p[2], " 13\n%f\n", " 23\n%f\n", " 33\n%f\n");
  out.Write(" 70\n%d\n", GetParamWord(*record, kParamEdgeFlags));
}

void WriteDxfArc(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir dir) {
  const CircleOf c = CircleFromBox(record);
  const Pnt3d start = record->points[2];
  const Pnt3d end = record->points[3];
  double startAngle = CnvCrdToAng(c.cx, c.cy, start.x, start.y, dir);
  double endAngle = CnvCrdToAng(c.cx, c.cy, end.x, end.y, dir);
  out.Write("  0\nARC\n");
  out.Write("  8\n%s\n", layer);
  WriteCircleBody(out, record, c);
  out.Write(" 50\n%f\n", startAngle);
  out.Write(" 51\n%f\n", endAngle);
}

void WriteDxfCircle(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const CircleOf c = CircleFromBox(record);
  out.Write("  0\nCIRCLE\n");
  out.Write("  8\n%s\n", layer);
  WriteCircleBody(out, record, c);
}

void WriteDxfLine(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  out.Write("  0\nLINE\n");
  out.Write("  8\n%s\n", layer);
  out.Write(" 39\n%f\n", record->thickness);
  WritePoint(out, record->points[0], " 10\n%f\n", " 20\n%f\n", " 30\n%f\n");
  WritePoint(out, record->points[1], " 11\n%f\n", " 21\n%f\n", " 31\n%f\n");
}

void WriteDxfPoint(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  out.Write("  0\nPOINT\n");
  out.Write("  8\n%s\n", layer);
  WritePoint(out, record->points[0], " 10\n%f\n", " 20\n%f\n", " 30\n%f\n");
  out.Write(" 39\n%f\n", record->thickness);
  out.Write(" 50\n%f\n", record->angle);
}

void WriteDxfSolid(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  const Pnt3d* p = record->points;
  out.Write("  0\nSOLID\n");
  out.Write("  8\n%s\n", layer);
  WritePoint(out, p[0], " 10\n%f\n", " 20\n%f\n", " 30\n%f\n");
  WritePoint(out, p[1], " 11\n%f\n", " 21\n%f\n", " 31\n%f\n");
  // The record keeps the corners in outline order; a DXF SOLID lists its last two crosswise.
  WritePoint(out, record->pointCount == 4 ? p[3] : p[2], " 12\n%f\n", " 22\n%f\n", " 32\n%f\n");
  WritePoint(out, p[2], " 13\n%f\n", " 23\n%f\n", " 33\n%f\n");
  out.Write(" 39\n%f\n", record->thickness);
}

int WriteDxfEntities(DxfTextOut& out, const VectImageHeader* header, int32_t recordCount,
                     uint32_t progress) {
  try {
    CrdDir dir{};
    GetCrdDirFromMap(&header->crdMap, &dir);
    out.Write("  0\nSECTION\n  2\nENTITIES\n");
    for (int32_t i = 0; i < recordCount; ++i) {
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
      if (out.writes() && PercentProgress(i, recordCount - 1, 0, 100, progress) == 0) {
        return DxfFail(kDxfStopped);
      }
    }
    out.Write("  0\nENDSEC\n");
    out.Write("  0\nEOF\n");
  } catch (const DxfWriteError&) {
    return DxfFail(kDxfBadFile);
  }
  return 1;
}
