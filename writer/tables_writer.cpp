// The TABLES section: one LAYER table of the kDxfLayerCount fixed layers, "0" to "34".
// Layer n has the colour (n mod 7) + 1 and the line type of the pen style n div 7, so that
// an entity's layer alone carries its pen style and basic colour.
#include "writer/DxfWriterInternal.h"

namespace {

// Line-type names of the pen styles: solid, dash, dot, dash-dot, dash-dot-dot.
constexpr const char* kGroupLineTypes[kPenStyleCount] = {"CONTINUOUS", "HIDDEN2", "DOT2", "CENTER2",
                                                         "PHANTOM2"};

}  // namespace

void WriteDxfTables(DxfTextOut& out) {
  out.Text(0, "SECTION");
  out.Text(2, "TABLES");
  out.Text(0, "TABLE");
  out.Text(2, "LAYER");
  // The table's count, each layer's flags and its colour are right-aligned in six
  // characters.
  static_assert(kDxfLayerCount == 35, "the table's count below");
  out.Text(70, "    35");
  for (int32_t n = 0; n < kDxfLayerCount; ++n) {
    const char colour[7] = {' ', ' ', ' ', ' ', ' ', static_cast<char>('1' + n % kDxfLayerColours),
                            '\0'};
    out.Text(0, "LAYER");
    out.Integer(2, n);
    out.Text(70, "    64");
    out.Text(62, colour);
    out.Text(6, kGroupLineTypes[n / kDxfLayerColours]);
  }
  out.Text(0, "ENDTAB");
  out.Text(0, "ENDSEC");
}
