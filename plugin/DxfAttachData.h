// The attached data blocks of POLYLINE and TEXT entities. They travel into the vector
// image and are read again by the writer, so their layouts are fixed byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/Pnt3d.h"

#pragma pack(push, 4)

struct DxfVertex;

// Head of a polyline data block; n vertex records of 92 bytes follow it directly.
struct DxfPolylineHead {
  int32_t colour;          // 0x00 RGB, group 62 or the layer's
  int32_t lineType;        // 0x04 line-type number, group 6 or the layer's
  double thickness;        // 0x08 group 39
  int32_t verticesFollow;  // 0x10 group 66, start 1
  int32_t flags;           // 0x14 group 70
  int32_t meshM;           // 0x18 group 71
  int32_t meshN;           // 0x1C group 72
  int32_t smoothM;         // 0x20 group 73
  int32_t smoothN;         // 0x24 group 74
  int32_t curveType;       // 0x28 group 75
  double startWidth;       // 0x2C group 40
  double endWidth;         // 0x34 group 41
  int32_t vertexCount;     // 0x3C number of vertex records
  Pnt3d elevation;         // 0x40 groups 10, 20, 30
  DxfVertex* vertices;     // 0x58 address of vertex record 0 (head + 92)
};

struct DxfVertex {
  unsigned char reserved[16];  // 0x00 zero
  int32_t flags;               // 0x10 group 70
  int32_t index1;              // 0x14 group 71
  int32_t index2;              // 0x18 group 72
  int32_t index3;              // 0x1C group 73
  int32_t index4;              // 0x20 group 74
  double tangent;              // 0x24 group 50, degrees
  double startWidth;           // 0x2C group 40
  double endWidth;             // 0x34 group 41
  double bulge;                // 0x3C group 42
  Pnt3d position;              // 0x44 groups 10, 20, 30
};

constexpr int kDxfStyleNameSize = 32;
constexpr int kDxfTextSize = 1024;

// Text data block, 1160 bytes.
struct DxfTextData {
  int32_t colour;                     // 0x000 RGB, group 62 or the layer's
  double height;                      // 0x004 group 40, start 1.0
  double thickness;                   // 0x00C group 39
  double widthFactor;                 // 0x014 group 41, start 1.0
  double obliqueAngle;                // 0x01C group 51, degrees
  double rotation;                    // 0x024 group 50, degrees counter-clockwise
  int32_t generationFlags;            // 0x02C group 71
  int32_t hJustify;                   // 0x030 group 72
  int32_t vJustify;                   // 0x034 group 73
  Pnt3d firstPoint;                   // 0x038 groups 10, 20, 30
  Pnt3d secondPoint;                  // 0x050 groups 11, 21, 31
  char styleName[kDxfStyleNameSize];  // 0x068 group 7, start "STANDARD"
  char text[kDxfTextSize];            // 0x088 group 1
};

#pragma pack(pop)

// The bits of a polyline's flags (DxfPolylineHead::flags, group 70).
enum DxfPolylineFlags : int32_t {
  kPolylineClosed = 1,     // the last vertex joins the first
  kPolyline3D = 8,         // a 3D polyline: its vertices are world points
  kPolylineMesh = 16,      // a polygon mesh
  kPolylinePolyface = 64,  // a polyface mesh
};
// The polylines whose vertices are world points rather than points of their own plane,
// and whose bulges are not drawn as arcs.
constexpr int32_t kPolylineWorldPoints = kPolyline3D | kPolylineMesh | kPolylinePolyface;

// A TEXT's justification (DxfTextData::hJustify, group 72; vJustify, group 73).
enum DxfTextHJustify : int32_t {
  kHJustifyLeft = 0,
  kHJustifyCenter = 1,
  kHJustifyRight = 2,
  kHJustifyAligned = 3,
  kHJustifyMiddle = 4,
  kHJustifyFit = 5,
};
enum DxfTextVJustify : int32_t {
  kVJustifyBaseline = 0,
  kVJustifyBottom = 1,
  kVJustifyMiddle = 2,
  kVJustifyTop = 3,
};
// Left on the baseline, the default: the text stands at its first point alone. Any other
// justification places it by its second point.
constexpr bool DxfTextAtFirstPoint(int32_t hJustify, int32_t vJustify) {
  return hJustify == kHJustifyLeft && vJustify == kVJustifyBaseline;
}

constexpr uint32_t kDxfPolyRecordSize = 92;
constexpr uint32_t kDxfTextDataSize = 1160;

static_assert(sizeof(DxfPolylineHead) == 92, "polyline head");
static_assert(offsetof(DxfPolylineHead, thickness) == 0x08, "head thickness");
static_assert(offsetof(DxfPolylineHead, verticesFollow) == 0x10, "head verticesFollow");
static_assert(offsetof(DxfPolylineHead, flags) == 0x14, "head flags");
static_assert(offsetof(DxfPolylineHead, meshM) == 0x18, "head meshM");
static_assert(offsetof(DxfPolylineHead, meshN) == 0x1C, "head meshN");
static_assert(offsetof(DxfPolylineHead, smoothM) == 0x20, "head smoothM");
static_assert(offsetof(DxfPolylineHead, smoothN) == 0x24, "head smoothN");
static_assert(offsetof(DxfPolylineHead, curveType) == 0x28, "head curveType");
static_assert(offsetof(DxfPolylineHead, startWidth) == 0x2C, "head startWidth");
static_assert(offsetof(DxfPolylineHead, endWidth) == 0x34, "head endWidth");
static_assert(offsetof(DxfPolylineHead, vertexCount) == 0x3C, "head vertexCount");
static_assert(offsetof(DxfPolylineHead, elevation) == 0x40, "head elevation");
static_assert(offsetof(DxfPolylineHead, vertices) == 0x58, "head vertices");

static_assert(sizeof(DxfVertex) == 92, "vertex record");
static_assert(offsetof(DxfVertex, flags) == 0x10, "vertex flags");
static_assert(offsetof(DxfVertex, index1) == 0x14, "vertex index1");
static_assert(offsetof(DxfVertex, index4) == 0x20, "vertex index4");
static_assert(offsetof(DxfVertex, tangent) == 0x24, "vertex tangent");
static_assert(offsetof(DxfVertex, startWidth) == 0x2C, "vertex startWidth");
static_assert(offsetof(DxfVertex, endWidth) == 0x34, "vertex endWidth");
static_assert(offsetof(DxfVertex, bulge) == 0x3C, "vertex bulge");
static_assert(offsetof(DxfVertex, position) == 0x44, "vertex position");

static_assert(sizeof(DxfTextData) == 1160, "text data block");
static_assert(offsetof(DxfTextData, height) == 0x004, "text height");
static_assert(offsetof(DxfTextData, thickness) == 0x00C, "text thickness");
static_assert(offsetof(DxfTextData, widthFactor) == 0x014, "text widthFactor");
static_assert(offsetof(DxfTextData, obliqueAngle) == 0x01C, "text obliqueAngle");
static_assert(offsetof(DxfTextData, rotation) == 0x024, "text rotation");
static_assert(offsetof(DxfTextData, generationFlags) == 0x02C, "text generationFlags");
static_assert(offsetof(DxfTextData, hJustify) == 0x030, "text hJustify");
static_assert(offsetof(DxfTextData, vJustify) == 0x034, "text vJustify");
static_assert(offsetof(DxfTextData, firstPoint) == 0x038, "text firstPoint");
static_assert(offsetof(DxfTextData, secondPoint) == 0x050, "text secondPoint");
static_assert(offsetof(DxfTextData, styleName) == 0x068, "text styleName");
static_assert(offsetof(DxfTextData, text) == 0x088, "text text");

// Whether a 2D polyline is drawn as the band of its widths: some segment of some length
// (from a vertex to the next, and from the last back to the first when closed) has a
// width at one of its ends, its first vertex's start or end width. `vertices` holds the
// `count` vertex records that follow the head.
inline bool DxfPolylineDrawsBand(const DxfPolylineHead& head, const unsigned char* vertices,
                                 uint32_t count) {
  if ((head.flags & kPolylineWorldPoints) != 0 || count < 2) return false;
  const uint32_t segments = (head.flags & kPolylineClosed) != 0 ? count : count - 1;
  for (uint32_t i = 0; i < segments; ++i) {
    const unsigned char* a = vertices + kDxfPolyRecordSize * i;
    double widths[2];
    std::memcpy(widths, a + offsetof(DxfVertex, startWidth), sizeof widths);
    if (widths[0] == 0.0 && widths[1] == 0.0) continue;
    const unsigned char* b = vertices + kDxfPolyRecordSize * ((i + 1) % count);
    double p[2];
    double q[2];
    std::memcpy(p, a + offsetof(DxfVertex, position), sizeof p);
    std::memcpy(q, b + offsetof(DxfVertex, position), sizeof q);
    if (p[0] != q[0] || p[1] != q[1]) return true;
  }
  return false;
}
