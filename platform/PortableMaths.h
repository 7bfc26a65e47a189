// Square root, hypotenuse, sine and cosine of degrees, arc tangent in degrees, and the
// remainder of a turn, computed from IEEE double additions, multiplications and divisions
// alone. The C runtimes differ here (one library's sin is the x87's fsin, another's hypot
// follows the calling host's x87 control word), so these give every build, whatever FPU
// mode its host set, the same bits: compiled with SSE2 arithmetic and without contraction
// into fused multiply-adds, each operation rounds once and exactly as IEEE says.
//
// Accuracy: within one unit in the last place of the true value; whole quadrants are
// exact (sine and cosine of 0, 90, 180, 270 degrees; arc tangents along the axes and the
// diagonals). Header only, so that the plug-in and the kit each compile their own copy and
// neither imports maths from the other.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gvz_maths {

// A value as an unevaluated sum hi + lo with |lo| at most half an ulp of hi.
struct Double2 {
  double hi;
  double lo;
};

inline bool SignBit(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) != 0;
}

inline double Abs(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= ~(uint64_t{1} << 63);
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline bool IsFinite(double v) { return v - v == 0.0; }  // inf - inf and NaN are NaN

// a + b exactly, for any a and b.
inline Double2 TwoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return Double2{s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, when |a| >= |b| (or a is 0).
inline Double2 FastTwoSum(double a, double b) {
  double s = a + b;
  return Double2{s, b - (s - a)};
}

// a * b exactly (Dekker's product, no fused multiply-add needed), for |a|, |b| < 2^995
// and a product that does not underflow.
inline Double2 TwoProduct(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  double ta = kSplitter * a;
  double ah = ta - (ta - a);
  double al = a - ah;
  double tb = kSplitter * b;
  double bh = tb - (tb - b);
  double bl = b - bh;
  double p = a * b;
  return Double2{p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// c[0] + z (c[1] + z (c[2] + ...)), the polynomial of the n coefficients at z.
inline double Horner(const double* c, size_t n, double z) {
  double p = c[n - 1];
  for (size_t i = n - 1; i-- > 0;) p = c[i] + z * p;
  return p;
}

// pi / 180 and 180 / pi as hi + lo.
constexpr Double2 kRadiansPerDegree = {0.017453292519943295, 2.9486522708701687e-19};
constexpr Double2 kDegreesPerRadian = {57.29577951308232, -1.9878495670576283e-15};

// sin(x) for x = hi + lo, |x| <= pi/4: the Taylor polynomial to x^17 (the next term is
// below 2^-62 of the result).
inline double SinKernel(Double2 x) {
  static constexpr double kTaylor[] = {
      -1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,          1.0 / 362880.0,
      -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
  double z = x.hi * x.hi;
  double p = Horner(kTaylor, sizeof kTaylor / sizeof kTaylor[0], z);
  // sin(hi + lo) = sin(hi) + lo cos(hi), with cos(hi) = 1 - z/2 as far as lo matters.
  return x.hi + (x.lo * (1.0 - 0.5 * z) + x.hi * z * p);
}

// cos(x) for x = hi + lo, |x| <= pi/4: 1 - x^2/2 with x^2 exact, then the Taylor
// polynomial to x^18.
inline double CosKernel(Double2 x) {
  static constexpr double kTaylor[] = {
      1.0 / 24.0,        -1.0 / 720.0,         1.0 / 40320.0,          -1.0 / 3628800.0,
      1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0, -1.0 / 6402373705728000.0};
  Double2 z = TwoProduct(x.hi, x.hi);
  double q = Horner(kTaylor, sizeof kTaylor / sizeof kTaylor[0], z.hi);
  double half = 0.5 * z.hi;
  double w = 1.0 - half;
  double lost = (1.0 - w) - half;  // exact: what the subtraction rounded away
  return w + (lost - 0.5 * z.lo + z.hi * z.hi * q - x.hi * x.lo);
}

// atan(t) in degrees, as hi + lo, for t = hi + lo in [0, 1]: atan(c) for the nearest
// c = k/8 from a table, plus atan((t - c) / (1 + t c)), whose argument is at most 1/16.
inline Double2 AtanDegreesOfUnit(Double2 t) {
  // atan(k/8) in degrees, hi + lo; atan(1) is 45 exactly.
  static constexpr Double2 kAtanEighths[9] = {
      {0.0, 0.0},
      {7.125016348901798, -1.2948639595014213e-16},
      {14.036243467926479, -1.178545638282857e-16},
      {20.556045219583464, 7.735753643362621e-16},
      {26.56505117707799, -6.673432494950659e-16},
      {32.005383208083494, 1.8761647814886433e-15},
      {36.86989764584402, 1.3346864989901319e-15},
      {41.18592516570965, -2.0942594695766676e-15},
      {45.0, 0.0},
  };
  int k = static_cast<int>(t.hi * 8.0 + 0.5);
  if (k > 8) k = 8;
  Double2 u = t;
  if (k > 0) {
    double c = k * 0.125;
    Double2 num = TwoSum(t.hi - c, t.lo);  // t.hi - c is exact: c/2 <= t.hi <= 2c
    Double2 cross = TwoProduct(t.hi, c);
    Double2 den = TwoSum(1.0, cross.hi);
    den = FastTwoSum(den.hi, den.lo + cross.lo + t.lo * c);
    double q = num.hi / den.hi;
    Double2 back = TwoProduct(q, den.hi);
    double rest = (((num.hi - back.hi) - back.lo) + num.lo - q * den.lo) / den.hi;
    u = FastTwoSum(q, rest);
  }
  static constexpr double kTaylor[] = {-1.0 / 3.0,  1.0 / 5.0,  -1.0 / 7.0, 1.0 / 9.0,
                                       -1.0 / 11.0, 1.0 / 13.0, -1.0 / 15.0};
  double z = u.hi * u.hi;
  double p = Horner(kTaylor, sizeof kTaylor / sizeof kTaylor[0], z);
  // atan(hi + lo) = atan(hi) + lo / (1 + hi^2).
  Double2 a = FastTwoSum(u.hi, u.lo * (1.0 - z) + u.hi * z * p);
  Double2 d = TwoProduct(a.hi, kDegreesPerRadian.hi);
  d.lo += a.hi * kDegreesPerRadian.lo + a.lo * kDegreesPerRadian.hi;
  Double2 sum = TwoSum(kAtanEighths[k].hi, d.hi);
  return FastTwoSum(sum.hi, sum.lo + kAtanEighths[k].lo + d.lo);
}

// 2^k for k in [-1022, 1023].
inline double PowerOfTwo(int k) {
  uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Multiplies both by one power of two that brings den into [1, 2) (den > 0, finite), so
// that the exact products on num / den neither overflow nor underflow while the quotient
// is a normal number.
inline void ScaleToUnit(double* num, double* den) {
  if (*den < 0x1p-1000) {
    *num *= 0x1p600;
    *den *= 0x1p600;
  }
  uint64_t bits;
  std::memcpy(&bits, den, sizeof bits);
  int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  double f = PowerOfTwo(-(e / 2));
  double g = PowerOfTwo(-(e - e / 2));
  *num = *num * f * g;
  *den = *den * f * g;
}

constexpr double kTwoTo500 = 0x1p500;
constexpr double kTwoToMinus500 = 0x1p-500;
constexpr double kTwoTo600 = 0x1p600;
constexpr double kTwoToMinus600 = 0x1p-600;

}  // namespace gvz_maths

// The correctly rounded square root (the SSE2 instruction, never a library call).
inline double GvzSqrt(double v) {
  __m128d x = _mm_set_sd(v);
  return _mm_cvtsd_f64(_mm_sqrt_sd(x, x));
}

// Truncates toward zero into an int32, saturating: NaN gives 0, values beyond the range
// give its nearest end. Every conversion of a real to an int32 goes this way, so that no
// value, however large, makes an undefined conversion.
inline int32_t GvzTruncToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The remainder of degrees / 360 with the sign of degrees, exactly (as fmod would give
// it): NaN for a value that is not finite.
inline double GvzTurnRemainder(double degrees) {
  using namespace gvz_maths;
  if (!IsFinite(degrees)) return degrees - degrees;
  double r = Abs(degrees);
  if (r >= 360.0) {
    // Subtract 360 * 2^k from the largest k down: each step has step <= r < 2 step, so
    // the difference is exact (Sterbenz).
    double step = 360.0;
    while (step <= r * 0.5) step += step;
    for (; step >= 360.0; step *= 0.5) {
      if (r >= step) r -= step;
    }
  }
  return SignBit(degrees) ? -r : r;
}

// Radians (as a DXF file gives an ellipse's parameters) to degrees.
inline double GvzRadiansToDegrees(double radians) {
  return radians * gvz_maths::kDegreesPerRadian.hi;
}

// Sine and cosine of an angle in degrees. The angle is brought into one turn exactly and
// then to within 45 degrees of a quarter turn, also exactly, so that whole quarter turns
// give exactly 0 and +-1 (a zero is always +0), and sin(-a) = -sin(a), cos(-a) = cos(a).
// An angle that is not finite gives NaN for both.
inline void GvzSinCosDegrees(double degrees, double* sine, double* cosine) {
  using namespace gvz_maths;
  if (!IsFinite(degrees)) {
    *sine = *cosine = degrees - degrees;
    return;
  }
  double a = GvzTurnRemainder(Abs(degrees));
  int quadrant = 0;
  double r = a;  // each difference below is exact (Sterbenz)
  if (a >= 315.0) {
    r = a - 360.0;
  } else if (a >= 225.0) {
    quadrant = 3;
    r = a - 270.0;
  } else if (a >= 135.0) {
    quadrant = 2;
    r = a - 180.0;
  } else if (a >= 45.0) {
    quadrant = 1;
    r = a - 90.0;
  }
  Double2 x = TwoProduct(r, kRadiansPerDegree.hi);
  x = FastTwoSum(x.hi, x.lo + r * kRadiansPerDegree.lo);
  double s = SinKernel(x);
  double c = CosKernel(x);
  double sa = s;
  double ca = c;
  switch (quadrant) {
    case 1:
      sa = c;
      ca = -s;
      break;
    case 2:
      sa = -s;
      ca = -c;
      break;
    case 3:
      sa = -c;
      ca = s;
      break;
    default: break;
  }
  if (SignBit(degrees)) sa = -sa;
  *sine = sa + 0.0;  // -0 + 0 is +0; every other value stays
  *cosine = ca + 0.0;
}

// The angle of the point (x, y) from the x axis, in degrees in [-180, 180], with the
// signs of zeros and the infinities as atan2 treats them. Exact along the axes (0, +-90,
// +-180) and the diagonals (+-45, +-135).
inline double GvzAtan2Degrees(double y, double x) {
  using namespace gvz_maths;
  if (y != y || x != x) return x + y;
  bool yNegative = SignBit(y);
  bool xNegative = SignBit(x);
  double ax = Abs(x);
  double ay = Abs(y);
  if (!IsFinite(ax) || !IsFinite(ay)) {
    // An infinite coordinate decides alone; both infinite give a diagonal.
    double fx = IsFinite(ax) ? 0.0 : 1.0;
    double fy = IsFinite(ay) ? 0.0 : 1.0;
    ax = fx;
    ay = fy;
  }
  bool steep = ay > ax;
  double num = steep ? ax : ay;
  double den = steep ? ay : ax;
  Double2 d = {0.0, 0.0};  // atan(num / den) in degrees, within [0, 45]
  if (num != 0.0) {
    ScaleToUnit(&num, &den);
    Double2 t;
    t.hi = num / den;
    Double2 back = TwoProduct(t.hi, den);
    t.lo = ((num - back.hi) - back.lo) / den;
    d = AtanDegreesOfUnit(t);
  }
  // Result = base + sense * d: 0 + d, 90 - d (steep), 180 - d (x negative), 90 + d (both).
  double base = steep ? 90.0 : (xNegative ? 180.0 : 0.0);
  bool subtract = steep != xNegative;
  if (subtract) {
    d.hi = -d.hi;
    d.lo = -d.lo;
  }
  Double2 sum = TwoSum(base, d.hi);
  double result = sum.hi + (sum.lo + d.lo);
  return yNegative ? -result : result;
}

// sqrt(x^2 + y^2) without overflow or underflow on the way.
inline double GvzHypot(double x, double y) {
  using namespace gvz_maths;
  x = Abs(x);
  y = Abs(y);
  if (x - x != 0.0 || y - y != 0.0) {
    // An infinity wins over a NaN.
    constexpr double kInfinity = __builtin_huge_val();
    if ((x == x && x - x != 0.0) || (y == y && y - y != 0.0)) return kInfinity;
    return x + y;
  }
  if (x < y) {
    double t = x;
    x = y;
    y = t;
  }
  // With y below 2^-60 x, y^2 is below 2^-120 of x^2: the result is x.
  if (y == 0.0 || y < x * 0x1p-60) return x;
  double scale = 1.0;
  if (x > kTwoTo500) {
    x *= kTwoToMinus600;
    y *= kTwoToMinus600;
    scale = kTwoTo600;
  } else if (x < kTwoToMinus500) {
    x *= kTwoTo600;
    y *= kTwoTo600;
    scale = kTwoToMinus600;
  }
  Double2 xx = TwoProduct(x, x);
  Double2 yy = TwoProduct(y, y);
  Double2 s = TwoSum(xx.hi, yy.hi);
  s.lo += xx.lo + yy.lo;
  double h = GvzSqrt(s.hi);
  // One Newton step on the exact residual of h^2: h + (s - h^2) / 2h.
  Double2 hh = TwoProduct(h, h);
  double r = (((s.hi - hh.hi) - hh.lo) + s.lo) / (2.0 * h);
  return (h + r) * scale;
}
