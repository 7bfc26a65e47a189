// The placement of a block's entities by an INSERT: an affine map held as a 2x2 linear
// part and a translation, so that nested INSERTs compose into one map.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/GvzCom.h"
#include "reader/DxfReader.h"
#include "reader/geometry/Placement.h"

namespace {

void SetIdentity(DxfPlacement* p) {
  p->xx = 1.0;
  p->xy = 0.0;
  p->yx = 0.0;
  p->yy = 1.0;
  p->tx = 0.0;
  p->ty = 0.0;
}

int IsIdentity(const DxfPlacement& p) {
  return p.xx == 1.0 && p.xy == 0.0 && p.yx == 0.0 && p.yy == 1.0 && p.tx == 0.0 && p.ty == 0.0;
}

// Cosine and sine of a turn in degrees, exact for the quarter turns that drawings use
// most. A rotation that is not a finite number turns nothing.
void TurnOf(double degrees, double* c, double* s) {
  *c = 1.0;
  *s = 0.0;
  if (!std::isfinite(degrees)) return;
  GvzSinCosDegrees(degrees, s, c);
}

// The direction, in degrees within one turn, of the unit vector at `degrees` after the
// linear part of p.
double PlacedDirection(const DxfPlacement& p, double degrees) {
  double dx;
  double dy;
  GvzSinCosDegrees(degrees, &dy, &dx);
  double a = GvzAtan2Degrees(p.yx * dx + p.yy * dy, p.xx * dx + p.xy * dy);
  SetNormAngle(&a);
  return a;
}

}  // namespace

void InitInsert(DxfInsert* insert) {
  std::memset(insert, 0, sizeof *insert);
  insert->block = -1;
  insert->xScale = 1.0;
  insert->yScale = 1.0;
  SetIdentity(&insert->place);
  insert->isIdentity = 1;
  insert->extrusion.z = 1.0;
  insert->columns = 1;
  insert->rows = 1;
}

void MakePlacement(DxfInsert* insert) {
  double c;
  double s;
  TurnOf(insert->rotation, &c, &s);
  // Linear part R(rotation) S(xScale, yScale), then the translation that takes the base
  // point to the insertion point.
  DxfPlacement& p = insert->place;
  p.xx = c * insert->xScale;
  p.xy = -s * insert->yScale;
  p.yx = s * insert->xScale;
  p.yy = c * insert->yScale;
  p.tx = insert->insertPoint.x - (p.xx * insert->basePoint.x + p.xy * insert->basePoint.y);
  p.ty = insert->insertPoint.y - (p.yx * insert->basePoint.x + p.yy * insert->basePoint.y);
  insert->isIdentity = IsIdentity(p);
}

void ComposePlacement(DxfInsert* inner, const DxfInsert* outer) {
  if (outer->isIdentity) return;
  if (inner->isIdentity) {
    inner->place = outer->place;
    inner->isIdentity = 0;
    return;
  }
  const DxfPlacement& o = outer->place;
  const DxfPlacement i = inner->place;
  DxfPlacement& p = inner->place;
  p.xx = o.xx * i.xx + o.xy * i.yx;
  p.xy = o.xx * i.xy + o.xy * i.yy;
  p.yx = o.yx * i.xx + o.yy * i.yx;
  p.yy = o.yx * i.xy + o.yy * i.yy;
  p.tx = o.xx * i.tx + o.xy * i.ty + o.tx;
  p.ty = o.yx * i.tx + o.yy * i.ty + o.ty;
  inner->isIdentity = IsIdentity(p);
}

void PlacePoints(Pnt3d* points, int n, const DxfInsert* placement) {
  if (placement->isIdentity) return;
  const DxfPlacement& p = placement->place;
  for (int i = 0; i < n; ++i) {
    double x = points[i].x;
    double y = points[i].y;
    points[i].x = p.xx * x + p.xy * y + p.tx;
    points[i].y = p.yx * x + p.yy * y + p.ty;
  }
}

double PlaceRadius(const DxfInsert* placement, double radius) {
  if (placement->isIdentity) return radius;
  const DxfPlacement& p = placement->place;
  return radius * GvzSqrt(std::fabs(p.xx * p.yy - p.xy * p.yx));
}

double PlaceHeight(const DxfInsert* placement, double height) {
  if (placement->isIdentity) return height;
  const DxfPlacement& p = placement->place;
  return height * GvzHypot(p.xy, p.yy);
}

double PlaceTurn(const DxfInsert* placement, double degrees) {
  if (placement->isIdentity) return degrees;
  const DxfPlacement& p = placement->place;
  if (p.yx == 0.0 && p.xx > 0.0) return degrees;  // the x axis keeps its direction
  double turn = GvzAtan2Degrees(p.yx, p.xx);
  SetNormAngle(&turn);
  return degrees + turn;
}

void PlaceArcAngles(const DxfInsert* placement, double* startAngle, double* endAngle) {
  if (placement->isIdentity) return;
  const DxfPlacement& p = placement->place;
  if (p.xx == 1.0 && p.xy == 0.0 && p.yx == 0.0 && p.yy == 1.0) return;  // a move alone
  double start = PlacedDirection(p, *startAngle);
  double end = PlacedDirection(p, *endAngle);
  if (p.xx * p.yy - p.xy * p.yx < 0.0) {
    // A mirror reverses the sense of the arc: swap, so that it runs counter-clockwise.
    double t = start;
    start = end;
    end = t;
  }
  *startAngle = start;
  *endAngle = end;
}
