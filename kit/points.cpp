// Angles and point sets.
#include <cmath>

#include "platform/PortableMaths.h"
#include "plugin/GvzCom.h"

extern "C" {

// Brings an angle in degrees into [0, 360). A value that is not finite becomes 0, so
// that callers can convert the result to an integer safely.
void GVAPI SetNormAngle(double* degrees) {
  if (degrees == nullptr) return;
  double a = *degrees;
  if (!std::isfinite(a)) {
    *degrees = 0.0;
    return;
  }
  a = GvzTurnRemainder(a);
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a = 0.0;  // -tiny + 360 rounds to 360
  *degrees = a;
}

// Bounding rectangle of n points; all zero when n < 1.
DxfRect GVAPI GetRectFromPnt3d(const Pnt3d* points, int32_t n) {
  DxfRect r{};
  if (points == nullptr || n < 1) return r;
  r.min = points[0];
  r.max = points[0];
  for (int32_t i = 1; i < n; ++i) {
    const Pnt3d& p = points[i];
    if (p.x < r.min.x) r.min.x = p.x;
    if (p.y < r.min.y) r.min.y = p.y;
    if (p.z < r.min.z) r.min.z = p.z;
    if (p.x > r.max.x) r.max.x = p.x;
    if (p.y > r.max.y) r.max.y = p.y;
    if (p.z > r.max.z) r.max.z = p.z;
  }
  return r;
}

}  // extern "C"
