// The writer's groups: codes right-aligned in three, reals and integers as printf's %f and
// %d format them, texts as they stand, CR LF line ends, and a failed write kept.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/TextFileTestSeams.h"
#include "tests/support/TestSupport.h"
#include "writer/DxfTextOut.h"

namespace {

// Runs `body` on a text output into a fresh file; returns the file's bytes. `finished`
// gets Finish's result.
std::string Output(const std::function<void(DxfTextOut&)>& body, int* finished = nullptr) {
  std::string path = TempPath(".txt");
  GvzTextFile* file = TextFileCreate(path.c_str());
  EXPECT_NE(file, nullptr);
  int ok;
  {
    DxfTextOut out(file);
    body(out);
    ok = out.Finish();
  }
  EXPECT_EQ(TextFileClose(file), 1);
  if (finished != nullptr) *finished = ok;
  std::string bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// printf's "%f", but a value that rounds to zero is written without its minus sign.
std::string PrintfReal(double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, " 10\n%f\n", v);
  std::string text = buf;
  if (text == " 10\n-0.000000\n") text = " 10\n0.000000\n";
  return text;
}

// Ordinary values, signed zeros, values that round at the sixth decimal (up, down, and
// carried into the integer part), tiny and huge magnitudes.
std::vector<double> RealCases() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           12.5,
                           -3.0,
                           0.1,
                           1.0 / 3.0,
                           -2.0 / 3.0,
                           1e-7,
                           -1e-7,
                           4e-7,
                           5e-7,
                           6e-7,
                           -5e-7,
                           0.0000015,
                           0.0000025,
                           0.1234565,
                           0.1234575,
                           0.9999995,
                           0.99999949,
                           9.9999995,
                           -9.9999996,
                           999999.9999995,
                           1234567.891011,
                           2147483647.0,
                           -2147483648.0,
                           4503599627370496.5,
                           9007199254740993.0,
                           1e15,
                           1e20,
                           -1e20,
                           1e22,
                           1e300,
                           -1e300,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           5e-324,
                           DBL_EPSILON};
  // A deterministic sweep over magnitudes 1e-9 to 1e18, with both signs.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    double mantissa = static_cast<double>(state) / 4294967296.0;
    int exponent = static_cast<int>((state >> 7) % 28) - 9;
    double value = mantissa * std::pow(10.0, exponent);
    v.push_back((state & 1u) != 0 ? -value : value);
    // Exact half-way values at the seventh decimal, where the rounding rule shows.
    v.push_back(std::round(value * 1e6) / 1e6 + 5e-7);
  }
  // Binary fractions whose exact value ends in a 5 at the seventh decimal (k / 128 ends
  // in 0.0078125 steps), on both sides of 2^-11 and 2^44, where the conversion changes
  // its method; and every power of two between.
  for (int k = 1; k <= 3000; ++k) {
    v.push_back(k / 128.0);
    v.push_back(-(k / 1024.0));
    v.push_back(17592186044416.0 - k / 128.0);              // 2^44
    v.push_back(0.00048828125 + (k - 1500) / 268435456.0);  // 2^-11 and 2^-28 steps
  }
  for (int e = -40; e <= 50; ++e) {
    v.push_back(std::ldexp(1.0, e));
    v.push_back(-std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  return v;
}

TEST(TextOut, RealsAreFormattedAsPrintfDoes) {
  std::vector<double> values = RealCases();
  std::string expected;
  for (double v : values) expected += CrLf(PrintfReal(v));
  std::string got = Output([&](DxfTextOut& out) {
    for (double v : values) out.Real(10, v);
  });
  ASSERT_EQ(got.size(), expected.size());
  if (got != expected) {
    // Name the first value that differs.
    size_t at = 0;
    for (double v : values) {
      std::string one = CrLf(PrintfReal(v));
      ASSERT_EQ(got.substr(at, one.size()), one) << "value " << v;
      at += one.size();
    }
  }
}

// A value that is not finite fails the output, and puts nothing of its group.
TEST(TextOut, NonFiniteRealsFailTheOutput) {
  const double values[] = {
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    SCOPED_TRACE(v);
    bool okAfter = true;
    int finished = 1;
    std::string got = Output(
        [&](DxfTextOut& out) {
          out.Text(0, "LINE");
          out.Real(10, v);
          okAfter = out.ok();
          out.Real(20, 1.0);
        },
        &finished);
    EXPECT_FALSE(okAfter);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(got, "");  // what was buffered is not written either
  }
}

// Each group as printf would write it from the template "%3d\n%d\n" or "%3d\n%s\n".
TEST(TextOut, CodesIntegersAndTextsAsPrintf) {
  struct Case {
    int32_t code;
    bool isText;
    int32_t number;
    const char* text;
  };
  const Case cases[] = {
      // clang-format off
      {0,    true,  0,         "SECTION"},
      {8,    true,  0,         "34"},
      {10,   false, 0,         ""},
      {70,   false, -1,        ""},
      {71,   false, INT32_MAX, ""},
      {72,   false, INT32_MIN, ""},
      {100,  true,  0,         "50% off"},
      {999,  false, 7,         ""},
      {1,    true,  0,         ""},  // an empty value line
      {1071, false, 3,         ""},
      {-5,   false, 3,         ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    char want[128];
    if (c.isText) {
      std::snprintf(want, sizeof want, "%3d\n%s\n", static_cast<int>(c.code), c.text);
    } else {
      std::snprintf(want, sizeof want, "%3d\n%d\n", static_cast<int>(c.code),
                    static_cast<int>(c.number));
    }
    std::string got = Output([&](DxfTextOut& out) {
      if (c.isText) {
        out.Text(c.code, c.text);
      } else {
        out.Integer(c.code, c.number);
      }
    });
    EXPECT_EQ(got, CrLf(want));
  }
  EXPECT_EQ(Output([](DxfTextOut& out) {
              out.Point(10, Pnt3d{1.5, -2.0, 0.25});
            }),
            CrLf(" 10\n1.500000\n 20\n-2.000000\n 30\n0.250000\n"));
}

// A value is written as the type its group takes; any other type does not compile.
template <typename T, typename = void>
struct TakesReal : std::false_type {};
template <typename T>
struct TakesReal<T, std::void_t<decltype(std::declval<DxfTextOut&>().Real(0, std::declval<T>()))>>
    : std::true_type {};
template <typename T, typename = void>
struct TakesInteger : std::false_type {};
template <typename T>
struct TakesInteger<
    T, std::void_t<decltype(std::declval<DxfTextOut&>().Integer(0, std::declval<T>()))>>
    : std::true_type {};
static_assert(TakesReal<double>::value && !TakesReal<float>::value && !TakesReal<int32_t>::value,
              "a real group takes a double only");
static_assert(TakesInteger<int32_t>::value && !TakesInteger<double>::value &&
                  !TakesInteger<uint32_t>::value && !TakesInteger<int16_t>::value,
              "an integer group takes an int32_t only");

// A value is one line: a CR or LF inside a text (an image from any host may hold one)
// is written as a space, so the groups after it keep their pairing; long values too.
TEST(TextOut, LineEndsInsideTextValuesBecomeSpaces) {
  std::string got = Output([&](DxfTextOut& out) { out.Text(1, "a\rb\nc\r\nd"); });
  EXPECT_EQ(got, "  1\r\na b c  d\r\n");
  // A text longer than the buffer, which goes out in pieces.
  std::string longText(20000, 'x');
  longText[10000] = '\r';
  longText[19999] = '\n';
  got = Output([&](DxfTextOut& out) { out.Text(1, longText); });
  std::string want = "  1\r\n" + std::string(19999, 'x') + " \r\n";
  want[5 + 10000] = ' ';
  EXPECT_EQ(got, want);
}

// A new file is never one that is there already: the old one keeps its bytes.
TEST(TextOut, ANewFileDoesNotReplaceAnOldOne) {
  std::string path = TempPath(".txt");
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  EXPECT_EQ(TextFileCreate(path.c_str()), nullptr);
  EXPECT_EQ(ReadFileBytes(path), "old");
  std::remove(path.c_str());
}

TEST(TextOut, TextValuesAreBoundedByTheirLength) {
  const char raw[] = {'A', 'B', 'C', 'D'};  // no NUL
  std::string got = Output([&](DxfTextOut& out) { out.Text(1, std::string_view(raw, 3)); });
  EXPECT_EQ(got, "  1\r\nABC\r\n");
}

// Output larger than the buffer, so that it reaches the file in several writes.
void WriteLines(DxfTextOut& out, int lines) {
  for (int i = 0; i < lines; ++i) out.Real(10, i * 0.5);
}

// The buffer goes to the file whole, and a failed write fails every group after it.
TEST(TextOut, FailedWriteStaysFailed) {
  const int kLines = 5000;  // about 80 KB
  GvzTextFileResetStats();
  std::string whole = Output([&](DxfTextOut& out) { WriteLines(out, kLines); });
  int32_t fileWrites = GvzTextFileGetStats().writes;
  ASSERT_GE(fileWrites, 3);
  EXPECT_EQ(static_cast<size_t>(fileWrites),
            (whole.size() + DxfTextOut::kBufferSize - 1) / DxfTextOut::kBufferSize);

  for (int32_t k = 1; k <= fileWrites; ++k) {
    SCOPED_TRACE(k);
    GvzTextFileFailNth(kGvzFileWrite, k);
    int failedAt = -1;
    int afterwards = 0;
    int finished = -1;
    std::string got = Output(
        [&](DxfTextOut& out) {
          for (int i = 0; i < kLines; ++i) {
            out.Real(10, i * 0.5);
            if (!out.ok()) {
              if (failedAt < 0) failedAt = i;
              ++afterwards;
            }
          }
        },
        &finished);
    EXPECT_EQ(GvzTextFileFaultFired(), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(got, whole.substr(0, (k - 1) * DxfTextOut::kBufferSize));
    if (k < fileWrites) {
      // The group that filled the buffer failed, and every later one with it.
      ASSERT_GE(failedAt, 0);
      EXPECT_EQ(afterwards, kLines - failedAt);
    } else {
      EXPECT_EQ(failedAt, -1);  // only the final flush failed: Finish reports it
    }
  }
  GvzTextFileFailNth(0, 0);
}

}  // namespace
