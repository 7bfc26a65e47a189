// The 121-byte packed entity record and its payloads.
//
// Records lie at 121 * i in the entity table, so their doubles are not aligned. Access
// packed fields by name only; never form a pointer or reference to a packed member: copy
// a point out (GetEntityPoint), work on the copy, copy it back (SetEntityPoint).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/Pnt3d.h"

enum DxfEntityKind : uint8_t {
  kDxf3DFace = 1,
  kDxfArc = 2,
  kDxfCircle = 3,
  kDxfLine = 4,
  kDxfPoint = 5,
  kDxfPolyline = 6,
  kDxfSolid = 7,
  kDxfText = 8,
};

// A 3DFACE or a SOLID has three or four corners.
constexpr int32_t kDxfMaxCorners = 4;

#pragma pack(push, 1)

struct Dxf3DFacePayload {
  uint32_t colour;     // RGB, red in the low byte
  int32_t lineType;    // line-type number 0..24
  int32_t edgeFlags;   // group 70
  int32_t pointCount;  // 3 or 4
  Pnt3d corners[kDxfMaxCorners];
};

struct DxfArcPayload {
  uint32_t colour;
  int32_t lineType;
  double thickness;
  double radius;
  double startAngle;  // degrees
  double endAngle;    // degrees
  Pnt3d center;
};

struct DxfCirclePayload {
  uint32_t colour;
  int32_t lineType;
  double thickness;
  double radius;
  Pnt3d center;
};

struct DxfLinePayload {
  uint32_t colour;
  int32_t lineType;
  double thickness;
  Pnt3d start;
  Pnt3d end;
  // A line without ends while the ENTITIES section is read (DxfInfiniteLine): from start
  // through end and on; cut at the drawing's extents once every other record is read.
  int32_t infinite;
};

// DxfLinePayload's infinite.
enum DxfInfiniteLine : int32_t {
  kDxfFiniteLine = 0,
  kDxfRay = 1,    // from start on, in the direction of end
  kDxfXline = 2,  // through start and end, both ways
};

struct DxfPointPayload {
  uint32_t colour;
  double thickness;
  double angle;  // degrees, group 50
  Pnt3d position;
};

struct DxfSolidPayload {
  uint32_t colour;
  double thickness;
  int32_t pointCount;  // 3 or 4
  Pnt3d corners[kDxfMaxCorners];
};

// A POLYLINE's payload: zero for a polyline drawn as a line; a filled area (a HATCH of
// solid fill) carries its fill colour.
struct DxfPolylinePayload {
  uint32_t fillColour;     // RGB
  int32_t filled;          // DxfPolylineFilling
  int32_t patternOutline;  // 1: the first of the outline records of a HATCH whose pattern
                           // is too dense to draw
};

// DxfPolylinePayload's filled.
enum DxfPolylineFilling : int32_t {
  kDxfPolylineLine = 0,    // drawn as a line
  kDxfPolylineFilled = 1,  // filled with fillColour, no outline
  kDxfPolylineMask = 2,    // filled with the page's colour, no outline: hides what lies below
};

constexpr int kDxfPayloadSize = 112;

union DxfPayload {
  Dxf3DFacePayload face;
  DxfArcPayload arc;
  DxfCirclePayload circle;
  DxfLinePayload line;
  DxfPointPayload point;
  DxfSolidPayload solid;
  DxfPolylinePayload polyline;
  unsigned char bytes[kDxfPayloadSize];  // all zero for TEXT
};

struct DxfEntity {
  uint8_t kind;        // DxfEntityKind 1..8
  DxfPayload payload;  // the kind's payload
  int32_t attachSize;  // bytes of the attached block, 0 when none
  void* attachData;    // locked attached block of a POLYLINE or TEXT, else null
};

#pragma pack(pop)

static_assert(sizeof(Dxf3DFacePayload) == 112, "3DFACE fills the payload");
static_assert(sizeof(DxfSolidPayload) == 112, "SOLID fills the payload");
static_assert(sizeof(DxfArcPayload) == 64, "ARC payload");
static_assert(sizeof(DxfCirclePayload) == 48, "CIRCLE payload");
static_assert(sizeof(DxfLinePayload) == 68, "LINE payload");
static_assert(sizeof(DxfPointPayload) == 44, "POINT payload");
static_assert(sizeof(DxfPayload) == kDxfPayloadSize, "payload");
static_assert(sizeof(DxfEntity) == 121, "DxfEntity is 121 packed bytes");
static_assert(offsetof(DxfEntity, kind) == 0, "kind");
static_assert(offsetof(DxfEntity, payload) == 1, "payload");
static_assert(offsetof(DxfEntity, attachSize) == 113, "attachSize");
static_assert(offsetof(DxfEntity, attachData) == 117, "attachData");
static_assert(offsetof(Dxf3DFacePayload, corners) == 16, "3DFACE corners");
static_assert(offsetof(DxfArcPayload, center) == 40, "ARC center");
static_assert(offsetof(DxfCirclePayload, center) == 24, "CIRCLE center");
static_assert(offsetof(DxfLinePayload, end) == 40, "LINE end");
static_assert(offsetof(DxfPointPayload, position) == 20, "POINT position");
static_assert(offsetof(DxfSolidPayload, corners) == 16, "SOLID corners");

constexpr uint32_t kDxfEntitySize = sizeof(DxfEntity);

// Copies a point out of a packed record (src is the address of a packed Pnt3d field,
// taken with offsetof arithmetic or as `&entity->payload.bytes[off]`).
inline Pnt3d LoadPnt3d(const void* src) {
  Pnt3d p;
  std::memcpy(&p, src, sizeof p);
  return p;
}

inline void StorePnt3d(void* dst, const Pnt3d& p) { std::memcpy(dst, &p, sizeof p); }

// Address of payload byte `offset` of an entity, for LoadPnt3d/StorePnt3d.
inline unsigned char* PayloadAt(DxfEntity* e, size_t offset) { return e->payload.bytes + offset; }
inline const unsigned char* PayloadAt(const DxfEntity* e, size_t offset) {
  return e->payload.bytes + offset;
}
