// MLINE: parallel lines along its vertices (11, 21, 31), one POLYLINE an element (73 of
// them, at most 16): element e of vertex i lies the element's first parameter (41 after
// the element's 74) along the vertex's miter direction (13, 23, 33), so that the MLINE
// itself carries where each line runs, at its scale and justification. Closed (71 bit 2)
// when the MLINE is. The element's colour and line type are its style's (MlineStyles.h,
// the MLINESTYLE named by group 2): BYLAYER the MLINE's layer's, BYBLOCK the MLINE's own;
// without its style, the MLINE's own. The gaps that further parameters cut into a line are
// not drawn.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/MlineStyles.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/RawColour.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kClosed = 2;

struct MlineGroups {
  int32_t elements = 0;  // group 73, within 0 and kDxfMaxMlineElements
  int32_t flags = 0;
  uint32_t vertices = 0;
  char style[kDxfLayerNameSize] = "";
};

int32_t Elements(int32_t n) {
  return n < 0 ? 0 : (n > kDxfMaxMlineElements ? kDxfMaxMlineElements : n);
}

// Walks the MLINE's groups up to the next group of code 0 into `m`; with `points` (room
// for `room` vertices, kDxfMaxMlineElements + 1 points each: the vertex, then its elements'
// points), each vertex and its elements' points; onOwn takes every group.
template <typename OnOwn>
int WalkMline(DxfReadState* state, FileBuff* buffer, MlineGroups* m, Pnt3d* points, uint32_t room,
              OnOwn onOwn) {
  constexpr uint32_t kStride = kDxfMaxMlineElements + 1;
  Pnt3d miter = {0.0, 0.0, 0.0};
  int32_t element = -1;    // of the current vertex
  int32_t paramsLeft = 0;  // of the current element
  int firstParam = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    onOwn(group);
    const int32_t code = group.code;
    Pnt3d* vertex = m->vertices > 0 && m->vertices <= room && points != nullptr
                        ? &points[(m->vertices - 1) * kStride]
                        : nullptr;
    switch (code) {
      case 2:
        if (m->style[0] == '\0') CopyMlineStyleName(m->style, group.value);
        break;
      case 71: m->flags = DxfToInt(group.value); break;
      case 73: m->elements = Elements(DxfToInt(group.value)); break;
      case 11:
        ++m->vertices;
        element = -1;
        paramsLeft = 0;
        miter = Pnt3d{0.0, 0.0, 0.0};
        if (m->vertices <= room && points != nullptr) {
          vertex = &points[(m->vertices - 1) * kStride];
          vertex->x = DxfGroupReal(group);
          for (uint32_t k = 1; k < kStride; ++k) vertex[k] = vertex[0];
        }
        break;
      case 21:
      case 31:
        if (vertex != nullptr) {
          (code == 21 ? vertex->y : vertex->z) = DxfGroupReal(group);
          for (uint32_t k = 1; k < kStride; ++k) vertex[k] = vertex[0];
        }
        break;
      case 13: miter.x = DxfGroupReal(group); break;
      case 23: miter.y = DxfGroupReal(group); break;
      case 33: miter.z = DxfGroupReal(group); break;
      case 74:
        ++element;
        paramsLeft = DxfToInt(group.value);
        firstParam = 1;
        break;
      case 41:
        if (paramsLeft <= 0) break;
        --paramsLeft;
        if (firstParam && vertex != nullptr && element >= 0 && element < kDxfMaxMlineElements) {
          const double d = DxfGroupReal(group);
          vertex[element + 1] =
              Pnt3d{vertex->x + miter.x * d, vertex->y + miter.y * d, vertex->z + miter.z * d};
        }
        firstParam = 0;
        break;
      default: break;
    }
  });
  return result;
}

// The records: one line an element, when the MLINE has a vertex.
int32_t MlineRecords(const MlineGroups& m) { return m.vertices > 0 ? m.elements : 0; }

// The colour and line type of element `e`, from the style.
DxfEntityAttributes ElementAttributes(const DxfEntityAttributes& mline, const DxfMlineStyle* style,
                                      int32_t e) {
  DxfEntityAttributes a = mline;
  if (style == nullptr || e >= style->elements) return a;
  a.colour = DxfPartColour(style->colour[e], mline);
  const int32_t lineType = style->lineType[e];
  a.lineType = lineType == kDxfLineTypeByLayer   ? mline.layerLineType
               : lineType == kDxfLineTypeByBlock ? mline.lineType
                                                 : lineType;
  return a;
}

}  // namespace

int ReadMline(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  // The vertices, counted first.
  uint32_t room = 0;
  if (!CountCodeGroups(state, buffer, 11, kDxfMaxPolyVertices, &room)) return 0;
  constexpr uint32_t kStride = kDxfMaxMlineElements + 1;
  uint32_t bytes = 0;
  if (!DxfCheckedMul(room * kStride + 1, sizeof(Pnt3d), &bytes)) return DxfFail(kDxfOutOfMemory);
  auto* points = static_cast<Pnt3d*>(DxfAllocLocked(bytes));
  if (points == nullptr) return DxfFail(kDxfOutOfMemory);
  auto* line = static_cast<Pnt3d*>(DxfAllocLocked((room + 1) * sizeof(Pnt3d)));
  if (line == nullptr) {
    DxfFreeLocked(points);
    return DxfFail(kDxfOutOfMemory);
  }

  DxfEntityAttributes attributes(placement);
  MlineGroups m;
  int result = WalkMline(state, buffer, &m, points, room, [&](const DxfGroup&) {
    ApplyAttributeGroup(state, &attributes, kWithLineType);
  });
  const DxfMlineStyle* style = nullptr;
  if (result && MlineRecords(m) > 0) result = FindMlineStyle(state, buffer, m.style, &style);
  const uint32_t n = m.vertices < room ? m.vertices : room;
  for (int32_t e = 0; result && e < MlineRecords(m); ++e) {
    for (uint32_t i = 0; i < n; ++i) line[i] = points[i * kStride + 1 + static_cast<uint32_t>(e)];
    DxfEntity* record = NewPolylineRecord(state);
    if (record == nullptr) {
      result = 0;
      break;
    }
    result =
        StoreWorldPolyline(state, record, line, static_cast<int32_t>(n), (m.flags & kClosed) != 0,
                           ElementAttributes(attributes, style, e), placement);
    GlobalUnlock(state->entityTable);
  }
  DxfFreeLocked(line);
  DxfFreeLocked(points);
  return result;
}

int CountMline(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // One line an element (73) when the MLINE has a vertex (11).
  static constexpr DxfEntityNeeds kNeeds{11, 73};
  DxfCountNeeds needs(copy, kNeeds);
  MlineGroups m;
  if (!WalkMline(copy, buffer, &m, nullptr, 0, [&](const DxfGroup&) { NoteEntityPlace(copy); })) {
    return 0;
  }
  *records = MlineRecords(m);
  return 1;
}
