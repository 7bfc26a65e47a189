// SPLINE: degree (71), flags (70: closed, periodic, rational), knots (40), control points
// (10, 20, 30) with weights (41), or fit points alone (11, 21, 31) with the end tangents
// (12, 22 and 13, 23), drawn as a POLYLINE by the flattening rule. The values are counted first, so
// that one block holds them. An entity that carries a spline (HELIX) is read the same way,
// up to the marker of its own subclass.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/SplineEntity.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

struct SplineCounts {
  uint32_t knots = 0, control = 0, weights = 0, fit = 0;
};

// Whether the group begins the subclass `ownEnd` names (null: none), after which the
// groups are not the spline's.
int EndsSpline(const DxfGroup& group, const char* ownEnd) {
  return ownEnd != nullptr && group.code == 100 && std::strcmp(group.value, ownEnd) == 0;
}

int CountSplineValues(DxfReadState* state, FileBuff* buffer, const char* ownEnd,
                      SplineCounts* counts) {
  const uint32_t saved = buffer->readPos;
  int ended = 0;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    ended = ended || EndsSpline(state->group, ownEnd);
    if (ended) continue;
    switch (state->group.code) {
      case 40: ++counts->knots; break;
      case 10: ++counts->control; break;
      case 41: ++counts->weights; break;
      case 11: ++counts->fit; break;
      default: break;
    }
  } while (state->group.code != 0);
  buffer->readPos = saved;
  return 1;
}

// The bytes for the values and the drawn points; 0 when they do not fit in 32 bits.
int ScratchSize(const SplineCounts& c, uint32_t* size) {
  uint64_t bytes =
      (static_cast<uint64_t>(c.knots) + c.weights + SplineFitWork(c.fit)) * sizeof(double) +
      (static_cast<uint64_t>(c.control) + c.fit + kFlattenMaxPoints) * sizeof(Pnt2d);
  if (bytes > 0x7FFFFFFFu) return 0;
  *size = static_cast<uint32_t>(bytes);
  return 1;
}

}  // namespace

int ReadSplineRecord(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                     DxfEntity* e, const char* ownEnd) {
  SplineCounts counts;
  if (!CountSplineValues(state, buffer, ownEnd, &counts)) return 0;
  uint32_t size = 0;
  if (!ScratchSize(counts, &size)) return DxfFail(kDxfOutOfMemory);
  auto* scratch = static_cast<unsigned char*>(DxfAllocLocked(size));
  if (scratch == nullptr) return DxfFail(kDxfOutOfMemory);
  auto* out = reinterpret_cast<Pnt2d*>(scratch);
  auto* control = out + kFlattenMaxPoints;
  auto* fit = control + counts.control;
  auto* knots = reinterpret_cast<double*>(fit + counts.fit);
  auto* weights = knots + counts.knots;
  auto* work = weights + counts.weights;  // for a curve through the fit points

  DxfEntityAttributes attributes(placement);
  DxfSplineCurve spline{3, 0, knots, 0, control, nullptr, 0, fit, 0};
  int32_t weightCount = 0;
  double z = 0.0;
  int zGiven = 0;
  int ended = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    ended = ended || EndsSpline(group, ownEnd);
    if (ended) return;
    double value = DxfGroupReal(group);
    switch (group.code) {
      case 70: spline.flags = DxfToInt(group.value); break;
      case 71: spline.degree = DxfToInt(group.value); break;
      case 40: knots[spline.knotCount++] = value; break;
      case 41: weights[weightCount++] = value; break;
      case 10: control[spline.controlCount++] = Pnt2d{value, 0.0}; break;
      case 20:
        if (spline.controlCount > 0) control[spline.controlCount - 1].y = value;
        break;
      case 11: fit[spline.fitCount++] = Pnt2d{value, 0.0}; break;
      case 21:
        if (spline.fitCount > 0) fit[spline.fitCount - 1].y = value;
        break;
      case 12: spline.startTangent.x = value; break;
      case 22: spline.startTangent.y = value; break;
      case 13: spline.endTangent.x = value; break;
      case 23: spline.endTangent.y = value; break;
      case 30:
      case 31:
        // The plane of the first point is the polyline's height.
        if (!zGiven) z = value;
        zGiven = 1;
        break;
      default: break;
    }
  });
  if (result) {
    // Weights count only when every control point has one.
    if (weightCount == spline.controlCount && weightCount > 0) spline.weights = weights;
    int32_t n = FlattenSpline(spline, out, work);
    int closed = (spline.flags & (kSplineClosed | kSplinePeriodic)) != 0;
    if (closed && n > 2 && out[0].x == out[n - 1].x && out[0].y == out[n - 1].y) --n;
    if (n < 3) closed = 0;
    // Its points are world points, whatever its normal (210).
    result = StorePolylinePoints(state, e, out, n, z, closed, attributes, placement,
                                 kDxfDefaultExtrusion);
  }
  DxfFreeLocked(scratch);
  return result;
}

namespace {

int ReadSplineBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                    DxfEntity* e) {
  return ReadSplineRecord(state, buffer, placement, e, nullptr);
}

}  // namespace

int ReadSpline(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadSplineBlock);
}
