// Drawings written by another program (ezdxf, tests/data/ezdxf/make_fixtures.py): layers,
// blocks nested three deep with turns, scales and mirrors; entities mirrored in their own
// plane, a MINSERT grid and attributes. The readers must give the entities, in order and
// in place, that the writing program's own block explosion gives.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MemoryTestSeams.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 1e-6;

void ExpectNear(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, kTolerance) << what;
}

// Point at `degrees` on the circle around (cx, cy).
void OnCircle(double cx, double cy, double r, double degrees, double* x, double* y) {
  *x = cx + r * std::cos(degrees * kPi / 180.0);
  *y = cy + r * std::sin(degrees * kPi / 180.0);
}

int SamePoint(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kTolerance && std::fabs(y1 - y2) < kTolerance;
}

void CheckEntity(const DxfEntity& e, std::istringstream& line, const std::string& kind) {
  if (kind == "LINE") {
    ASSERT_EQ(e.kind, kDxfLine);
    double x1, y1, x2, y2;
    line >> x1 >> y1 >> x2 >> y2;
    Pnt3d s = LoadPnt3d(PayloadAt(&e, offsetof(DxfLinePayload, start)));
    Pnt3d t = LoadPnt3d(PayloadAt(&e, offsetof(DxfLinePayload, end)));
    ExpectNear(s.x, x1, "start x");
    ExpectNear(s.y, y1, "start y");
    ExpectNear(t.x, x2, "end x");
    ExpectNear(t.y, y2, "end y");
  } else if (kind == "CIRCLE") {
    ASSERT_EQ(e.kind, kDxfCircle);
    double cx, cy, r;
    line >> cx >> cy >> r;
    Pnt3d c = LoadPnt3d(PayloadAt(&e, offsetof(DxfCirclePayload, center)));
    ExpectNear(c.x, cx, "centre x");
    ExpectNear(c.y, cy, "centre y");
    ExpectNear(e.payload.circle.radius, r, "radius");
  } else if (kind == "ARC") {
    ASSERT_EQ(e.kind, kDxfArc);
    double cx, cy, r, sx, sy, ex, ey, mx, my;
    line >> cx >> cy >> r >> sx >> sy >> ex >> ey >> mx >> my;
    Pnt3d c = LoadPnt3d(PayloadAt(&e, offsetof(DxfArcPayload, center)));
    ExpectNear(c.x, cx, "centre x");
    ExpectNear(c.y, cy, "centre y");
    const double radius = e.payload.arc.radius;
    ExpectNear(radius, r, "radius");
    // The arc runs counter-clockwise from its start to its end angle; the writer may
    // give the same arc from its other end (when its plane is seen from below), so the
    // two ends are compared as a pair, and the middle point tells the arc from the rest
    // of its circle.
    const double start = e.payload.arc.startAngle;
    const double end = e.payload.arc.endAngle;
    double span = std::fmod(end - start, 360.0);
    if (span < 0) span += 360.0;
    double px, py, qx, qy, ox, oy;
    OnCircle(c.x, c.y, radius, start, &px, &py);
    OnCircle(c.x, c.y, radius, end, &qx, &qy);
    OnCircle(c.x, c.y, radius, start + span / 2, &ox, &oy);
    EXPECT_TRUE((SamePoint(px, py, sx, sy) && SamePoint(qx, qy, ex, ey)) ||
                (SamePoint(px, py, ex, ey) && SamePoint(qx, qy, sx, sy)))
        << "ends (" << px << ", " << py << ") (" << qx << ", " << qy << ")";
    EXPECT_TRUE(SamePoint(ox, oy, mx, my)) << "middle (" << ox << ", " << oy << ")";
  } else if (kind == "TEXT") {
    ASSERT_EQ(e.kind, kDxfText);
    double x, y;
    line >> x >> y;
    const auto* text = static_cast<const DxfTextData*>(e.attachData);
    ASSERT_NE(text, nullptr);
    ExpectNear(text->firstPoint.x, x, "insertion x");
    ExpectNear(text->firstPoint.y, y, "insertion y");
  } else if (kind == "POLYLINE") {
    ASSERT_EQ(e.kind, kDxfPolyline);
    int n = 0;
    line >> n;
    const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->vertexCount, n);
    const auto* vertices = reinterpret_cast<const DxfVertex*>(head + 1);
    for (int i = 0; i < n; ++i) {
      double x, y;
      line >> x >> y;
      SCOPED_TRACE(i);
      ExpectNear(vertices[i].position.x, x, "vertex x");
      ExpectNear(vertices[i].position.y, y, "vertex y");
    }
  } else {
    FAIL() << "unknown kind " << kind;
  }
}

class EzdxfDrawing : public ::testing::TestWithParam<const char*> {};

// The layers and entities of a read drawing against what ezdxf's writer made of it
// (`drawing`.expected).
void ExpectAsExploded(const DxfReadState* state, const std::string& drawing) {
  std::istringstream expected(
      ReadFileBytes(std::string(GVZ_TEST_DATA) + "/ezdxf/" + drawing + ".expected"));
  DxfLockGuard lock(state->entityTable);
  const auto* table = static_cast<const unsigned char*>(lock.get());
  int layers = 0;
  int index = 0;
  std::string text;
  while (std::getline(expected, text)) {
    std::istringstream line(text);
    std::string kind;
    line >> kind;
    SCOPED_TRACE(text);
    if (kind == "LAYER") {
      std::string name, lineType;
      int32_t colour = 0;
      line >> name >> colour >> lineType;
      ++layers;
      int found = 0;
      for (int32_t i = 0; i < state->layerCount && !found; ++i) {
        if (name != state->layers[i].name) continue;
        found = 1;
        EXPECT_EQ(state->layers[i].colourNumber, colour);
        EXPECT_EQ(state->layers[i].lineType, GetDxfLineTypeNo(lineType.c_str()));
      }
      EXPECT_TRUE(found);
    } else if (kind == "COUNT") {
      int count = 0;
      line >> count;
      ASSERT_EQ(state->entityCount, count);
      ASSERT_NE(table, nullptr);
    } else {
      ASSERT_LT(index, state->entityCount);
      const auto& e = *reinterpret_cast<const DxfEntity*>(
          table + kDxfEntitySize * static_cast<uint32_t>(index++));
      CheckEntity(e, line, kind);
    }
  }
  EXPECT_EQ(state->layerCount, layers);
  EXPECT_EQ(index, state->entityCount);
}

TEST_P(EzdxfDrawing, LoadsAsItsWriterExplodesIt) {
  const std::string drawing =
      ReadFileBytes(std::string(GVZ_TEST_DATA) + "/ezdxf/" + GetParam() + ".dxf");
  ASSERT_FALSE(drawing.empty());

  StateHolder state;
  SetErrorStatus(0);
  ASSERT_EQ(ReadDrawing(state.get(), drawing), 1) << "error " << GetErrorStatus();
  // A new drawing's header says its extents were never computed: the entities make them.
  EXPECT_FALSE(state->extentsFromHeader);
  ExpectAsExploded(state.get(), GetParam());
}

// Whichever allocation or lock fails, the load fails with error 3 and leaves nothing
// behind (the leak check of every test sees to the latter); only the block cache may be
// refused, and the drawing is then read without it, to the same entities.
TEST_P(EzdxfDrawing, EveryFailedAllocationIsOutOfMemory) {
  const std::string drawing =
      ReadFileBytes(std::string(GVZ_TEST_DATA) + "/ezdxf/" + GetParam() + ".dxf");
  int32_t withoutCache = 0;  // the cache's allocation and its lock
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    StateHolder state;
    GvzMemFailNth(kGvzMemAll, n);
    SetErrorStatus(0);
    int result = ReadDrawing(state.get(), drawing);
    int fired = GvzMemFaultFired();
    GvzMemFailNth(0, 0);
    if (!fired) {
      EXPECT_EQ(result, 1);
      // Allocations and locks of the whole read, which depend on the drawing.
      const int32_t operations = std::string(GetParam()) == "planes_r2000" ? 83 : 71;
      EXPECT_EQ(n - 1, operations) << "every operation of the read failed once";
      break;
    }
    if (state->blockCacheTried && state->blockCache == nullptr) {
      EXPECT_EQ(result, 1);
      ExpectAsExploded(state.get(), GetParam());
      ++withoutCache;
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
  }
  EXPECT_EQ(withoutCache, 2);
}

INSTANTIATE_TEST_SUITE_P(Versions, EzdxfDrawing,
                         ::testing::Values("nested_r12", "nested_r2000", "planes_r2000"));

}  // namespace
