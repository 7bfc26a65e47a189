// The pattern lines of a HATCH, clipped to its boundary loops.
//
// A line family (groups 53, 43, 44, 45, 46, 79 and 49 of a HATCH, which stores them scaled
// and turned as its pattern scale and angle say) is a set of parallel lines at `angle`
// degrees: the line through `base` and every line moved from it by a whole multiple of
// `offset`. Along each line its dashes repeat from that line's own point (base + k offset):
// a positive length is a dash, a negative one a gap, 0 a dot; a family without dashes
// draws whole lines. The lines are clipped to the loops by the even-odd rule: a line is
// inside from its first crossing of the loops' edges to its second, from its third to its
// fourth, and so on, so that holes and islands alternate however their loops run.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "plugin/ImageLayout.h"

struct DxfPatternFamily {
  double angle;  // degrees
  Pnt2d base;
  Pnt2d offset;
  const double* dashes;
  int32_t dashCount;
};

// Closed loops of points: loop p is points[p == 0 ? 0 : ends[p - 1] .. ends[p]), its last
// point joined to its first.
struct DxfLoops {
  const Pnt2d* points;
  const uint32_t* ends;
  int32_t count;
};

// A pattern that would draw more than kPatternMaxPieces pieces (dashes and dots), or
// whose lines would cross its loops more than twice as often, is too dense to draw.

// Takes one piece of the pattern: a dash from a to b, or a dot (a equal to b). Returns 0
// after an error code was set.
using DxfPatternSink = int (*)(void* context, Pnt2d a, Pnt2d b);

// The results of ClipHatchPattern besides a count of pieces.
constexpr int32_t kPatternTooDense = -1;
constexpr int32_t kPatternFailed = -2;  // the sink failed, or no memory (error 3)

// Hands every piece of the pattern to `sink`, family by family, each line's pieces in
// order along it; returns their number, kPatternTooDense when there would be more than
// kPatternMaxPieces (the sink has then seen as many: count first, with a null sink, which
// only counts), or kPatternFailed after an error code.
int32_t ClipHatchPattern(const DxfPatternFamily* families, int32_t familyCount,
                         const DxfLoops& loops, DxfPatternSink sink, void* context);
