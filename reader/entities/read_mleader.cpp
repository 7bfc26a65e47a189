// MULTILEADER (MLEADER): leader lines with arrow heads that point at a text or a block.
// Its groups nest: the context (300 "CONTEXT_DATA{" to 301 "}") holds the content and the
// leaders (302 "LEADER{" to 303 "}"), each with its lines (304 "LEADER_LINE{" to 305 "}");
// the groups after the context hold the style's values that the entity overrides. Drawn:
//   - each leader line as a POLYLINE through its vertices (10, 20, 30) and its leader's last
//     point (10 of LEADER); for a horizontal attachment (271 = 0) on to the text along the
//     dogleg vector (11) by the dogleg's length (40), by way of the last point when the
//     dogleg is on (291 after the context). A spline leader (170 = 2) is the curve through
//     those points (no dogleg); invisible leaders (170 = 0) draw nothing;
//   - a closed filled arrow head (ArrowHead.h) at each line's first point, as long as the
//     arrow size (140), the line starting at its base;
//   - the text (290 = 1): its content (304) laid out as an MTEXT at its location (12) along
//     its direction (13), of the text height (41), wrapped at its width (43) times the
//     scale (40), by its attachment (171);
//   - else the block (296 = 1; 341, its block record's handle) inserted at 15, scaled by 16
//     and turned by 46 (radians), with the content's colour (93) for BYBLOCK.
// Colours are raw values (BYLAYER, BYBLOCK: the MULTILEADER's own, RGB or a palette number).
// The count pass parses the same groups the same way (ParseMleader).
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/entities/ArrowHead.h"
#include "reader/entities/EntityBlock.h"
#include "reader/entities/MtextLayout.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/RawColour.h"
#include "reader/geometry/Flatten.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kInvisibleLeaders = 0;
constexpr int32_t kSplineLeaders = 2;
constexpr int32_t kTopToBottom = 3;

struct LeaderLine {
  uint32_t first;  // its first vertex among all the lines' vertices
  uint32_t count;
  int32_t leader;  // the leader it belongs to, -1 for none
};

struct Leader {
  Pnt3d last = {0.0, 0.0, 0.0};
  int hasLast = 0;
  Pnt3d dogleg = {1.0, 0.0, 0.0};
  double doglegLength = 0.0;
  int32_t attachment = 0;  // 0 horizontal, 1 vertical
};

// Where the reading pass keeps the leaders, their lines and the lines' vertices; the
// count pass keeps none.
struct LeaderStore {
  Pnt3d* vertices = nullptr;
  uint32_t vertexRoom = 0;
  LeaderLine* lines = nullptr;
  uint32_t lineRoom = 0;
  Leader* leaders = nullptr;
  uint32_t leaderRoom = 0;
};

// What the groups give.
struct MleaderGroups {
  double scale = 1.0;
  double arrowSize = 0.0;
  int hasText = 0;
  int hasBlock = 0;
  DxfMtextFrame text;
  double textWidth = 0.0;
  int32_t textColour = kDxfByBlockRawColour;
  char content[kDxfValueSize] = "";
  uint32_t contentLength = 0;
  uint64_t blockHandle = 0;
  Pnt3d blockAt = {0.0, 0.0, 0.0};
  Pnt3d blockScale = {1.0, 1.0, 1.0};
  double blockRotation = 0.0;  // radians
  int32_t blockColour = kDxfByBlockRawColour;
  int32_t leaderType = 1;
  int32_t lineColour = kDxfByBlockRawColour;
  int32_t dogleg = 1;
  uint32_t lines = 0;
  uint32_t drawnLines = 0;  // with a vertex of their own
  uint32_t leaders = 0;
  uint32_t vertices = 0;
};

int Is(const DxfGroup& group, int32_t code, const char* value) {
  return group.code == code && std::strcmp(group.value, value) == 0;
}

void SetAxis(Pnt3d* p, const DxfGroup& group, int32_t base) {
  const double v = DxfGroupReal(group);
  const int32_t axis = (group.code - base) / 10;  // 0 x, 1 y, 2 z
  if (axis == 0) p->x = v;
  if (axis == 1) p->y = v;
  if (axis == 2) p->z = v;
}

int IsAxisOf(int32_t code, int32_t base) {
  return code == base || code == base + 10 || code == base + 20;
}

void AppendContent(MleaderGroups* g, const char* value) {
  const size_t n = strnlen(value, kDxfValueSize);
  if (g->contentLength + n >= sizeof g->content) return;
  std::memcpy(g->content + g->contentLength, value, n + 1);
  g->contentLength += static_cast<uint32_t>(n);
}

void ApplyContextGroup(const DxfGroup& group, MleaderGroups* g) {
  const int32_t code = group.code;
  if (IsAxisOf(code, 12)) return SetAxis(&g->text.insertion, group, 12);
  if (IsAxisOf(code, 13)) return SetAxis(&g->text.direction, group, 13);
  if (IsAxisOf(code, 11)) return SetAxis(&g->text.extrusion, group, 11);
  if (IsAxisOf(code, 15)) return SetAxis(&g->blockAt, group, 15);
  if (IsAxisOf(code, 16)) return SetAxis(&g->blockScale, group, 16);
  switch (code) {
    case 40: g->scale = DxfGroupReal(group); break;
    case 41: g->text.height = DxfGroupReal(group); break;
    case 43: g->textWidth = DxfGroupReal(group); break;
    case 45: g->text.spacingFactor = DxfGroupReal(group); break;
    case 46: g->blockRotation = DxfGroupReal(group); break;
    case 90: g->textColour = DxfToInt(group.value); break;
    case 93: g->blockColour = DxfToInt(group.value); break;
    case 140: g->arrowSize = DxfGroupReal(group); break;
    case 171: g->text.attachment = DxfToInt(group.value); break;
    case 172: g->text.flow = DxfToInt(group.value) == kTopToBottom ? kTopToBottom : 1; break;
    case 290: g->hasText = DxfToInt(group.value) != 0; break;
    case 296: g->hasBlock = DxfToInt(group.value) != 0; break;
    case 304: AppendContent(g, group.value); break;
    case 341: g->blockHandle = DxfHandleOf(group.value); break;
    default: break;
  }
}

void ApplyLeaderGroup(const DxfGroup& group, Leader* leader) {
  const int32_t code = group.code;
  if (IsAxisOf(code, 10)) {
    SetAxis(&leader->last, group, 10);
    leader->hasLast = 1;
  } else if (IsAxisOf(code, 11)) {
    SetAxis(&leader->dogleg, group, 11);
  } else if (code == 40) {
    leader->doglegLength = DxfGroupReal(group);
  } else if (code == 271) {
    leader->attachment = DxfToInt(group.value);
  }
}

void ApplyCommonGroup(const DxfGroup& group, MleaderGroups* g) {
  switch (group.code) {
    case 170: g->leaderType = DxfToInt(group.value); break;
    case 91: g->lineColour = DxfToInt(group.value); break;
    case 291: g->dogleg = DxfToInt(group.value); break;
    default: break;
  }
}

// Reads the MULTILEADER's groups up to the next group of code 0 into `g` and, when given,
// `store`; onOwn takes the entity's own groups (before the context).
template <typename OnOwn>
int ParseMleader(DxfReadState* state, FileBuff* buffer, MleaderGroups* g, LeaderStore* store,
                 OnOwn onOwn) {
  enum { kEntity, kContext, kLeader, kLine, kCommon } level = kEntity;
  Leader scratch;  // the leader being read, when the store has no room (or none)
  Leader* leader = &scratch;
  LeaderLine line = {0, 0, -1};
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    switch (level) {
      case kEntity:
        if (Is(group, 300, "CONTEXT_DATA{")) {
          level = kContext;
        } else {
          onOwn(group);
        }
        break;
      case kContext:
        if (Is(group, 301, "}")) {
          level = kCommon;
        } else if (Is(group, 302, "LEADER{")) {
          level = kLeader;
          scratch = Leader();
          leader = store != nullptr && g->leaders < store->leaderRoom ? &store->leaders[g->leaders]
                                                                      : &scratch;
          *leader = Leader();
          ++g->leaders;
        } else {
          ApplyContextGroup(group, g);
        }
        break;
      case kLeader:
        if (Is(group, 303, "}")) {
          level = kContext;
        } else if (Is(group, 304, "LEADER_LINE{")) {
          level = kLine;
          line = LeaderLine{g->vertices, 0, static_cast<int32_t>(g->leaders) - 1};
        } else {
          ApplyLeaderGroup(group, leader);
        }
        break;
      case kLine:
        if (Is(group, 305, "}")) {
          level = kLeader;
          if (store != nullptr && g->lines < store->lineRoom) store->lines[g->lines] = line;
          ++g->lines;
          if (line.count > 0) ++g->drawnLines;
        } else if (IsAxisOf(group.code, 10)) {
          if (group.code == 10) {
            ++g->vertices;
            ++line.count;
          }
          if (store != nullptr && g->vertices > 0 && g->vertices <= store->vertexRoom) {
            SetAxis(&store->vertices[g->vertices - 1], group, 10);
          }
        }
        break;
      case kCommon: ApplyCommonGroup(group, g); break;
    }
  });
  g->text.width = g->textWidth * g->scale;
  return result;
}

// The records of the leaders: a line and an arrow for each line with a vertex.
int64_t LeaderRecords(const MleaderGroups& g) {
  if (g.leaderType == kInvisibleLeaders) return 0;
  return static_cast<int64_t>(g.drawnLines) * (g.arrowSize > 0.0 ? 2 : 1);
}

Pnt3d Minus(const Pnt3d& a, const Pnt3d& b) { return Pnt3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

// `v` of unit length; (1, 0, 0) when it has no direction.
Pnt3d Unit(const Pnt3d& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length > 0.0) || !std::isfinite(length)) return Pnt3d{1.0, 0.0, 0.0};
  return Pnt3d{v.x / length, v.y / length, v.z / length};
}

// The points of one leader line, into `points` (room for its vertices and two more).
uint32_t LinePoints(const MleaderGroups& g, const LeaderStore& s, const LeaderLine& line,
                    Pnt3d* points) {
  uint32_t n = 0;
  for (uint32_t k = 0; k < line.count && line.first + k < s.vertexRoom; ++k) {
    points[n++] = s.vertices[line.first + k];
  }
  if (line.leader < 0 || static_cast<uint32_t>(line.leader) >= s.leaderRoom) return n;
  const Leader& leader = s.leaders[line.leader];
  if (!leader.hasLast) return n;
  const int dogleg = g.dogleg != 0 && g.leaderType != kSplineLeaders;
  if (leader.attachment == 0) {
    if (dogleg) points[n++] = leader.last;
    const Pnt3d d = Unit(leader.dogleg);
    const double l = leader.doglegLength;
    points[n++] = Pnt3d{leader.last.x + d.x * l, leader.last.y + d.y * l, leader.last.z + d.z * l};
  } else {
    points[n++] = leader.last;
  }
  return n;
}

int StoreLeaderLine(DxfReadState* state, const Pnt3d* points, uint32_t n, int spline,
                    const DxfEntityAttributes& attributes, const DxfInsert* placement, Pnt2d* curve,
                    double* work) {
  DxfEntity* e = NewPolylineRecord(state);
  if (e == nullptr) return 0;
  int result;
  if (spline && n > 2) {
    // The curve through the points, leaving the arrow and reaching the last point along
    // the lines' own directions.
    auto* fit = reinterpret_cast<Pnt2d*>(work + SplineFitWork(n));
    for (uint32_t k = 0; k < n; ++k) fit[k] = Pnt2d{points[k].x, points[k].y};
    DxfSplineCurve c = {3, 0, nullptr, 0, nullptr, nullptr, 0, fit, static_cast<int32_t>(n)};
    c.startTangent = Pnt2d{points[1].x - points[0].x, points[1].y - points[0].y};
    c.endTangent = Pnt2d{points[n - 1].x - points[n - 2].x, points[n - 1].y - points[n - 2].y};
    const int32_t count = FlattenSpline(c, curve, work);
    result = StorePolylinePoints(state, e, curve, count, points[0].z, 0, attributes, placement,
                                 kDxfDefaultExtrusion);
  } else {
    result =
        StoreWorldPolyline(state, e, points, static_cast<int32_t>(n), 0, attributes, placement);
  }
  GlobalUnlock(state->entityTable);
  return result;
}

int StoreLeaders(DxfReadState* state, const MleaderGroups& g, const LeaderStore& s,
                 const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  if (g.leaderType == kInvisibleLeaders) return 1;
  DxfEntityAttributes line = attributes;
  line.colour = DxfRawColour(g.lineColour, attributes);
  // Room for the most points a line has, and for a curve through them.
  uint32_t most = 0;
  for (uint32_t i = 0; i < g.lines && i < s.lineRoom; ++i) {
    if (s.lines[i].count > most) most = s.lines[i].count;
  }
  const uint64_t room = static_cast<uint64_t>(most) + 2;
  const uint64_t bytes = room * sizeof(Pnt3d) + kFlattenMaxPoints * sizeof(Pnt2d) +
                         (SplineFitWork(room) + room * 2) * sizeof(double);
  if (bytes > 0x7FFFFFFFu) return DxfFail(kDxfOutOfMemory);
  auto* scratch = static_cast<unsigned char*>(DxfAllocLocked(static_cast<uint32_t>(bytes)));
  if (scratch == nullptr) return DxfFail(kDxfOutOfMemory);
  auto* points = reinterpret_cast<Pnt3d*>(scratch);
  auto* curve = reinterpret_cast<Pnt2d*>(points + room);
  auto* work = reinterpret_cast<double*>(curve + kFlattenMaxPoints);
  int result = 1;
  for (uint32_t i = 0; result && i < g.lines && i < s.lineRoom; ++i) {
    const LeaderLine& l = s.lines[i];
    if (l.count == 0) continue;
    const uint32_t n = LinePoints(g, s, l, points);
    const Pnt3d direction = n >= 2 ? Unit(Minus(points[1], points[0])) : Pnt3d{1.0, 0.0, 0.0};
    if (g.arrowSize > 0.0) {
      result = StoreArrowHead(state, points[0], direction, g.arrowSize, line.colour, placement);
      points[0] =
          Pnt3d{points[0].x + direction.x * g.arrowSize, points[0].y + direction.y * g.arrowSize,
                points[0].z + direction.z * g.arrowSize};
    }
    if (result) {
      result = StoreLeaderLine(state, points, n, g.leaderType == kSplineLeaders, line, placement,
                               curve, work);
    }
  }
  DxfFreeLocked(scratch);
  return result;
}

// The block content's placement: an INSERT of block `index` with the content's values.
void MakeBlockPlacement(const DxfReadState* state, const MleaderGroups& g, int32_t index,
                        const DxfEntityAttributes& attributes, const DxfInsert* outer,
                        DxfInsert* cell) {
  DxfInsert insert;
  InitInsert(&insert);
  insert.insertPoint = Pnt2d{g.blockAt.x, g.blockAt.y};
  insert.insertZ = g.blockAt.z;
  insert.basePoint = state->dxfBlocks[index].basePoint;
  insert.xScale = g.blockScale.x;
  insert.yScale = g.blockScale.y;
  insert.rotation = GvzRadiansToDegrees(g.blockRotation);
  TakeEntityByBlock(attributes, &insert);
  insert.byBlockColour = DxfRawColour(g.blockColour, attributes);
  MakeCellPlacement(&insert, 0, 0, outer, cell);
}

// The entity's upper bounds of vertices (groups 10), lines and leaders, for the store,
// counted up to its end with readPos left where it was.
int CountStoreRoom(DxfReadState* state, FileBuff* buffer, LeaderStore* s) {
  const uint32_t saved = buffer->readPos;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    const int32_t code = state->group.code;
    if (code == 10 && s->vertexRoom < kDxfMaxPolyVertices) ++s->vertexRoom;
    if (code == 304 && s->lineRoom < kDxfMaxPolyVertices) ++s->lineRoom;
    if (code == 302 && s->leaderRoom < kDxfMaxPolyVertices) ++s->leaderRoom;
  } while (state->group.code != 0);
  buffer->readPos = saved;
  return 1;
}

int ReadMleaderGroups(DxfReadState* state, FileBuff* buffer, MleaderGroups* g, LeaderStore* s,
                      DxfEntityAttributes* attributes) {
  if (!CountStoreRoom(state, buffer, s)) return 0;
  const uint64_t bytes = static_cast<uint64_t>(s->vertexRoom) * sizeof(Pnt3d) +
                         static_cast<uint64_t>(s->lineRoom) * sizeof(LeaderLine) +
                         static_cast<uint64_t>(s->leaderRoom) * sizeof(Leader) + 1;
  if (bytes > 0x7FFFFFFFu) return DxfFail(kDxfOutOfMemory);
  auto* scratch = static_cast<unsigned char*>(DxfAllocLocked(static_cast<uint32_t>(bytes)));
  if (scratch == nullptr) return DxfFail(kDxfOutOfMemory);
  s->vertices = reinterpret_cast<Pnt3d*>(scratch);
  s->lines = reinterpret_cast<LeaderLine*>(s->vertices + s->vertexRoom);
  s->leaders = reinterpret_cast<Leader*>(s->lines + s->lineRoom);
  return ParseMleader(state, buffer, g, s, [&](const DxfGroup&) {
    ApplyAttributeGroup(state, attributes, kWithLineType);
  });
}

}  // namespace

int ReadMleader(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  auto* g = static_cast<MleaderGroups*>(DxfAllocLocked(sizeof(MleaderGroups)));
  if (g == nullptr) return DxfFail(kDxfOutOfMemory);
  *g = MleaderGroups();
  LeaderStore s;
  DxfEntityAttributes attributes(placement);
  int result = ReadMleaderGroups(state, buffer, g, &s, &attributes);
  if (result && g->hasText) {
    g->text.colour = DxfRawColour(g->textColour, attributes);
    result = StoreMtextContent(state, g->text, g->content, placement);
  }
  if (result) result = StoreLeaders(state, *g, s, attributes, placement);
  const int32_t index = FindDxfBlockByHandle(state, g->blockHandle);
  if (result && !g->hasText && g->hasBlock && index >= 0 && !EntityDropped(state)) {
    DxfInsert cell;
    MakeBlockPlacement(state, *g, index, attributes, placement, &cell);
    result = ExpandEntityBlock(state, buffer, index, &cell);
  }
  DxfFreeLocked(s.vertices);
  DxfFreeLocked(g);
  return result;
}

int CountMleader(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The text's lines (its content wrapped at its width), the leaders' lines and arrows,
  // and the block's records, which its walk adds: the nesting's markers, the lines'
  // vertices, the content, its height, width and scale, the arrow's size, the leaders'
  // type, whether the content is a text or the block named by its handle.
  static constexpr DxfEntityNeeds kNeeds{10,  40,  41,  43,  140, 170, 290, 296,
                                         300, 301, 302, 303, 304, 305, 341};
  DxfCountNeeds needs(copy, kNeeds);
  auto* g = static_cast<MleaderGroups*>(DxfAllocLocked(sizeof(MleaderGroups)));
  if (g == nullptr) return DxfFail(kDxfOutOfMemory);
  *g = MleaderGroups();
  int result =
      ParseMleader(copy, buffer, g, nullptr, [&](const DxfGroup&) { NoteEntityPlace(copy); });
  int64_t n = LeaderRecords(*g);
  if (result && g->hasText) n += CountMtextContent(copy, g->text, g->content);
  if (result && n > kDxfMaxRecords) result = DxfFail(kDxfBadFile);
  *records = static_cast<int32_t>(n);
  const int32_t index = FindDxfBlockByHandle(copy, g->blockHandle);
  if (result && !g->hasText && g->hasBlock && index >= 0 && !EntityDropped(copy)) {
    result = CountEntityBlock(copy, buffer, index);
  }
  DxfFreeLocked(g);
  return result;
}
