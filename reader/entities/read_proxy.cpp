// Entities drawn from their proxy graphics (ProxyGraphics.h): ACAD_PROXY_ENTITY, and any
// entity that the reader has no row for and whose groups carry proxy graphics (groups 92
// or 160, then 310). Each line, arc, circle, polyline, polygon (filled when the graphics
// say so), text, mesh or shell face and ray they hold becomes a record of its kind, in the
// entity's colour and line type unless the graphics set a colour. An entity without proxy
// graphics is passed over, as before. The entity's own groups are those up to its proxy
// graphics; the bytes are counted first, then read.
#include <cmath>
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/MeshFaces.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/ProxyGraphics.h"
#include "reader/entities/RawColour.h"
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"
#include "reader/text/TextCodes.h"
#include "reader/text/TextEncoding.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kHexCode = 310;

int IsSizeCode(int32_t code) { return code == 92 || code == 160; }

// The groups that begin, carry and end proxy graphics: their size, their bytes, and what
// follows them (an entity's data, its next subclass). The others play no part in finding
// them, in either pass.
int IsProxyCode(int32_t code) {
  switch (code) {
    case 92:
    case 93:
    case 100:
    case 160:
    case 161:
    case 162:
    case kHexCode:
    case 311: return 1;
    default: return 0;
  }
}

// The groups that carry the proxy graphics: the 310 groups right after the first group
// 92 or 160 (groups of codes that play no part in between). The entity's own groups are
// those before them.
struct ProxyGroups {
  static constexpr int kPassedOver = -1;  // what Next says of a group that plays no part
  int phase = 0;  // 0 own groups, 1 after the size, 2 in the bytes, 3 after them
  // The phase the group belongs to: 0 for one of the entity's own, 2 for one of the bytes.
  int Next(const DxfGroup& group) {
    if (!IsProxyCode(group.code)) return phase == 0 ? 0 : kPassedOver;
    if (phase == 0 && IsSizeCode(group.code)) {
      phase = 1;
    } else if ((phase == 1 || phase == 2) && group.code == kHexCode) {
      phase = 2;
    } else if (phase >= 1) {
      phase = 3;
    }
    return phase;
  }
};

// Reads the entity's groups up to the next group of code 0: the bytes of its proxy
// graphics, into *size (0 for none); onOwn takes its own groups; `bytes`, when given,
// takes the bytes (room for *size of them).
template <typename OnOwn>
int ReadProxyGroups(DxfReadState* state, FileBuff* buffer, unsigned char* bytes, uint32_t room,
                    uint32_t* size, OnOwn onOwn) {
  ProxyGroups g;
  uint32_t n = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    const int phase = g.Next(group);
    if (phase == 0) {
      onOwn(group);
      return;
    }
    if (phase != 2) return;
    const char* hex = group.value;
    for (size_t k = 0; hex[k] != '\0' && hex[k + 1] != '\0'; k += 2) {
      const int hi = DxfHexDigitValue(hex[k]);
      const int lo = DxfHexDigitValue(hex[k + 1]);
      if (hi < 0 || lo < 0) break;
      if (bytes != nullptr && n < room) bytes[n] = static_cast<unsigned char>(hi << 4 | lo);
      if (n < UINT32_MAX) ++n;
    }
  });
  *size = n;
  return result;
}

// The records that proxy graphics make, counted.
class CountSink : public DxfProxySink {
 public:
  int64_t records = 0;
  int Circle(const Pnt3d&, double) override { return Add(1); }
  int Arc(const Pnt3d&, double, double, double) override { return Add(1); }
  int Polyline(const unsigned char*, uint32_t n, int) override { return Add(n > 0 ? 1 : 0); }
  int Face(const DxfMeshCorner*, int32_t n) override { return Add(MeshFaceRecords(n)); }
  int Text(const Pnt3d&, double, double, double, double, const char*) override { return Add(1); }
  int Line(const Pnt3d&, const Pnt3d&, DxfInfiniteLine) override { return Add(1); }
  void Colour(int32_t) override {}
  void RawColour(int32_t) override {}
  void Fill(int) override {}

 private:
  int Add(int64_t n) {
    records += n;
    return records <= kDxfMaxRecords ? 1 : DxfFail(kDxfBadFile);
  }
};

Pnt3d Finite(const Pnt3d& p) {
  return Pnt3d{std::isfinite(p.x) ? p.x : 0.0, std::isfinite(p.y) ? p.y : 0.0,
               std::isfinite(p.z) ? p.z : 0.0};
}

// The records themselves, in the entity's colour and line type.
class StoreSink : public DxfProxySink {
 public:
  StoreSink(DxfReadState* state, const DxfEntityAttributes& attributes, const DxfInsert* placement)
      : state_(state), entity_(attributes), drawn_(attributes), placement_(placement) {}

  int Circle(const Pnt3d& centre, double radius) override {
    DxfEntity* e = Take(kDxfCircle);
    if (e == nullptr) return 0;
    InitCircle(&e->payload.circle);
    Pnt3d c = Finite(centre);
    PlacePoints(&c, 1, placement_);
    const double r = PlaceRadius(placement_, std::fabs(radius));
    const Pnt3d box[2] = {{c.x - r, c.y - r, 0.0}, {c.x + r, c.y + r, 0.0}};
    ExtendExtents(state_, box, 2);
    DxfCirclePayload& circle = e->payload.circle;
    circle.colour = drawn_.colour;
    circle.lineType = drawn_.lineType;
    circle.radius = r;
    StorePnt3d(PayloadAt(e, offsetof(DxfCirclePayload, center)), c);
    return Done();
  }

  int Arc(const Pnt3d& centre, double radius, double start, double sweep) override {
    DxfEntity* e = Take(kDxfArc);
    if (e == nullptr) return 0;
    InitArc(&e->payload.arc);
    Pnt3d c = Finite(centre);
    double from = sweep < 0.0 ? start + sweep : start;
    double to = sweep < 0.0 ? start : start + sweep;
    PlacePoints(&c, 1, placement_);
    const double r = PlaceRadius(placement_, std::fabs(radius));
    PlaceArcAngles(placement_, &from, &to);
    Pnt3d bounds[2];
    if (GetArcBounds(c.x, c.y, r, from, to, bounds)) ExtendExtents(state_, bounds, 2);
    DxfArcPayload& arc = e->payload.arc;
    arc.colour = drawn_.colour;
    arc.lineType = drawn_.lineType;
    arc.radius = r;
    arc.startAngle = from;
    arc.endAngle = to;
    StorePnt3d(PayloadAt(e, offsetof(DxfArcPayload, center)), c);
    return Done();
  }

  int Polyline(const unsigned char* at, uint32_t n, int closed) override {
    if (n == 0) return 1;
    DxfEntity* e = NewPolylineRecord(state_);
    if (e == nullptr) return 0;
    int result = NewPolylineData(state_, e, n);
    if (result) {
      DxfPolylineHead* head = PolylineHeadOf(e);
      DxfVertex* v = PolylineVerticesOf(e);
      for (uint32_t k = 0; k < n; ++k) {
        Pnt3d p;
        std::memcpy(&p, at + 24 * k, sizeof p);
        v[k].position = Finite(p);
      }
      head->colour = static_cast<int32_t>(drawn_.colour);
      head->lineType = drawn_.lineType;
      head->flags = closed ? 1 : 0;
      if (closed && fill_ && n > 2) {
        e->payload.polyline.filled = kDxfPolylineFilled;
        e->payload.polyline.fillColour = drawn_.colour;
      }
      PlacePolylineVertices(state_, e, placement_, kDxfDefaultExtrusion);
    }
    GlobalUnlock(state_->entityTable);
    fill_ = 0;
    return result;
  }

  int Face(const DxfMeshCorner* corners, int32_t n) override {
    return StoreMeshFace(state_, corners, n, drawn_, placement_);
  }

  int Text(const Pnt3d& at, double direction, double height, double widthFactor,
           double obliqueDegrees, const char* text) override {
    DxfEntity* e = Take(kDxfText);
    if (e == nullptr) return 0;
    e->attachSize = static_cast<int32_t>(kDxfTextDataSize);
    auto* t = static_cast<DxfTextData*>(DxfAllocLocked(kDxfTextDataSize));
    if (t == nullptr) {
      GlobalUnlock(state_->entityTable);
      return DxfFail(kDxfOutOfMemory);
    }
    e->attachData = t;
    InitTextData(t);
    Pnt3d points[2] = {Finite(at), Finite(at)};
    PlacePoints(points, 2, placement_);
    t->colour = static_cast<int32_t>(drawn_.colour);
    t->height = PlaceHeight(placement_, std::isfinite(height) ? height : 0.0);
    t->rotation = PlaceTurn(placement_, direction);
    t->widthFactor = widthFactor;
    t->obliqueAngle = obliqueDegrees;
    t->firstPoint = points[0];
    t->secondPoint = points[1];
    std::memcpy(t->text, text, strnlen(text, kDxfTextSize - 1) + 1);
    // The space it takes: half its height a byte along, its height up.
    const double width = static_cast<double>(std::strlen(t->text)) * t->height * 0.5;
    const Pnt3d space[2] = {{points[0].x, points[0].y, 0.0},
                            {points[0].x + width, points[0].y + t->height, 0.0}};
    ExtendTextExtents(state_, points[0], space, 2);
    return Done();
  }

  int Line(const Pnt3d& from, const Pnt3d& through, DxfInfiniteLine infinite) override {
    DxfEntity* e = Take(kDxfLine);
    if (e == nullptr) return 0;
    InitLine(&e->payload.line);
    Pnt3d points[2] = {Finite(from), Finite(through)};
    PlacePoints(points, 2, placement_);
    DxfLinePayload& line = e->payload.line;
    line.colour = drawn_.colour;
    line.lineType = drawn_.lineType;
    line.infinite = infinite;
    StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, start)), points[0]);
    StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)), points[1]);
    ++state_->infiniteLines;
    return Done();
  }

  void Colour(int32_t number) override { drawn_.colour = DxfPartColour(number, entity_); }
  void RawColour(int32_t raw) override { drawn_.colour = DxfRawColour(raw, entity_); }
  void Fill(int on) override { fill_ = on; }

 private:
  DxfEntity* Take(uint8_t kind) {
    DxfEntity* e = NewEntity(state_);
    if (e == nullptr) return nullptr;
    e->kind = kind;
    e->attachSize = 0;
    return e;
  }
  int Done() {
    GlobalUnlock(state_->entityTable);
    fill_ = 0;
    return 1;
  }

  DxfReadState* state_;
  const DxfEntityAttributes entity_;
  DxfEntityAttributes drawn_;
  const DxfInsert* placement_;
  int fill_ = 0;
};

// The entity's proxy graphics, read into a new block (`bytes`, *size of them, at least
// the 8 bytes of the header) and `corners` for its faces; nothing when it has none.
template <typename OnOwn>
int LoadProxyGraphics(DxfReadState* state, FileBuff* buffer, unsigned char** bytes, uint32_t* size,
                      DxfMeshCorner** corners, OnOwn onOwn) {
  *bytes = nullptr;
  *corners = nullptr;
  const uint32_t start = buffer->readPos;
  uint32_t n = 0;
  if (!ReadProxyGroups(state, buffer, nullptr, 0, &n, [](const DxfGroup&) {})) return 0;
  *size = n;
  // Without graphics to draw it makes no record: its groups were passed over.
  uint32_t cornerBytes = 0;
  if (n < 8) return 1;
  if (!DxfCheckedMul(ProxyCornerRoom(n), sizeof(DxfMeshCorner), &cornerBytes)) {
    return DxfFail(kDxfOutOfMemory);
  }
  buffer->readPos = start;
  *bytes = static_cast<unsigned char*>(DxfAllocLocked(n));
  *corners = static_cast<DxfMeshCorner*>(DxfAllocLocked(cornerBytes));
  if (*bytes == nullptr || *corners == nullptr) return DxfFail(kDxfOutOfMemory);
  return ReadProxyGroups(state, buffer, *bytes, n, &n, onOwn);
}

template <typename OnOwn, typename Draw>
int WithProxyGraphics(DxfReadState* state, FileBuff* buffer, OnOwn onOwn, Draw draw) {
  unsigned char* bytes = nullptr;
  DxfMeshCorner* corners = nullptr;
  uint32_t size = 0;
  int result = LoadProxyGraphics(state, buffer, &bytes, &size, &corners, onOwn);
  if (result && bytes != nullptr) result = draw(bytes, size, corners);
  DxfFreeLocked(corners);
  DxfFreeLocked(bytes);
  return result;
}

}  // namespace

int ReadProxyEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntityAttributes attributes(placement);
  const int32_t codePage = DxfTextCodePage(state);
  return WithProxyGraphics(
      state, buffer,
      [&](const DxfGroup&) { ApplyAttributeGroup(state, &attributes, kWithLineType); },
      [&](const unsigned char* bytes, uint32_t size, DxfMeshCorner* corners) {
        StoreSink sink(state, attributes, placement);
        return WalkProxyGraphics(bytes, size, codePage, corners, ProxyCornerRoom(size), &sink);
      });
}

int CountProxyEntity(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The records of the primitives of its proxy graphics (its groups 92 or 160 and 310).
  static constexpr DxfEntityNeeds kNeeds{92, 93, 100, 160, 161, 162, 310, 311};
  DxfCountNeeds needs(copy, kNeeds);
  *records = 0;
  const int32_t codePage = DxfTextCodePage(copy);
  return WithProxyGraphics(
      copy, buffer, [&](const DxfGroup&) { NoteEntityPlace(copy); },
      [&](const unsigned char* bytes, uint32_t size, DxfMeshCorner* corners) {
        CountSink sink;
        if (!WalkProxyGraphics(bytes, size, codePage, corners, ProxyCornerRoom(size), &sink)) {
          return 0;
        }
        *records = static_cast<int32_t>(sink.records);
        return 1;
      });
}
