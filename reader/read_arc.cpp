// ARC: a circle's centre and radius with start and end angles (degrees, counter-
// clockwise); the extents take the rectangle of points sampled along it.
#include <cmath>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/EntityGroups.h"
#include "reader/Placement.h"

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
}

int GetArcBounds(double cx, double cy, double radius, double startAngle, double endAngle,
                 Pnt3d out[2]) {
  SetNormAngle(&startAngle);
  SetNormAngle(&endAngle);
  if (startAngle > endAngle) endAngle += 360.0;
  // Both angles lie in [0, 360), so the span, and the sample count, is below 360.
  double span = endAngle - startAngle;
  int32_t n = static_cast<int32_t>(span + 0.5);
  if (n < 1) n = 1;

  auto* points = static_cast<Pnt3d*>(DxfAllocLocked(static_cast<uint32_t>(n) * sizeof(Pnt3d)));
  if (points == nullptr) return DxfFail(kDxfOutOfMemory);
  // One point per whole degree from the start; the end angle itself is not sampled.
  for (int32_t i = 0; i < n; ++i) {
    double a = (startAngle + i) * kRadiansPerDegree;
    points[i] = Pnt3d{cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0};
  }
  DxfRect rect = GetRectFromPnt3d(points, n);
  out[0] = Pnt3d{rect.min.x, rect.min.y, 0.0};
  out[1] = Pnt3d{rect.max.x, rect.max.y, 0.0};
  DxfFreeLocked(points);
  return 1;
}

int ReadArc(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfArc;
  e->attachSize = 0;
  InitArc(&e->payload.arc);

  DxfEntityAttributes attributes;
  Pnt3d center = {};
  double thickness = 0.0;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, 1)) return;
    if (ApplyPointGroup(group, &center, 1, 1)) return;
    switch (group.code) {
      case 39: thickness = DxfToReal(group.value); break;
      case 40: radius = DxfToReal(group.value); break;
      case 50: startAngle = DxfToReal(group.value); break;
      case 51: endAngle = DxfToReal(group.value); break;
      default: break;
    }
  });
  if (result) {
    PlacePoints(&center, 1, placement);
    radius = PlaceRadius(placement, radius);
    PlaceArcAngles(placement, &startAngle, &endAngle);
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

  GlobalUnlock(state->entityTable);
  return result;
}
