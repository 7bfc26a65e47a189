// Reading entities through the reader functions themselves: a load's state with a layer
// table and an entity table of a given capacity, over an inline DXF text.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

struct TestLayer {
  const char* name;
  int32_t colourNumber;
  int32_t lineType;
};

using EntityReader = int (*)(DxfReadState*, FileBuff*, const DxfInsert*);

class EntityReading {
 public:
  // `text` starts with the entity's "0" group, which is made current.
  explicit EntityReading(std::string text, int32_t capacity = 8,
                         const std::vector<TestLayer>& layers = {})
      : buffer_(text) {
    if (capacity > 0) {
      state_->entityCapacity = capacity;
      state_->entityTable =
          GlobalAlloc(kDxfMemFlags, static_cast<uint32_t>(capacity) * kDxfEntitySize);
    }
    SetLayers(state_.get(), layers);
    started_ = ReadGroup(state_.get(), buffer_.get());
  }

  static void SetLayers(DxfReadState* state, const std::vector<TestLayer>& layers) {
    if (layers.empty()) return;
    auto* table = static_cast<DxfLayer*>(
        DxfAllocLocked(static_cast<uint32_t>(layers.size() * sizeof(DxfLayer))));
    for (size_t i = 0; i < layers.size(); ++i) {
      std::strncpy(table[i].name, layers[i].name, kDxfLayerNameSize - 1);
      table[i].colourNumber = layers[i].colourNumber;
      table[i].lineType = layers[i].lineType;
    }
    state->layers = table;
    state->layerCount = static_cast<int32_t>(layers.size());
  }

  // Calls the reader with `placement` (the identity when null).
  int Read(EntityReader reader, const DxfInsert* placement = nullptr) {
    DxfInsert identity;
    InitInsert(&identity);
    SetErrorStatus(0);
    locksBefore_ = GvzMemGetStats().liveLocks;
    return started_ ? reader(state_.get(), buffer_.get(), placement ? placement : &identity) : 0;
  }

  // A copy of record i (its attached block stays where the record points). GoogleTest
  // takes its arguments by reference, so tests compare the packed fields of a record by
  // value: EXPECT_EQ(+e.attachSize, 92).
  DxfEntity Record(int32_t i) const {
    DxfEntity e;
    DxfLockGuard lock(state_->entityTable);
    std::memcpy(
        &e,
        static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * static_cast<uint32_t>(i),
        sizeof e);
    return e;
  }

  // Locks taken by the last Read and not given back (the reader must leave none).
  int32_t LocksLeft() const { return GvzMemGetStats().liveLocks - locksBefore_; }

  DxfReadState* state() const { return state_.get(); }
  FileBuff* buffer() { return buffer_.get(); }
  // The line where reading stopped; the text is not read further.
  int32_t StopLine() { return buffer_.StopLine(); }
  const DxfGroup& group() const { return state_->group; }

 private:
  KitBuff buffer_;
  StateHolder state_;
  int started_ = 0;
  int32_t locksBefore_ = 0;
};

// A point field of a record, by its payload offset.
inline Pnt3d PointAt(const DxfEntity& e, size_t offset) { return LoadPnt3d(PayloadAt(&e, offset)); }

// A placement made from an INSERT's own fields.
inline DxfInsert MakeInsert(double bx, double by, double ix, double iy, double xScale,
                            double yScale, double rotation) {
  DxfInsert insert;
  InitInsert(&insert);
  insert.basePoint = {bx, by};
  insert.insertPoint = {ix, iy};
  insert.xScale = xScale;
  insert.yScale = yScale;
  insert.rotation = rotation;
  MakePlacement(&insert);
  return insert;
}
