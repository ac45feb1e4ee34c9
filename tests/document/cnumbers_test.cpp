/*
 * Holds AtofView to glibc's strtod and FormatFixed6 to printf's "%f", bit for bit and character
 * for character. Tables of chosen cases come first, then texts and doubles drawn from generators
 * with fixed seeds, so that a failing input comes back on the next run. A text is parsed both
 * through ParseUnterminated and ReferenceStrtod, which must agree on the value and on the bytes
 * used; a double is printed both through Fixed6 and ReferenceFixed6, which must give the same
 * string. The reference follows printf and strtod, so the random tests need no expected values of
 * their own.
 */
#include "document/cnumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <locale.h>

namespace {

using namespace std::string_literals;

// Parses from a heap block of exactly the text's length, so that reading one
// byte past the view is caught by the address sanitizer.
double ParseUnterminated(const std::string& text, size_t& used) {
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.data(), text.size());
  return AtofView(std::string_view(block.get(), text.size()), used);
}

// used counts from the start of the text, so leading white space and a sign are part of it; it is
// 0 when the text holds no number.
struct ReferenceResult {
  double value;
  size_t used;
};

// glibc's strtod in the "C" locale whatever the process locale is.
ReferenceResult ReferenceStrtod(const std::string& text) {
  // Made on the first call and kept for the rest of the process, as the random tests come here
  // several hundred thousand times.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, cLocale);
  // strtod sets end back to the start when it finds no number, even after skipping blanks, so "
  // " gives 0 used and not 3.
  return {value, static_cast<size_t>(end - text.c_str())};
}

std::string ReferenceFixed6(double value) {
  // One more than the bound, for the NUL that snprintf writes after the text.
  char buffer[kMaxFixed6 + 1];
  const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
  return std::string(buffer, static_cast<size_t>(length));
}

// The text runs from the buffer's start to the pointer FormatFixed6 returns, so no terminator is
// looked for. The buffer has exactly kMaxFixed6 bytes on the heap, where the address sanitizer
// sees a write past the bound.
std::string Fixed6(double value) {
  std::vector<char> buffer(kMaxFixed6);
  char* end = FormatFixed6(buffer.data(), value);
  return std::string(buffer.data(), end);
}

// Comparing patterns tells -0.0 from 0.0, which == takes for equal.
uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

struct AtofCase {
  std::string text;
  double value;
  size_t used;
};

TEST(AtofView, FollowsTheDecimalGrammar) {
  const double inf = std::numeric_limits<double>::infinity();
  // An exponent without digits is given back: "1e+" is 1 with one byte used. Literals are split
  // after \0 and \xa0 because the 5 would otherwise belong to the escape, and the s suffix keeps
  // the text past its NUL. 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to
  // the even one, 2^53.
  const std::vector<AtofCase> cases = {
      {"", 0.0, 0},
      {"0", 0.0, 1},
      {"-0", -0.0, 2},
      {"+0.0", 0.0, 4},
      {"42", 42.0, 2},
      {"+7", 7.0, 2},
      {"  12abc", 12.0, 4},
      {"\t-3", -3.0, 3},
      {"\v\f\r\n 7", 7.0, 6},
      {"1e", 1.0, 1},
      {"1e+", 1.0, 1},
      {"1E-x", 1.0, 1},
      {"1e5", 1e5, 3},
      {"2E+2", 200.0, 4},
      {".5", 0.5, 2},
      {"5.", 5.0, 2},
      {"-.5e-3", -0.0005, 6},
      {"1.2.3", 1.2, 3},
      {"0.25/7", 0.25, 4},
      {"12/34/56", 12.0, 2},
      {"007", 7.0, 3},
      {"1\0"s "5", 1.0, 1},
      {"\0"s "5", 0.0, 0},
      {"\xa0" "5", 0.0, 0},
      {".", 0.0, 0},
      {"-", 0.0, 0},
      {"+.", 0.0, 0},
      {"+-1", 0.0, 0},
      {"- 1", 0.0, 0},
      {"e5", 0.0, 0},
      {"   ", 0.0, 0},
      {"abc", 0.0, 0},
      // Hexadecimal, infinities and NaNs are not numbers in our formats.
      {"0x10", 0.0, 1},
      {"inf", 0.0, 0},
      {"-infinity", 0.0, 0},
      {"nan", 0.0, 0},
      {"123456789012345678", 123456789012345678.0, 18},
      {"1234567890123456789", 1234567890123456789.0, 19},
      {"9007199254740993", 9007199254740992.0, 16},
      {"1e400", inf, 5},
      {"-1e400", -inf, 6},
      {"1.7976931348623159e308", inf, 22},
      {"1.7976931348623157e308", DBL_MAX, 22},
      {"1e-400", 0.0, 6},
      {"-1e-400", -0.0, 7},
      {"4.9e-324", std::numeric_limits<double>::denorm_min(), 8},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min(), 23},
      {"2.4703282292062327e-324", 0.0, 23},
      {"2.2250738585072014e-308", DBL_MIN, 23},
      {"1e99999999999999999999999", inf, 25},
      {"1e-99999999999999999999999", 0.0, 26},
      {"0e99999999999999999999999", 0.0, 25},
      {"0.000e-99999", 0.0, 12},
  };
  for (const AtofCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // No case uses 99 bytes, so a call that leaves used untouched fails.
    size_t used = 99;
    const double value = ParseUnterminated(c.text, used);
    EXPECT_EQ(Bits(value), Bits(c.value)) << value << " expected " << c.value;
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(Bits(AtofView(c.text)), Bits(c.value));
  }
}

TEST(AtofView, LongDigitStringsRoundLikeStrtod) {
  const std::string zeros(5000, '0');
  // The exponent has to be weighed together with the place of the digits before a value is called
  // too large or too small: 1 followed by 400 zeros is infinite, but with e-400 it is 1. Nor may
  // late digits be dropped: the halfway text rounds to 1, while a 1 after 3000 more zeros lifts it
  // to the next double.
  const std::vector<std::string> cases = {
      "0." + zeros + "1",
      "0." + zeros + "1e5001",
      "1" + std::string(400, '0'),
      "1" + std::string(400, '0') + "e-400",
      "-" + std::string(300, '9') + "." + std::string(300, '9'),
      zeros + "3.25",
      // The exact halfway point between 1 and the next double, then a hair above.
      "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203125" + std::string(3000, '0') + "1",
      "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125",
      // 500 digits.
      std::string(1, '1') + std::string(499, '7'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    const ReferenceResult expected = ReferenceStrtod(text);
    size_t used = 0;
    const double value = ParseUnterminated(text, used);
    EXPECT_EQ(Bits(value), Bits(expected.value)) << value << " expected " << expected.value;
    EXPECT_EQ(used, expected.used);
  }
}

// Random texts in our grammar with junk around them. Junk never contains the
// letters with which strtod would start a hexadecimal number, an infinity or a
// NaN, since those are deliberately not numbers here.
std::string RandomNumberText(std::mt19937_64& rng) {
  // The written \0 is one of the characters to pick; the size less one leaves out just the NUL
  // that ends the literal.
  static const char junk[] = " \t\n\v\f\r+-.eE0123456789/abc#\0";
  // A number from 0 to n - 1. Plain modulo gives the same texts with every standard library, which
  // the standard distributions do not promise.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  // May return no digits at all, so texts like "." or "e5", which hold no number, turn up too.
  auto digits = [&](int maxCount) {
    std::string s;
    const int count = pick(maxCount + 1);
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  };
  std::string text;
  for (int i = pick(3); i > 0; --i) text += " \t\n\v\f\r"[pick(6)];
  if (pick(3) == 0) text += "+-"[pick(2)];
  if (pick(4) == 0) text += std::string(static_cast<size_t>(pick(30)), '0');
  // Up to 40 digits on either side of the point, more than the 19 or so that fit a 64-bit integer.
  text += digits(pick(4) == 0 ? 40 : 12);
  if (pick(2) == 0) text += '.';
  text += digits(pick(4) == 0 ? 40 : 12);
  if (pick(2) == 0) {
    text += "eE"[pick(2)];
    if (pick(2) == 0) text += "+-"[pick(2)];
    text += digits(pick(8) == 0 ? 4 : 3);
  }
  for (int i = pick(4); i > 0; --i) text += junk[pick(static_cast<int>(sizeof junk) - 1)];
  return text;
}

// ASSERT leaves this function and not the caller's loop, so the texts after a failure are still
// tried.
void ExpectMatchesStrtod(const std::string& text) {
  const ReferenceResult expected = ReferenceStrtod(text);
  size_t used = 0;
  const double value = ParseUnterminated(text, used);
  ASSERT_EQ(Bits(value), Bits(expected.value))
      << testing::PrintToString(text) << " gives " << value << " expected " << expected.value;
  ASSERT_EQ(used, expected.used) << testing::PrintToString(text);
}

TEST(AtofView, MatchesStrtodOnRandomTexts) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 100000; ++i) {
    const std::string text = RandomNumberText(rng);
    // strtod stops at the NUL that std::string adds; the view goes on past
    // embedded ones, which must stop the number just the same.
    ExpectMatchesStrtod(text);
  }
}

TEST(AtofView, MatchesStrtodOnPrintedDoubles) {
  std::mt19937_64 rng(77);
  const char* const formats[] = {"%.17g", "%.25e", "%.3e", "%.40f", "%.6f", "%.0f"};
  // The longest text here is -DBL_MAX under "%.40f": a sign, 309 digits, the point and 40
  // decimals, 351 characters.
  char buffer[1200];
  for (int i = 0; i < 30000; ++i) {
    const double value = std::bit_cast<double>(rng());
    // Infinities and NaNs print as words that strtod reads and AtofView does not.
    if (!std::isfinite(value)) continue;
    for (const char* format : formats) {
      std::snprintf(buffer, sizeof buffer, format, value);
      ExpectMatchesStrtod(buffer);
    }
  }
}

// Exact decimal midpoints between neighbouring doubles, and the same cut short
// or nudged up, are where a conversion that is not correctly rounded fails.
TEST(AtofView, MatchesStrtodNearHalfwayPoints) {
  // The midpoint of two neighbouring doubles takes 54 bits, one more than a double holds.
  static_assert(LDBL_MANT_DIG >= 64, "midpoints need a wider long double");
  std::mt19937_64 rng(5);
  char buffer[1200];
  for (int i = 0; i < 20000; ++i) {
    // The shift clears the sign bit, so nextafter towards HUGE_VAL steps away from zero.
    double value = std::bit_cast<double>(rng() >> 1);
    // 53 random bits in units of the smallest subnormal also reach the first normal doubles, which
    // have the same spacing.
    if (i % 4 == 0) value = std::ldexp(static_cast<double>(rng() >> 11), -1074);  // subnormals
    if (i % 4 == 1) value = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 60);
    // The neighbour above DBL_MAX is infinity, and there is no midpoint to print.
    if (!std::isfinite(value) || value == DBL_MAX) continue;
    const double next = std::nextafter(value, HUGE_VAL);
    // The cast makes the sum a long double; added as doubles, it could round to one of the
    // neighbours.
    const long double midpoint = (static_cast<long double>(value) + next) / 2;
    // glibc prints long doubles exactly given enough digits.
    std::snprintf(buffer, sizeof buffer, "%.800Le", midpoint);
    const std::string printed = buffer;
    const size_t e = printed.find('e');
    std::string mantissa = printed.substr(0, e);
    // Without its trailing zeros the mantissa ends in a digit that counts, or in the point.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    const std::string exponent = printed.substr(e);
    ExpectMatchesStrtod(mantissa + exponent);
    // Just above the tie, so the upper neighbour is right, where the exact tie goes to the even
    // one.
    ExpectMatchesStrtod(mantissa + "0000000000000000000001" + exponent);
    if (mantissa.back() != '.') {
      // Dropping the last nonzero digit puts the text below the midpoint.
      ExpectMatchesStrtod(mantissa.substr(0, mantissa.size() - 1) + exponent);
    }
  }
}

struct FixedCase {
  double value;
  const char* text;
};

TEST(FormatFixed6, PrintsAsPrintfDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A negative value that rounds to zero keeps its sign, as -1e-7 shows. Some literals are rounded
  // before the call: doubles near 9e12 lie 1/512 apart, so 8999999999999.9999995 is already
  // 9000000000000.
  const std::vector<FixedCase> cases = {
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      {0.5, "0.500000"},
      {-0.25, "-0.250000"},
      {1.0, "1.000000"},
      {123.456, "123.456000"},
      {-1e-7, "-0.000000"},
      {0.0000005, "0.000000"},  // the double lies just below the tie
      {2.5e-7, "0.000000"},
      {0.0000015, "0.000002"},
      {1.0 / 128, "0.007812"},  // exact ties go to the even digit
      {3.0 / 128, "0.023438"},
      {-1.0078125, "-1.007812"},
      {2251799813685248.5, "2251799813685248.500000"},
      {9007199254740993.0, "9007199254740992.000000"},
      {8999999999999.9999995, "9000000000000.000000"},
      {std::numeric_limits<double>::denorm_min(), "0.000000"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
      {1e22, "10000000000000000000000.000000"},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fixed6(c.value), c.text);
    // Checks the table's row against printf as well.
    EXPECT_EQ(Fixed6(c.value), ReferenceFixed6(c.value));
  }
}

TEST(FormatFixed6, LargestValuesFitTheBound) {
  for (double value : {1e300, -1e300, DBL_MAX, -DBL_MAX}) {
    const std::string text = Fixed6(value);
    EXPECT_EQ(text, ReferenceFixed6(value));
    EXPECT_LE(text.size(), kMaxFixed6);
  }
  // 1e300 has 301 digits before the point, so the point stands at index 301.
  EXPECT_EQ(Fixed6(1e300).find('.'), 301u);
  EXPECT_EQ(Fixed6(-DBL_MAX).size(), 1u + 309u + 1u + 6u);
}

TEST(FormatFixed6, MatchesPrintfOnRandomDoubles) {
  std::mt19937_64 rng(31337);
  auto check = [](double value) {
    ASSERT_EQ(Fixed6(value), ReferenceFixed6(value)) << std::hexfloat << value;
  };
  for (int i = 0; i < 20000; ++i) {
    check(std::bit_cast<double>(rng()));  // any pattern: huge, tiny, NaN
  }
  for (int i = 0; i < 200000; ++i) {
    // The shift of 11 to 60 leaves between 53 and 4 random bits, so short mantissas come up as
    // well as full ones.
    const auto mantissa = static_cast<double>(rng() >> static_cast<int>(11 + rng() % 50));
    const double sign = (rng() & 1) != 0 ? -1.0 : 1.0;
    switch (i % 5) {
      case 0:  // ordinary magnitudes, through the fast path's limit
        check(sign * std::ldexp(mantissa, static_cast<int>(rng() % 100) - 70));
        break;
      case 1:  // ties and near-ties of the sixth decimal
        check(sign * (static_cast<double>(rng() % 1000000000) + 0.0000005));
        // Dividing by 2^7 gives exact ties when the integer is odd, as in 1/128 = 0.0078125;
        // larger powers give longer fractions.
        check(sign * std::ldexp(static_cast<double>(rng() % 100000000), -static_cast<int>(7 + rng() % 30)));
        break;
      case 2:  // integers and values near 2^53
        check(sign * static_cast<double>(rng() >> (rng() % 64)));
        // Steps from 2^53 down to 9007199254740991 or up to 9007199254740994, where the spacing
        // changes from 1 to 2.
        check(sign * std::nextafter(9007199254740992.0, static_cast<double>(rng() % 2) * 1e300));
        break;
      case 3:  // subnormals
        check(sign * std::ldexp(mantissa, -1074));
        break;
      default: {  // printed values read back, as an edited file holds them
        // Multiples of a millionth from 0 to 9.999999, whose nearest doubles must print as the
        // same six decimals.
        check(sign * static_cast<double>(rng() % 10000000) / 1e6);
        break;
      }
    }
  }
}

}  // namespace
