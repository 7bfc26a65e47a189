// ELLIPSE: a centre (10, 20, 30), the end of its major axis relative to it (11, 21), the
// minor to major ratio (40) and the start and end parameters (41, 42, radians), drawn as a
// POLYLINE by the flattening rule: a whole ellipse closed, an elliptic arc open.
#include <cmath>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

int ReadEllipseBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                     DxfEntity* e) {
  DxfEntityAttributes attributes(placement);
  Pnt3d points[2] = {};  // the centre, the major axis end
  double ratio = 1.0;
  double start = 0.0;  // the parameters in degrees
  double end = 360.0;
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, points, 2, kPointsXYZ)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    switch (group.code) {
      case 40: ratio = DxfGroupReal(group); break;
      case 41: start = GvzRadiansToDegrees(DxfGroupReal(group)); break;
      case 42: end = GvzRadiansToDegrees(DxfGroupReal(group)); break;
      default: break;
    }
  });
  if (!result) return 0;
  // The centre and the axis are world points, but the parameters run counter-clockwise
  // about the extrusion: the ellipse is drawn in its own plane.
  WorldToExtrusionOcs(extrusion, points, 2);

  auto* out = static_cast<Pnt2d*>(DxfAllocLocked(kFlattenMaxPoints * sizeof(Pnt2d)));
  if (out == nullptr) return DxfFail(kDxfOutOfMemory);
  const Pnt2d centre{points[0].x, points[0].y};
  const Pnt2d major{points[1].x, points[1].y};
  int32_t n = FlattenEllipse(centre, major, ratio, start, end, out);
  // A whole ellipse (its parameters a turn apart, or equal) is a closed outline.
  const double span = std::fabs(end - start);
  const int whole = !std::isfinite(span) || span == 0.0 || span >= 360.0;
  if (whole && n > 1) --n;  // the last point is the first again
  result =
      StorePolylinePoints(state, e, out, n, points[0].z, whole, attributes, placement, extrusion);
  DxfFreeLocked(out);
  return result;
}

}  // namespace

int ReadEllipse(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadEllipseBlock);
}
