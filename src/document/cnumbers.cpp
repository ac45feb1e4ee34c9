#include "document/cnumbers.h"

#include "document/exactpowers.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// What one pass over a decimal number found. Digit counts are int64_t so that
// a number of any length that fits in memory cannot overflow them.
struct DecimalScan {
  const char* digitsBegin = nullptr;  // after the sign
  const char* end = nullptr;          // one past the number
  int64_t intDigits = 0;
  int64_t fracDigits = 0;
  bool hasPoint = false;
  int64_t exponent = 0;  // saturated, see kExponentCap
  // The first 19 digits as an integer; exact when totalDigits <= 19.
  uint64_t leadingValue = 0;
  int64_t totalDigits = 0;
};

// Far beyond any exponent that can matter for a double, and small enough that
// adding a digit count to it cannot overflow.
constexpr int64_t kExponentCap = int64_t{1} << 40;

// Reads digits, one optional point and an optional exponent from p. Returns
// false when there is no digit before the exponent part.
bool ScanDecimal(const char* p, const char* end, DecimalScan& scan) {
  scan.digitsBegin = p;
  for (; p != end && IsDigit(*p); ++p) {
    if (scan.totalDigits < 19) {
      scan.leadingValue = scan.leadingValue * 10 + static_cast<uint64_t>(*p - '0');
    }
    ++scan.totalDigits;
    ++scan.intDigits;
  }
  if (p != end && *p == '.') {
    scan.hasPoint = true;
    for (++p; p != end && IsDigit(*p); ++p) {
      if (scan.totalDigits < 19) {
        scan.leadingValue = scan.leadingValue * 10 + static_cast<uint64_t>(*p - '0');
      }
      ++scan.totalDigits;
      ++scan.fracDigits;
    }
  }
  if (scan.totalDigits == 0) {
    return false;
  }
  scan.end = p;
  // The exponent belongs to the number only when a digit follows "e" and its sign.
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
      negative = *q == '-';
      ++q;
    }
    if (q != end && IsDigit(*q)) {
      int64_t value = 0;
      for (; q != end && IsDigit(*q); ++q) {
        if (value < kExponentCap) {
          value = value * 10 + (*q - '0');
        }
      }
      scan.exponent = negative ? -value : value;
      scan.end = q;
    }
  }
  return true;
}

// One correctly rounded multiplication or division of two exact values gives
// the correctly rounded result when the digits fit in 53 bits.
bool TryExactFastPath(const DecimalScan& scan, double& magnitude) {
  if (scan.totalDigits > 19 || scan.leadingValue > (uint64_t{1} << 53)) {
    return false;
  }
  const int64_t exponent = scan.exponent - scan.fracDigits;
  if (exponent < -22 || exponent > 22) {
    return false;
  }
  const double digits = static_cast<double>(scan.leadingValue);
  magnitude = exponent < 0 ? digits / kExactPowersOfTen[-exponent]
                           : digits * kExactPowersOfTen[exponent];
  return true;
}

// from_chars leaves the value unset when the result does not fit; the number
// is then either far above the largest or far below the smallest double, so
// the decimal position of its first significant digit tells which.
double OutOfRangeMagnitude(const DecimalScan& scan) {
  const char* p = scan.digitsBegin;
  int64_t position = scan.intDigits;  // power of ten just above the first digit
  for (; p != scan.end && (*p == '0' || *p == '.'); ++p) {
    if (*p == '0') {
      --position;
    }
  }
  return position + scan.exponent > 0 ? HUGE_VAL : 0.0;
}

double ConvertDecimal(const DecimalScan& scan) {
  double magnitude = 0.0;
  if (TryExactFastPath(scan, magnitude)) {
    return magnitude;
  }
  const auto [ptr, ec] = std::from_chars(scan.digitsBegin, scan.end, magnitude,
                                         std::chars_format::general);
  assert(ptr == scan.end);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    return OutOfRangeMagnitude(scan);
  }
  return magnitude;
}

}  // namespace

double AtofView(std::string_view text, size_t& used) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p != end && IsCSpace(*p)) {
    ++p;
  }
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  // Short plain integers, the bulk of face corner fields.
  const char* digitsEnd = p;
  uint64_t value = 0;
  while (digitsEnd != end && IsDigit(*digitsEnd) && digitsEnd - p < 19) {
    value = value * 10 + static_cast<uint64_t>(*digitsEnd - '0');
    ++digitsEnd;
  }
  const auto digitCount = digitsEnd - p;
  if (digitCount > 0 && digitCount <= 18 &&
      (digitsEnd == end ||
       (!IsDigit(*digitsEnd) && *digitsEnd != '.' && *digitsEnd != 'e' && *digitsEnd != 'E'))) {
    used = static_cast<size_t>(digitsEnd - begin);
    const double magnitude = static_cast<double>(value);
    return negative ? -magnitude : magnitude;
  }

  DecimalScan scan;
  if (!ScanDecimal(p, end, scan)) {
    used = 0;
    return 0.0;
  }
  used = static_cast<size_t>(scan.end - begin);
  const double magnitude = ConvertDecimal(scan);
  return negative ? -magnitude : magnitude;
}

double AtofView(std::string_view text) {
  size_t used = 0;
  return AtofView(text, used);
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteUnsigned(char* out, uint64_t value) {
  char digits[20];
  char* p = digits + sizeof digits;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  const auto length = static_cast<size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, length);
  return out + length;
}

char* WriteSixDigits(char* out, uint32_t value) {
  std::memcpy(out + 4, kDigitPairs + 2 * (value % 100), 2);
  value /= 100;
  std::memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
  value /= 100;
  std::memcpy(out, kDigitPairs + 2 * value, 2);
  return out + 6;
}

__extension__ typedef unsigned __int128 Uint128;

// Above this the millionths no longer fit in 64 bits.
constexpr double kFastFixedLimit = 9.0e12;

// |value| * 1e6 rounded half to even, exactly: value is m * 2^e with an
// integer m below 2^53, so m * 1e6 fits easily in 128 bits.
uint64_t RoundedMillionths(double magnitude) {
  const auto bits = std::bit_cast<uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = 0;
  if (biased == 0) {
    exponent = 1 - 1075;
  } else {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const Uint128 scaled = static_cast<Uint128>(mantissa) * 1000000u;
  if (exponent >= 0) {
    return static_cast<uint64_t>(scaled << exponent);
  }
  const int shift = -exponent;
  // scaled < 2^73, so a shift this large leaves less than one half.
  if (shift > 74) {
    return 0;
  }
  const auto quotient = static_cast<uint64_t>(scaled >> shift);
  const Uint128 remainder = scaled - (static_cast<Uint128>(quotient) << shift);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
    return quotient + 1;
  }
  return quotient;
}

}  // namespace

char* FormatFixed6(char* out, double value) {
  // printf shows the sign bit of zeros and NaNs too.
  if (std::signbit(value)) {
    *out++ = '-';
    value = -value;
  }
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (std::isinf(value)) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  if (value < kFastFixedLimit) {
    const uint64_t millionths = RoundedMillionths(value);
    out = WriteUnsigned(out, millionths / 1000000);
    *out++ = '.';
    return WriteSixDigits(out, static_cast<uint32_t>(millionths % 1000000));
  }
  // The sign is already written, so the rest needs at most kMaxFixed6 - 1.
  const auto [ptr, ec] = std::to_chars(out, out + (kMaxFixed6 - 1), value,
                                       std::chars_format::fixed, 6);
  assert(ec == std::errc());
  (void)ec;
  return ptr;
}
