// The arbitrary axis rule and the placement of points given in an entity's own plane.
#include <cmath>

#include "reader/DxfReader.h"
#include "reader/geometry/Ocs.h"

namespace {

// Below this, both x and y of a unit normal count as zero: the normal is near the world z
// axis, and the OCS x axis is taken from the world y axis instead of the world z axis.
constexpr double kNearZ = 1.0 / 64.0;

Pnt3d Cross(const Pnt3d& a, const Pnt3d& b) {
  return Pnt3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// `v` as a unit vector; 0 when it has no direction. Divides by the largest component
// first, so that very short and very long vectors keep their direction.
int Normalize(Pnt3d* v) {
  double m = std::fmax(std::fabs(v->x), std::fmax(std::fabs(v->y), std::fabs(v->z)));
  if (!(m > 0.0) || !std::isfinite(m) || !std::isfinite(v->x + v->y + v->z)) return 0;
  Pnt3d u = {v->x / m, v->y / m, v->z / m};
  double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  *v = Pnt3d{u.x / length, u.y / length, u.z / length};
  return 1;
}

}  // namespace

int MakeDxfOcs(const Pnt3d& extrusion, DxfOcs* ocs) {
  // The default, as nearly every entity has it, costs three comparisons.
  if (extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0) return 0;
  Pnt3d az = extrusion;
  if (!Normalize(&az)) return 0;
  if (az.x == 0.0 && az.y == 0.0 && az.z == 1.0) return 0;
  const Pnt3d worldY = {0.0, 1.0, 0.0};
  const Pnt3d worldZ = {0.0, 0.0, 1.0};
  Pnt3d ax =
      std::fabs(az.x) < kNearZ && std::fabs(az.y) < kNearZ ? Cross(worldY, az) : Cross(worldZ, az);
  Pnt3d ay = {};
  // Both crosses are of a unit vector with one it is not parallel to, so neither is zero.
  if (!Normalize(&ax)) return 0;
  ay = Cross(az, ax);
  if (!Normalize(&ay)) return 0;
  ocs->ax = ax;
  ocs->ay = ay;
  ocs->az = az;
  return 1;
}

void OcsToWorld(const DxfOcs& ocs, Pnt3d* points, int n) {
  for (int i = 0; i < n; ++i) {
    const Pnt3d p = points[i];
    points[i] = Pnt3d{p.x * ocs.ax.x + p.y * ocs.ay.x + p.z * ocs.az.x,
                      p.x * ocs.ax.y + p.y * ocs.ay.y + p.z * ocs.az.y,
                      p.x * ocs.ax.z + p.y * ocs.ay.z + p.z * ocs.az.z};
  }
}

void WorldToOcs(const DxfOcs& ocs, Pnt3d* points, int n) {
  // The axes are orthonormal: the inverse map is the transposed one.
  const DxfOcs inverse = {{ocs.ax.x, ocs.ay.x, ocs.az.x},
                          {ocs.ax.y, ocs.ay.y, ocs.az.y},
                          {ocs.ax.z, ocs.ay.z, ocs.az.z}};
  OcsToWorld(inverse, points, n);
}

void MakeOcsPlacement(const DxfOcs& ocs, double elevation, const DxfInsert* outer,
                      DxfInsert* plane) {
  InitInsert(plane);
  DxfPlacement& p = plane->place;
  p.xx = ocs.ax.x;
  p.xy = ocs.ay.x;
  p.yx = ocs.ax.y;
  p.yy = ocs.ay.y;
  p.tx = ocs.az.x * elevation;
  p.ty = ocs.az.y * elevation;
  plane->isIdentity = 0;
  ComposePlacement(plane, outer);
}

int ApplyExtrusionValue(const DxfGroup& group, Pnt3d* extrusion) {
  switch (group.code) {
    case 210: extrusion->x = DxfGroupReal(group); return 1;
    case 220: extrusion->y = DxfGroupReal(group); return 1;
    case 230: extrusion->z = DxfGroupReal(group); return 1;
    default: return 0;
  }
}

void PlaceOcsPoints(const DxfOcs& ocs, double elevation, const DxfInsert* plane, Pnt3d* points,
                    int n) {
  for (int i = 0; i < n; ++i) {
    // The world z before x and y move; the placement keeps z as it finds it.
    double z = points[i].x * ocs.ax.z + points[i].y * ocs.ay.z + elevation * ocs.az.z;
    PlacePoints(&points[i], 1, plane);
    points[i].z = z;
  }
}

void WorldToExtrusionOcs(const Pnt3d& extrusion, Pnt3d* points, int n) {
  DxfOcs ocs;
  if (MakeDxfOcs(extrusion, &ocs)) WorldToOcs(ocs, points, n);
}

const DxfInsert* PlaceInOtherOcs(const Pnt3d& extrusion, Pnt3d* points, int n,
                                 const DxfInsert* placement, DxfInsert* plane) {
  DxfOcs ocs;
  if (n < 1 || !MakeDxfOcs(extrusion, &ocs)) {
    PlacePoints(points, n, placement);
    return placement;
  }
  const double elevation = points[0].z;
  MakeOcsPlacement(ocs, elevation, placement, plane);
  PlaceOcsPoints(ocs, elevation, plane, points, n);
  return plane;
}

const DxfInsert* WorldPointsToOcs(const Pnt3d& extrusion, Pnt3d* points, int n,
                                  const DxfInsert* placement, DxfInsert* plane) {
  DxfOcs ocs;
  if (n < 1 || !MakeDxfOcs(extrusion, &ocs)) return placement;
  WorldToOcs(ocs, points, n);
  MakeOcsPlacement(ocs, points[0].z, placement, plane);
  return plane;
}
