// HATCH, drawn from its boundary paths (flattened once, hatch_paths.cpp) in one of three
// ways:
// - a solid fill (group 70 = 1) is one POLYLINE record holding every contour of every
//   path, joined at their first points and filled in the entity's colour: the fill leaves
//   out the holes (the largest contour runs counter-clockwise, the others clockwise, so
//   that either fill rule shows them);
// - a pattern fill with line families (group 78 and after it) is its pattern: one LINE
//   record per dash and one POINT record per dot, in the entity's colour, clipped to the
//   contours by the even-odd rule (reader/geometry/HatchPattern.h);
// - a pattern fill without families, or one too dense to draw, is its outline: one
//   hollow closed POLYLINE record per path. The first record of an outline drawn for a
//   pattern too dense to draw says so (patternOutline), for the host to tell.
// The count pass draws the same decision from the same groups.
#include <cmath>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/HatchPaths.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/HatchPattern.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

// Group 70: a solid fill, else a pattern fill.
constexpr double kSolidFill = 1.0;

// What comes before the boundary paths: the fill (70) and the elevation (30), then the
// number of paths (91).
struct HatchHead {
  int solid = 0;
  double z = 0.0;
  Pnt3d extrusion = kDxfDefaultExtrusion;  // the plane of the paths (210, 220, 230)
  int32_t paths = 0;         // as group 91 says, but no more than the 92 groups after it
  int32_t patternLines = 0;  // group 78, after the paths
};

// Reads the head from the groups, one at a time; the count pass and the reader share it.
struct HatchHeadReader {
  HatchHead head;
  int pathsSeen = 0;
  int fillSeen = 0;
  int zSeen = 0;
  int32_t announced = 0;  // group 91
  int32_t found = 0;      // groups 92 after it
  void Apply(int32_t code, double value) {
    // No group of the paths has these codes.
    if (code == 210) head.extrusion.x = value;
    if (code == 220) head.extrusion.y = value;
    if (code == 230) head.extrusion.z = value;
    if (pathsSeen) {
      if (code == 92 && found < announced) head.paths = ++found;
      if (code == 78) head.patternLines = HatchCount(value);
      return;
    }
    if (code == 70 && !fillSeen) {
      head.solid = value == kSolidFill;
      fillSeen = 1;
    } else if (code == 30 && !zSeen) {
      head.z = value;
      zSeen = 1;
    } else if (code == 91) {
      announced = HatchCount(value);
      pathsSeen = 1;
    }
  }
  // Whether the records follow from the head alone: a solid fill is one record, and a
  // pattern fill without line families one per path that the data holds.
  int RecordsKnown() const { return head.solid || head.patternLines == 0; }
  int32_t Records() const { return head.solid ? (head.paths > 0 ? 1 : 0) : head.paths; }
};

// The line families of a pattern fill: after the paths, group 78 counts them, then each
// is 53 angle, 43 and 44 its base, 45 and 46 its offset, 79 the number of its dashes and
// one 49 per dash.
struct HatchPattern {
  DxfLockedArray<DxfPatternFamily> families;
  DxfLockedArray<double> dashes;

  int Read(HatchGroups* in) {
    in->SkipTo(78);
    const int32_t count = in->TakeCount(78);
    for (int32_t f = 0; f < count && in->At(53); ++f) {
      DxfPatternFamily family{};
      family.angle = in->Take(53, 0.0);
      family.base.x = in->Take(43, 0.0);
      family.base.y = in->Take(44, 0.0);
      family.offset.x = in->Take(45, 0.0);
      family.offset.y = in->Take(46, 0.0);
      const int32_t dashCount = in->TakeCount(79);
      while (family.dashCount < dashCount && in->At(49)) {
        if (!dashes.Append(in->Take(49, 0.0))) return 0;
        ++family.dashCount;
      }
      if (!families.Append(family)) return 0;
    }
    // Each family's dashes follow those of the family before it.
    const double* next = dashes.data();
    for (uint32_t f = 0; f < families.size(); ++f) {
      DxfPatternFamily& family = families.data()[f];
      family.dashes = next;
      next += family.dashCount;
    }
    return 1;
  }
};

// A HATCH as its groups give it: the head, the flattened paths and the pattern.
struct HatchShape {
  HatchHead head;
  HatchPaths paths;
  HatchPattern pattern;
};

// The groups of a HATCH in a locked block, with its head: counted first, then read, up
// to the next group of code 0. `attributes` (when given) takes the colour and line type.
class HatchGroupBlock {
 public:
  ~HatchGroupBlock() { DxfFreeLocked(groups_); }
  HatchGroups groups() const { return HatchGroups{groups_, count_}; }

  int Read(DxfReadState* state, FileBuff* buffer, DxfEntityAttributes* attributes,
           HatchHeadReader* head) {
    uint32_t room = 0;
    if (!Count(state, buffer, &room)) return 0;
    uint32_t bytes = 0;
    if (!DxfCheckedMul(room, sizeof(HatchGroup), &bytes)) return DxfFail(kDxfOutOfMemory);
    groups_ = static_cast<HatchGroup*>(DxfAllocLocked(bytes));
    if (groups_ == nullptr) return DxfFail(kDxfOutOfMemory);
    return ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
      if (attributes != nullptr) ApplyAttributeGroup(state, attributes, kWithLineType);
      if (count_ >= room) return;
      groups_[count_] = HatchGroup{group.code, DxfGroupReal(group)};
      head->Apply(groups_[count_].code, groups_[count_].value);
      ++count_;
    });
  }

 private:
  // The groups up to the next group of code 0, leaving readPos where it was.
  static int Count(DxfReadState* state, FileBuff* buffer, uint32_t* count) {
    const uint32_t saved = buffer->readPos;
    uint32_t n = 0;
    do {
      if (!ReadGroup(state, buffer)) return 0;
      ++n;
    } while (state->group.code != 0);
    buffer->readPos = saved;
    *count = n;
    return 1;
  }

  HatchGroup* groups_ = nullptr;
  uint32_t count_ = 0;
};

// Flattens the paths (they follow the head's group 91) and reads the pattern after them.
int MakeHatchShape(const DxfReadState* state, const HatchGroupBlock& block, const HatchHead& head,
                   HatchShape* shape) {
  shape->head = head;
  shape->paths.points.Limit(LoadPointsLeft(state));
  auto* curve = static_cast<Pnt2d*>(DxfAllocLocked(kFlattenMaxPoints * sizeof(Pnt2d)));
  if (curve == nullptr) return DxfFail(kDxfOutOfMemory);
  HatchGroups in = block.groups();
  in.SkipTo(91);
  if (in.next < in.count) ++in.next;
  int result = 1;
  for (int32_t p = 0; p < head.paths && result; ++p) {
    result = ReadBoundaryPath(&in, curve, &shape->paths);
  }
  DxfFreeLocked(curve);
  if (result && !head.solid) result = shape->pattern.Read(&in);
  return result;
}

// How a HATCH is drawn, and with how many records.
enum HatchDrawing { kDrawFill, kDrawPattern, kDrawOutline, kDrawDenseOutline };

DxfLoops LoopsOf(const HatchPaths& paths) {
  return DxfLoops{paths.points.data(), paths.loopEnds.data(), paths.loopCount()};
}

int PlanHatch(const HatchShape& shape, HatchDrawing* drawing, int32_t* records) {
  if (shape.head.solid) {
    *drawing = kDrawFill;
    *records = shape.paths.count() > 0 ? 1 : 0;
    return 1;
  }
  *drawing = kDrawOutline;
  *records = shape.paths.count();
  const HatchPattern& pattern = shape.pattern;
  if (pattern.families.size() == 0) return 1;
  const int32_t pieces =
      ClipHatchPattern(pattern.families.data(), static_cast<int32_t>(pattern.families.size()),
                       LoopsOf(shape.paths), nullptr, nullptr);
  if (pieces == kPatternFailed) return 0;
  if (pieces == kPatternTooDense) {
    *drawing = kDrawDenseOutline;
  } else {
    *drawing = kDrawPattern;
    *records = pieces;
  }
  return 1;
}

double SignedArea(const Pnt2d* p, uint32_t n) {
  double twice = 0.0;
  for (uint32_t k = 0; k < n; ++k) {
    const Pnt2d& a = p[k];
    const Pnt2d& b = p[(k + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

// Appends the loop p[0 .. n) to `all`, running counter-clockwise when `outer`, else
// clockwise, and back to its first point.
int AddLoop(PointList* all, const Pnt2d* p, uint32_t n, int outer) {
  if (n == 0) return 1;
  int reverse = (SignedArea(p, n) < 0.0) == (outer != 0);
  for (uint32_t k = 0; k < n; ++k) {
    if (!all->Add(p[reverse ? (n - k) % n : k])) return 0;
  }
  return all->Add(p[0]);
}

// What every record of one HATCH shares.
struct HatchRecords {
  DxfReadState* state;
  const HatchHead* head;
  const DxfEntityAttributes* attributes;
  const DxfInsert* placement;
  DxfPlanePlacement plane;  // of the pattern's pieces
};

// A new POLYLINE record of the points, closed, placed; filled in the entity's colour
// when `fill` is set.
int StorePolygon(const HatchRecords& r, const Pnt2d* points, uint32_t count, int fill,
                 int patternOutline) {
  DxfEntity* e = NewPolylineRecord(r.state);
  if (e == nullptr) return 0;
  if (fill) {
    e->payload.polyline.filled = kDxfPolylineFilled;
    e->payload.polyline.fillColour = r.attributes->colour;
  }
  e->payload.polyline.patternOutline = patternOutline;
  int result = StorePolylinePoints(r.state, e, points, static_cast<int32_t>(count), r.head->z, 1,
                                   *r.attributes, r.placement, r.head->extrusion);
  GlobalUnlock(r.state->entityTable);
  return result;
}

// A solid fill: one record of every contour, the largest one first and counter-
// clockwise, each other one clockwise and back to the first one's first point.
int StoreSolidFill(const HatchRecords& r, const HatchPaths& paths) {
  if (paths.count() <= 0) return 1;
  int32_t outer = 0;
  double largest = -1.0;
  for (int32_t c = 0; c < paths.loopCount(); ++c) {
    double area = std::fabs(SignedArea(paths.LoopPoints(c), paths.LoopSize(c)));
    if (area > largest) {
      largest = area;
      outer = c;
    }
  }
  PointList all;
  if (!AddLoop(&all, paths.LoopPoints(outer), paths.LoopSize(outer), 1)) return 0;
  for (int32_t c = 0; c < paths.loopCount(); ++c) {
    if (c == outer) continue;
    if (all.size() > 0) {
      Pnt2d start = all.data()[0];
      if (!AddLoop(&all, paths.LoopPoints(c), paths.LoopSize(c), 0) || !all.Add(start)) return 0;
    } else if (!AddLoop(&all, paths.LoopPoints(c), paths.LoopSize(c), 1)) {
      return 0;  // the first one is empty: this one is outer
    }
  }
  return StorePolygon(r, all.data(), all.size(), 1, 0);
}

// One piece of the pattern: a LINE record for a dash, a POINT record for a dot.
int StorePatternPiece(void* context, Pnt2d a, Pnt2d b) {
  const HatchRecords& r = *static_cast<const HatchRecords*>(context);
  DxfEntity* e = NewEntity(r.state);
  if (e == nullptr) return 0;
  e->attachSize = 0;
  const int dot = a.x == b.x && a.y == b.y;
  Pnt3d points[2] = {{a.x, a.y, r.head->z}, {b.x, b.y, r.head->z}};
  PlaceInPlane(r.plane, points, dot ? 1 : 2);
  ExtendExtents(r.state, points, dot ? 1 : 2);
  if (dot) {
    e->kind = kDxfPoint;
    InitPoint(&e->payload.point);
    e->payload.point.colour = r.attributes->colour;
    StorePnt3d(PayloadAt(e, offsetof(DxfPointPayload, position)), points[0]);
  } else {
    e->kind = kDxfLine;
    InitLine(&e->payload.line);
    e->payload.line.colour = r.attributes->colour;  // the pattern draws whole dashes
    StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, start)), points[0]);
    StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)), points[1]);
  }
  GlobalUnlock(r.state->entityTable);
  return 1;
}

// The pattern's pieces; the extents take in the boundary as well, as they do for an
// outline.
int StorePattern(HatchRecords* r, const HatchShape& shape) {
  MakePlanePlacement(shape.head.extrusion, shape.head.z, r->placement, &r->plane);
  const HatchPaths& paths = shape.paths;
  for (uint32_t k = 0; k < paths.points.size(); ++k) {
    Pnt3d p{paths.points.data()[k].x, paths.points.data()[k].y, shape.head.z};
    PlaceInPlane(r->plane, &p, 1);
    ExtendExtents(r->state, &p, 1);
  }
  const HatchPattern& pattern = shape.pattern;
  return ClipHatchPattern(pattern.families.data(), static_cast<int32_t>(pattern.families.size()),
                          LoopsOf(paths), StorePatternPiece, r) >= 0;
}

}  // namespace

int ReadHatch(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntityAttributes attributes(placement);
  HatchHeadReader head;
  HatchGroupBlock block;
  if (!block.Read(state, buffer, &attributes, &head)) return 0;
  HatchShape shape;
  HatchDrawing drawing = kDrawOutline;
  int32_t records = 0;
  if (!MakeHatchShape(state, block, head.head, &shape) || !PlanHatch(shape, &drawing, &records)) {
    return 0;
  }
  HatchRecords r{state, &shape.head, &attributes, placement, {}};
  switch (drawing) {
    case kDrawFill: return StoreSolidFill(r, shape.paths);
    case kDrawPattern: return StorePattern(&r, shape);
    case kDrawOutline:
    case kDrawDenseOutline:
      for (int32_t p = 0; p < shape.paths.count(); ++p) {
        const int dense = drawing == kDrawDenseOutline && p == 0;
        if (!StorePolygon(r, shape.paths.PathPoints(p), shape.paths.PathSize(p), 0, dense)) {
          return 0;
        }
      }
      return 1;
  }
  return 1;
}

int CountHatch(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The head tells most HATCHes' records (their fill, the paths announced and the paths
  // there, the pattern's lines); a pattern's are counted as the reader draws it, from
  // every group.
  const uint32_t start = buffer->readPos;
  static constexpr DxfEntityNeeds kNeeds{70, 78, 91, 92};
  DxfCountNeeds needs(copy, kNeeds);
  HatchHeadReader head;
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    NoteEntityPlace(copy);
    head.Apply(copy->group.code, DxfGroupReal(copy->group));
  } while (copy->group.code != 0);
  if (head.RecordsKnown()) {
    *records = head.Records();
    return 1;
  }
  buffer->readPos = start;
  DxfCountNeeds every(copy, kDxfEveryCode);
  HatchHeadReader again;
  HatchGroupBlock block;
  HatchShape shape;
  HatchDrawing drawing = kDrawOutline;
  return block.Read(copy, buffer, nullptr, &again) &&
         MakeHatchShape(copy, block, again.head, &shape) && PlanHatch(shape, &drawing, records);
}
