// The shortest text of a double is the very text std::to_chars writes, on
// the values it finds by itself and on those it leaves to std::to_chars.
#include "document/shortestdouble.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string ToChars(double v) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string Shortest(double v) {
  char text[kMaxShortest];
  return std::string(text, FormatShortest(text, v));
}

// Fails the test, with the first few values that differ, where they do.
class Comparison {
 public:
  void Check(double v) {
    const std::string expected = ToChars(v);
    const std::string got = Shortest(v);
    if (got == expected) return;
    if (++differ_ <= 5) ADD_FAILURE() << "for " << expected << " (" << std::hexfloat << v << ") got " << got;
  }
  void CheckBothSigns(double v) {
    Check(v);
    Check(-v);
  }

 private:
  int differ_ = 0;
};

}  // namespace

TEST(ShortestDouble, EdgesOfTheDirectWayAndOfEachForm) {
  const double max = std::numeric_limits<double>::max();
  const double cases[] = {
      0.0, 1.0, 0.5, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 0.71002, 0.213798, 1e-7, 1e15, 1e-8,
      999999999999999.0, 99999999999999.9, 123456789012345.0, 1234567890123456.0, 0.1 + 0.2,
      // Fixed and scientific as long as each other (fixed), or one shorter.
      0.001, 0.0001, 0.00012, 0.0012, 100000.0, 1000000.0, 123000.0, 1.2e14, 1e21, 1e22,
      4.9406564584124654e-324, 2.2250738585072014e-308, max,
  };
  Comparison c;
  for (const double v : cases) {
    c.CheckBothSigns(v);
    c.CheckBothSigns(std::nextafter(v, 0.0));
    c.CheckBothSigns(std::nextafter(v, max));
  }
  c.Check(-0.0);
  // Powers of ten and two and their neighbours, where the scale of the
  // digits changes.
  for (int e = -30; e <= 30; ++e) {
    const double p = std::pow(10.0, e);
    for (const double v : {p, 2 * p, 5 * p, 9.5 * p, 0.999999 * p}) {
      c.CheckBothSigns(v);
      c.CheckBothSigns(std::nextafter(v, 0.0));
      c.CheckBothSigns(std::nextafter(v, max));
    }
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    c.Check(p);
    c.Check(std::nextafter(p, 0.0));
    c.Check(std::nextafter(p, max));
  }
}

TEST(ShortestDouble, RandomValuesAndDecimalsOfEveryLength) {
  std::mt19937_64 random(20261222);
  Comparison c;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) c.Check(v);
  }
  // Decimal texts of 1 to 17 digits read as a reader reads them, and the
  // doubles beside them, which need more digits.
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    const uint64_t m = random() % static_cast<uint64_t>(std::pow(10.0, digits));
    const int exponent = static_cast<int>(random() % 31) - 12 - digits;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), exponent);
    double v = 0;
    std::from_chars(text, text + n, v);
    c.CheckBothSigns(v);
    c.CheckBothSigns(std::nextafter(v, 0.0));
    c.CheckBothSigns(std::nextafter(v, 1e300));
  }
  // Texture coordinates as files write them: six decimals, and fewer.
  for (int i = 0; i < 200000; ++i) {
    c.Check(static_cast<double>(random() % 1000001) / 1e6);
    c.Check(static_cast<double>(random() % 100001) / 1e4 - 5);
  }
}
