// Whole drawings as inline text, read as a load reads them, and the entity records they
// give: for the suites that check where blocks, planes and grids put their entities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

// A drawing of a BLOCKS section with `blocks` and an ENTITIES section with `entities`.
inline std::string Drawing(const std::string& blocks, const std::string& entities) {
  return Dxf({"0", "SECTION", "2", "BLOCKS"}) + blocks + Dxf({"0", "ENDSEC"}) +
         Dxf({"0", "SECTION", "2", "ENTITIES"}) + entities + Dxf({"0", "ENDSEC", "0", "EOF"});
}

inline std::string Block(const std::string& name, double baseX, double baseY,
                         const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n" + std::to_string(baseX) + "\n20\n" +
         std::to_string(baseY) + "\n30\n0\n" + body + "0\nENDBLK\n8\n0\n";
}

// The entity table of a read drawing, locked while the view lives.
class Entities {
 public:
  explicit Entities(const DxfReadState* state)
      : lock_(state->entityTable), count_(state->entityCount) {}
  int count() const { return count_; }
  const DxfEntity& at(int i) const {
    return *reinterpret_cast<const DxfEntity*>(static_cast<const unsigned char*>(lock_.get()) +
                                               kDxfEntitySize * static_cast<uint32_t>(i));
  }
  std::vector<int> kinds() const {
    std::vector<int> k;
    for (int i = 0; i < count_; ++i) k.push_back(at(i).kind);
    return k;
  }
  Pnt3d point(int i, size_t offset) const { return LoadPnt3d(PayloadAt(&at(i), offset)); }
  Pnt3d lineStart(int i) const { return point(i, offsetof(DxfLinePayload, start)); }
  Pnt3d lineEnd(int i) const { return point(i, offsetof(DxfLinePayload, end)); }

 private:
  DxfLockGuard lock_;
  int count_;
};

inline void ExpectXY(const Pnt3d& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}
