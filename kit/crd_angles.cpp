// Directions and angles for the writer's arcs.
#include <cmath>

#include "platform/PortableMaths.h"
#include "plugin/GvzCom.h"

extern "C" {

// Records how the map lays the drawing's axes on the device: +1 where a drawing axis and
// the device axis run the same way, -1 where the map mirrors it.
void GVAPI GetCrdDirFromMap(const CrdMap* crdMap, CrdDir* dir) {
  if (dir == nullptr) return;
  dir->dirX = crdMap != nullptr && crdMap->scaleX < 0.0 ? -1 : 1;
  dir->dirY = crdMap != nullptr && crdMap->scaleY < 0.0 ? -1 : 1;
}

// The angle of (px, py) around (cx, cy) in degrees, counter-clockwise from the x axis, in
// [0, 360). The points are drawing units, in which a DXF angle is measured whatever the
// device does with them, so the direction value does not turn the result. A point on the
// centre, or coordinates that are not finite, give 0.
double GVAPI CnvCrdToAng(double cx, double cy, double px, double py, CrdDir dir) {
  static_cast<void>(dir);
  double dx = px - cx;
  double dy = py - cy;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) return 0.0;
  double degrees = GvzAtan2Degrees(dy, dx);
  if (degrees < 0.0) degrees += 360.0;
  // Rounded to a double before the test, also where the FPU computes with more bits:
  // -tiny + 360 rounds to 360, which is 0.
  volatile double rounded = degrees;
  double result = rounded;
  return result >= 360.0 ? 0.0 : result;
}

}  // extern "C"
