// Polyline data blocks made by the readers of every entity that becomes a POLYLINE record:
// the block itself, bulges drawn as arcs, and the placement of its vertices.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"
#include "reader/geometry/Ocs.h"

struct DxfEntityAttributes;

// Fills a new POLYLINE record `e` from the entity's groups: 1, or 0 after an error code.
using DxfPolylineFill = int (*)(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                                DxfEntity* e);

// Takes a new POLYLINE record (payload zero, no block yet), the table locked for it; null
// after an error code was set.
[[nodiscard]] DxfEntity* NewPolylineRecord(DxfReadState* state);

// The reader of an entity that becomes one POLYLINE record: takes the record (payload
// zero, no block yet), fills it and unlocks the table.
[[nodiscard]] int ReadPolylineRecord(DxfReadState* state, FileBuff* buffer,
                                     const DxfInsert* placement, DxfPolylineFill fill);

// The vertices that the load may still give its polyline records (kDxfMaxLoadPoints).
inline uint32_t LoadPointsLeft(const DxfReadState* state) {
  return state->loadPoints < kDxfMaxLoadPoints ? kDxfMaxLoadPoints - state->loadPoints : 0;
}

// Gives `e` a locked polyline block of `count` zero vertex records after an initialised
// head with that vertexCount, counted into the load's points; 0 with error 3 (no block
// left) when it cannot be had or the load would hold more than kDxfMaxLoadPoints.
[[nodiscard]] int NewPolylineData(DxfReadState* state, DxfEntity* e, uint32_t count);

// Grows the block of `e` to `count` vertex records (the new ones zero) and sets the head's
// vertexCount and vertices, counting the new ones into the load's points; 0 with error 3
// (and no block left) on failure.
[[nodiscard]] int GrowPolylineData(DxfReadState* state, DxfEntity* e, uint32_t count);

inline DxfPolylineHead* PolylineHeadOf(DxfEntity* e) {
  return static_cast<DxfPolylineHead*>(e->attachData);
}
inline DxfVertex* PolylineVerticesOf(DxfEntity* e) {
  return reinterpret_cast<DxfVertex*>(static_cast<unsigned char*>(e->attachData) +
                                      kDxfPolyRecordSize);
}

// Draws the bulges of a 2D polyline as arcs, by the flattening rule: the arc's points are
// inserted after the vertex that carries the bulge (they take its other fields), and every
// bulge is 0 afterwards, so that the block holds what is drawn. 3D polylines and meshes
// stay as they are. 0 with error 3 when the block cannot grow.
[[nodiscard]] int ExpandPolylineBulges(DxfReadState* state, DxfEntity* e);

// The groups of `code` up to the entity's end (at most `most`), into *count, with readPos
// left where it was: the room that the vertices it gives as such groups take.
[[nodiscard]] int CountCodeGroups(DxfReadState* state, FileBuff* buffer, int32_t code,
                                  uint32_t most, uint32_t* count);

// Gives `e` a polyline block (NewPolylineData) of one vertex record per group 10 of an
// entity that gives its vertices as repeated point groups (LWPOLYLINE, LEADER), counted
// up to its end with readPos left where it was.
[[nodiscard]] int NewPointGroupData(DxfReadState* state, FileBuff* buffer, DxfEntity* e);

// Where the points of an entity given in the plane of its extrusion go, at the height
// `elevation` in that plane (kDxfDefaultExtrusion: the drawing's own coordinates, placed
// exactly as PlacePoints places them), and then by the INSERT's placement.
struct DxfPlanePlacement {
  const DxfInsert* placement;
  double elevation;
  int inPlane;  // 0 for the default extrusion
  DxfOcs ocs;
  DxfInsert plane;
};
void MakePlanePlacement(const Pnt3d& extrusion, double elevation, const DxfInsert* placement,
                        DxfPlanePlacement* out);
void PlaceInPlane(const DxfPlanePlacement& where, Pnt3d* points, int n);

// Places every vertex of the block and widens the extents by them. The vertices lie in
// the plane of `extrusion` at the head's elevation z (kDxfDefaultExtrusion: the drawing's
// own coordinates, placed exactly as PlacePoints places them).
void PlacePolylineVertices(DxfReadState* state, DxfEntity* e, const DxfInsert* placement,
                           const Pnt3d& extrusion);

// Makes `e` a POLYLINE of the points (the entity's own coordinates in the plane of
// `extrusion`, at height z), closed (flags 1) or open, with the entity's colour and line
// type, placed and in the extents.
[[nodiscard]] int StorePolylinePoints(DxfReadState* state, DxfEntity* e, const Pnt2d* points,
                                      int32_t count, double z, int closed,
                                      const DxfEntityAttributes& attributes,
                                      const DxfInsert* placement, const Pnt3d& extrusion);

// Makes `e` a POLYLINE of the world points, closed (flags 1) or open, with the entity's
// colour and line type, placed and in the extents.
[[nodiscard]] int StoreWorldPolyline(DxfReadState* state, DxfEntity* e, const Pnt3d* points,
                                     int32_t count, int closed,
                                     const DxfEntityAttributes& attributes,
                                     const DxfInsert* placement);
