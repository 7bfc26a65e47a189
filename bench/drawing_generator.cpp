/*
 * Builds a DXF drawing as text in memory, one code line and one value line at a time, and keeps it
 * on disk for as long as an object lives. The text runs from the layer table through one block to
 * the entities, which refer to both by name. Kind and position follow from the entity's index
 * alone, with nothing random, so the same count gives the same text.
 */
#include "bench/DrawingGenerator.h"

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace {

// Only the code passes through the fixed buffer, padded to three columns; the value is appended
// directly, so its length is not limited here.
void Group(std::string* out, int code, const char* value) {
  char line[64];
  std::snprintf(line, sizeof line, "%3d\n", code);
  *out += line;
  *out += value;
  *out += '\n';
}

void Real(std::string* out, int code, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  Group(out, code, text);
}

}  // namespace

std::string MakeLargeDrawing(int entities) {
  std::string d;
  // An estimate that spares regrowth; the string can still grow past it. The count must not be
  // negative, as the cast would turn it into a huge size.
  d.reserve(static_cast<size_t>(entities) * 160);
  Group(&d, 0, "SECTION");
  Group(&d, 2, "TABLES");
  Group(&d, 0, "TABLE");
  Group(&d, 2, "LAYER");
  Group(&d, 70, "2");
  Group(&d, 0, "LAYER");
  Group(&d, 2, "0");
  Group(&d, 62, "7");
  Group(&d, 6, "CONTINUOUS");
  Group(&d, 0, "LAYER");
  Group(&d, 2, "AXES");
  Group(&d, 62, "1");
  Group(&d, 6, "CENTER");
  Group(&d, 0, "ENDTAB");
  Group(&d, 0, "ENDSEC");
  Group(&d, 0, "SECTION");
  Group(&d, 2, "BLOCKS");
  Group(&d, 0, "BLOCK");
  Group(&d, 8, "0");
  Group(&d, 2, "MARK");
  Group(&d, 70, "0");
  Real(&d, 10, 0.0);
  Real(&d, 20, 0.0);
  Group(&d, 0, "LINE");
  Group(&d, 8, "AXES");
  Real(&d, 10, -1.0);
  Real(&d, 20, 0.0);
  Real(&d, 11, 1.0);
  Real(&d, 21, 0.0);
  Group(&d, 0, "CIRCLE");
  Group(&d, 8, "0");
  Real(&d, 10, 0.0);
  Real(&d, 20, 0.0);
  Real(&d, 40, 0.5);
  Group(&d, 0, "ENDBLK");
  Group(&d, 0, "ENDSEC");
  Group(&d, 0, "SECTION");
  Group(&d, 2, "ENTITIES");
  for (int i = 0; i < entities; ++i) {
    // A grid of 1000 to a row, 1.5 apart: entity 2345 lands at x = 345 * 1.5 = 517.5 and, by
    // integer division, y = 2 * 1.5 = 3.0.
    double x = (i % 1000) * 1.5;
    double y = (i / 1000) * 1.5;
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
        Group(&d, 0, "LINE");
        Group(&d, 8, "0");
        Real(&d, 10, x);
        Real(&d, 20, y);
        Real(&d, 30, 0.0);
        Real(&d, 11, x + 1.25);
        Real(&d, 21, y + 0.75);
        Real(&d, 31, 0.0);
        break;
      case 3:
        Group(&d, 0, "CIRCLE");
        Group(&d, 8, "AXES");
        Real(&d, 10, x);
        Real(&d, 20, y);
        Real(&d, 40, 0.5);
        break;
      case 4:
        Group(&d, 0, "ARC");
        Group(&d, 8, "0");
        Group(&d, 62, "3");
        Real(&d, 10, x);
        Real(&d, 20, y);
        Real(&d, 40, 0.7);
        Real(&d, 50, 15.0);
        Real(&d, 51, 200.0);
        break;
      case 5:
        Group(&d, 0, "POINT");
        Real(&d, 10, x);
        Real(&d, 20, y);
        break;
      case 6:
        Group(&d, 0, "3DFACE");
        Real(&d, 10, x);
        Real(&d, 20, y);
        Real(&d, 11, x + 1.0);
        Real(&d, 21, y);
        Real(&d, 12, x + 1.0);
        Real(&d, 22, y + 1.0);
        Real(&d, 13, x);
        Real(&d, 23, y + 1.0);
        break;
      case 7:
        Group(&d, 0, "POLYLINE");
        Group(&d, 8, "0");
        Group(&d, 66, "1");
        Group(&d, 70, "1");
        for (int v = 0; v < 8; ++v) {
          Group(&d, 0, "VERTEX");
          Real(&d, 10, x + 0.1 * v);
          Real(&d, 20, y + ((v % 2) ? 0.3 : 0.0));
        }
        Group(&d, 0, "SEQEND");
        break;
      case 8:
        Group(&d, 0, "TEXT");
        Group(&d, 8, "0");
        Real(&d, 10, x);
        Real(&d, 20, y);
        Real(&d, 40, 0.25);
        Group(&d, 1, "Room 12 (north)");
        break;
      default:
        // Only indexes ending in 9 get here: 9, 59, 109 and so on insert the block, the other four
        // of each fifty become solids.
        if (i % 50 == 9) {
          Group(&d, 0, "INSERT");
          Group(&d, 2, "MARK");
          Real(&d, 10, x);
          Real(&d, 20, y);
          Real(&d, 50, 30.0);
        } else {
          Group(&d, 0, "SOLID");
          Real(&d, 10, x);
          Real(&d, 20, y);
          Real(&d, 11, x + 1.0);
          Real(&d, 21, y);
          // The third corner lies above the first, not the second: a SOLID's corners run in a Z,
          // while those of the 3DFACE go round.
          Real(&d, 12, x);
          Real(&d, 22, y + 1.0);
          Real(&d, 13, x + 1.0);
          Real(&d, 23, y + 1.0);
        }
        break;
    }
  }
  Group(&d, 0, "ENDSEC");
  Group(&d, 0, "EOF");
  return d;
}

ScratchDrawing::ScratchDrawing(int entities)
    : path_("gvzdxf-bench-" + std::to_string(getpid()) + "-" + std::to_string(entities) + ".dxf") {
  // The temporary stream closes at the end of this statement, before a caller can open the path.
  std::ofstream(path_, std::ios::binary) << MakeLargeDrawing(entities);
}

ScratchDrawing::~ScratchDrawing() { std::remove(path_.c_str()); }
