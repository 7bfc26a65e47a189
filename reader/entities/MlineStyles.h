// The styles of MLINEs (MLINESTYLE objects of the OBJECTS section): the colour and line
// type of each element, which the MLINE itself does not carry. Read at the first MLINE
// of a load, and kept in its state (mlineStyles) until the load ends.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugin/DxfRecords.h"

constexpr int32_t kDxfMaxMlineElements = 16;  // lines of one MLINE, at the most
constexpr int32_t kDxfLineTypeByLayer = -1;   // a style element's line type
constexpr int32_t kDxfLineTypeByBlock = -2;

struct DxfMlineStyle {
  char name[kDxfLayerNameSize];          // group 2
  int32_t elements;                      // elements read (groups 49), at most kDxfMaxMlineElements
  int32_t colour[kDxfMaxMlineElements];  // colour number (62): 256 BYLAYER, 0 BYBLOCK
  int32_t lineType[kDxfMaxMlineElements];  // line-type number (6), or BYLAYER, BYBLOCK
};

struct DxfMlineStyles {
  int32_t count;
  DxfMlineStyle styles[1];  // `count` of them
};

// The first style named `name`, or null (no such style, or an OBJECTS section that holds
// none). 1, or 0 after an error code was set (the styles could not be held).
[[nodiscard]] int FindMlineStyle(DxfReadState* state, const FileBuff* buffer, const char* name,
                                 const DxfMlineStyle** style);

void ReleaseMlineStyles(DxfReadState* state);

// A style's name as MLINE and MLINESTYLE hold it: `value` cut to the field's room.
inline void CopyMlineStyleName(char (&field)[kDxfLayerNameSize], const char* value) {
  const size_t n = strnlen(value, sizeof field - 1);
  std::memcpy(field, value, n);
  field[n] = '\0';
}
