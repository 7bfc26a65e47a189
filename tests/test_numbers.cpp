// Lenient conversion of group values: the longest valid prefix, no number gives 0, never
// undefined behaviour, and the reals bit for bit as from_chars reads them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "reader/DxfReader.h"

namespace {

TEST(DxfToReal, Cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double value;
  } cases[] = {
      // plain numbers and prefixes
      // clang-format off
      {"0", 0.0},          {"12.5", 12.5},     {"  -3", -3.0},       {"+7.25", 7.25},
      {".5", 0.5},         {"-.5", -0.5},      {"1.", 1.0},          {"1250.000000", 1250.0},
      {"12abc", 12.0},     {"1.2.3", 1.2},     {"4 5", 4.0},         {"\t8", 8.0},
      // exponents
      {"1e3", 1000.0},     {"2.5E-2", 0.025},  {"1e", 1.0},          {"-1e-400", -0.0},
      {"1e400", inf},      {"-1e400", -inf},   {"+1.5e300", 1.5e300}, {"+1e400", inf},
      // no number
      {"", 0.0},           {"abc", 0.0},       {"-", 0.0},           {".", 0.0},
      {"+-1", 0.0},        {"inf", 0.0},       {"nan", 0.0},         {"-inf", 0.0},
      // clang-format on
      {"e5", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double got = DxfToReal(c.text);
    EXPECT_EQ(got, c.value);
    EXPECT_EQ(std::signbit(got), std::signbit(c.value));
  }
}

// Any decimal text reads to the same bits as from_chars gives.
TEST(DxfToReal, SameBitsAsFromChars) {
  std::mt19937 random(12345);
  auto digit = [&] { return static_cast<char>('0' + random() % 10); };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (random() % 3 == 0) text += '-';
    int whole = static_cast<int>(random() % 21);
    int fraction = static_cast<int>(random() % 24);
    for (int k = 0; k < whole; ++k) text += digit();
    if (fraction > 0 || whole == 0) {
      text += '.';
      for (int k = 0; k < (fraction == 0 ? 1 : fraction); ++k) text += digit();
    }
    if (random() % 8 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    double want = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    double got = DxfToReal(text.c_str());
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text;
  }
}

// Spellings at the edges of the short readings: leading zeros before and after the point,
// nine, sixteen and seventeen significant digits, 22 and 23 digits after the point,
// exponents just after a number; each reads to the bits of the C library's strtod, which
// rounds correctly (the i686 from_chars rounds some exponent cases twice, on the x87).
TEST(DxfToReal, SameBitsAtTheEdgesOfTheShortReading) {
  std::mt19937 random(777);
  auto digits = [&](int n, bool nonZeroFirst) {
    std::string text;
    for (int k = 0; k < n; ++k) {
      char c = static_cast<char>('0' + random() % 10);
      if (k == 0 && nonZeroFirst && c == '0') c = '7';
      text += c;
    }
    return text;
  };
  const char* exponents[] = {"", "", "", "e5", "E-3", "e+22", "e"};
  for (int i = 0; i < 100000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    text += std::string(random() % 3, '0');
    int whole = static_cast<int>(random() % 11);     // 0..10
    int fraction = static_cast<int>(random() % 25);  // 0..24
    text += digits(whole, true);
    if (fraction > 0 || whole == 0) {
      text += '.';
      if (whole == 0) text += std::string(random() % 4, '0');
      text += digits(fraction == 0 ? 1 : fraction, false);
    }
    text += exponents[random() % (sizeof exponents / sizeof exponents[0])];
    double want = std::strtod(text.c_str(), nullptr);
    double got = DxfToReal(text.c_str());
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text;
  }
}

// The short reading takes at most 22 digits after the point (its table of powers of ten
// ends at 1e22): 22 and 23 decimals with at most sixteen significant digits, at the
// bounds of the digits before the point and in all, read to the bits of strtod.
TEST(DxfToReal, TheBoundsOfTheShortReadingExactly) {
  const char* const cases[] = {
      "0.0000001234567890123456",   // 22 decimals, 16 significant
      "0.00000001234567890123456",  // 23 decimals, 16 significant
      "0.00000000000000000000001",  // 23 decimals, 1 significant
      "-0.0000000000000000000009",  // 22 decimals, 1 significant
      "0.00000000000000000000000",  // 23 zeros
      "123456789.1234567",          // 9 before the point, 16 in all
      "1234567890.123456",          // 10 before the point
      "123456789.12345678",         // 17 significant
      "1.000000000000000000000",    // 21 decimals
      "1.5000000000000000000000",   // 22 decimals, trailing zeros
      "1.50000000000000000000000",  // 23 decimals, trailing zeros
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const double want = std::strtod(text, nullptr);
    const double got = DxfToReal(text);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
  }
}

TEST(DxfToInt, Cases) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      // clang-format off
      {"0", 0},        {" 70", 70},           {"-5", -5},          {"+3", 3},
      {"12.9", 12},    {"x", 0},              {"", 0},             {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},              {"-2147483648", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN}, {"99999999999999999999999", INT32_MAX},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DxfToInt(c.text), c.value);
  }
}

}  // namespace
