// The commands of proxy graphics, decoded.
#include "reader/entities/ProxyGraphics.h"

#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfAttachData.h"
#include "reader/text/TextCodes.h"
#include "reader/text/TextEncoding.h"

namespace {

// Decodes the byte stream of proxy graphics into calls on a DxfProxySink. WalkProxyGraphics steps
// from command to command by their stated sizes and gives each one's data to Walker::Command
// through a fresh Reader, so data that runs short spoils only its own command. The Walker keeps
// the transformation stack from one command to the next and applies it to positions, directions
// and lengths before the sink gets them. The caller's corners array is scratch room that later
// commands overwrite. A sink call that returns 0 ends the walk.
constexpr int kMaxMatrices = 16;

enum ProxyCommand : uint32_t {
  kCircle = 2,
  kCircle3 = 3,
  kArc = 4,
  kArc3 = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kText2 = 11,
  kXline = 12,
  kRay = 13,
  kColour = 14,
  kFill = 20,
  kTrueColour = 22,
  kPushMatrix = 29,
  kPopMatrix = 31,
  kPolylineWithNormal = 32,
  kUnicodeText = 36,
  kUnicodeText2 = 38,
};

// Reads one command's data in order; a read beyond its end fails and reads zeros.
class Reader {
 public:
  Reader(const unsigned char* data, uint32_t n) : data_(data), n_(n) {}
  bool ok() const { return ok_; }
  uint32_t at() const { return at_; }
  const unsigned char* here() const { return data_ + at_; }
  // The sum is made in 64 bits, so a size near 2^32 cannot wrap back below n_. After one failed
  // read it is false even for 0 bytes.
  bool Has(uint64_t bytes) const { return ok_ && at_ + bytes <= n_; }

  uint32_t Long() {
    uint32_t v = 0;
    Take(&v, sizeof v);
    return v;
  }
  double Real() {
    double v = 0.0;
    Take(&v, sizeof v);
    // A NaN or an infinity counts as 0 but does not clear ok_, so the command is still drawn.
    return std::isfinite(v) ? v : 0.0;
  }
  Pnt3d Point() {
    const double x = Real();
    const double y = Real();
    const double z = Real();
    return Pnt3d{x, y, z};
  }
  void Skip(uint64_t bytes) {
    if (!Has(bytes)) {
      ok_ = false;
      return;
    }
    at_ += static_cast<uint32_t>(bytes);
  }
  // A string padded to four bytes: its bytes up to the NUL (two for UTF-16).
  const unsigned char* String(int wide, uint32_t* length) {
    const unsigned char* start = here();
    uint32_t k = at_;
    const uint32_t unit = wide ? 2 : 1;
    while (k + unit <= n_ && !(data_[k] == 0 && (!wide || data_[k + 1] == 0))) k += unit;
    if (k + unit > n_) {
      ok_ = false;
      *length = 0;
      return start;
    }
    *length = k - at_;
    // Steps over the terminator and up to the next multiple of four, counted from the start of the
    // data: from 0, "abc" ends at 4 and "abcd" at 8.
    at_ = (k + unit + 3) & ~3u;
    // The last string may lack its padding; without this, at_ could pass n_.
    if (at_ > n_) at_ = n_;
    return start;
  }

 private:
  void Take(void* out, uint32_t size) {
    if (!Has(size)) {
      ok_ = false;
      return;
    }
    // Copied rather than read through a pointer, as a double after a single Long lies at offset 4
    // and need not be aligned.
    std::memcpy(out, data_ + at_, size);
    at_ += size;
  }

  const unsigned char* data_;
  uint32_t n_;
  uint32_t at_ = 0;
  bool ok_ = true;
};

// An affine map of space: p' = m p, row by row, the last column the translation.
struct Matrix {
  double m[3][4];
  Pnt3d Point(const Pnt3d& p) const {
    return Pnt3d{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                 m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                 m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // Leaves out the translation column, because moving a drawing does not turn its directions.
  Pnt3d Direction(const Pnt3d& d) const {
    return Pnt3d{m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
                 m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
                 m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
  }
  // How lengths in the plane scale: the square root of the area's scale.
  double Scale() const { return GvzSqrt(std::fabs(m[0][0] * m[1][1] - m[0][1] * m[1][0])); }
};

// The transformations in force: the last pushed one, composed with those before it.
class Transform {
 public:
  // Pushes beyond kMaxMatrices are counted but not stored, so that their pops still pair up: after
  // a 17th push Top() stays at the 16th matrix, and one pop brings depth_ back to 16.
  void Push(const Matrix& local) {
    if (depth_ < kMaxMatrices) {
      stack_[depth_] = depth_ == 0 ? local : Compose(stack_[depth_ - 1], local);
    }
    ++depth_;
  }
  void Pop() {
    if (depth_ > 0) --depth_;
  }
  Pnt3d Point(const Pnt3d& p) const { return active() ? Top().Point(p) : p; }
  Pnt3d Direction(const Pnt3d& d) const { return active() ? Top().Direction(d) : d; }
  double Scale() const { return active() ? Top().Scale() : 1.0; }
  bool active() const { return depth_ > 0; }

 private:
  // Needs depth_ > 0, else the index would be -1; the callers test active() first.
  const Matrix& Top() const { return stack_[(depth_ < kMaxMatrices ? depth_ : kMaxMatrices) - 1]; }
  // The result applies b first and then a. The unstored bottom row is taken as 0 0 0 1, which is
  // why a's translation is added in the last column only.
  static Matrix Compose(const Matrix& a, const Matrix& b) {
    Matrix c;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                    (j == 3 ? a.m[i][3] : 0.0);
      }
    }
    return c;
  }
  Matrix stack_[kMaxMatrices];
  int depth_ = 0;
};

double DirectionDegrees(const Pnt3d& d) {
  if (d.x == 0.0 && d.y == 0.0) return 0.0;
  return GvzAtan2Degrees(d.y, d.x);
}

Pnt3d Minus(const Pnt3d& a, const Pnt3d& b) { return Pnt3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The circle through three points (in the plane of their x and y): false when they lie on
// a line.
bool CircleThrough(const Pnt3d& a, const Pnt3d& b, const Pnt3d& c, Pnt3d* centre, double* radius) {
  const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  // Works relative to a. For (0,0), (2,0), (0,2): d = 8, b2 = c2 = 4, so ux = uy = 1 and the
  // radius is the root of 2. Coinciding points also give d = 0.
  const double d = 2.0 * (bx * cy - by * cx);
  if (d == 0.0 || !std::isfinite(d)) return false;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / d;
  const double uy = (bx * c2 - cx * b2) / d;
  *centre = Pnt3d{a.x + ux, a.y + uy, a.z};
  *radius = GvzHypot(ux, uy);
  return std::isfinite(*radius);
}

// The text of a string in the drawing's encoding, cut to a TEXT's room.
void StringText(const unsigned char* s, uint32_t length, int wide, int32_t codePage, char* out) {
  uint32_t n = 0;
  if (!wide) {
    n = length < kDxfTextSize - 1 ? length : kDxfTextSize - 1;
    std::memcpy(out, s, n);
  } else {
    for (uint32_t k = 0; k < length; k += 2) {
      uint32_t cp = static_cast<uint32_t>(s[k]) | static_cast<uint32_t>(s[k + 1]) << 8;
      // A high surrogate without its low half stays as it is and goes to DxfEncodeChar alone.
      if (DxfIsHighSurrogate(cp) && k + 3 < length) {
        const uint32_t low = static_cast<uint32_t>(s[k + 2]) | static_cast<uint32_t>(s[k + 3]) << 8;
        if (DxfIsLowSurrogate(low)) {
          cp = DxfJoinSurrogates(cp, low);
          k += 2;
        }
      }
      char bytes[kDxfMaxCharBytes];
      // Control characters and those for which DxfEncodeChar gives 0 bytes become a question mark.
      int b = cp >= 0x20 ? DxfEncodeChar(cp, codePage, bytes) : 0;
      if (b == 0) {
        bytes[0] = '?';
        b = 1;
      }
      // Stops before a character that does not fit whole, keeping one byte for the NUL.
      if (n + static_cast<uint32_t>(b) > kDxfTextSize - 1) break;
      std::memcpy(out + n, bytes, static_cast<size_t>(b));
      n += static_cast<uint32_t>(b);
    }
  }
  out[n] = '\0';
}

class Walker {
 public:
  Walker(int32_t codePage, DxfMeshCorner* corners, uint32_t room, DxfProxySink* sink)
      : codePage_(codePage), corners_(corners), room_(room), sink_(sink) {}

  // Returns 1 to go on, also for a command whose data is too short, which is then not drawn; 0
  // comes only from a sink call.
  int Command(uint32_t type, Reader& r) {
    switch (type) {
      case kCircle: {
        const Pnt3d centre = r.Point();
        const double radius = r.Real();
        return !r.ok() || sink_->Circle(xf_.Point(centre), radius * xf_.Scale());
      }
      case kCircle3: {
        const Pnt3d a = xf_.Point(r.Point()), b = xf_.Point(r.Point()), c = xf_.Point(r.Point());
        Pnt3d centre;
        double radius;
        if (!r.ok() || !CircleThrough(a, b, c, &centre, &radius)) return 1;
        return sink_->Circle(centre, radius);
      }
      case kArc: {
        const Pnt3d centre = r.Point();
        const double radius = r.Real();
        const Pnt3d normal = r.Point();
        const Pnt3d start = r.Point();
        double sweep = GvzRadiansToDegrees(r.Real());
        if (!r.ok()) return 1;
        Pnt3d s = xf_.Direction(start);
        // Seen from below, the arc runs the other way round.
        if (xf_.Direction(normal).z < 0.0) sweep = -sweep;
        return sink_->Arc(xf_.Point(centre), radius * xf_.Scale(), DirectionDegrees(s), sweep);
      }
      case kArc3: {
        const Pnt3d a = xf_.Point(r.Point()), b = xf_.Point(r.Point()), c = xf_.Point(r.Point());
        Pnt3d centre;
        double radius;
        if (!r.ok() || !CircleThrough(a, b, c, &centre, &radius)) return 1;
        double start = DirectionDegrees(Minus(a, centre));
        double middle = DirectionDegrees(Minus(b, centre));
        double end = DirectionDegrees(Minus(c, centre));
        // Counter-clockwise from a to c when the turn passes b, else the other way.
        double sweep = end - start;
        while (sweep < 0.0) sweep += 360.0;
        double toMiddle = middle - start;
        while (toMiddle < 0.0) toMiddle += 360.0;
        // From start 0 to end 180, a middle at 90 keeps the sweep at 180; a middle at 270 lies
        // beyond it and makes the sweep -180.
        if (toMiddle > sweep) sweep -= 360.0;
        return sink_->Arc(centre, radius, start, sweep);
      }
      case kPolyline:
      case kPolygon:
      case kPolylineWithNormal: {
        const uint32_t n = r.Long();
        // The product is made in 64 bits: 200,000,000 points are 4.8 billion bytes, which would
        // wrap in 32. What follows the points, such as a normal, is left unread.
        if (!r.Has(static_cast<uint64_t>(n) * 24)) return 1;
        const unsigned char* at = r.here();
        return Points(at, n, type == kPolygon);
      }
      case kMesh: return Mesh(r);
      case kShell: return Shell(r);
      case kText:
      case kUnicodeText:
      case kText2:
      case kUnicodeText2: return TextCommand(type, r);
      case kXline:
      case kRay: {
        const Pnt3d a = xf_.Point(r.Point()), b = xf_.Point(r.Point());
        return !r.ok() || sink_->Line(a, b, type == kRay ? kDxfRay : kDxfXline);
      }
      case kColour: {
        const uint32_t n = r.Long();
        // Numbers above 256 are taken as 256, so 300 becomes 256.
        if (r.ok()) sink_->Colour(n <= 256 ? static_cast<int32_t>(n) : 256);
        return 1;
      }
      case kTrueColour: {
        const uint32_t raw = r.Long();
        if (r.ok()) sink_->RawColour(static_cast<int32_t>(raw));
        return 1;
      }
      case kFill: {
        const uint32_t on = r.Long();
        if (r.ok()) sink_->Fill(on != 0);
        return 1;
      }
      case kPushMatrix: {
        // Sixteen doubles, column by column.
        double v[16];
        for (double& d : v) d = r.Real();
        if (!r.ok()) return 1;
        Matrix m;
        for (int i = 0; i < 3; ++i) {
          // The translation comes from v[12] to v[14]; the bottom row (v[3], v[7], v[11], v[15])
          // is read but dropped.
          for (int j = 0; j < 4; ++j) m.m[i][j] = v[4 * j + i];
        }
        xf_.Push(m);
        return 1;
      }
      case kPopMatrix: xf_.Pop(); return 1;
      // An unknown type does no harm to the rest, since the walk moves on by the command's size
      // and not by what was read.
      default: return 1;
    }
  }

 private:
  // A polyline of points at `at`, transformed when a transformation is in force.
  int Points(const unsigned char* at, uint32_t n, int closed) {
    // Either way the sink gets packed points of 24 bytes; here they are the command's own bytes,
    // so room_ sets no limit.
    if (!xf_.active()) return sink_->Polyline(at, n, closed);
    // The transformed points, in the corners' room (a point each), beyond which none fit.
    const uint32_t count = n < room_ ? n : room_;
    auto* out = reinterpret_cast<unsigned char*>(corners_);
    for (uint32_t k = 0; k < count; ++k) {
      Pnt3d p;
      std::memcpy(&p, at + 24 * k, sizeof p);
      p = xf_.Point(p);
      std::memcpy(out + 24 * k, &p, sizeof p);
    }
    return sink_->Polyline(out, count, closed);
  }

  Pnt3d PointAt(const unsigned char* at, uint32_t k) const {
    Pnt3d p;
    std::memcpy(&p, at + 24 * k, sizeof p);
    // One NaN or infinite coordinate spoils the sum, so a single test covers all three. The point
    // becomes the origin before the transformation, not after it.
    if (!std::isfinite(p.x + p.y + p.z)) p = Pnt3d{0.0, 0.0, 0.0};
    return xf_.Point(p);
  }

  int Mesh(Reader& r) {
    const uint32_t rows = r.Long();
    const uint32_t columns = r.Long();
    const uint64_t count = static_cast<uint64_t>(rows) * columns;
    if (!r.Has(count * 24) || rows < 2 || columns < 2) return 1;
    const unsigned char* at = r.here();
    for (uint32_t m = 0; m + 1 < rows; ++m) {
      for (uint32_t n = 0; n + 1 < columns; ++n) {
        // Vertices lie row by row. With 4 columns, the cell m = 1, n = 2 has k = 6 and the corners
        // 6, 7, 11, 10, in order around the cell.
        const uint32_t k = m * columns + n;
        DxfMeshCorner c[4] = {{PointAt(at, k), 0},
                              {PointAt(at, k + 1), 0},
                              {PointAt(at, k + columns + 1), 0},
                              {PointAt(at, k + columns), 0}};
        if (!sink_->Face(c, 4)) return 0;
      }
    }
    return 1;
  }

  int Shell(Reader& r) {
    const uint32_t vertices = r.Long();
    if (!r.Has(static_cast<uint64_t>(vertices) * 24)) return 1;
    const unsigned char* at = r.here();
    r.Skip(static_cast<uint64_t>(vertices) * 24);
    // Counts the Longs of the face list, not the faces: a single quad is 4, 0, 1, 2, 3 and makes 5
    // entries.
    const uint32_t entries = r.Long();
    uint32_t read = 0;
    while (r.ok() && read < entries) {
      const uint32_t raw = r.Long();
      const int32_t signedCount = static_cast<int32_t>(raw);
      // A negative count stands for its magnitude, -4 for 4 corners; negating in 64 bits keeps the
      // lowest int32 value in range.
      const uint32_t edges =
          signedCount < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(signedCount)) : raw;
      // Also ends the loop when the count itself could not be read, before an empty face reaches
      // the sink.
      if (!r.Has(static_cast<uint64_t>(edges) * 4)) return 1;
      int32_t n = 0;
      for (uint32_t e = 0; e < edges; ++e) {
        const uint32_t index = r.Long();
        // Corners with an unknown vertex number or beyond the room are left out and the rest close
        // up, so n may be less than edges, even 0.
        if (index < vertices && static_cast<uint32_t>(n) < room_) {
          corners_[n++] = DxfMeshCorner{PointAt(at, index), 0};
        }
      }
      if (!sink_->Face(corners_, n)) return 0;
      read += 1 + edges;
    }
    return 1;
  }

  int TextCommand(uint32_t type, Reader& r) {
    const Pnt3d at = xf_.Point(r.Point());
    // Unused, but it must be read to reach the direction.
    r.Point();  // normal
    const Pnt3d direction = xf_.Direction(r.Point());
    const int wide = type == kUnicodeText || type == kUnicodeText2;
    double height = 0.0, widthFactor = 1.0, oblique = 0.0;
    uint32_t length = 0;
    const unsigned char* s = nullptr;
    if (type == kText || type == kUnicodeText) {
      height = r.Real();
      widthFactor = r.Real();
      oblique = r.Real();
      s = r.String(wide, &length);
    } else {
      // These two types have the string before the measures, with two Longs between that are read
      // only to get past them.
      s = r.String(wide, &length);
      r.Long();
      r.Long();
      height = r.Real();
      widthFactor = r.Real();
      oblique = r.Real();
    }
    if (!r.ok()) return 1;
    char text[kDxfTextSize];
    // s points into the command's bytes, so the text is converted into a local buffer that lives
    // until the sink returns.
    StringText(s, length, wide, codePage_, text);
    return sink_->Text(at, DirectionDegrees(direction), height * xf_.Scale(), widthFactor,
                       GvzRadiansToDegrees(oblique), text);
  }

  int32_t codePage_;
  DxfMeshCorner* corners_;
  uint32_t room_;
  DxfProxySink* sink_;
  Transform xf_;
};

}  // namespace

int WalkProxyGraphics(const unsigned char* bytes, uint32_t n, int32_t codePage,
                      DxfMeshCorner* corners, uint32_t room, DxfProxySink* sink) {
  Walker walker(codePage, corners, room, sink);
  uint32_t at = 8;  // after the header: size, number of commands
  while (at + 8 <= n) {
    uint32_t size, type;
    std::memcpy(&size, bytes + at, 4);
    std::memcpy(&type, bytes + at + 4, 4);
    // The size includes these 8 bytes, so a circle with 32 bytes of data has size 40. A smaller
    // size than 8 could stall the loop; one beyond the end stops the walk, keeping what was drawn.
    if (size < 8 || size > n - at) return 1;
    Reader r(bytes + at + 8, size - 8);
    if (!walker.Command(type, r)) return 0;
    at += size;
  }
  return 1;
}
