// The portable maths against the long double library (64-bit significands, so its
// errors are a few thousandths of a double's ulp), and the exact values and symmetries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/PortableMaths.h"

namespace {

// Carries more digits than a long double holds, so the only error left in it is the type's own
// rounding.
constexpr long double kPiL = 3.14159265358979323846264338327950288L;

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal; the tests that promise a
// zero's sign rely on it.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// |value - reference| in units of the last place of the reference rounded to a double.
double UlpError(double value, long double reference) {
  double r = static_cast<double>(reference);
  double magnitude = std::fabs(r);
  double ulp = std::nextafter(magnitude, INFINITY) - magnitude;
  if (magnitude == 0.0) ulp = std::nextafter(0.0, 1.0);
  return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

// sin and cos of degrees from the long double library, the argument brought to within
// 45 degrees of a quarter turn exactly first (as a long double the reduction is exact).
void ReferenceSinCos(double degrees, long double* s, long double* c) {
  // The sign is dropped here and put back on the sine alone at the end, since cosine is even.
  long double a = std::fmod(std::fabs(static_cast<long double>(degrees)), 360.0L);
  // q runs from 0 to 4. For 100 degrees it is floor(145 / 90) = 1 with 10 left over, so the sine
  // is cos(10) and the cosine -sin(10). For 350 it is 4 with -10 left over, and q % 4 leads back
  // to the first entries.
  int q = static_cast<int>(std::floor((a + 45.0L) / 90.0L));
  long double r = (a - 90.0L * q) * kPiL / 180.0L;
  long double sr = std::sin(r);
  long double cr = std::cos(r);
  long double sa[4] = {sr, cr, -sr, -cr};
  long double ca[4] = {cr, -sr, -cr, sr};
  *s = sa[q % 4] * (degrees < 0 ? -1 : 1);
  *c = ca[q % 4];
}

std::vector<double> AnglesInDegrees() {
  std::vector<double> v;
  // The fixed seed repeats the same angles on each run with a given standard library, so a
  // reported worst angle can be found again.
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> turn(-720.0, 720.0);
  std::uniform_real_distribution<double> exponent(-30.0, 2.0);
  for (int i = 0; i < 200000; ++i) v.push_back(turn(random));
  // Spreads the magnitudes evenly over the decades from 1e-30 to 100; the uniform draw above
  // hardly ever comes near zero.
  for (int i = 0; i < 20000; ++i) v.push_back(std::pow(10.0, exponent(random)));
  for (int d = -1080; d <= 1080; ++d) {
    v.push_back(d);
    v.push_back(d + 0.5);
    v.push_back(d / 7.0);
  }
  // Next to the quarter turns, where one of the two is tiny.
  for (int k = -8; k <= 8; ++k) {
    double q = 90.0 * k;
    // Steps grow geometrically on both sides of the quarter turn, from 1e-12 to just under 10
    // degrees. For k = 0 this gives small angles of both signs.
    for (double e = 1e-12; e < 10.0; e *= 3.7) {
      v.push_back(q + e);
      v.push_back(q - e);
    }
  }
  // Far beyond one turn, a reduction that rounds would lose the angle: neighbouring doubles near
  // 1e22 are already more than 360 degrees apart, yet the value itself has an exact remainder.
  v.push_back(1e6 + 0.25);
  v.push_back(-123456789.125);
  v.push_back(1e22);
  return v;
}

TEST(PortableMaths, SinCosDegreesWithinOneUlp) {
  double worstSin = 0.0;
  double worstCos = 0.0;
  double worstSinAt = 0.0;
  double worstCosAt = 0.0;
  for (double d : AnglesInDegrees()) {
    double s;
    double c;
    GvzSinCosDegrees(d, &s, &c);
    long double rs;
    long double rc;
    ReferenceSinCos(d, &rs, &rc);
    double es = UlpError(s, rs);
    double ec = UlpError(c, rc);
    // The comma operator keeps both assignments under the if, so the angle stays paired with its
    // error. Checking only after the loop gives one failure message with the worst case.
    if (es > worstSin) worstSin = es, worstSinAt = d;
    if (ec > worstCos) worstCos = ec, worstCosAt = d;
  }
  EXPECT_LT(worstSin, 1.0) << "sin at " << worstSinAt;
  EXPECT_LT(worstCos, 1.0) << "cos at " << worstCosAt;
}

TEST(PortableMaths, QuarterTurnsExactWithPositiveZeros) {
  const double kSin[4] = {0.0, 1.0, 0.0, -1.0};
  const double kCos[4] = {1.0, 0.0, -1.0, 0.0};
  for (int k = -12; k <= 12; ++k) {
    SCOPED_TRACE(90 * k);
    double s;
    double c;
    GvzSinCosDegrees(90.0 * k, &s, &c);
    // In C++ the remainder keeps the sign of k, so 4 is added before the second one: k = -1 gives
    // 3, the entry for 270 degrees.
    int q = ((k % 4) + 4) % 4;
    EXPECT_EQ(Bits(s), Bits(kSin[q]));
    EXPECT_EQ(Bits(c), Bits(kCos[q]));
  }
  double s;
  double c;
  // std::sin would return -0.0 here; this function's zeros are positive for negative arguments
  // too.
  GvzSinCosDegrees(-0.0, &s, &c);
  EXPECT_EQ(Bits(s), Bits(0.0));
  EXPECT_EQ(c, 1.0);
  GvzSinCosDegrees(INFINITY, &s, &c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(PortableMaths, SinCosSymmetricAndPeriodicBitForBit) {
  for (double d : AnglesInDegrees()) {
    double s;
    double c;
    double sn;
    double cn;
    GvzSinCosDegrees(d, &s, &c);
    GvzSinCosDegrees(-d, &sn, &cn);
    // Adding 0.0 turns the -0.0 that comes from negating a zero sine into 0.0 and changes no other
    // value, in line with the positive zeros expected at the quarter turns.
    ASSERT_EQ(Bits(sn), Bits(-s + 0.0)) << d;
    ASSERT_EQ(Bits(cn), Bits(c)) << d;
  }
  for (int d = -720; d <= 720; ++d) {
    double s;
    double c;
    double st;
    double ct;
    GvzSinCosDegrees(d, &s, &c);
    // Ten turns are added in int, where the sum is exact. A fraction such as 0.1 could round when
    // added to 3600 and would then be a different angle.
    GvzSinCosDegrees(d + 3600, &st, &ct);
    ASSERT_EQ(Bits(s), Bits(st)) << d;
    ASSERT_EQ(Bits(c), Bits(ct)) << d;
  }
}

TEST(PortableMaths, Atan2DegreesWithinOneUlp) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> exponent(-150.0, 150.0);
  double worst = 0.0;
  double worstY = 0.0;
  double worstX = 0.0;
  auto check = [&](double y, double x) {
    double v = GvzAtan2Degrees(y, x);
    long double ref =
        std::atan2(static_cast<long double>(y), static_cast<long double>(x)) * 180.0L / kPiL;
    double e = UlpError(v, ref);
    if (e > worst) worst = e, worstY = y, worstX = x;
  };
  for (int i = 0; i < 200000; ++i) check(unit(random), unit(random));
  for (int i = 0; i < 20000; ++i) {
    // With exponents drawn separately, the ratio of y to x covers some 300 decades each way, so
    // one coordinate is often negligible beside the other.
    check(unit(random) * std::pow(10.0, exponent(random)),
          unit(random) * std::pow(10.0, exponent(random)));
  }
  for (int d = 0; d < 3600; ++d) {  // directions of whole tenths of a degree
    long double a = d * kPiL / 1800.0L;
    // The reference is computed from these rounded coordinates and not from d / 10, so the
    // rounding of y and x is not charged to the function under test.
    check(static_cast<double>(std::sin(a)), static_cast<double>(std::cos(a)));
  }
  EXPECT_LT(worst, 1.0) << "atan2(" << worstY << ", " << worstX << ")";
}

TEST(PortableMaths, Atan2DegreesExactOnAxesAndDiagonalsWithAtan2Signs) {
  struct Case {
    double y, x, degrees;
  };
  const Case cases[] = {
      {0.0, 2.0, 0.0},
      {-0.0, 2.0, -0.0},
      {0.0, -2.0, 180.0},
      {-0.0, -2.0, -180.0},
      {3.0, 0.0, 90.0},
      {-3.0, 0.0, -90.0},
      {0.0, 0.0, 0.0},
      {0.0, -0.0, 180.0},
      {5.0, 5.0, 45.0},
      {5.0, -5.0, 135.0},
      {-5.0, -5.0, -135.0},
      {-5.0, 5.0, -45.0},
      {1e300, 1e300, 45.0},
      {1e-310, 1e-310, 45.0},
      {INFINITY, 1.0, 90.0},
      {1.0, -INFINITY, 180.0},
      {-INFINITY, INFINITY, -45.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "atan2(" << c.y << ", " << c.x << ")");
    // Compared by bits because the sign of a zero y picks the side of the cut: (0.0, -2.0) is 180
    // and (-0.0, -2.0) is -180. NaN has many bit patterns, so it is checked apart from the table.
    EXPECT_EQ(Bits(GvzAtan2Degrees(c.y, c.x)), Bits(c.degrees));
  }
  EXPECT_TRUE(std::isnan(GvzAtan2Degrees(NAN, 1.0)));
}

TEST(PortableMaths, HypotWithinOneUlpWithoutOverflow) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> exponent(-150.0, 150.0);
  double worst = 0.0;
  for (int i = 0; i < 200000; ++i) {
    // Dividing the exponent by 10 keeps the factors within 1e-15 to 1e15, so the plain sum of
    // squares in the reference neither overflows nor underflows; extreme lengths are left to the
    // table below.
    double x = unit(random) * std::pow(10.0, exponent(random) / 10.0);
    double y = unit(random) * std::pow(10.0, exponent(random) / 10.0);
    long double ref = std::sqrt(static_cast<long double>(x) * x + static_cast<long double>(y) * y);
    double e = UlpError(GvzHypot(x, y), ref);
    if (e > worst) worst = e;
  }
  EXPECT_LT(worst, 1.0);

  struct Case {
    double x, y, length;
  };
  const Case cases[] = {
      {3.0, 4.0, 5.0},
      {-3.0, 4.0, 5.0},
      {0.0, -7.5, 7.5},
      {1e-320, 0.0, 1e-320},
      {1e300, 1e300, 1.4142135623730951e300},
      {3e-300, 4e-300, 5e-300},
      {1.0, 1e-30, 1.0},
      {INFINITY, NAN, INFINITY},
  };
  // Squaring 1e300 would overflow a double and squaring 3e-300 would give 0, so these rows fail
  // for a plain root of the sum of squares. An infinite side wins even over NaN, as in std::hypot.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hypot(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(GvzHypot(c.x, c.y), c.length);
  }
  EXPECT_TRUE(std::isnan(GvzHypot(NAN, 1.0)));
}

TEST(PortableMaths, TurnRemainderAndSqrtExactlyAsTheLibrary) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> exponent(-20.0, 300.0);
  for (int i = 0; i < 100000; ++i) {
    double v = unit(random) * std::pow(10.0, exponent(random));
    // Equality to the bit is a fair demand: fmod is exact by definition and an IEEE square root is
    // correctly rounded. The remainder takes the sign of v, so -360 must give -0.0.
    ASSERT_EQ(Bits(GvzTurnRemainder(v)), Bits(std::fmod(v, 360.0))) << v;
    ASSERT_EQ(Bits(GvzSqrt(std::fabs(v))), Bits(std::sqrt(std::fabs(v)))) << v;
  }
  const double exact[] = {0.0, -0.0, 360.0, -360.0, 720.0, 359.0, 1e300, -1e-300, 5e-324};
  for (double v : exact) EXPECT_EQ(Bits(GvzTurnRemainder(v)), Bits(std::fmod(v, 360.0))) << v;
  EXPECT_TRUE(std::isnan(GvzTurnRemainder(INFINITY)));
}

}  // namespace
