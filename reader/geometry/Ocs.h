// Object coordinate systems. A planar entity (CIRCLE, ARC, TEXT, SOLID, a 2D POLYLINE, an
// INSERT, ...) gives its points in the plane whose normal is its extrusion direction
// (groups 210, 220, 230); the plane's x and y axes follow from the normal alone by the
// arbitrary axis rule of the DXF reference. A part mirrored in its plane has the
// extrusion (0, 0, -1): its OCS x axis is the world's -x.
//
// Entities with the default extrusion (0, 0, 1) are never transformed, so they keep every
// bit they had before this module existed.
#pragma once

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

// The world directions of the three OCS axes (unit vectors).
struct DxfOcs {
  Pnt3d ax;
  Pnt3d ay;
  Pnt3d az;
};

// The extrusion of an entity that gives none.
constexpr Pnt3d kDxfDefaultExtrusion = {0.0, 0.0, 1.0};

// Makes the OCS of `extrusion` into *ocs. Returns 0, leaving *ocs as it was, when there is
// nothing to transform: the extrusion is exactly (0, 0, 1), or it has no direction (zero
// length or not finite), which draws as the default.
int MakeDxfOcs(const Pnt3d& extrusion, DxfOcs* ocs);

// OCS points to world points, in place (x, y and z).
void OcsToWorld(const DxfOcs& ocs, Pnt3d* points, int n);

// World points to OCS points, in place (the inverse of OcsToWorld; directions alike).
void WorldToOcs(const DxfOcs& ocs, Pnt3d* points, int n);

// The placement of the plane of `ocs` at `elevation` under `outer`: a point (x, y) of the
// plane goes to the world's x and y of (x, y, elevation), then by `outer`. Into *plane.
void MakeOcsPlacement(const DxfOcs& ocs, double elevation, const DxfInsert* outer,
                      DxfInsert* plane);

// Applies group 210, 220 or 230 to *extrusion; 1 then, else 0. Every group of a planar
// entity passes here, so the test that turns nearly all of them away is inline.
int ApplyExtrusionValue(const DxfGroup& group, Pnt3d* extrusion);
inline int ApplyExtrusionGroup(const DxfGroup& group, Pnt3d* extrusion) {
  return group.code >= 210 && group.code <= 230 && ApplyExtrusionValue(group, extrusion);
}

// Places the n points of a planar entity given in the OCS of `extrusion`, all in the plane
// at the first point's z: to the world, then by `placement`. Returns the placement that
// the entity's lengths and angles take (PlaceRadius, PlaceArcAngles, ...): `placement`
// itself for the default extrusion, whose points are then placed exactly as PlacePoints
// places them, else *plane, the OCS followed by `placement`. The default takes the inline
// path: one PlacePoints call, as before extrusions were read.
const DxfInsert* PlaceInOtherOcs(const Pnt3d& extrusion, Pnt3d* points, int n,
                                 const DxfInsert* placement, DxfInsert* plane);
inline const DxfInsert* PlaceInOcs(const Pnt3d& extrusion, Pnt3d* points, int n,
                                   const DxfInsert* placement, DxfInsert* plane) {
  if (extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0) {
    PlacePoints(points, n, placement);
    return placement;
  }
  return PlaceInOtherOcs(extrusion, points, n, placement, plane);
}

// World points (or directions) into the OCS of `extrusion`, in place; nothing for the
// default extrusion. For entities that give world points but lie in their plane (ELLIPSE).
void WorldToExtrusionOcs(const Pnt3d& extrusion, Pnt3d* points, int n);

// The same for points given apart from their plane's elevation (a 2D POLYLINE's vertices
// lie at the POLYLINE's z): `plane` made by MakeOcsPlacement for `ocs` and `elevation`.
void PlaceOcsPoints(const DxfOcs& ocs, double elevation, const DxfInsert* plane, Pnt3d* points,
                    int n);

// An entity that gives world points but lies in the plane of its extrusion (MTEXT, whose
// rotation is a turn in that plane; ELLIPSE, whose parameters run counter-clockwise about
// the extrusion): takes its n points or directions into the plane's OCS, in place, and
// returns the placement that brings points of the plane back into the world (at the OCS
// z of points[0]) and then by `placement`. For the default extrusion nothing changes and
// `placement` itself is returned.
const DxfInsert* WorldPointsToOcs(const Pnt3d& extrusion, Pnt3d* points, int n,
                                  const DxfInsert* placement, DxfInsert* plane);
