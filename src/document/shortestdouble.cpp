#include "document/shortestdouble.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Writes the n lowest decimal digits of d, ending just before end.
void WriteDigits(char* end, uint64_t d, int n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; n >= 2; n -= 2) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (d % 100), 2);
    d /= 100;
  }
  if (n == 1) end[-1] = static_cast<char>('0' + d % 10);
}

// The digits of the shortest text of v (finite, positive), how many, and
// the power of ten of the last one, where v has such a text of at most 15
// significant digits and lies in [1e-7, 1e15); false otherwise.
//
// Scaled by 10^p so that its 15 leading digits are the integer part, v lies
// within 0.0625 of that scaled value's rounding, and every number that reads
// back as v lies within 0.111 of it (half of v's spacing, 2^-53 of v or
// less): the one integer that can read back as v at this scale is the
// nearest, and it does if the correctly rounded quotient m / 10^p is v (m
// below 2^53 and 10^p at most 10^22 are exact doubles). A shorter text reads
// back as v only if it does at this scale too (with zeros added): its
// digits are m's without the trailing zeros.
bool ShortDigits(double v, uint64_t& digits, int& count, int& lastPower) {
  if (!(v >= 1e-7 && v < 1e15)) return false;
  const int e2 = static_cast<int>((std::bit_cast<uint64_t>(v) >> 52) & 0x7FF) - 1023;
  // floor(e2 log10 2): floor(log10 v) or one less.
  int p = 14 - ((e2 * 78913) >> 18);
  if (p > 22) return false;  // never below 0: v is under 1e15
  double scaled = v * kPow10[p];
  if (scaled >= 1e15) {
    --p;
    scaled = v * kPow10[p];
  }
  // 15 digits: scaled is 1e14 or more (or rounds to it after the step down).
  const auto m = static_cast<uint64_t>(scaled + 0.5);
  if (m < uint64_t{100000000000000} || m >= uint64_t{1000000000000000} || static_cast<double>(m) / kPow10[p] != v) {
    return false;
  }
  digits = m;
  count = 15;
  lastPower = -p;
  for (const auto& [factor, zeros] : {std::pair<uint64_t, int>{100000000, 8}, {10000, 4}, {100, 2}, {10, 1}}) {
    if (digits % factor == 0) {
      digits /= factor;
      count -= zeros;
      lastPower += zeros;
    }
  }
  return true;
}

}  // namespace

char* FormatShortest(char* out, double value) {
  uint64_t d = 0;
  int n = 0;
  int q = 0;
  if (!ShortDigits(value < 0 ? -value : value, d, n, q)) {
    return std::to_chars(out, out + kMaxShortest, value).ptr;
  }
  if (value < 0) *out++ = '-';
  const int e = n - 1 + q;  // the power of ten of the first digit
  const int fixedLength = q >= 0 ? n + q : e >= 0 ? n + 1 : n + 1 - e;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 4;  // |e| < 100 here
  if (fixedLength <= scientificLength) {
    if (q >= 0) {
      WriteDigits(out + n, d, n);
      std::memset(out + n, '0', static_cast<size_t>(q));
    } else if (e >= 0) {
      // The point after the first e + 1 digits.
      const int after = -q;
      WriteDigits(out + n + 1, d, after);
      out[n - after] = '.';
      WriteDigits(out + n - after, d / static_cast<uint64_t>(kPow10[after]), n - after);
    } else {
      out[0] = '0';
      out[1] = '.';
      std::memset(out + 2, '0', static_cast<size_t>(-e - 1));
      WriteDigits(out + fixedLength, d, n);
    }
    return out + fixedLength;
  }
  // d.ddde-XX
  WriteDigits(out + n + 1, d, n - 1);
  out[0] = static_cast<char>('0' + d / static_cast<uint64_t>(kPow10[n - 1]));
  char* at = out + 1;
  if (n > 1) {
    out[1] = '.';
    at = out + n + 1;
  }
  *at++ = 'e';
  *at++ = e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  at[0] = static_cast<char>('0' + magnitude / 10);
  at[1] = static_cast<char>('0' + magnitude % 10);
  return at + 2;
}
