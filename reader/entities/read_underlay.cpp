// PDFUNDERLAY, DWFUNDERLAY and DGNUNDERLAY: a page of another file placed at its insertion
// point (10, 20, 30), scaled (41, 42) and turned (50, degrees) in the plane of its
// extrusion (210, 220, 230). The page's size is in that file, not in the drawing, so the
// image draws the underlay's clip boundary (11, 21 in the page's units: two corners of a
// rectangle, or a polygon), a closed outline; an underlay without one makes no record.
#include <cmath>

#include "platform/PortableMaths.h"
#include "reader/entities/FrameOutline.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kBoundaryCode = 11;

// The boundary's vertices, counted up to the next group of code 0 with readPos left where
// it was.
int CountBoundary(DxfReadState* state, FileBuff* buffer, uint32_t* count) {
  return CountCodeGroups(state, buffer, kBoundaryCode, kDxfMaxPolyVertices, count);
}

int ReadUnderlayBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                      DxfEntity* e) {
  uint32_t given = 0;
  if (!CountBoundary(state, buffer, &given)) return 0;
  if (!NewPolylineData(state, e, given == 2 ? 4 : given)) return 0;
  DxfPolylineHead* head = PolylineHeadOf(e);
  DxfVertex* v = PolylineVerticesOf(e);

  DxfEntityAttributes attributes(placement);
  Pnt3d insert = {0.0, 0.0, 0.0};
  Pnt3d extrusion = kDxfDefaultExtrusion;
  double xScale = 1.0;
  double yScale = 1.0;
  double rotation = 0.0;
  uint32_t n = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, &insert, 1, kPointsXYZ)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    switch (group.code) {
      case kBoundaryCode:
        if (n < given) v[n++].position.x = DxfGroupReal(group);
        break;
      case kBoundaryCode + 10:
        if (n > 0) v[n - 1].position.y = DxfGroupReal(group);
        break;
      case 41: xScale = DxfGroupReal(group); break;
      case 42: yScale = DxfGroupReal(group); break;
      case 50: rotation = DxfGroupReal(group); break;
      default: break;
    }
  });
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  if (!result) return 0;

  const uint32_t count = MakeFrameOutline(v, n);
  // Scaled, turned, then laid into the plane at the insertion point.
  double s = 0.0;
  double c = 1.0;
  if (std::isfinite(rotation)) GvzSinCosDegrees(rotation, &s, &c);
  DxfOcs ocs = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  MakeDxfOcs(extrusion, &ocs);
  for (uint32_t i = 0; i < count; ++i) {
    const double x = v[i].position.x * xScale;
    const double y = v[i].position.y * yScale;
    const double px = c * x - s * y;
    const double py = s * x + c * y;
    v[i].position =
        Pnt3d{insert.x + ocs.ax.x * px + ocs.ay.x * py, insert.y + ocs.ax.y * px + ocs.ay.y * py,
              insert.z + ocs.ax.z * px + ocs.ay.z * py};
  }
  head->vertexCount = static_cast<int32_t>(count);
  e->attachSize = static_cast<int32_t>((count + 1) * kDxfPolyRecordSize);
  head->flags = 1;  // closed
  PlacePolylineVertices(state, e, placement, kDxfDefaultExtrusion);
  return 1;
}

}  // namespace

int ReadUnderlay(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  uint32_t given = 0;
  if (!CountBoundary(state, buffer, &given)) return 0;
  if (given < 2) return ReadEntityGroups(state, buffer, [](const DxfGroup&) {});
  return ReadPolylineRecord(state, buffer, placement, ReadUnderlayBlock);
}

int CountUnderlay(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // One outline when the underlay has a boundary of two vertices or more (groups 11).
  static constexpr DxfEntityNeeds kNeeds{11};
  DxfCountNeeds needs(copy, kNeeds);
  uint32_t given = 0;
  if (!ReadEntityGroups(copy, buffer, [&](const DxfGroup& group) {
        NoteEntityPlace(copy);
        if (group.code == kBoundaryCode) ++given;
      })) {
    return 0;
  }
  *records = given >= 2 ? 1 : 0;
  return 1;
}
