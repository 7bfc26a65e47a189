// The peer writer: writes COUNT LINEs with dxflib's R12 writer.
//   dxflib_writer OUT COUNT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <dxflib/dl_dxf.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxflib_writer OUT COUNT\n");
    return 2;
  }
  long count = std::atol(argv[2]);
  DL_Dxf dxf;
  std::unique_ptr<DL_WriterA> dw(dxf.out(argv[1], DL_Codes::AC1009));
  if (!dw) return 1;
  dxf.writeHeader(*dw);
  // The header section is still open after writeHeader, so it is ended here before the entities
  // begin.
  dw->sectionEnd();
  dw->sectionEntities();
  // The fixed seed repeats the same coordinates on each run.
  uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&state](double range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 gives a value in
    // [0, 1) before scaling.
    return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
  };
  // Colour 256 means by layer, as does the line type.
  DL_Attributes attributes("0", 256, -1, "BYLAYER", 1.0);
  for (long i = 0; i < count; ++i) {
    double x = next(10000.0);
    double y = next(10000.0);
    dxf.writeLine(*dw, DL_LineData(x, y, 0.0, x + next(50.0), y + next(50.0), 0.0), attributes);
  }
  dw->sectionEnd();
  dw->dxfEOF();
  dw->close();
  return 0;
}
