// The peer reader: parses a drawing with dxflib and counts its entities through the
// library's callbacks (no image is built, no INSERT expanded), one file after another.
//   dxflib_reader FILE...
#include <cstdio>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

struct Counter : DL_CreationAdapter {
  long entities = 0;
  long vertices = 0;
  void addPoint(const DL_PointData&) override { ++entities; }
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addVertex(const DL_VertexData&) override { ++vertices; }
  void add3dFace(const DL_3dFaceData&) override { ++entities; }
  void addSolid(const DL_SolidData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addInsert(const DL_InsertData&) override { ++entities; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dxflib_reader FILE...\n");
    return 2;
  }
  Counter counter;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    DL_Dxf dxf;
    if (!dxf.in(argv[i], &counter)) ++failed;
  }
  std::printf("%ld entities, %ld vertices, %d files not read\n", counter.entities, counter.vertices,
              failed);
  return failed == argc - 1 ? 1 : 0;
}
