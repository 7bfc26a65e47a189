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
// Header extents that hold the drawing agree with it while no edge lies beyond what the
// records may draw by more than this share of the longer side of the records' box.
constexpr double kAgreedShare = 1e-2;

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

void WidenByBox(DxfBox* box, const DxfBox& other) {
  Widen(box, Pnt3d{other.minX, other.minY, 0.0});
  Widen(box, Pnt3d{other.maxX, other.maxY, 0.0});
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
  for (int i = 0; i < n; ++i) {
    Widen(&state->texts, space[i]);
    const Pnt3d& p = space[i];
    Widen(&state->textsOuter, Pnt3d{2.0 * p.x - anchor.x, 2.0 * p.y - anchor.y, 0.0});
  }
}

void SettleExtents(DxfReadState* state) {
  const DxfBox& s = state->shapes;
  if (!state->extentsFromHeader || s.points == 0) return;
  Pnt3d& low = state->extMin;
  Pnt3d& high = state->extMax;
  // What the records draw: the points they are drawn from and the texts' estimated spaces;
  // and what they may draw at the most, the texts' spaces as large as they may be.
  DxfBox all = s;
  DxfBox outer = s;
  if (state->texts.points != 0) {
    WidenByBox(&all, state->texts);
    WidenByBox(&outer, state->textsOuter);
  }
  const double margin = kHeldShare * std::fmax(high.x - low.x, high.y - low.y) + kHeldFloor;
  const int held = s.minX >= low.x - margin && s.minY >= low.y - margin &&
                   s.maxX <= high.x + margin && s.maxY <= high.y + margin;
  // Header extents that hold the drawing may still be far larger than it (stale after
  // entities were erased, or a template's sheet kept): they stay the view only where no
  // edge lies beyond what the records may draw by more than a share of their box. (A text's
  // size is known only once a font draws it: a header that takes in less of it than the
  // estimate agrees.)
  const double reach = kAgreedShare * std::fmax(all.maxX - all.minX, all.maxY - all.minY);
  const int agreed = low.x >= outer.minX - reach && low.y >= outer.minY - reach &&
                     high.x <= outer.maxX + reach && high.y <= outer.maxY + reach;
  if (held && agreed) return;
  // Stale: the drawing changed after its extents were stored. They are dropped as unusable
  // ones are, and the extents are what the entities draw, the texts' spaces included.
  low.x = all.minX;
  low.y = all.minY;
  high.x = all.maxX;
  high.y = all.maxY;
  state->extentsFromHeader = false;
}
