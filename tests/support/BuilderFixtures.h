// Hand-made entity tables and images for the builder's tests: entity records as the
// readers make them, attached POLYLINE and TEXT blocks, and locks that undo themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/DxfBuilder.h"
#include "kit/GvzKitHost.h"
#include "plugin/DxfMemory.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

namespace fixtures {

inline Pnt3d P(double x, double y, double z = 0.0) { return Pnt3d{x, y, z}; }

// An entity's attached block and its size, by value (the record is packed: gtest's
// comparisons would bind references to its fields).
inline void* AttachOf(const DxfEntity& e) { return e.attachData; }
inline int32_t AttachSizeOf(const DxfEntity& e) { return e.attachSize; }

inline DxfEntity Blank(DxfEntityKind kind) {
  DxfEntity e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  return e;
}

inline DxfEntity Line(Pnt3d a, Pnt3d b, uint32_t colour = 0xFF, int32_t lineType = 0,
                      double thickness = 0.0) {
  DxfEntity e = Blank(kDxfLine);
  e.payload.line.colour = colour;
  e.payload.line.lineType = lineType;
  e.payload.line.thickness = thickness;
  StorePnt3d(PayloadAt(&e, offsetof(DxfLinePayload, start)), a);
  StorePnt3d(PayloadAt(&e, offsetof(DxfLinePayload, end)), b);
  return e;
}

inline DxfEntity Point(Pnt3d p, uint32_t colour = 0xFF00, double thickness = 0.0,
                       double angle = 0.0) {
  DxfEntity e = Blank(kDxfPoint);
  e.payload.point.colour = colour;
  e.payload.point.thickness = thickness;
  e.payload.point.angle = angle;
  StorePnt3d(PayloadAt(&e, offsetof(DxfPointPayload, position)), p);
  return e;
}

inline DxfEntity Circle(Pnt3d c, double r, uint32_t colour = 0xFF0000, int32_t lineType = 0,
                        double thickness = 0.0) {
  DxfEntity e = Blank(kDxfCircle);
  e.payload.circle.colour = colour;
  e.payload.circle.lineType = lineType;
  e.payload.circle.thickness = thickness;
  e.payload.circle.radius = r;
  StorePnt3d(PayloadAt(&e, offsetof(DxfCirclePayload, center)), c);
  return e;
}

inline DxfEntity Arc(Pnt3d c, double r, double a0, double a1, uint32_t colour = 0xFF0000,
                     int32_t lineType = 0, double thickness = 0.0) {
  DxfEntity e = Blank(kDxfArc);
  e.payload.arc.colour = colour;
  e.payload.arc.lineType = lineType;
  e.payload.arc.thickness = thickness;
  e.payload.arc.radius = r;
  e.payload.arc.startAngle = a0;
  e.payload.arc.endAngle = a1;
  StorePnt3d(PayloadAt(&e, offsetof(DxfArcPayload, center)), c);
  return e;
}

inline DxfEntity Face(std::vector<Pnt3d> corners, int32_t edgeFlags = 0, uint32_t colour = 0x808080,
                      int32_t lineType = 0) {
  DxfEntity e = Blank(kDxf3DFace);
  e.payload.face.colour = colour;
  e.payload.face.lineType = lineType;
  e.payload.face.edgeFlags = edgeFlags;
  e.payload.face.pointCount = static_cast<int32_t>(corners.size());
  for (size_t k = 0; k < corners.size() && k < 4; ++k) {
    StorePnt3d(PayloadAt(&e, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * k), corners[k]);
  }
  return e;
}

inline DxfEntity Solid(std::vector<Pnt3d> corners, uint32_t colour = 0x00FFFF,
                       double thickness = 0.0) {
  DxfEntity e = Blank(kDxfSolid);
  e.payload.solid.colour = colour;
  e.payload.solid.thickness = thickness;
  e.payload.solid.pointCount = static_cast<int32_t>(corners.size());
  for (size_t k = 0; k < corners.size() && k < 4; ++k) {
    StorePnt3d(PayloadAt(&e, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * k), corners[k]);
  }
  return e;
}

// A POLYLINE with an attached block of n vertices at (k, 2k, 3k); null attachData when
// the block cannot be allocated (only under fault injection).
inline DxfEntity Polyline(int32_t n, int32_t flags = 0, int32_t colour = 0x0000FF,
                          int32_t lineType = 0) {
  DxfEntity e = Blank(kDxfPolyline);
  uint32_t size = kDxfPolyRecordSize * static_cast<uint32_t>(n + 1);
  auto* block = static_cast<unsigned char*>(DxfAllocLocked(size));
  if (block == nullptr) return e;
  auto* head = reinterpret_cast<DxfPolylineHead*>(block);
  head->colour = colour;
  head->lineType = lineType;
  head->verticesFollow = 1;
  head->flags = flags;
  head->vertexCount = n;
  head->vertices = reinterpret_cast<DxfVertex*>(block + kDxfPolyRecordSize);
  for (int32_t k = 0; k < n; ++k) {
    head->vertices[k].position = P(k, 2.0 * k, 3.0 * k);
  }
  e.attachSize = static_cast<int32_t>(size);
  e.attachData = block;
  return e;
}

struct TextSpec {
  std::string text = "ABC";
  double height = 1.0;
  double rotation = 0.0;
  double oblique = 0.0;
  int32_t hJustify = 0;
  int32_t vJustify = 0;
  int32_t colour = 0x123456;
  Pnt3d first = P(1, 2, 3);
  Pnt3d second = P(4, 5, 6);
};

inline DxfEntity Text(const TextSpec& spec) {
  DxfEntity e = Blank(kDxfText);
  auto* data = static_cast<DxfTextData*>(DxfAllocLocked(kDxfTextDataSize));
  if (data == nullptr) return e;
  data->colour = spec.colour;
  data->height = spec.height;
  data->widthFactor = 1.0;
  data->rotation = spec.rotation;
  data->obliqueAngle = spec.oblique;
  data->hJustify = spec.hJustify;
  data->vJustify = spec.vJustify;
  data->firstPoint = spec.first;
  data->secondPoint = spec.second;
  std::memcpy(data->styleName, "STANDARD", 9);
  std::memcpy(data->text, spec.text.data(), spec.text.size());
  e.attachSize = static_cast<int32_t>(kDxfTextDataSize);
  e.attachData = data;
  return e;
}

inline DxfEntity Text(const std::string& text) {
  TextSpec spec;
  spec.text = text;
  return Text(spec);
}

// Puts `entities` into a fresh entity table of the state (which then owns it and the
// attached blocks, as after a load's reading) and gives the extents.
inline void InstallTable(DxfReadState* state, const std::vector<DxfEntity>& entities, Pnt3d extMin,
                         Pnt3d extMax) {
  state->extMin = extMin;
  state->extMax = extMax;
  uint32_t n = static_cast<uint32_t>(entities.size());
  HGLOBAL table = GlobalAlloc(kDxfMemFlags, n == 0 ? 1 : kDxfEntitySize * n);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(table));
  if (n != 0) std::memcpy(bytes, entities.data(), kDxfEntitySize * n);
  GlobalUnlock(table);
  state->entityTable = table;
  state->entityCount = static_cast<int32_t>(n);
  state->entityCapacity = static_cast<int32_t>(n);
}

// Entity i of the state's table, copied out.
inline DxfEntity EntityOf(const DxfReadState* state, int32_t i) {
  DxfEntity e;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(state->entityTable));
  std::memcpy(&e, bytes + kDxfEntitySize * static_cast<uint32_t>(i), sizeof e);
  GlobalUnlock(state->entityTable);
  return e;
}

// Holds an image's lock for one scope.
class ImageLock {
 public:
  explicit ImageLock(HGLOBAL image)
      : image_(image), header_(static_cast<VectImageHeader*>(GlobalLock(image))) {}
  ~ImageLock() {
    if (header_ != nullptr) GlobalUnlock(image_);
  }
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;
  VectImageHeader* operator->() const { return header_; }
  VectImageHeader* get() const { return header_; }
  MetaBlock* record(int32_t i) const { return MetaBlockAt(header_, i); }

 private:
  HGLOBAL image_;
  VectImageHeader* header_;
};

// An image of `n` blank records (blockCount n) mapped for extents 0..100 x 0..100 at
// 800 x 600, locked for its lifetime and freed with everything it owns; for the
// conversions, which take a locked header.
class TestImage {
 public:
  explicit TestImage(int32_t n) {
    uint32_t size = kVectHeaderSize + kMetaBlockSize * static_cast<uint32_t>(n);
    handle_ = GlobalAlloc(kDxfMemFlags, size);
    header_ = static_cast<VectImageHeader*>(GlobalLock(handle_));
    header_->blockCount = n;
    DxfReadState state;
    std::memset(&state, 0, sizeof state);
    state.extMax = P(100, 100);
    ViewMapping map;
    InitDrawInfoLD(&drawInfo);
    EXPECT_EQ(SetViewMapping(&drawInfo, &map, &state, 800, 600), 1);
    EXPECT_EQ(SetVectImageHeader(header_, map, &state), 1);
  }
  ~TestImage() {
    GlobalUnlock(handle_);
    (void)_GVFreeVectImage(handle_);
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;
  VectImageHeader* header() const { return header_; }
  MetaBlock* record(int32_t i) const { return MetaBlockAt(header_, i); }
  DrawInfo drawInfo;  // the running attributes, as a build starts them

 private:
  HGLOBAL handle_;
  VectImageHeader* header_;
};

inline int32_t ParamWord(const MetaBlock* record, int word) {
  int32_t v;
  std::memcpy(&v, record->params + 4 * word, sizeof v);
  return v;
}

// A progress object that records every call and stops at call `stopAt` (1-based).
struct ProgressLog {
  struct Call {
    int32_t current, total, first, last;
  };
  GvzProgress base;
  std::vector<Call> calls;
  size_t stopAt = 0;
  ProgressLog() { base.report = Report; }
  uint32_t handle() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }
  static int32_t GVAPI Report(GvzProgress* self, int32_t current, int32_t total, int32_t first,
                              int32_t last) {
    auto* log = reinterpret_cast<ProgressLog*>(self);
    log->calls.push_back(Call{current, total, first, last});
    return log->stopAt != 0 && log->calls.size() >= log->stopAt ? 0 : 1;
  }
};

}  // namespace fixtures
