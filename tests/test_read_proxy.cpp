// Proxy graphics: ACAD_PROXY_ENTITY and entities without a reader that carry them are
// drawn from them; the others are passed over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

// Proxy graphics written command by command, as groups of hexadecimal bytes.
class Graphics {
 public:
  Graphics& Long(uint32_t v) { return Put(&v, sizeof v); }
  Graphics& Real(double v) { return Put(&v, sizeof v); }
  Graphics& Point(double x, double y, double z = 0.0) { return Real(x).Real(y).Real(z); }
  Graphics& Text(const char* s) {
    const size_t n = std::strlen(s) + 1;
    Put(s, n);
    for (size_t k = n; k % 4 != 0; ++k) Put("", 1);
    return *this;
  }
  // Ends the command of `type` that began at `start`.
  void Command(uint32_t type, size_t start) {
    std::string data = data_.substr(start);
    data_.resize(start);
    Long(static_cast<uint32_t>(data.size() + 8)).Long(type);
    data_ += data;
    ++commands_;
  }
  size_t Mark() const { return data_.size(); }
  // The groups of the graphics: their size (`sizeCode`) and their bytes in pieces.
  std::string Groups(const char* sizeCode) const {
    std::string all;
    uint32_t size = static_cast<uint32_t>(data_.size() + 8);
    uint32_t count = commands_;
    all.append(reinterpret_cast<const char*>(&size), 4);
    all.append(reinterpret_cast<const char*>(&count), 4);
    all += data_;
    std::string groups = std::string(sizeCode) + "\n" + std::to_string(all.size()) + "\n";
    for (size_t at = 0; at < all.size(); at += 40) {
      groups += "310\n";
      for (size_t k = at; k < at + 40 && k < all.size(); ++k) {
        static const char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(all[k]);
        groups += kHex[b >> 4];
        groups += kHex[b & 15];
      }
      groups += "\n";
    }
    return groups;
  }

 private:
  Graphics& Put(const void* p, size_t n) {
    data_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string data_;
  uint32_t commands_ = 0;
};

// A red polyline, a filled triangle, a circle, a text, an arc through three points, a
// polyline moved by (100, 0) and a face of a shell.
Graphics Picture() {
  Graphics g;
  size_t at = g.Mark();
  g.Long(1);
  g.Command(14, at);  // colour 1
  at = g.Mark();
  g.Long(3).Point(0, 0).Point(5, 0).Point(5, 5);
  g.Command(6, at);
  at = g.Mark();
  g.Long(0);
  g.Command(14, at);  // BYBLOCK: the entity's own
  at = g.Mark();
  g.Long(1);
  g.Command(20, at);  // fill
  at = g.Mark();
  g.Long(3).Point(10, 0).Point(12, 0).Point(11, 2);
  g.Command(7, at);
  at = g.Mark();
  g.Point(20, 0).Real(2).Point(0, 0, 1);
  g.Command(2, at);
  at = g.Mark();
  g.Point(30, 0).Point(0, 0, 1).Point(1, 0, 0).Real(1.5).Real(1).Real(0).Text("AB");
  g.Command(10, at);
  at = g.Mark();
  g.Point(41, 0).Point(40, 1).Point(39, 0).Long(0);
  g.Command(5, at);  // counter-clockwise from (41, 0) by (40, 1) to (39, 0)
  at = g.Mark();
  const double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};  // by columns
  for (double v : move) g.Real(v);
  g.Command(29, at);
  at = g.Mark();
  g.Long(2).Point(0, 0).Point(1, 1);
  g.Command(6, at);
  at = g.Mark();
  g.Command(31, at);
  at = g.Mark();
  g.Long(4)
      .Point(0, 10)
      .Point(1, 10)
      .Point(1, 11)
      .Point(0, 11)
      .Long(5)
      .Long(4)
      .Long(0)
      .Long(1)
      .Long(2)
      .Long(3);
  g.Command(9, at);
  return g;
}

const std::vector<int> kPictureKinds = {kDxfPolyline, kDxfPolyline, kDxfCircle, kDxfText,
                                        kDxfArc,      kDxfPolyline, kDxf3DFace};

const DxfPolylineHead& HeadOf(const Entities& e, int i) {
  return *static_cast<const DxfPolylineHead*>(e.at(i).attachData);
}

Pnt3d VertexAt(const Entities& e, int i, int v) {
  const auto* bytes = static_cast<const unsigned char*>(e.at(i).attachData);
  return reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (v + 1))->position;
}

TEST(ProxyGraphics, TheirPrimitivesAsRecords) {
  // An ACAD_PROXY_ENTITY (its entity data, after 93, is not graphics), the same picture
  // on an entity without a reader, inserted from a block, and one without graphics.
  const std::string groups = Picture().Groups("92");
  const std::string proxy = "0\nACAD_PROXY_ENTITY\n8\n0\n62\n3\n100\nAcDbProxyEntity\n90\n498\n" +
                            groups + "93\n16\n310\n00000000000000000000000000000000\n";
  const std::string other = "0\nNEWTHING\n8\n0\n62\n3\n100\nAcDbEntity\n" +
                            Picture().Groups("160") + "100\nAcDbNewThing\n10\n999\n20\n999\n";
  const std::string plain = Dxf({"0", "VIEWPORT", "8", "0", "10", "500", "20", "500"});
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(),
                  Drawing(Block("P", 0, 0, other),
                          proxy + plain + Dxf({"0", "INSERT", "2", "P", "10", "0", "20", "-50"}))),
      1);
  Entities e(state.get());
  std::vector<int> kinds = kPictureKinds;
  kinds.insert(kinds.end(), kPictureKinds.begin(), kPictureKinds.end());
  EXPECT_EQ(e.kinds(), kinds);
  EXPECT_EQ(state->entityCapacity, 14);
  EXPECT_EQ(HeadOf(e, 0).colour, 0x0000FF);
  ExpectXY(VertexAt(e, 0, 2), 5, 5);
  EXPECT_EQ(HeadOf(e, 1).colour, 0x00FF00);
  EXPECT_EQ(HeadOf(e, 1).flags, 1);
  EXPECT_EQ(+e.at(1).payload.polyline.filled, kDxfPolylineFilled);
  EXPECT_EQ(+e.at(5).payload.polyline.filled, kDxfPolylineLine);  // the fill was the triangle's
  EXPECT_EQ(+e.at(2).payload.circle.radius, 2.0);
  const auto& text = *static_cast<const DxfTextData*>(e.at(3).attachData);
  EXPECT_STREQ(text.text, "AB");
  EXPECT_EQ(text.height, 1.5);
  ExpectXY(text.firstPoint, 30, 0);
  EXPECT_NEAR(+e.at(4).payload.arc.startAngle, 0.0, 1e-9);
  EXPECT_NEAR(+e.at(4).payload.arc.endAngle, 180.0, 1e-9);
  EXPECT_NEAR(+e.at(4).payload.arc.radius, 1.0, 1e-9);
  ExpectXY(VertexAt(e, 5, 1), 101, 1);
  EXPECT_EQ(+e.at(6).payload.face.pointCount, 4);
  ExpectXY(e.point(13, offsetof(Dxf3DFacePayload, corners) + 2 * sizeof(Pnt3d)), 1, -39);
  EXPECT_LT(state->extMax.x, 500);  // the VIEWPORT draws nothing
}

}  // namespace
