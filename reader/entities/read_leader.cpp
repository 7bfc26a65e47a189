// LEADER: a polyline record through its vertices (groups 10, 20, 30, one vertex per group
// 10), in world coordinates, and its arrow head when group 71 asks for one (1, as when it
// is absent): the closed filled arrow of ArrowHead.h in the LEADER's colour, its tip at
// the first vertex, pointing away from the next one apart from it. The arrow's length is
// DIMASZ times DIMSCALE, each the LEADER's own override (its ACAD DSTYLE data: 1070 41
// and 1070 40, each followed by its value), else its dimension style's (group 3, the
// DIMSTYLE table), else the header's ($DIMASZ, $DIMSCALE), else 0.18 and 1; a scale of 0
// or less counts as 1. Its hook line and spline fit are not drawn.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "reader/entities/ArrowHead.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr double kDefaultArrowSize = 0.18;
// The codes of the dimension variables in a DSTYLE override.
constexpr int32_t kDimArrowSize = 41;  // DIMASZ
constexpr int32_t kDimScale = 40;      // DIMSCALE

// What a LEADER's groups say of its arrow; both passes gather it alike, group by group.
struct LeaderArrow {
  int wanted = 1;  // group 71
  int32_t vertices = 0;
  Pnt3d vertex{0, 0, 0};  // the vertex being read
  Pnt3d tip{0, 0, 0};     // the first vertex
  Pnt3d next{0, 0, 0};    // the first one apart from it
  int haveNext = 0;
  char style[kDxfLayerNameSize] = {};
  double arrowSize = -1.0;  // the overrides; negative when not given
  double scale = -1.0;
  // Where the extended data stand: 1 in ACAD's, 2 after its DSTYLE, 3 inside its braces.
  int32_t xdata = 0;
  int32_t variable = 0;  // the override whose value comes next

  void EndVertex() {
    if (vertices == 1) {
      tip = vertex;
    } else if (vertices > 1 && !haveNext &&
               (vertex.x != tip.x || vertex.y != tip.y || vertex.z != tip.z)) {
      next = vertex;
      haveNext = 1;
    }
  }

  void ApplyOverride(const DxfGroup& group) {
    if (group.code == 1002) {
      xdata = group.value[0] == '{' ? 3 : 1;
    } else if (group.code == 1070 && variable == 0) {
      variable = DxfToInt(group.value);
    } else if (group.code >= 1000) {
      if (group.code == 1040 && variable == kDimArrowSize) arrowSize = DxfGroupReal(group);
      if (group.code == 1040 && variable == kDimScale) scale = DxfGroupReal(group);
      variable = 0;
    }
  }

  void Apply(const DxfGroup& group) {
    const int32_t code = group.code;
    if (code >= 1000) {
      if (code == 1001) {
        xdata = std::strcmp(group.value, "ACAD") == 0 ? 1 : 0;
      } else if (xdata == 3) {
        ApplyOverride(group);
      } else if (xdata >= 1 && code == 1000) {
        xdata = std::strcmp(group.value, "DSTYLE") == 0 ? 2 : 1;
      } else if (xdata == 2 && code == 1002) {
        xdata = group.value[0] == '{' ? 3 : 1;
      }
      return;
    }
    switch (code) {
      case 10:
        EndVertex();
        ++vertices;
        vertex = Pnt3d{DxfGroupReal(group), 0, 0};
        break;
      case 20: vertex.y = DxfGroupReal(group); break;
      case 30: vertex.z = DxfGroupReal(group); break;
      case 3: CopyDxfName(style, group.value); break;
      case 71: wanted = DxfToInt(group.value) == 1; break;
      default: break;
    }
  }

  // The arrow's length once every group is in; 0 when none is drawn.
  double Length(const DxfReadState* state) {
    EndVertex();
    if (!wanted || !haveNext) return 0.0;
    const DxfDimStyle* dimStyle = style[0] != '\0' ? FindDimStyle(state, style) : nullptr;
    double size = arrowSize;
    if (size < 0.0 && dimStyle != nullptr) size = dimStyle->arrowSize;
    if (size < 0.0) size = (state->dimGiven & 1) != 0 ? state->dimArrowSize : kDefaultArrowSize;
    double times = scale;
    if (times < 0.0 && dimStyle != nullptr) times = dimStyle->scale;
    if (times < 0.0 && (state->dimGiven & 2) != 0) times = state->dimScale;
    if (!(times > 0.0)) times = 1.0;
    const double length = size * times;
    return std::isfinite(length) && length > 0.0 ? length : 0.0;
  }
};

int ReadLeaderBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement, DxfEntity* e,
                    LeaderArrow* arrow, DxfEntityAttributes* attributes) {
  if (!NewPointGroupData(state, buffer, e)) return 0;
  DxfVertex* vertices = PolylineVerticesOf(e);
  int64_t last = -1;  // the vertex that the latest group 10 began
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, attributes, kWithLineType)) return;
    arrow->Apply(group);
    if (group.code == 10) ++last;
    if (last < 0 || (group.code != 10 && group.code != 20 && group.code != 30)) return;
    Pnt3d& p = vertices[last].position;
    const double value = DxfGroupReal(group);
    if (group.code == 10) p.x = value;
    if (group.code == 20) p.y = value;
    if (group.code == 30) p.z = value;
  });
  DxfPolylineHead* head = PolylineHeadOf(e);
  head->colour = static_cast<int32_t>(attributes->colour);
  head->lineType = attributes->lineType;
  if (!result) return 0;
  PlacePolylineVertices(state, e, placement, kDxfDefaultExtrusion);
  return 1;
}

}  // namespace

int ReadLeader(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewPolylineRecord(state);
  if (e == nullptr) return 0;
  LeaderArrow arrow;
  DxfEntityAttributes attributes(placement);
  const int result = ReadLeaderBlock(state, buffer, placement, e, &arrow, &attributes);
  GlobalUnlock(state->entityTable);
  if (!result) return 0;
  const double length = arrow.Length(state);
  if (length == 0.0) return 1;
  const Pnt3d along{arrow.next.x - arrow.tip.x, arrow.next.y - arrow.tip.y,
                    arrow.next.z - arrow.tip.z};
  const double norm = GvzSqrt(along.x * along.x + along.y * along.y + along.z * along.z);
  const Pnt3d direction{along.x / norm, along.y / norm, along.z / norm};
  return StoreArrowHead(state, arrow.tip, direction, length, attributes.colour, placement);
}

int CountLeader(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // Every group, as the reader sees them: the extended data's are read as a sequence.
  LeaderArrow arrow;
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    NoteEntityPlace(copy);
    arrow.Apply(copy->group);
  } while (copy->group.code != 0);
  *records = arrow.Length(copy) > 0.0 ? 2 : 1;
  return 1;
}
