// ARC: a circle's centre and radius with start and end angles (degrees, counter-
// clockwise in its own plane); the extents take its exact bounds.
#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"

// Reads an ARC into an entity record and extends the drawing's extents by the arc's exact bounds.
// ReadArc gathers the groups in whatever order they come, then places centre, radius and angles,
// and only then calls GetArcBounds, so the bounds belong to the placed arc.
int GetArcBounds(double cx, double cy, double radius, double startAngle, double endAngle,
                 Pnt3d out[2]) {
  SetNormAngle(&startAngle);
  SetNormAngle(&endAngle);
  // Equal angles draw the whole circle, as the image's arc record does.
  double span = endAngle - startAngle;
  // An arc from 350 to 10 gives -340, which becomes a sweep of 20.
  if (span <= 0.0) span += 360.0;

  // The exact bounds: the two end points and every axis direction within the sweep.
  Pnt3d points[2 + 4];
  int32_t count = 0;
  for (double angle : {startAngle, startAngle + span}) {
    double s;
    double c;
    GvzSinCosDegrees(angle, &s, &c);
    points[count++] = Pnt3d{cx + radius * c, cy + radius * s, 0.0};
  }
  constexpr double kAxes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int32_t k = 0; k < 4; ++k) {
    // The counter-clockwise turn from the start to this axis. From 350 with a span of 20, the axis
    // at 0 is 10 away and counts; the one at 90 is 100 away and does not.
    double d = 90.0 * k - startAngle;
    if (d < 0.0) d += 360.0;
    if (d <= span) {
      points[count++] = Pnt3d{cx + radius * kAxes[k][0], cy + radius * kAxes[k][1], 0.0};
    }
  }
  DxfRect rect = GetRectFromPnt3d(points, count);
  out[0] = Pnt3d{rect.min.x, rect.min.y, 0.0};
  out[1] = Pnt3d{rect.max.x, rect.max.y, 0.0};
  return 1;
}

int ReadArc(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfArc;
  e->attachSize = 0;
  InitArc(&e->payload.arc);

  DxfEntityAttributes attributes(placement);
  Pnt3d center = {};
  double thickness = 0.0;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, &center, 1, kPointsXYZ)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    switch (group.code) {
      case 39: thickness = DxfGroupReal(group); break;
      case 40: radius = DxfGroupReal(group); break;
      case 50: startAngle = DxfGroupReal(group); break;
      case 51: endAngle = DxfGroupReal(group); break;
      default: break;
    }
  });
  if (result) {
    DxfInsert plane;
    // The radius and angles must use the returned place, not `placement`, so that they follow the
    // same plane as the centre.
    const DxfInsert* place = PlaceInOcs(extrusion, &center, 1, placement, &plane);
    radius = PlaceRadius(place, radius);
    PlaceArcAngles(place, &startAngle, &endAngle);
    Pnt3d bounds[2];
    result = GetArcBounds(center.x, center.y, radius, startAngle, endAngle, bounds);
    if (result) ExtendExtents(state, bounds, 2);
  }
  DxfArcPayload& arc = e->payload.arc;
  arc.colour = attributes.colour;
  arc.lineType = attributes.lineType;
  arc.thickness = thickness;
  arc.radius = radius;
  arc.startAngle = startAngle;
  arc.endAngle = endAngle;
  StorePnt3d(PayloadAt(e, offsetof(DxfArcPayload, center)), center);

  // Reached after a failed read too, so the table does not stay locked; only a failed NewEntity
  // returns earlier.
  GlobalUnlock(state->entityTable);
  return result;
}
