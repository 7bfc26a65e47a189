// The lines of MTEXT content as TEXT records, laid out in a frame: the MTEXT entity's own
// (read_mtext.cpp) or another entity's text, as a MULTILEADER's.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/geometry/Ocs.h"

constexpr int32_t kDxfMaxColumnHeights = 64;

// What the column groups say, from the embedded object (R2018 on) or the extended data.
struct DxfMtextColumns {
  int32_t type = 0;  // 1 static, 2 dynamic; anything else: no columns
  int32_t count = 0;
  int32_t autoHeight = 0;
  double width = 0.0;
  double gutter = 0.0;
  double definedHeight = 0.0;
  int32_t heightCount = 0;               // of a dynamic one with the heights given column by column
  double heights[kDxfMaxColumnHeights];  // the first heightCount of them
  int32_t embedded = 0;                  // 1 when the entity holds every column's content

  int Used() const;
  void AddHeight(double h) {
    if (heightCount < kDxfMaxColumnHeights) heights[heightCount++] = h;
  }
};

// Where and how the lines go.
struct DxfMtextFrame {
  Pnt3d insertion = {0.0, 0.0, 0.0};
  Pnt3d direction = {0.0, 0.0, 0.0};       // the text's x axis; wins over the rotation
  Pnt3d extrusion = kDxfDefaultExtrusion;  // the plane in which the rotation turns the text
  double height = 1.0;
  double rotation = 0.0;  // degrees
  double spacingFactor = 1.0;
  double width = 0.0;  // the reference width: the lines wrap at it; 0 for none
  int32_t attachment = 1;
  int32_t flow = 1;  // 3: top to bottom
  char styleName[kDxfStyleNameSize] = "STANDARD";
  uint32_t colour = 0;
  DxfMtextColumns columns;
};

// The TEXT records of `content` (MTEXT content, NUL-terminated, in the drawing's code page)
// laid out in `frame`, placed by `placement`: one a line that holds a character.
[[nodiscard]] int StoreMtextContent(DxfReadState* state, DxfMtextFrame frame, const char* content,
                                    const DxfInsert* placement);
// The number of records StoreMtextContent makes.
int32_t CountMtextContent(const DxfReadState* state, const DxfMtextFrame& frame,
                          const char* content);
