// Wide polylines: the widths as read into the polyline block (LWPOLYLINE 40, 41 and 43;
// POLYLINE vertices and their defaults; tapering along arcs; scaled with an INSERT), the
// band that the image draws of them, and the polyline that a save writes back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/DxfPlugin.h"
#include "tests/support/DrawingRecords.h"
#include "tests/support/TestSupport.h"

namespace {

struct Widths {
  double start;
  double end;
};

// The widths of the vertex records of the first record of a read drawing.
std::vector<Widths> WidthsOf(const DxfReadState* state) {
  Entities e(state);
  const auto* head = static_cast<const DxfPolylineHead*>(e.at(0).attachData);
  std::vector<Widths> w;
  for (int32_t i = 0; i < head->vertexCount; ++i) {
    w.push_back(Widths{head->vertices[i].startWidth, head->vertices[i].endWidth});
  }
  return w;
}

TEST(PolylineWidths, AsReadIntoTheBlock) {
  struct Case {
    const char* name;
    std::string entities;
    std::vector<Widths> widths;
  } cases[] = {
      {"LWPOLYLINE: 43 for every vertex",
       Dxf({"0", "LWPOLYLINE", "43", "2", "10", "0", "20", "0", "10", "5", "20", "0"}),
       {{2, 2}, {2, 2}}},
      {"LWPOLYLINE: a vertex's own widths, 43 then not used",
       Dxf({"0", "LWPOLYLINE", "43", "2", "10", "0", "20", "0", "40", "1", "41", "3", "10", "5",
            "20", "0"}),
       {{1, 3}, {0, 0}}},
      {"POLYLINE: vertices without widths take the defaults",
       Dxf({"0", "POLYLINE", "40",     "0.5", "41", "0.75", "0", "VERTEX", "10", "0", "20",
            "0", "0",        "VERTEX", "10",  "5",  "20",   "0", "41",     "2",  "0", "SEQEND"}),
       {{0.5, 0.75}, {0.5, 2}}},
      {"a 3D POLYLINE keeps what its vertices say",
       Dxf({"0",  "POLYLINE", "70", "8",      "40", "0.5", "0",  "VERTEX", "70", "32",
            "10", "0",        "0",  "VERTEX", "70", "32",  "10", "5",      "0",  "SEQEND"}),
       {{0, 0}, {0, 0}}},
      {"scaled by 3 with the INSERT that places it",
       Dxf({"0", "INSERT", "2", "W", "41", "3", "42", "3"}),
       {{3, 6}, {0, 0}}},
  };
  const std::string block = Block(
      "W", 0, 0,
      Dxf({"0", "LWPOLYLINE", "10", "0", "20", "0", "40", "1", "41", "2", "10", "1", "20", "0"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(block, c.entities)), 1);
    std::vector<Widths> w = WidthsOf(state.get());
    ASSERT_EQ(w.size(), c.widths.size());
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].start, c.widths[i].start) << i;
      EXPECT_EQ(w[i].end, c.widths[i].end) << i;
    }
  }
}

TEST(PolylineWidths, ATaperAlongAnArcTapersAlongItsChords) {
  // A half circle from (0, 0) to (10, 0), 0 wide at its start and 4 at its end.
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(), Drawing("", Dxf({"0", "LWPOLYLINE", "10", "0", "20", "0", "42", "1",
                                                "40", "0", "41", "4", "10", "10", "20", "0"}))),
      1);
  std::vector<Widths> w = WidthsOf(state.get());
  ASSERT_GT(w.size(), 10u);
  EXPECT_EQ(w[0].start, 0.0);
  EXPECT_EQ(w[w.size() - 2].end, 4.0);
  for (size_t i = 0; i + 2 < w.size(); ++i) {
    EXPECT_NEAR(w[i].end, w[i + 1].start, 1e-12) << i;
    EXPECT_GT(w[i].end, w[i].start) << i;
  }
}

// Loads the drawing through the export; the image is freed when the holder goes.
class LoadedImage {
 public:
  explicit LoadedImage(const std::string& dxf) : file_(dxf) {
    handle_ = _GVDxfFileLoad(file_.path(), 800, 600, 0, 0, 0, 0);
    if (handle_ != nullptr) header_ = static_cast<VectImageHeader*>(GlobalLock(handle_));
  }
  ~LoadedImage() {
    if (handle_ == nullptr) return;
    GlobalUnlock(handle_);
    _GVFreeVectImage(handle_);
  }
  HGLOBAL handle() const { return handle_; }
  const MetaBlock& record(int32_t i) const { return *MetaBlockAt(header_, i); }
  std::vector<Pnt2d> Points(int32_t i) const {
    const MetaBlock& r = record(i);
    const auto* p = r.paraMem != nullptr ? static_cast<const Pnt3d*>(r.paraMem) : r.points;
    std::vector<Pnt2d> out;
    for (int32_t k = 0; k < r.pointCount; ++k) out.push_back(Pnt2d{p[k].x, p[k].y});
    return out;
  }

 private:
  TempFile file_;
  HGLOBAL handle_ = nullptr;
  VectImageHeader* header_ = nullptr;
};

// The area that a polygon covers by the even-odd rule, sampled on a grid of `step` over
// the box.
double EvenOddArea(const std::vector<Pnt2d>& p, double x0, double y0, double x1, double y1,
                   double step) {
  double area = 0;
  for (double y = y0 + step / 2; y < y1; y += step) {
    for (double x = x0 + step / 2; x < x1; x += step) {
      if (InsideEvenOdd(p, Pnt2d{x, y})) area += step * step;
    }
  }
  return area;
}

// The record of a wide polyline is the filled outline of its band, in its colour; the
// band is as wide as the widths say, mitred at corners, a ring when closed.
TEST(PolylineWidths, TheImageDrawsTheBand) {
  struct Case {
    const char* name;
    std::string entity;
    double area;
  } cases[] = {
      {"a straight segment 2 wide",
       Dxf({"0", "LWPOLYLINE", "62", "1", "43", "2", "10", "0", "20", "0", "10", "10", "20", "0"}),
       20},
      {"a corner, mitred",
       Dxf({"0", "LWPOLYLINE", "62", "1", "43", "2", "10", "0", "20", "0", "10", "10", "20", "0",
            "10", "10", "20", "10"}),
       40},
      {"tapered from 0 to 4",
       Dxf({"0", "LWPOLYLINE", "62", "1", "10", "0", "20", "0", "40", "0", "41", "4", "10", "10",
            "20", "0"}),
       20},
      {"a closed square of width 2: a ring",
       Dxf({"0",  "POLYLINE", "62", "1",  "70", "1",      "40", "2",  "41", "2",  "0", "VERTEX",
            "10", "0",        "20", "0",  "0",  "VERTEX", "10", "10", "20", "0",  "0", "VERTEX",
            "10", "10",       "20", "10", "0",  "VERTEX", "10", "0",  "20", "10", "0", "SEQEND"}),
       144 - 64},
      {"a half circle tapered from 0 to 2",
       Dxf({"0", "LWPOLYLINE", "62", "1", "10", "0", "20", "0", "42", "1", "40", "0", "41", "2",
            "10", "10", "20", "0"}),
       5 * std::acos(-1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedImage image(Drawing("", c.entity + Dxf({"0", "POINT", "10", "-3", "20", "-8", "0",
                                                  "POINT", "10", "13", "20", "13"})));
    ASSERT_NE(image.handle(), nullptr) << GetErrorStatus();
    const MetaBlock& r = image.record(0);
    EXPECT_EQ(r.drawKind, kEmrPolygon);
    EXPECT_EQ(r.drawInfo.brush.style, kBrushSolid);
    EXPECT_EQ(r.drawInfo.brush.colour, 0x0000FFu);
    EXPECT_EQ(r.drawInfo.pen.style, kPenSolid);
    EXPECT_EQ(r.drawInfo.pen.colour, 0x0000FFu);
    EXPECT_NEAR(EvenOddArea(image.Points(0), -3, -8, 13, 13, 0.05), c.area, c.area * 0.01);
  }
}

// A save writes a wide polyline back as the polyline it was, widths and all, not its band:
// the saved drawing loads to the same band.
TEST(PolylineWidths, ASaveWritesThePolylineNotItsBand) {
  const std::string dxf = Drawing("", Dxf({"0", "LWPOLYLINE", "43", "2", "10", "0", "20", "0", "10",
                                           "10", "20", "0", "10", "10", "20", "10"}));
  LoadedImage first(dxf);
  ASSERT_NE(first.handle(), nullptr);
  const std::string out = TempPath(".dxf");
  ASSERT_EQ(_GVDxfFileSave(out.c_str(), first.handle(), 0, 0, 0, 0), 1);
  const std::string saved = ReadFileBytes(out);
  std::remove(out.c_str());
  size_t vertices = 0;
  for (size_t at = saved.find("VERTEX"); at != std::string::npos;
       at = saved.find("VERTEX", at + 1)) {
    ++vertices;
  }
  EXPECT_EQ(vertices, 3u);
  EXPECT_NE(saved.find(" 10\r\n10.000000\r\n 20\r\n10.000000\r\n"), std::string::npos);
  EXPECT_NE(saved.find(" 40\r\n2.000000\r\n 41\r\n2.000000\r\n"), std::string::npos);
  LoadedImage second(saved);
  ASSERT_NE(second.handle(), nullptr);
  EXPECT_EQ(second.Points(0).size(), first.Points(0).size());
  for (size_t k = 0; k < first.Points(0).size(); ++k) {
    EXPECT_EQ(second.Points(0)[k].x, first.Points(0)[k].x) << k;
    EXPECT_EQ(second.Points(0)[k].y, first.Points(0)[k].y) << k;
  }
}

// The drawing of tests/data/fills/make_fills.py, as another program writes them: the solid
// HATCH of several contours is one filled polygon without outline, the four wide polylines
// filled bands, the three LEADERs with arrows each a polyline and a SOLID.
TEST(PolylineWidths, AnotherProgramsDrawingOfFills) {
  LoadedImage image(ReadFileBytes(std::string(GVZ_TEST_DATA) + "/fills/fills_r2000.dxf"));
  ASSERT_NE(image.handle(), nullptr) << GetErrorStatus();
  int fills = 0, bands = 0, lines = 0, arrows = 0;
  for (int32_t i = 0; i < 12; ++i) {
    const MetaBlock& r = image.record(i);
    const bool filled = r.drawInfo.brush.style == kBrushSolid;
    if (r.blockType == kMetaSolid) ++arrows;
    if (r.blockType != kMetaPolyline) continue;
    if (filled && r.drawInfo.pen.style == kPenNull) ++fills;
    if (filled && r.drawInfo.pen.style == kPenSolid) ++bands;
    if (!filled) ++lines;
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(bands, 4);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(arrows, 3);
}

// What ezdxf draws of the drawing of tests/data/fills/make_fills.py (fills_r2000.expected).
struct EzdxfFills {
  std::vector<std::vector<Pnt2d>> contours;            // of the HATCH
  std::vector<std::vector<std::vector<Pnt2d>>> bands;  // polygons of each wide polyline
  std::vector<std::vector<Pnt2d>> arrows;              // three corners each
};

EzdxfFills ReadEzdxfFills(const std::string& path) {
  EzdxfFills out;
  std::istringstream lines(ReadFileBytes(path));
  std::string line;
  auto points = [](std::istringstream& fields, size_t n) {
    std::vector<Pnt2d> p(n);
    for (Pnt2d& q : p) fields >> q.x >> q.y;
    return p;
  };
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string word;
    size_t n = 0, k = 0;
    fields >> word;
    if (word == "CONTOUR") {
      fields >> n;
      out.contours.push_back(points(fields, n));
    } else if (word == "BAND") {
      fields >> k >> n;
      if (out.bands.size() <= k) out.bands.resize(k + 1);
      out.bands[k].push_back(points(fields, n));
    } else if (word == "ARROW") {
      out.arrows.push_back(points(fields, 3));
    }
  }
  return out;
}

double EdgeDistance(const std::vector<Pnt2d>& polygon, Pnt2d p) {
  double best = INFINITY;
  for (size_t k = 0, j = polygon.size() - 1; k < polygon.size(); j = k++) {
    const Pnt2d a = polygon[j], b = polygon[k];
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

// Samples a grid of `step` over the box of both shapes: where a point lies more than
// `margin` from every edge (both flatten their arcs their own way) and away from `skip`,
// it must be inside `ours` (by the even-odd rule) exactly when it is inside `theirs` (by
// the even-odd rule over all its polygons, or inside any one of them when `anyOf`).
// Returns the points that are not, and the number of points inside.
std::vector<Pnt2d> CoverDiffers(const std::vector<Pnt2d>& ours,
                                const std::vector<std::vector<Pnt2d>>& theirs, bool anyOf,
                                const std::vector<Pnt2d>& skip, double skipRadius,
                                int* insideCount) {
  const double step = 0.1, margin = 0.02;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  std::vector<std::vector<Pnt2d>> all = theirs;
  all.push_back(ours);
  for (const auto& polygon : all) {
    for (const Pnt2d& p : polygon) {
      x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
      x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
    }
  }
  std::vector<Pnt2d> differs;
  *insideCount = 0;
  for (double y = y0 - 0.5; y < y1 + 0.5; y += step) {
    for (double x = x0 - 0.5; x < x1 + 0.5; x += step) {
      const Pnt2d p{x, y};
      int crossings = 0;
      for (const auto& polygon : theirs) crossings += InsideEvenOdd(polygon, p) ? 1 : 0;
      const bool want = anyOf ? crossings > 0 : crossings % 2 == 1;
      const bool got = InsideEvenOdd(ours, p);
      *insideCount += got ? 1 : 0;
      if (got == want) continue;
      bool nearEdge = false;
      for (const auto& polygon : all) nearEdge = nearEdge || EdgeDistance(polygon, p) <= margin;
      for (const Pnt2d& q : skip)
        nearEdge = nearEdge || std::hypot(p.x - q.x, p.y - q.y) < skipRadius;
      if (!nearEdge) differs.push_back(p);
    }
  }
  return differs;
}

// The same drawing against what ezdxf draws of it: the solid HATCH covers what ezdxf's
// contours of its edge path cover by the even-odd rule (the square's hole open, nothing
// between the contours), each band what ezdxf's drawing add-on fills for it (but where an
// arc meets the next segment, which ezdxf leaves unjoined and CAD programs join), and each
// arrow head has ezdxf's tip, axis and length (in the scaled block, scaled with it) and a
// base a third of its length, as CAD programs' closed filled arrow is (ezdxf's base is
// 1.4 % narrower: the sine of the half angle where its tangent is meant).
TEST(PolylineWidths, FillsCoverWhatEzdxfDraws) {
  const std::string base = std::string(GVZ_TEST_DATA) + "/fills/fills_r2000";
  const EzdxfFills ezdxf = ReadEzdxfFills(base + ".expected");
  ASSERT_EQ(ezdxf.contours.size(), 4u);
  ASSERT_EQ(ezdxf.bands.size(), 4u);
  ASSERT_EQ(ezdxf.arrows.size(), 3u);
  LoadedImage image(ReadFileBytes(base + ".dxf"));
  ASSERT_NE(image.handle(), nullptr) << GetErrorStatus();
  std::vector<int32_t> fills, bands, arrows;
  for (int32_t i = 0; i < 12; ++i) {
    const MetaBlock& r = image.record(i);
    if (r.blockType == kMetaSolid) arrows.push_back(i);
    if (r.blockType != kMetaPolyline || r.drawInfo.brush.style != kBrushSolid) continue;
    (r.drawInfo.pen.style == kPenNull ? fills : bands).push_back(i);
  }
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(bands.size(), 4u);
  ASSERT_EQ(arrows.size(), 3u);

  auto expectSame = [](const std::vector<Pnt2d>& differs, int inside, const char* what) {
    EXPECT_GT(inside, 100) << what;
    EXPECT_TRUE(differs.empty()) << what << ": " << differs.size() << " points, the first ("
                                 << differs[0].x << ", " << differs[0].y << ")";
  };
  int inside = 0;
  std::vector<Pnt2d> differs =
      CoverDiffers(image.Points(fills[0]), ezdxf.contours, false, {}, 0, &inside);
  expectSame(differs, inside, "HATCH");
  const std::vector<Pnt2d> arcEnds{{10, 20}};  // the first band's arc, 1 wide, ends there
  for (size_t k = 0; k < bands.size(); ++k) {
    SCOPED_TRACE(k);
    differs = CoverDiffers(image.Points(bands[k]), ezdxf.bands[k], true, arcEnds, 1.0, &inside);
    expectSame(differs, inside, "band");
  }
  for (size_t k = 0; k < arrows.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<Pnt2d> got = image.Points(arrows[k]);
    ASSERT_EQ(got.size(), 3u);
    const std::vector<Pnt2d>& want = ezdxf.arrows[k];  // one end of the base, tip, other end
    const auto distance = [](Pnt2d a, Pnt2d b) { return std::hypot(a.x - b.x, a.y - b.y); };
    size_t tip = 0;
    for (size_t c = 1; c < 3; ++c)
      tip = distance(got[c], want[1]) < distance(got[tip], want[1]) ? c : tip;
    const Pnt2d a = got[(tip + 1) % 3], b = got[(tip + 2) % 3];
    const Pnt2d middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Pnt2d wantBase{(want[0].x + want[2].x) / 2, (want[0].y + want[2].y) / 2};
    EXPECT_LT(distance(got[tip], want[1]), 1e-9);
    EXPECT_LT(distance(middle, wantBase), 1e-8);
    EXPECT_NEAR(distance(a, b), distance(got[tip], middle) / 3, 1e-9);
  }
}

}  // namespace
