// HATCH: boundary paths as closed polyline records; a solid fill one filled record with
// its holes, a pattern fill one hollow record per path; the count pass agrees.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/DxfMemory.h"
#include "reader/geometry/Flatten.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Entities(const std::string& body) {
  return Dxf({"0", "SECTION", "2", "ENTITIES"}) + body + Dxf({"0", "ENDSEC", "0", "EOF"});
}

struct Record {
  int filled;
  uint32_t fillColour;
  int32_t flags;
  int32_t colour;
  std::vector<Pnt2d> points;
};

// The POLYLINE records of a read drawing.
std::vector<Record> Records(const DxfReadState* state) {
  std::vector<Record> out;
  DxfLockGuard lock(state->entityTable);
  for (int32_t i = 0; i < state->entityCount; ++i) {
    DxfEntity e;
    std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
    if (e.kind != kDxfPolyline) continue;
    const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
    Record r{
        e.payload.polyline.filled, e.payload.polyline.fillColour, head->flags, head->colour, {}};
    for (int32_t k = 0; k < head->vertexCount; ++k) {
      r.points.push_back(Pnt2d{head->vertices[k].position.x, head->vertices[k].position.y});
    }
    out.push_back(r);
  }
  return out;
}

double Area(const std::vector<Pnt2d>& p, size_t from, size_t to) {
  double twice = 0;
  for (size_t k = from; k < to; ++k) {
    const Pnt2d& a = p[k];
    const Pnt2d& b = p[k + 1 < to ? k + 1 : from];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

// A polyline path of the points (x, y, bulge).
std::string PolylinePath(const std::vector<std::vector<double>>& points, bool bulges) {
  std::string s = "92\n3\n72\n" + std::string(bulges ? "1" : "0") + "\n73\n1\n93\n" +
                  std::to_string(points.size()) + "\n";
  for (const auto& p : points) {
    s += "10\n" + std::to_string(p[0]) + "\n20\n" + std::to_string(p[1]) + "\n";
    if (bulges) s += "42\n" + std::to_string(p[2]) + "\n";
  }
  return s + "97\n1\n330\n2F\n";
}

TEST(ReadHatch, SolidFillWithAHoleIsOneFilledRecord) {
  // The outer square and its hole both run counter-clockwise in the file, the hole first.
  std::string hatch = Dxf({"0",  "HATCH", "8", "0",     "62", "1", "10", "0", "20", "0",
                           "30", "0",     "2", "SOLID", "70", "1", "71", "0", "91", "2"}) +
                      PolylinePath({{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}}, false) +
                      PolylinePath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false) +
                      Dxf({"75", "1", "76", "1", "98", "1", "10", "5", "20", "5"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
  EXPECT_EQ(state->entityCapacity, 1);
  std::vector<Record> records = Records(state.get());
  ASSERT_EQ(records.size(), 1u);
  const Record& r = records[0];
  EXPECT_EQ(r.filled, 1);
  EXPECT_EQ(r.fillColour, 0x0000FFu);
  EXPECT_EQ(r.colour, 0x0000FF);
  EXPECT_EQ(r.flags, 1);
  // The outer square, back to its start; the hole, back to its start; back to the outer.
  ASSERT_EQ(r.points.size(), 11u);
  EXPECT_EQ(r.points[0].x, 0.0);
  EXPECT_EQ(r.points[4].x, 0.0);
  EXPECT_EQ(r.points[5].x, 3.0);
  EXPECT_EQ(r.points[9].x, 3.0);
  EXPECT_EQ(r.points[10].x, 0.0);
  EXPECT_GT(Area(r.points, 0, 4), 0.0) << "the outer path runs counter-clockwise";
  EXPECT_LT(Area(r.points, 5, 9), 0.0) << "the hole runs clockwise";
  EXPECT_EQ(state->extMax.x, 10.0);
}

TEST(ReadHatch, PatternFillWithoutLinesEdgePathsAndBulgesOneHollowRecordEach) {
  // A pattern fill whose pattern has no line families is drawn as its outline.
  // Path 1: a line, a half circle bulging right to x = 15, a clockwise elliptic arc along
  // the top (down to y = 8), a line back. Path 2: a polyline path with a bulge.
  std::string edges = Dxf(
      {"92", "1",  "93", "4",  "72", "1",  "10", "0",  "20",  "0",   "11", "10", "21", "0",   "72",
       "2",  "10", "10", "20", "5",  "40", "5",  "50", "270", "51",  "90", "73", "1",  "72",  "3",
       "10", "5",  "20", "10", "11", "5",  "21", "0",  "40",  "0.4", "50", "0",  "51", "180", "73",
       "0",  "72", "1",  "10", "0",  "20", "10", "11", "0",   "21",  "0",  "97", "0"});
  std::string hatch = Dxf({"0", "HATCH", "62", "5", "2", "ANSI31", "70", "0", "91", "2"}) + edges +
                      PolylinePath({{20, 0, 1}, {24, 0, 0}, {24, 4, 0}}, true) +
                      Dxf({"75", "1", "76", "1", "52", "0",    "41", "1",  "77", "0",
                           "78", "0", "98", "0", "0",  "LINE", "10", "30", "11", "31"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
  EXPECT_EQ(state->entityCapacity, 3);
  std::vector<Record> records = Records(state.get());
  ASSERT_EQ(records.size(), 2u) << "and the LINE after it, in its own record kind";
  for (const Record& r : records) {
    EXPECT_EQ(r.filled, 0);
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(r.colour, 0xFF0000);
  }
  const std::vector<Pnt2d>& p = records[0].points;
  ASSERT_GT(p.size(), 20u);
  EXPECT_EQ(p[0].x, 0.0);
  EXPECT_EQ(p[1].x, 10.0);
  double right = 0, lowTop = 20;
  for (const Pnt2d& q : p) {
    if (q.x > 10) {
      EXPECT_NEAR(std::hypot(q.x - 10, q.y - 5), 5.0, 1e-9);
    }
    right = std::fmax(right, q.x);
    if (q.y > 7 && q.x > 0.5 && q.x < 9.5) lowTop = std::fmin(lowTop, q.y);
  }
  EXPECT_NEAR(right, 15.0, FlattenTolerance(10, 0, 15, 10));
  // A clockwise edge stores the complements of its angles: 0 to 180 is the lower half,
  // from (10, 10) over (5, 8) to (0, 10).
  EXPECT_NEAR(lowTop, 8.0, 0.01);
  EXPECT_EQ(p.back().x, 0.0);
  EXPECT_EQ(p.back().y, 10.0);
  // The bulge from (20, 0) to (24, 0): the half circle below, then the two corners.
  const std::vector<Pnt2d>& b = records[1].points;
  ASSERT_EQ(b.size(), static_cast<size_t>(MakeBulgeArc({20, 0}, {24, 0}, 1).chords + 2));
  EXPECT_NEAR(state->extMin.y, -2.0, FlattenTolerance(20, -2, 24, 0));
}

// Each path is one closed loop that runs on without a jump (no two points further apart
// than a chord of its curves may be, the closing edge included) and encloses the area of
// its shape: a clockwise edge drawn from its wrong end, or a half circle lost, shows in
// both.
TEST(ReadHatch, PathsRunOnAlongTheirEdges) {
  const double halfCircle = std::acos(-1.0) * 25 / 2;  // radius 5
  // The square (0, 0) to (10, 10) whose top edge is replaced by a notch from (10, 10)
  // down and back up to (0, 10): a clockwise arc or elliptic arc stores the complements of
  // its angles, 0 to 180 runs through the bottom.
  auto notched = [](const std::vector<const char*>& notch) {
    std::string s = Dxf({"92", "1", "93", "4", "72", "1",  "10", "0", "20", "0",  "11", "10",
                         "21", "0", "72", "1", "10", "10", "20", "0", "11", "10", "21", "10"});
    for (const char* line : notch) s += std::string(line) + "\n";
    return s + Dxf({"72", "1", "10", "0", "20", "10", "11", "0", "21", "0", "97", "0"});
  };
  struct Case {
    const char* name;
    std::string path;
    double area;
  } cases[] = {
      {"clockwise arc edge",
       notched({"72", "2", "10", "5", "20", "10", "40", "5", "50", "0", "51", "180", "73", "0"}),
       100 - halfCircle},
      {"clockwise elliptic arc edge",
       notched({"72", "3", "10", "5", "20", "10", "11", "5", "21", "0", "40", "0.4", "50", "0",
                "51", "180", "73", "0"}),
       100 - halfCircle * 0.4},
      {"counter-clockwise arc edge, the notch as a bump",
       notched({"72", "2", "10", "5", "20", "10", "40", "5", "50", "0", "51", "180", "73", "1"}),
       100 + halfCircle},
      {"a circle of two vertices with bulge 1", PolylinePath({{0, 0, 1}, {10, 0, 1}}, true),
       2 * halfCircle},
      {"a half circle closed by its chord", PolylinePath({{0, 0, 1}, {10, 0, 0}}, true),
       halfCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Entities(Dxf({"0", "HATCH", "70", "0", "91", "1"}) + c.path +
                                                Dxf({"75", "1", "78", "0", "98", "0"}))),
              1);
    std::vector<Record> records = Records(state.get());
    ASSERT_EQ(records.size(), 1u);
    const std::vector<Pnt2d>& p = records[0].points;
    ASSERT_GT(p.size(), 3u);
    double widest = 0;
    for (size_t k = 0; k < p.size(); ++k) {
      const Pnt2d& a = p[k];
      const Pnt2d& b = p[(k + 1) % p.size()];
      widest = std::fmax(widest, std::hypot(b.x - a.x, b.y - a.y));
    }
    EXPECT_LE(widest, 10.0 + 1e-9) << "no jump beyond the square's own sides";
    EXPECT_NEAR(std::fabs(Area(p, 0, p.size())), c.area, 0.2);  // chords cut a little off
  }
}

// A solid fill whose one edge path holds several contours (a letter with its counter
// beside another letter) fills each contour, not the gaps between them.
TEST(ReadHatch, SolidFillSplitsAnEdgePathIntoItsContours) {
  auto square = [](double x0, double y0, double x1, double y1, bool clockwise) {
    std::vector<Pnt2d> c = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise) std::swap(c[1], c[3]);
    std::string s;
    for (size_t k = 0; k < c.size(); ++k) {
      const Pnt2d& a = c[k];
      const Pnt2d& b = c[(k + 1) % c.size()];
      s += "72\n1\n10\n" + std::to_string(a.x) + "\n20\n" + std::to_string(a.y) + "\n11\n" +
           std::to_string(b.x) + "\n21\n" + std::to_string(b.y) + "\n";
    }
    return s;
  };
  std::string hatch = Dxf({"0", "HATCH", "62", "2", "70", "1", "91", "1", "92", "1", "93", "12"}) +
                      square(0, 0, 10, 10, false) + square(3, 3, 7, 7, true) +
                      square(20, 0, 30, 10, false) + Dxf({"97", "0", "75", "1", "98", "0"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
  std::vector<Record> records = Records(state.get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].filled, 1);
  const std::vector<Pnt2d>& p = records[0].points;
  struct Probe {
    Pnt2d at;
    bool filled;
  } probes[] = {
      {{1, 1}, true}, {{5, 5}, false}, {{15, 5}, false}, {{25, 5}, true}, {{15, 9.9}, false}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(InsideEvenOdd(p, probe.at), probe.filled) << probe.at.x << ", " << probe.at.y;
  }
}

// A dash from a to b, or a dot (a equal to b).
struct Piece {
  Pnt2d a;
  Pnt2d b;
};

// The LINE and POINT records of a read drawing, as pieces.
std::vector<Piece> Pieces(const DxfReadState* state) {
  std::vector<Piece> out;
  DxfLockGuard lock(state->entityTable);
  for (int32_t i = 0; i < state->entityCount; ++i) {
    DxfEntity e;
    std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
    if (e.kind == kDxfLine) {
      Pnt3d s = LoadPnt3d(PayloadAt(&e, offsetof(DxfLinePayload, start)));
      Pnt3d t = LoadPnt3d(PayloadAt(&e, offsetof(DxfLinePayload, end)));
      out.push_back(Piece{{s.x, s.y}, {t.x, t.y}});
    } else if (e.kind == kDxfPoint) {
      Pnt3d p = LoadPnt3d(PayloadAt(&e, offsetof(DxfPointPayload, position)));
      out.push_back(Piece{{p.x, p.y}, {p.x, p.y}});
    }
  }
  return out;
}

bool Near(Pnt2d p, Pnt2d q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-6; }

// Pattern fills against another program (tests/data/ezdxf/make_patterns.py): ANSI31 around
// a hole; two families, one dashed with dots, turned and scaled as the HATCH says, around
// a hole with an island in it; the same in a turned and scaled block. The records are the
// pieces of ezdxf's own hatching, each once, and the count pass knew their number.
TEST(ReadHatch, PatternPiecesAreThoseEzdxfDraws) {
  const std::string base = std::string(GVZ_TEST_DATA) + "/ezdxf/patterns_r2000";
  std::istringstream lines(ReadFileBytes(base + ".expected"));
  std::string word;
  size_t count = 0;
  lines >> word >> count;
  ASSERT_EQ(word, "COUNT");
  std::vector<Piece> expected;
  Piece p;
  while (lines >> word >> p.a.x >> p.a.y >> p.b.x >> p.b.y) expected.push_back(p);
  ASSERT_EQ(expected.size(), count);

  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), ReadFileBytes(base + ".dxf")), 1) << GetErrorStatus();
  EXPECT_EQ(state->entityCapacity, static_cast<int32_t>(count));
  std::vector<Piece> got = Pieces(state.get());
  ASSERT_EQ(got.size(), count);
  std::vector<bool> taken(got.size(), false);
  for (const Piece& want : expected) {
    size_t k = 0;
    while (k < got.size() && (taken[k] || !((Near(got[k].a, want.a) && Near(got[k].b, want.b)) ||
                                            (Near(got[k].a, want.b) && Near(got[k].b, want.a))))) {
      ++k;
    }
    EXPECT_LT(k, got.size()) << "no record for the piece from (" << want.a.x << ", " << want.a.y
                             << ") to (" << want.b.x << ", " << want.b.y << ")";
    if (k < got.size()) taken[k] = true;
  }
}

// A pattern too dense to draw (more pieces than kPatternMaxPieces, lines crossing the
// paths more than twice as often, or every line on one) is drawn as its outline, one
// record per path, the first marked; a pattern whose lines miss the paths draws nothing.
// The count pass knows each.
TEST(ReadHatch, PatternsTooDenseAreDrawnAsTheirOutline) {
  struct Case {
    const char* name;
    std::vector<const char*> family;  // 53, 43, 44, 45, 46, 79 and the dashes
    int outline;
    size_t pieces;
  } cases[] = {
      {"lines 0.0001 apart",
       {"53", "0", "43", "0", "44", "0", "45", "0", "46", "0.0001", "79", "0"},
       1,
       0},
      {"dashes of 0.001",
       {"53", "0", "43", "0", "44", "0", "45", "0", "46", "1", "79", "2", "49", "0.001", "49",
        "-0.001"},
       1,
       0},
      {"no offset", {"53", "30", "43", "0", "44", "0", "45", "0", "46", "0", "79", "0"}, 1, 0},
      {"an offset along the lines",
       {"53", "45", "43", "0", "44", "0", "45", "1", "46", "1", "79", "0"},
       1,
       0},
      {"lines 1000 apart, all missing",
       {"53", "0", "43", "0", "44", "500", "45", "0", "46", "1000", "79", "0"},
       0,
       0},
      {"gaps alone draw nothing",
       {"53", "0", "43", "0", "44", "0.5", "45", "0", "46", "1", "79", "1", "49", "-1"},
       0,
       0},
      {"lines 1 apart: 4 whole, 6 around the hole",
       {"53", "0", "43", "0", "44", "0.5", "45", "0", "46", "1", "79", "0"},
       0,
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string hatch = Dxf({"0", "HATCH", "70", "0", "91", "2"}) +
                        PolylinePath({{0, 0, 0}, {100, 0, 0}, {100, 10, 0}, {0, 10, 0}}, false) +
                        PolylinePath({{40, 2, 0}, {60, 2, 0}, {60, 8, 0}}, false) +
                        Dxf({"75", "0", "76", "1", "52", "0", "41", "1", "77", "0", "78", "1"});
    for (const char* line : c.family) hatch += std::string(line) + "\n";
    hatch += Dxf({"98", "0"});
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
    EXPECT_EQ(state->entityCapacity, state->entityCount);
    std::vector<Record> outline = Records(state.get());
    ASSERT_EQ(outline.size(), c.outline ? 2u : 0u);
    EXPECT_EQ(Pieces(state.get()).size(), c.pieces);
    if (c.outline) {
      DxfLockGuard lock(state->entityTable);
      const auto* table = static_cast<const DxfEntity*>(lock.get());
      EXPECT_EQ(+table[0].payload.polyline.patternOutline, 1);
      EXPECT_EQ(+table[1].payload.polyline.patternOutline, 0);
    }
  }
}

TEST(ReadHatch, SplineEdgesAndTheCountInBlocks) {
  // A spline edge (a rational quadratic: the quarter circle from (10, 0) to (0, 10)) closed
  // by two lines; the hatch stands in a block inserted twice, with two that draw little.
  std::string w = std::to_string(std::sqrt(0.5));
  std::string spline = Dxf({"0",  "HATCH", "70", "0", "91", "1",  "92", "0",  "93", "3", "72", "4",
                            "94", "2",     "73", "1", "74", "0",  "95", "6",  "96", "3", "40", "0",
                            "40", "0",     "40", "0", "40", "1",  "40", "1",  "40", "1", "10", "10",
                            "20", "0",     "42", "1", "10", "10", "20", "10", "42"}) +
                       w + "\n" +
                       Dxf({"10", "0",  "20", "10", "42", "1", "97", "0", "72", "1", "10", "0",
                            "20", "10", "11", "0",  "21", "0", "72", "1", "10", "0", "20", "0",
                            "11", "10", "21", "0",  "97", "0", "75", "0", "98", "0"});
  // A solid fill without paths draws nothing; a count of paths beyond the data counts
  // only the paths there.
  std::string empty = Dxf({"0", "HATCH", "70", "1", "91", "0", "98", "0"}) +
                      Dxf({"0", "HATCH", "70", "0", "91", "1000000", "92", "2", "93", "0"});
  std::string drawing =
      Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "H", "10", "0", "20", "0"}) + spline +
      empty + Dxf({"0",  "ENDBLK", "0",  "ENDSEC", "0",  "SECTION", "2", "ENTITIES", "0", "INSERT",
                   "2",  "H",      "10", "0",      "20", "0",       "0", "INSERT",   "2", "H",
                   "10", "100",    "20", "0",      "0",  "ENDSEC",  "0", "EOF"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), drawing), 1);
  EXPECT_EQ(state->entityCapacity, 4);
  std::vector<Record> records = Records(state.get());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[1].points.empty());
  const std::vector<Pnt2d>& p = records[2].points;
  ASSERT_GT(p.size(), 10u);
  EXPECT_NEAR(p[0].x, 110.0, 1e-9);
  for (size_t k = 0; k + 1 < p.size(); ++k) {
    EXPECT_NEAR(std::hypot(p[k].x - 100, p[k].y), 10.0, 1e-5) << k;  // weights as written
  }
  EXPECT_EQ(p.back().x, 100.0);
  EXPECT_EQ(p.back().y, 0.0);
}

TEST(ReadHatch, IntegerGroupsBeyondInt32AreSaturated) {
  // A path type, an edge type and a spline degree far beyond int32 (read as reals first):
  // each is taken as the nearest int32, as an integer group is anywhere, not converted
  // out of range. The edge of unknown type draws nothing; the line after it is kept.
  std::string drawing = Entities(Dxf({"0",  "HATCH",
                                      "70", "0",
                                      "91", "2",
                                      "92", "-21474836480",
                                      "93", "2",
                                      "72", "-21474836480",
                                      "72", "1",
                                      "10", "0",
                                      "20", "0",
                                      "11", "5",
                                      "21", "5",
                                      "97", "0",
                                      "92", "21474836480",
                                      "93", "1",
                                      "72", "4",
                                      "94", "99999999999",
                                      "73", "0",
                                      "74", "0",
                                      "95", "0",
                                      "96", "0",
                                      "97", "0",
                                      "75", "0",
                                      "98", "0"}));
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), drawing), 1);
  std::vector<Record> records = Records(state.get());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].points.front().x, 0.0);
  EXPECT_EQ(records[0].points.back().x, 5.0);
}

// Edge and polyline paths as their groups give them: each case a HATCH drawn as its
// outline (a pattern fill without lines) or filled, and what its record must show.
TEST(ReadHatch, EdgesAndPathsAsTheirGroupsGiveThem) {
  const std::string outline = "70\n0\n91\n1\n92\n1\n";
  const std::string solid = "70\n1\n91\n1\n92\n1\n";
  const std::string tail = Dxf({"97", "0", "75", "1", "76", "1", "98", "0"});
  auto line = [](double x1, double y1, double x2, double y2) {
    return "72\n1\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
           std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
  };
  const std::string w = std::to_string(std::sqrt(0.5));
  using Check = std::function<void(const std::vector<Record>&)>;
  auto allPoints = [](std::function<bool(Pnt2d)> ok) {
    return Check([ok](const std::vector<Record>& r) {
      ASSERT_EQ(r.size(), 1u);
      ASSERT_GT(r[0].points.size(), 4u);
      for (const Pnt2d& p : r[0].points) EXPECT_TRUE(ok(p)) << p.x << ", " << p.y;
    });
  };
  struct Case {
    const char* name;
    std::string groups;  // after "0"/"HATCH"
    Check check;
  } cases[] = {
      // Clockwise from 270 degrees to 180 (stored mirrored as 90 and 180): the third
      // quadrant.
      {"a clockwise arc edge",
       outline + "93\n3\n" +
           Dxf({"72", "2", "10", "0", "20", "0", "40", "10", "50", "90", "51", "180", "73", "0"}) +
           line(-10, 0, 0, 0) + line(0, 0, 0, -10) + tail,
       allPoints([](Pnt2d p) { return p.x <= 1e-9 && p.y <= 1e-9; })},
      {"an arc edge without its direction runs counter-clockwise",
       outline + "93\n3\n" +
           Dxf({"72", "2", "10", "0", "20", "0", "40", "10", "50", "0", "51", "90"}) +
           line(0, 10, 0, 0) + line(0, 0, 10, 0) + tail,
       allPoints([](Pnt2d p) { return p.x >= -1e-9 && p.y >= -1e-9; })},
      // From the ray at 45 degrees to the minor axis: the angles are directions, not the
      // ellipse's parameters.
      {"an elliptic arc edge between angles",
       outline + "93\n3\n" +
           Dxf({"72", "3", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "50", "45",
                "51", "90", "73", "1"}) +
           line(0, 5, 0, 0) + line(0, 0, std::sqrt(20.0), std::sqrt(20.0)) + tail,
       allPoints([](Pnt2d p) { return p.y >= p.x - 1e-6; })},
      // The quarter circle of a rational spline whose end points give no weight (1).
      {"a rational spline edge with some weights",
       outline + "93\n3\n" +
           Dxf({"72", "4",  "94", "2",  "73", "1",  "74", "0",  "95", "6",  "96",
                "3",  "40", "0",  "40", "0",  "40", "0",  "40", "1",  "40", "1",
                "40", "1",  "10", "10", "20", "0",  "10", "10", "20", "10", "42"}) +
           w + "\n" + Dxf({"10", "0", "20", "10"}) + line(0, 10, 0, 0) + line(0, 0, 10, 0) + tail,
       allPoints([](Pnt2d p) {
         const double r = std::hypot(p.x, p.y);
         return r < 1e-9 || std::fabs(r - 10.0) < 1e-5;
       })},
      // Tangents after a spline edge's control points are passed over: the edges after it
      // are drawn.
      {"a spline edge with tangents, then lines",
       outline + "93\n3\n" +
           Dxf({"72", "4", "94", "3", "73", "0", "74", "0", "95", "8", "96", "4", "40", "0",
                "40", "0", "40", "0", "40", "0", "40", "1", "40", "1", "40", "1", "40", "1",
                "10", "0", "20", "0", "10", "3", "20", "3", "10", "6", "20", "3", "10", "10",
                "20", "0", "97", "0", "12", "1", "22", "1", "13", "1", "23", "-1"}) +
           line(10, 0, 5, -5) + line(5, -5, 0, 0) + tail,
       [](const std::vector<Record>& r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0].points.back().x, 5.0);
         EXPECT_EQ(r[0].points.back().y, -5.0);
       }},
      // More control points announced than the data holds (their scratch block's size would
      // wrap to 8 bytes): the spline draws nothing, and the load goes on.
      {"a spline edge announcing 178956971 control points",
       outline + "93\n3\n" + Dxf({"72", "4",         "94", "1", "73", "0", "74", "0", "95", "0",
                                  "96", "178956971", "10", "0", "20", "0", "10", "1", "20", "1"}) +
           line(0, 0, 10, 0) + line(10, 0, 0, 10) + tail,
       [](const std::vector<Record>& r) { EXPECT_EQ(r.size(), 1u); }},
      // Edges that leave a gap (not a contour closed on itself) stay one contour: the
      // filled record is that contour, back to its first point.
      {"a gap between edges of a solid fill",
       solid + "93\n4\n" + line(0, 0, 10, 0) + line(10, 1, 10, 10) + line(10, 10, 0, 10) +
           line(0, 10, 0, 0) + tail,
       [](const std::vector<Record>& r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0].points.size(), 6u);
       }},
      // A thin clockwise triangle whose closing edge outweighs the others about the origin:
      // its fill runs counter-clockwise all the same.
      {"a clockwise contour far from the origin",
       "70\n1\n91\n1\n" + PolylinePath({{100, 0, 0}, {50, 49, 0}, {0, 100, 0}}, false) +
           Dxf({"75", "1", "76", "1", "98", "0"}),
       [](const std::vector<Record>& r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_GT(Area(r[0].points, 0, r[0].points.size()), 0.0);
       }},
      // Group 91 bounds the paths: a second path beyond it is not drawn.
      {"more paths than announced",
       outline + "93\n3\n" + line(0, 0, 10, 0) + line(10, 0, 0, 10) + line(0, 10, 0, 0) +
           "97\n0\n92\n1\n93\n3\n" + line(20, 0, 30, 0) + line(30, 0, 20, 10) +
           line(20, 10, 20, 0) + tail,
       [](const std::vector<Record>& r) { EXPECT_EQ(r.size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Entities("0\nHATCH\n" + c.groups)), 1);
    EXPECT_EQ(state->entityCapacity, state->entityCount);
    c.check(Records(state.get()));
  }
}

// Two dashed families over a square at elevation 2, worked out by hand: each line's dashes
// start at its own point (the second family's lines are offset along themselves by 2), each
// family has its own dashes, a count of families beyond those given draws the given ones,
// and the extents take in the boundary.
TEST(ReadHatch, PatternLinesDashedFromTheirOwnPoints) {
  std::string hatch = Dxf({"0", "HATCH", "30", "2", "70", "0", "91", "1"}) +
                      PolylinePath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false) +
                      Dxf({"75", "1", "76", "1",  "52", "0",   "41", "1",   "77", "0", "78", "3",
                           "53", "0", "43", "0",  "44", "0.5", "45", "0",   "46", "5", "79", "2",
                           "49", "4", "49", "-1", "53", "90",  "43", "0.5", "44", "0", "45", "-5",
                           "46", "2", "79", "2",  "49", "3",   "49", "-2",  "98", "0"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
  EXPECT_EQ(state->entityCapacity, state->entityCount);
  const std::vector<Piece> expected = {
      {{0, 0.5}, {4, 0.5}}, {{5, 0.5}, {9, 0.5}}, {{0, 5.5}, {4, 5.5}},
      {{5, 5.5}, {9, 5.5}}, {{0.5, 0}, {0.5, 3}}, {{0.5, 5}, {0.5, 8}},
      {{5.5, 0}, {5.5, 1}}, {{5.5, 3}, {5.5, 6}}, {{5.5, 8}, {5.5, 10}},
  };
  std::vector<Piece> got = Pieces(state.get());
  ASSERT_EQ(got.size(), expected.size());
  for (const Piece& want : expected) {
    bool found = false;
    for (const Piece& p : got) {
      found |= (Near(p.a, want.a) && Near(p.b, want.b)) || (Near(p.a, want.b) && Near(p.b, want.a));
    }
    EXPECT_TRUE(found) << "(" << want.a.x << ", " << want.a.y << ") to (" << want.b.x << ", "
                       << want.b.y << ")";
  }
  {
    DxfLockGuard lock(state->entityTable);
    for (int32_t i = 0; i < state->entityCount; ++i) {
      DxfEntity e;
      std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
      EXPECT_EQ(LoadPnt3d(PayloadAt(&e, offsetof(DxfLinePayload, start))).z, 2.0) << i;
    }
  }
  EXPECT_EQ(state->extMin.x, 0.0);
  EXPECT_EQ(state->extMin.y, 0.0);
  EXPECT_EQ(state->extMax.x, 10.0);
  EXPECT_EQ(state->extMax.y, 10.0);
}

// The bound on a pattern's pieces is exact: two lines of half-unit dashes whose pieces come
// to the bound are drawn, one piece more is the outline.
TEST(ReadHatch, ThePatternsBoundOnPiecesIsExact) {
  struct Case {
    double right;  // x of the boundary's right side at y = 0 ...
    double top;    // ... and at y = 2
    size_t pieces;
  } cases[] = {{10001, 9998, 20000}, {10000.75, 9998.75, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    std::string hatch =
        Dxf({"0", "HATCH", "70", "0", "91", "1"}) +
        PolylinePath({{0, 0, 0}, {c.right, 0, 0}, {c.top, 2, 0}, {0, 2, 0}}, false) +
        Dxf({"75", "1", "76", "1", "52", "0",   "41", "1",    "77", "0",
             "78", "1", "53", "0", "43", "0",   "44", "0.5",  "45", "0",
             "46", "1", "79", "2", "49", "0.5", "49", "-0.5", "98", "0"});
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Entities(hatch)), 1);
    EXPECT_EQ(state->entityCapacity, state->entityCount);
    EXPECT_EQ(Pieces(state.get()).size(), c.pieces);
    EXPECT_EQ(Records(state.get()).size(), c.pieces == 0 ? 1u : 0u);
  }
}

}  // namespace
