// HELIX: a spiral drawn as the spline that it carries (its AcDbSpline groups), a
// POLYLINE by the flattening rule; its own groups (radius, turns, axis) follow the
// AcDbHelix marker.
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/SplineEntity.h"

namespace {

int ReadHelixBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                   DxfEntity* e) {
  return ReadSplineRecord(state, buffer, placement, e, "AcDbHelix");
}

}  // namespace

int ReadHelix(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadHelixBlock);
}
