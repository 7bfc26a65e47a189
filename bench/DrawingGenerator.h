// Generates large drawings for the benchmarks: a mix of every entity kind.
#pragma once

#include <string>

// A drawing of about `entities` entities: lines, circles, arcs, points, 3DFACEs, solids,
// polylines of 8 vertices, texts, and a block inserted every 50 entities.
std::string MakeLargeDrawing(int entities);
