// The pen style that draws each line-type number: the reader's line types as the builder
// turns them into pens.
#pragma once

#include <cstdint>

// Line-type numbers: 0, the continuous line, and the named line types 1 to 24.
constexpr int32_t kDxfLineTypeCount = 25;

// Pen styles (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot) by line-type number.
inline constexpr int32_t kDxfPenStyles[kDxfLineTypeCount] = {
    0,                          // continuous
    3, 3, 3, 3, 3, 3, 3, 3, 3,  // BORDER, CENTER, DASHDOT
    1, 1, 1,                    // DASHED
    4, 4, 4,                    // DIVIDE
    2, 2, 2,                    // DOT
    1, 1, 1,                    // HIDDEN
    4, 4, 4,                    // PHANTOM
};

// The pen style of line-type number `lineType`; 0 for a number outside 0 to 24.
inline int32_t GetDxfPenStyle(int32_t lineType) {
  if (lineType < 0 || lineType >= kDxfLineTypeCount) return 0;
  return kDxfPenStyles[lineType];
}
