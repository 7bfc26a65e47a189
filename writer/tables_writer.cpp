// The TABLES section: one LAYER table of the kDxfLayerCount fixed layers, "0" to "34".
// Layer n has the colour (n mod 7) + 1 and the line type of the pen style n div 7, so that
// an entity's layer alone carries its pen style and basic colour.
#include "writer/DxfWriterInternal.h"

namespace {

// Line-type names of the pen styles: solid, dash, dot, dash-dot, dash-dot-dot.
constexpr const char* kGroupLineTypes[kPenStyleCount] = {"CONTINUOUS", "HIDDEN2", "DOT2", "CENTER2",
                                                         "PHANTOM2"};

}  // namespace

int WriteDxfTables(DxfTextOut& out) {
  try {
    out.Write("  0\nSECTION\n  2\nTABLES\n");
    out.Write("  0\nTABLE\n  2\nLAYER\n");
    static_assert(kDxfLayerCount == 35, "the table's count below");
    out.Write(" 70\n    35\n");
    for (int32_t n = 0; n < kDxfLayerCount; ++n) {
      // The colour number is right-aligned in six characters, as the flags are.
      const char colour[7] = {
          ' ', ' ', ' ', ' ', ' ', static_cast<char>('1' + n % kDxfLayerColours), '\0'};
      out.Write("  0\nLAYER\n  2\n%d\n 70\n    64\n 62\n%s\n  6\n%s\n", n, colour,
                kGroupLineTypes[n / kDxfLayerColours]);
    }
    out.Write("  0\nENDTAB\n");
    out.Write("  0\nENDSEC\n");
  } catch (const DxfWriteError&) {
    return DxfFail(kDxfBadFile);
  }
  return 1;
}
