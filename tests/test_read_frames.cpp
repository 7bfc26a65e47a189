// Placed pictures and objects that the image cannot hold, drawn as their frames: IMAGE
// (its clip boundary or its whole picture), WIPEOUT (its boundary, a mask in the page's
// colour), the underlays (their clip boundary) and OLE2FRAME (its rectangle).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/DxfPlugin.h"
#include "tests/support/DrawingRecords.h"

namespace {

const DxfPolylineHead& HeadOf(const Entities& e, int i) {
  return *static_cast<const DxfPolylineHead*>(e.at(i).attachData);
}

std::vector<Pnt3d> Outline(const Entities& e, int i) {
  const auto* bytes = static_cast<const unsigned char*>(e.at(i).attachData);
  std::vector<Pnt3d> points;
  for (int v = 0; v < HeadOf(e, i).vertexCount; ++v) {
    points.push_back(
        reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (v + 1))->position);
  }
  return points;
}

void ExpectOutline(const Entities& e, int i, const std::vector<Pnt2d>& want) {
  SCOPED_TRACE(i);
  EXPECT_EQ(HeadOf(e, i).flags, 1);  // closed
  const std::vector<Pnt3d> got = Outline(e, i);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) ExpectXY(got[k], want[k].x, want[k].y);
}

// A picture of 4 x 2 pixels of half a unit each at (10, 20).
std::string Image(const std::string& clip) {
  return Dxf({"0",  "IMAGE", "8",  "0",   "62", "4", "10", "10", "20", "20",
              "30", "0",     "11", "0.5", "21", "0", "31", "0",  "12", "0",
              "22", "0.5",   "32", "0",   "13", "4", "23", "2",  "70", "7"}) +
         clip;
}

TEST(Images, TheFrameOfThePictureOrItsClipBoundary) {
  // The clip boundary's pixel coordinates start at the top left pixel's centre.
  std::string polygon =
      Dxf({"280", "1",  "71",   "2",  "91",  "4",  "14",  "-0.5", "24",   "-0.5", "14",
           "3.5", "24", "-0.5", "14", "1.5", "24", "1.5", "14",   "-0.5", "24",   "-0.5"});
  std::string unclipped =
      Dxf({"280", "0", "71", "1", "91", "2", "14", "0.5", "24", "0.5", "14", "1.5", "24", "1.5"});
  std::string rectangle =
      Dxf({"280", "1", "71", "1", "91", "2", "14", "-0.5", "24", "-0.5", "14", "1.5", "24", "0.5"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(),
                        Drawing(Block("I", 0, 0, Image(unclipped)),
                                Image("") + Image(polygon) + Image(unclipped) + Image(rectangle) +
                                    Dxf({"0", "INSERT", "2", "I", "10", "100"}))),
            1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), std::vector<int>(5, kDxfPolyline));
  ExpectOutline(e, 0, {{10, 21}, {12, 21}, {12, 20}, {10, 20}});
  EXPECT_EQ(HeadOf(e, 0).colour, 0xFFFF00);
  EXPECT_EQ(+e.at(0).payload.polyline.filled, kDxfPolylineLine);
  ExpectOutline(e, 1, {{10, 21}, {12, 21}, {11, 20}});  // its closing vertex left out
  EXPECT_EQ(+e.at(1).attachSize, 4 * 92);
  ExpectOutline(e, 2, {{10, 21}, {12, 21}, {12, 20}, {10, 20}});
  ExpectOutline(e, 3, {{10, 21}, {11, 21}, {11, 20.5}, {10, 20.5}});
  ExpectOutline(e, 4, {{110, 21}, {112, 21}, {112, 20}, {110, 20}});
}

// A WIPEOUT over a LINE: a polygon filled white and without an outline, marked as a mask.
std::string Wipeout() {
  return Dxf({"0",  "LINE",    "62",  "1",   "10", "0", "20", "1",    "11", "4",    "21", "1",
              "0",  "WIPEOUT", "8",   "0",   "10", "0", "20", "0",    "30", "0",    "11", "2",
              "21", "0",       "31",  "0",   "12", "0", "22", "2",    "32", "0",    "13", "1",
              "23", "1",       "280", "1",   "71", "2", "91", "4",    "14", "-0.5", "24", "0.5",
              "14", "0.5",     "24",  "0.5", "14", "0", "24", "-0.5", "14", "-0.5", "24", "0.5"});
}

TEST(Wipeouts, AMaskInThePagesColour) {
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", Wipeout())), 1);
  {
    Entities e(state.get());
    EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfPolyline}));
    EXPECT_EQ(+e.at(1).payload.polyline.filled, kDxfPolylineMask);
    ExpectOutline(e, 1, {{0, 0}, {2, 0}, {1, 2}});
  }

  TempFile file(Drawing("", Wipeout()));
  HGLOBAL image = _GVDxfFileLoad(file.path(), 200, 200, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  const MetaBlock* mask = MetaBlockAt(header, 1);
  EXPECT_EQ(mask->drawKind, kEmrPolygon);
  EXPECT_EQ(mask->drawInfo.brush.style, kBrushSolid);
  EXPECT_EQ(mask->drawInfo.brush.colour, kPageWhite);
  EXPECT_EQ(mask->drawInfo.pen.style, kPenNull);
  EXPECT_EQ(GetParamWord(*mask, kParamPageMask), kPageMask);
  GlobalUnlock(image);
  EXPECT_EQ(_GVFreeVectImage(image), 1);
}

TEST(Underlays, TheClipBoundaryScaledAndTurned) {
  // A boundary rectangle of (0, 0) and (4, 3), scaled by 2 and turned by 90 at (1, 1); a
  // polygon one; an underlay without a boundary, whose size only its file knows, makes no
  // record.
  // clang-format off
  std::string rectangle =
      Dxf({"0", "PDFUNDERLAY", "8", "0", "10", "1", "20", "1", "30", "0", "41", "2", "42", "2",
           "43", "2", "50", "90", "280", "3", "11", "0", "21", "0", "11", "4", "21", "3"});
  std::string polygon =
      Dxf({"0", "DGNUNDERLAY", "10", "0", "20", "0", "11", "0", "21", "0", "11", "2", "21", "0",
           "11", "1", "21", "1", "11", "0", "21", "0"});
  // clang-format on
  std::string sizeless = Dxf({"0", "DWFUNDERLAY", "10", "50", "20", "50", "41", "3"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", rectangle + sizeless + polygon)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfPolyline, kDxfPolyline}));
  EXPECT_EQ(state->entityCapacity, 2);
  ExpectOutline(e, 0, {{1, 1}, {1, 9}, {-5, 9}, {-5, 1}});
  ExpectOutline(e, 1, {{0, 0}, {2, 0}, {1, 1}});
  EXPECT_LT(state->extMax.x, 50);
}

TEST(Ole2Frames, TheRectangleOfTheObject) {
  std::string frame = Dxf({"0",  "OLE2FRAME", "8",  "0", "70",  "2",        "3",  "OLE", "10", "30",
                           "20", "-19",       "30", "0", "11",  "35",       "21", "-22", "31", "0",
                           "71", "2",         "90", "4", "310", "00000000", "1",  "OLE"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", frame)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfPolyline}));
  ExpectOutline(e, 0, {{30, -19}, {35, -19}, {35, -22}, {30, -22}});
}

}  // namespace
