// RAY and XLINE: LINE records cut at the extents of the rest of the drawing, which they
// do not widen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

std::string Ray(const char* name, const char* x, const char* y, const char* dx, const char* dy) {
  return Dxf({"0", name, "8", "0", "10", x, "20", y, "30", "0", "11", dx, "21", dy, "31", "0"});
}

const std::string kBox = Dxf({"0", "LINE", "10", "0", "20", "0", "11", "10", "21", "10"});

TEST(InfiniteLines, CutAtTheExtentsOfTheRest) {
  const struct {
    const char* name;
    std::string entity;
    Pnt2d start, end;
  } cases[] = {
      {"a ray to the right", Ray("RAY", "5", "5", "1", "0"), {5, 5}, {10, 5}},
      {"a ray from outside", Ray("RAY", "-5", "2", "1", "0"), {0, 2}, {10, 2}},
      {"a ray along a diagonal", Ray("RAY", "2", "2", "-0.6", "-0.8"), {2, 2}, {0.5, 0}},
      {"a construction line", Ray("XLINE", "5", "2", "0", "1"), {5, 0}, {5, 10}},
      {"a construction line through a corner",
       Ray("XLINE", "0", "10", "1", "-1"),
       {0, 10},
       {10, 0}},
      // Lines that miss the box shrink to its point nearest their own.
      {"a ray away from the box", Ray("RAY", "15", "5", "1", "0"), {10, 5}, {10, 5}},
      {"a line beside the box", Ray("XLINE", "-3", "20", "1", "0"), {0, 10}, {0, 10}},
      {"no direction", Ray("RAY", "4", "4", "0", "0"), {4, 4}, {4, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing("", c.entity + kBox)), 1);
    Entities e(state.get());
    EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfLine}));
    ExpectXY(e.lineStart(0), c.start.x, c.start.y);
    ExpectXY(e.lineEnd(0), c.end.x, c.end.y);
    EXPECT_EQ(state->extMin.x, 0.0);
    EXPECT_EQ(state->extMax.x, 10.0);
    EXPECT_EQ(state->extMax.y, 10.0);
  }
}

TEST(InfiniteLines, PlacedByTheirBlockAndCutAtTheHeaderExtents) {
  // A ray along x in a block turned by 90 at (5, 0) points up; the header's extents (the
  // box's, give or take 1/100 of it) are the view and cut it.
  std::string header = Dxf({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "-0.05", "20",
                            "-0.05", "9", "$EXTMAX", "10", "10.05", "20", "10.05", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(),
                  header + Drawing(Block("R", 0, 0, Ray("RAY", "0", "0", "1", "0")),
                                   kBox + Dxf({"0", "INSERT", "2", "R", "10", "5", "50", "90"}))),
      1);
  Entities e(state.get());
  ExpectXY(e.lineStart(1), 5, 0);
  ExpectXY(e.lineEnd(1), 5, 10.05);
  EXPECT_EQ(state->extMax.y, 10.05);
}

TEST(InfiniteLines, AloneTheyStandOneDirectionLong) {
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", Ray("XLINE", "3", "4", "0", "2") +
                                                     Ray("RAY", "0", "0", "1", "0"))),
            1);
  Entities e(state.get());
  ExpectXY(e.lineStart(0), 3, 2);
  ExpectXY(e.lineEnd(0), 3, 6);
  ExpectXY(e.lineEnd(1), 1, 0);
  EXPECT_EQ(state->extMin.y, 0.0);
  EXPECT_EQ(state->extMax.y, 6.0);
}

}  // namespace
