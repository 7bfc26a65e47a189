// IMAGE and WIPEOUT: a raster picture placed by its insertion point (10, lower left) and
// the world vectors of one pixel along its bottom (11) and its left side (12), of a size
// in pixels (13, 23), cut by a clip boundary (14, 24: two corners of a rectangle, or a
// polygon) in pixel coordinates whose origin is the picture's top left corner. The image
// holds no pixels: an IMAGE is the outline of its frame (the clip boundary when clipping
// is on, 280 = 1, else the whole picture), a WIPEOUT its boundary filled with the page's
// colour, which hides what was drawn before it. One record each.

#include "reader/entities/FrameOutline.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

constexpr int32_t kBoundaryCode = 14;

struct ImageGroups {
  Pnt3d insert = {0.0, 0.0, 0.0};
  Pnt3d u = {1.0, 0.0, 0.0};
  Pnt3d v = {0.0, 1.0, 0.0};
  double width = 1.0;  // pixels
  double height = 1.0;
  int32_t clipping = 0;
};

Pnt3d Along(const Pnt3d& origin, const Pnt3d& u, double s, const Pnt3d& v, double t) {
  return Pnt3d{origin.x + u.x * s + v.x * t, origin.y + u.y * s + v.y * t,
               origin.z + u.z * s + v.z * t};
}

int ReadFrame(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement, DxfEntity* e,
              DxfPolylineFilling fill) {
  // The boundary's vertices, counted first; a rectangle takes four.
  uint32_t given = 0;
  if (!CountCodeGroups(state, buffer, kBoundaryCode, kDxfMaxPolyVertices, &given)) return 0;
  if (!NewPolylineData(state, e, given < 4 ? 4 : given)) return 0;
  DxfPolylineHead* head = PolylineHeadOf(e);
  DxfVertex* v = PolylineVerticesOf(e);

  DxfEntityAttributes attributes(placement);
  ImageGroups g;
  uint32_t n = 0;
  const DxfLineTypeUse lineType = fill == kDxfPolylineMask ? kNoLineType : kWithLineType;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, lineType)) return;
    Pnt3d points[4] = {g.insert, g.u, g.v, Pnt3d{g.width, g.height, 0.0}};
    if (ApplyPointGroup(group, points, 4, kPointsXYZ)) {
      g.insert = points[0];
      g.u = points[1];
      g.v = points[2];
      g.width = points[3].x;
      g.height = points[3].y;
    } else if (group.code == kBoundaryCode && n < given) {
      v[n++].position.x = DxfGroupReal(group);
    } else if (group.code == kBoundaryCode + 10 && n > 0) {
      v[n - 1].position.y = DxfGroupReal(group);
    } else if (group.code == 280) {
      g.clipping = DxfToInt(group.value);
    }
  });
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  if (!result) return 0;

  // A WIPEOUT is its boundary; an IMAGE its boundary when it clips, else the picture.
  const int bounded = n >= 2 && (fill == kDxfPolylineMask || g.clipping == 1);
  if (!bounded) {  // the whole picture, to the outer edges of its corner pixels
    v[0].position = Pnt3d{-0.5, -0.5, 0.0};
    v[1].position = Pnt3d{g.width - 0.5, g.height - 0.5, 0.0};
    n = 2;
  }
  const uint32_t count = MakeFrameOutline(v, n);
  // Pixel (0, 0) is the centre of the top left pixel.
  const Pnt3d origin = Along(g.insert, g.u, 0.5, g.v, -0.5);
  for (uint32_t i = 0; i < count; ++i) {
    const Pnt3d p = v[i].position;
    v[i].position = Along(origin, g.u, p.x, g.v, g.height - p.y);
  }
  head->vertexCount = static_cast<int32_t>(count);
  e->attachSize = static_cast<int32_t>((count + 1) * kDxfPolyRecordSize);
  head->flags = 1;  // closed
  e->payload.polyline.filled = fill;
  PlacePolylineVertices(state, e, placement, kDxfDefaultExtrusion);
  return 1;
}

int ReadImageBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                   DxfEntity* e) {
  return ReadFrame(state, buffer, placement, e, kDxfPolylineLine);
}

int ReadWipeoutBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                     DxfEntity* e) {
  return ReadFrame(state, buffer, placement, e, kDxfPolylineMask);
}

}  // namespace

int ReadImage(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadImageBlock);
}

int ReadWipeout(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadWipeoutBlock);
}
