// Proxy graphics: the picture that a writing program stores with an entity that other
// programs may not know (groups 92 or 160, its size in bytes, then groups 310 of its bytes
// in hexadecimal). The bytes are a header of two 32-bit words (size, commands) and then
// commands, each a 32-bit size (with its header) and type and the command's data, little
// endian, reals as doubles:
//    2 circle: centre, radius, normal       3 circle through three points
//    4 arc: centre, radius, normal, start direction, sweep (radians)
//    5 arc through three points            6 polyline: n, n points   7 polygon: the same
//    8 mesh: rows, columns, the grid's points   9 shell: n, n points, the face list's
//      size, faces (a count, then the points' numbers)
//   10 text: point, normal, direction, height, width factor, oblique, a string
//   11 text as 10 with its style         36, 38 the same in UTF-16
//   12 construction line, 13 ray: two points
//   14 colour (a palette number)  20 fill on or off  22 colour (raw)
//   29 push a transformation (16 doubles)  31 pop it
//   32 polyline with its normal
// Other commands are passed over. Strings end at a NUL (two in UTF-16) and are padded to
// four bytes.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/entities/MeshFaces.h"

// What the commands draw, in world points (the transformations applied).
class DxfProxySink {
 public:
  virtual ~DxfProxySink() = default;
  virtual int Circle(const Pnt3d& centre, double radius) = 0;
  // An arc counter-clockwise from `start` over `sweep` degrees.
  virtual int Arc(const Pnt3d& centre, double radius, double start, double sweep) = 0;
  // Points at `at`: `n` of three doubles each, unaligned.
  virtual int Polyline(const unsigned char* at, uint32_t n, int closed) = 0;
  virtual int Face(const DxfMeshCorner* corners, int32_t n) = 0;
  // `text` in the drawing's encoding, NUL-terminated; the direction in degrees.
  virtual int Text(const Pnt3d& at, double direction, double height, double widthFactor,
                   double obliqueDegrees, const char* text) = 0;
  virtual int Line(const Pnt3d& from, const Pnt3d& through, DxfInfiniteLine infinite) = 0;
  virtual void Colour(int32_t number) = 0;  // a palette number: 256 BYLAYER, 0 BYBLOCK
  virtual void RawColour(int32_t raw) = 0;
  virtual void Fill(int on) = 0;
};

// Hands what `n` bytes of proxy graphics draw to `sink`, in order; stops at a command that
// runs beyond them. `corners` holds `room` corners, for the faces of meshes and shells.
// `codePage` is the drawing's. 1, or the first 0 a sink returned.
[[nodiscard]] int WalkProxyGraphics(const unsigned char* bytes, uint32_t n, int32_t codePage,
                                    DxfMeshCorner* corners, uint32_t room, DxfProxySink* sink);

// The corners that faces of the proxy graphics of `n` bytes may need, at the most.
inline uint32_t ProxyCornerRoom(uint32_t n) { return n / 4 + 4; }
