/*
 * Makes a frame's vertices an outline in place, two opposite corners becoming a rectangle.
 */
#include "reader/entities/FrameOutline.h"

uint32_t MakeFrameOutline(DxfVertex* v, uint32_t n) {
  if (n == 2) {
    // Copied first, as v[1] is overwritten; v needs room for four.
    const Pnt3d a = v[0].position;
    const Pnt3d b = v[1].position;
    v[1].position = Pnt3d{b.x, a.y, 0.0};
    v[2].position = b;
    v[3].position = Pnt3d{a.x, b.y, 0.0};
    return 4;
  }
  if (n > 2 && v[0].position.x == v[n - 1].position.x && v[0].position.y == v[n - 1].position.y) {
    return n - 1;
  }
  return n;
}
