// The numbers of a `vt` line in their common form, read while the reader
// passes the line, and kept in eight bytes until the values are laid out.
#pragma once

#include "document/exactpowers.h"
#include "document/facecorners.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vtnumbers {

inline constexpr uint64_t kExactPowersOfTenInt[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// A plain decimal as read: its digits as one integer, how many of them
// follow the point, and its sign.
struct PlainNumber {
  uint64_t digits = 0;
  int decimals = 0;
  bool negative = false;
};

// One exact division of two exactly held values gives the same double as
// strtod.
inline double ToDouble(const PlainNumber& n) {
  const double magnitude = static_cast<double>(n.digits) / kExactPowersOfTen[n.decimals];
  return n.negative ? -magnitude : magnitude;
}

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The value of the n digits at p, 0 < n < 8.
inline uint64_t DigitsValue(const char* p, unsigned n) {
  uint64_t v = (facecorners::Load8(p) ^ (facecorners::kEveryByte * '0')) << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
          (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
         32;
}

// The form nearly every `vt` number has, an optional minus, 1 to 7 digits,
// a point and 1 to 7 digits, found in one 16-byte block: both runs of
// digits are then converted side by side, and the next number's place is
// known early. p moves past the number; false, p unmoved, for any other
// form. The number must be followed by a blank, a tab, a line end or
// bufferEnd; the block read may reach 16 bytes past bufferEnd.
inline bool ReadCommonNumber(const char*& p, const char* bufferEnd, PlainNumber& out) {
#if defined(__SSE2__)
  const bool negative = *p == '-';
  const char* q = p + (negative ? 1 : 0);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(digit)) & 0xffffu;
  const unsigned point = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))));
  const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')));
  const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
  const unsigned after = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, lineEnd)));
  if (other == 0) return false;
  const unsigned i = static_cast<unsigned>(__builtin_ctz(other));  // the point
  const unsigned rest = other & (other - 1);
  if (i == 0 || i > 7 || (point & (1u << i)) == 0 || rest == 0) return false;
  const unsigned j = static_cast<unsigned>(__builtin_ctz(rest));  // behind the number
  const unsigned m = j - i - 1;
  if (m == 0 || m > 7 || ((after & (1u << j)) == 0 && q + j != bufferEnd)) return false;
  out.digits = DigitsValue(q, i) * kExactPowersOfTenInt[m] + DigitsValue(q + i + 1, m);
  out.decimals = static_cast<int>(m);
  out.negative = negative;
  p = q + j;
  return true;
#else
  (void)p;
  (void)bufferEnd;
  (void)out;
  return false;
#endif
}

// One plain decimal at p (sign, digits, point, at most 19 digits in all),
// followed by a blank, a tab, a line end or bufferEnd; p moves past it.
// False for anything else.
inline bool ReadPlainNumber(const char*& p, const char* bufferEnd, PlainNumber& out) {
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  // Up to seven digits before and after the point, eight bytes at a time;
  // longer runs of digits one by one.
  bool pointRead = false;
  uint64_t whole = 0;
  const unsigned wholeDigits = facecorners::LeadingDigits(p, whole);
  if (wholeDigits < 8) {
    mantissa = whole;
    digits = static_cast<int>(wholeDigits);
    p += wholeDigits;
    if (p < bufferEnd && *p == '.') {
      uint64_t part = 0;
      const unsigned partDigits = facecorners::LeadingDigits(p + 1, part);
      if (partDigits < 8) {
        mantissa = mantissa * kExactPowersOfTenInt[partDigits] + part;
        digits += static_cast<int>(partDigits);
        decimals = static_cast<int>(partDigits);
        p += 1 + partDigits;
        pointRead = true;
      }
    }
  }
  while (!pointRead && p < bufferEnd && static_cast<unsigned>(*p - '0') <= 9) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    ++digits;
    ++p;
  }
  if (!pointRead && p < bufferEnd && *p == '.') {
    ++p;
    while (p < bufferEnd && static_cast<unsigned>(*p - '0') <= 9) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      ++decimals;
      ++p;
    }
  }
  if (digits == 0 || digits > 19 || decimals > 22 || mantissa > (uint64_t{1} << 53)) return false;
  if (p < bufferEnd && *p != ' ' && *p != '\t' && !IsLineEnd(*p)) return false;
  out = {mantissa, decimals, negative};
  return true;
}

// The first up to three numbers from p on, in their common form, between
// blanks and tabs, up to the line end; found tells how many. False for
// anything else, which then takes the general reading. The bytes from p
// must be readable up to 16 bytes past bufferEnd.
inline bool ReadPlainNumbers(const char* p, const char* bufferEnd, PlainNumber out[3], int& found) {
  found = 0;
  for (;;) {
    while (p < bufferEnd && (*p == ' ' || *p == '\t')) ++p;
    if (p == bufferEnd || IsLineEnd(*p)) return true;
    if (found == 3) return true;
    if (!ReadCommonNumber(p, bufferEnd, out[found]) && !ReadPlainNumber(p, bufferEnd, out[found])) return false;
    ++found;
  }
}

// The same as doubles: out[0, found) set, the rest left as they were.
inline bool ReadPlainNumbers(const char* p, const char* bufferEnd, double out[3]) {
  PlainNumber n[3];
  int found = 0;
  if (!ReadPlainNumbers(p, bufferEnd, n, found)) return false;
  for (int i = 0; i < found; ++i) out[i] = ToDouble(n[i]);
  return true;
}

// U and V of a `vt` line in eight bytes, 32 bits each: the sign, four bits
// of decimals (at most 14) and 27 bits of digits. The reading of values
// finds them where the line's text would be a cache miss.
inline constexpr uint64_t kNotPacked = ~uint64_t{0};  // decimals 15: never packed
inline constexpr uint64_t kPackedDigits = (uint64_t{1} << 27) - 1;

// The U and V that the plain reading gives from p on (0 for a missing
// one), or kNotPacked when the line needs the general reading or its
// numbers do not fit.
inline uint64_t Pack(const char* p, const char* bufferEnd) {
  PlainNumber n[3];
  int found = 0;
  if (!ReadPlainNumbers(p, bufferEnd, n, found)) return kNotPacked;
  uint64_t packed = 0;
  for (int i = 0; i < 2; ++i) {
    if (n[i].digits > kPackedDigits || n[i].decimals > 14) return kNotPacked;
    const uint64_t half = n[i].digits | (static_cast<uint64_t>(n[i].decimals) << 27) |
                          (static_cast<uint64_t>(n[i].negative) << 31);
    packed |= half << (32 * i);
  }
  return packed;
}

inline double UnpackHalf(uint32_t half) {
  return ToDouble({half & kPackedDigits, static_cast<int>((half >> 27) & 15u), (half >> 31) != 0});
}

}  // namespace vtnumbers
