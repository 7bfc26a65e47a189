// Meshes as their faces: polyface and polygon mesh POLYLINEs and MESH entities give one
// 3DFACE record a face, counted exactly, at top level and inside blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

Pnt3d Corner(const Entities& e, int i, int k) {
  return e.point(i, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * k);
}

std::string Vertex(const char* x, const char* y, const char* z, const char* flags) {
  return Dxf({"0", "VERTEX", "8", "0", "10", x, "20", y, "30", z, "70", flags});
}

std::string Face(const char* flags, const char* a, const char* b, const char* c, const char* d) {
  return Dxf({"0", "VERTEX", "10", "0", "20", "0", "30", "0", "70", flags, "71", a, "72", b, "73",
              c, "74", d});
}

// A polyface of four vertices around (10..12, 10..12) and its face records, which stand
// at (0, 0) and must not widen the extents.
std::string Polyface() {
  return Dxf({"0", "POLYLINE", "8", "0", "62", "5", "66", "1", "70", "64", "71", "4", "72", "3"}) +
         Vertex("10", "10", "0", "192") + Vertex("12", "10", "0", "192") +
         Vertex("12", "12", "1", "192") + Vertex("10", "12", "1", "192") +
         Face("128", "1", "2", "-3", "0") +  // a triangle, its edge from corner 3 hidden
         Face("128", "1", "-3", "4", "0") +  // another, its edge from corner 2 hidden
         Face("128", "2", "3", "9", "4") +   // vertex 9 does not exist: a triangle
         Face("128", "0", "0", "0", "0") +   // names no vertex: no record
         Dxf({"0", "SEQEND"});
}

TEST(Polyfaces, OneFacePerFaceRecord) {
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(),
                  Drawing(Block("P", 0, 0, Polyface()),
                          Polyface() + Dxf({"0", "INSERT", "2", "P", "10", "100", "20", "0"}))),
      1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), std::vector<int>(6, kDxf3DFace));
  EXPECT_EQ(state->entityCapacity, 6);
  const Dxf3DFacePayload first = e.at(0).payload.face;  // a copy: the record is packed
  EXPECT_EQ(+first.pointCount, 3);
  EXPECT_EQ(+first.colour, 0xFF0000u);
  // The closing edge of a triangle, hidden in the image's order and in a saved 3DFACE's.
  EXPECT_EQ(+first.edgeFlags, 4 | 8);
  ExpectXY(Corner(e, 0, 0), 10, 10);
  ExpectXY(Corner(e, 0, 2), 12, 12);
  EXPECT_EQ(Corner(e, 0, 2).z, 1.0);
  EXPECT_EQ(+e.at(1).payload.face.edgeFlags, 2);
  EXPECT_EQ(+e.at(2).payload.face.pointCount, 3);
  ExpectXY(Corner(e, 2, 2), 10, 12);  // the fourth index, the third corner
  ExpectXY(Corner(e, 3, 0), 110, 10);
  EXPECT_EQ(state->extMin.x, 10.0);
  EXPECT_EQ(state->extMin.y, 10.0);
}

TEST(PolygonMeshes, TheCellsOfTheGrid) {
  // Six vertices of a 3 x 2 grid (M 3, N 2): cells between them, and around where the
  // mesh closes in M (flag 1) or N (flag 32). Fewer vertices than the grid has make the
  // cells they can.
  const struct {
    const char* flags;
    int vertices;
    int faces;
  } cases[] = {
      {"16", 6, 2}, {"17", 6, 3}, {"48", 6, 4}, {"49", 6, 6}, {"16", 5, 1}, {"16", 3, 0},
  };
  const char* xs[] = {"0", "0", "1", "1", "2", "2"};
  const char* ys[] = {"0", "1", "0", "1", "0", "1"};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " with " << c.vertices);
    std::string mesh = Dxf({"0", "POLYLINE", "66", "1", "70", c.flags, "71", "3", "72", "2"});
    for (int i = 0; i < c.vertices; ++i) mesh += Vertex(xs[i], ys[i], "0", "64");
    mesh += Dxf({"0", "SEQEND", "0", "POINT", "10", "5", "20", "5"});
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing("", mesh)), 1);
    Entities e(state.get());
    std::vector<int> kinds(static_cast<size_t>(c.faces), kDxf3DFace);
    kinds.push_back(kDxfPoint);
    EXPECT_EQ(e.kinds(), kinds);
    if (c.faces > 0) {
      EXPECT_EQ(+e.at(0).payload.face.pointCount, 4);
      ExpectXY(Corner(e, 0, 0), 0, 0);
      ExpectXY(Corner(e, 0, 1), 0, 1);
      ExpectXY(Corner(e, 0, 2), 1, 1);
      ExpectXY(Corner(e, 0, 3), 1, 0);
    }
  }
}

TEST(PolygonMeshes, ASmoothedMeshIsDrawnAsItsFittedGrid) {
  // A 2 x 2 control frame (flag 16) smoothed into 3 x 2 fitted vertices (flag 8).
  std::string mesh = Dxf({"0", "POLYLINE", "66", "1", "70", "20", "71", "2", "72", "2", "73", "3",
                          "74", "2", "75", "6"});
  for (const char* v : {"0", "1", "2", "3"}) mesh += Vertex(v, "50", "0", "80");
  const char* xs[] = {"0", "0", "1", "1", "2", "2"};
  const char* ys[] = {"0", "1", "0", "1", "0", "1"};
  for (int i = 0; i < 6; ++i) mesh += Vertex(xs[i], ys[i], "0", "72");
  mesh += Dxf({"0", "SEQEND"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", mesh)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxf3DFace, kDxf3DFace}));
  ExpectXY(Corner(e, 1, 2), 2, 1);
  EXPECT_EQ(state->extMax.y, 1.0);  // the frame at y 50 is not drawn
}

TEST(Meshes, FacesOfAnyNumberOfCorners) {
  // A square, a triangle, a hexagon (two quadrilaterals of a fan from its first corner,
  // the edge between them hidden) and a face naming vertex 9 of seven (left out).
  // clang-format off
  std::string mesh = Dxf({
      "0", "MESH", "8", "0", "62", "1", "100", "AcDbSubDMesh", "71", "2", "72", "0", "91", "0",
      "92", "7",
      "10", "0", "20", "0", "30", "0",   "10", "2", "20", "0", "30", "0",
      "10", "3", "20", "1", "30", "0",   "10", "2", "20", "2", "30", "0",
      "10", "0", "20", "2", "30", "0",   "10", "-1", "20", "1", "30", "0",
      "10", "1", "20", "1", "30", "3",
      "93", "20",
      "90", "4", "90", "0", "90", "1", "90", "3", "90", "4",
      "90", "3", "90", "0", "90", "1", "90", "6",
      "90", "6", "90", "0", "90", "1", "90", "2", "90", "3", "90", "4", "90", "5",
      "90", "3", "90", "0", "90", "9", "90", "1",
      "94", "1", "90", "0", "90", "1", "95", "1", "140", "0", "90", "0"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Block("M", 0, 0, mesh),
                                             mesh + Dxf({"0", "INSERT", "2", "M", "10", "10"}))),
            1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), std::vector<int>(10, kDxf3DFace));
  EXPECT_EQ(state->entityCapacity, 10);
  EXPECT_EQ(+e.at(0).payload.face.pointCount, 4);
  EXPECT_EQ(+e.at(0).payload.face.edgeFlags, 0);
  EXPECT_EQ(+e.at(0).payload.face.colour, 0x0000FFu);
  EXPECT_EQ(+e.at(1).payload.face.pointCount, 3);
  EXPECT_EQ(Corner(e, 1, 2).z, 3.0);
  // The hexagon: corners 0 1 2 3, then 0 3 4 5; the edge 0-3 of both is inner.
  EXPECT_EQ(+e.at(2).payload.face.edgeFlags, 8);
  EXPECT_EQ(+e.at(3).payload.face.edgeFlags, 1);
  ExpectXY(Corner(e, 3, 1), 2, 2);
  ExpectXY(Corner(e, 3, 3), -1, 1);
  // Two of the last face's corners name vertices: an edge, drawn as a triangle.
  EXPECT_EQ(+e.at(4).payload.face.pointCount, 3);
  ExpectXY(Corner(e, 4, 2), 2, 0);
  ExpectXY(Corner(e, 9, 2), 12, 0);
}

}  // namespace
