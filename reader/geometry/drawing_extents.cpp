// The drawing's extents: widened by the entities as they are read when the header gave
// none, else checked against the entities once the ENTITIES section is read.
#include <cmath>

#include "reader/DxfReader.h"

namespace {

// Header extents still hold the drawing when its records' points lie within this share of
// their longer side (plus the last digits that stored coordinates keep) beyond them: what
// rounding in writers and in this reader moves, far below a pixel of any picture.
constexpr double kHeldShare = 1e-4;
constexpr double kHeldFloor = 1e-5;

void Widen(DxfBox* box, const Pnt3d& p) {
  // A point that no picture can show says nothing of where the drawing lies.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (box->points == 0) {
    box->minX = box->maxX = p.x;
    box->minY = box->maxY = p.y;
    box->points = 1;
    return;
  }
  if (box->maxX < p.x) box->maxX = p.x;
  if (box->maxY < p.y) box->maxY = p.y;
  if (box->minX > p.x) box->minX = p.x;
  if (box->minY > p.y) box->minY = p.y;
}

void WidenExtents(DxfReadState* state, const Pnt3d* points, int n) {
  for (int i = 0; i < n; ++i) {
    const Pnt3d& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;  // as in Widen
    if (state->extMax.x < p.x) state->extMax.x = p.x;
    if (state->extMax.y < p.y) state->extMax.y = p.y;
    if (state->extMin.x > p.x) state->extMin.x = p.x;
    if (state->extMin.y > p.y) state->extMin.y = p.y;
  }
}

}  // namespace

void ExtendExtents(DxfReadState* state, const Pnt3d* points, int n) {
  if (!state->extentsFromHeader) {
    WidenExtents(state, points, n);
    return;
  }
  for (int i = 0; i < n; ++i) Widen(&state->shapes, points[i]);
}

void ExtendTextExtents(DxfReadState* state, const Pnt3d& anchor, const Pnt3d* space, int n) {
  if (!state->extentsFromHeader) {
    WidenExtents(state, space, n);
    return;
  }
  Widen(&state->shapes, anchor);
  for (int i = 0; i < n; ++i) Widen(&state->texts, space[i]);
}

void SettleExtents(DxfReadState* state) {
  const DxfBox& s = state->shapes;
  if (!state->extentsFromHeader || s.points == 0) return;
  Pnt3d& low = state->extMin;
  Pnt3d& high = state->extMax;
  const double margin = kHeldShare * std::fmax(high.x - low.x, high.y - low.y) + kHeldFloor;
  if (s.minX >= low.x - margin && s.minY >= low.y - margin && s.maxX <= high.x + margin &&
      s.maxY <= high.y + margin) {
    return;
  }
  // Stale: the drawing changed after its extents were stored. They are dropped as unusable
  // ones are, and the extents are what the entities draw, the texts' spaces included.
  DxfBox all = s;
  const DxfBox& t = state->texts;
  if (t.points != 0) {
    Widen(&all, Pnt3d{t.minX, t.minY, 0.0});
    Widen(&all, Pnt3d{t.maxX, t.maxY, 0.0});
  }
  low.x = all.minX;
  low.y = all.minY;
  high.x = all.maxX;
  high.y = all.maxY;
  state->extentsFromHeader = false;
}
