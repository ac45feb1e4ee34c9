// Reading the corners of a face line: words cut at blanks and tabs, the
// first word the keyword, each further word a corner whose slash-separated fields are
// the vertex, texture and normal numbers. Shared by the reader and by the
// faces, which read their vertex corners again when asked for them.
#pragma once

#include "document/cnumbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace facecorners {

// What separates the words of a face line.
inline bool IsWordSpace(char c) { return c == ' ' || c == '\t'; }

// A face corner's field as an index number: the text converted like atof and
// truncated toward zero. Plain digit strings take the fast path.
inline constexpr int64_t kNoIndex = INT64_MIN;
// A corner without a texture field, or with an empty one (7, 7//3): it names
// no `vt` line and asks for none.
inline constexpr int64_t kNoField = INT64_MIN + 1;

inline int64_t FieldIndex(const char* s, size_t n) {
  if (n == 0) return 0;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    i = 1;
  }
  if (n - i >= 1 && n - i <= 18) {
    int64_t v = 0;
    size_t j = i;
    for (; j < n; ++j) {
      unsigned d = static_cast<unsigned char>(s[j]) - '0';
      if (d > 9) break;
      v = v * 10 + d;
    }
    if (j == n) return negative ? -v : v;
  }
  double d = std::trunc(AtofView(std::string_view(s, n)));
  if (!(d > -9.0e18 && d < 9.0e18)) return kNoIndex;  // also NaN
  return static_cast<int64_t>(d);
}

// A field of plain digits with an optional minus, ending at a slash, a
// blank, a tab or the end; p moves past it. False for any other field.
inline bool ReadPlainField(const char*& p, const char* end, int64_t& value) {
  const char* q = p;
  const bool negative = q < end && *q == '-';
  if (negative) ++q;
  const char* digits = q;
  int64_t v = 0;
  while (q < end) {
    unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
    if (d > 9) break;
    if (q - digits < 18) v = v * 10 + d;  // longer fields take the general reading
    ++q;
  }
  const size_t n = static_cast<size_t>(q - digits);
  if (n == 0 || n > 18 || (q < end && *q != '/' && !IsWordSpace(*q))) return false;
  value = negative ? -v : v;
  p = q;
  return true;
}

// The common corner forms (7, 7/3, 7/3/5, 7//5; an empty vertex field
// reads as 0, an absent or empty texture field as kNoField) in one pass; p moves to the end of the token. False when the corner
// needs the general reading.
inline bool ReadPlainCorner(const char*& p, const char* end, int64_t& vertex, int64_t& texture) {
  const char* q = p;
  vertex = 0;
  texture = kNoField;
  if (q < end && *q != '/' && !ReadPlainField(q, end, vertex)) return false;
  if (q < end && *q == '/') {
    ++q;
    if (q < end && *q != '/' && !IsWordSpace(*q) && !ReadPlainField(q, end, texture)) return false;
  }
  while (q < end && !IsWordSpace(*q)) ++q;  // the normal is not used
  p = q;
  return true;
}

// Position in a list of count entries that a 1-based (or, when negative,
// from-the-end) index names, or -1.
inline int64_t ResolveIndex(int64_t k, size_t count) {
  if (k == kNoIndex || k == kNoField) return -1;
  const int64_t c = static_cast<int64_t>(count);
  k = k < 0 ? k + c : k - 1;
  return (k >= 0 && k < c) ? k : -1;
}

inline uint64_t Load8(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The number of decimal digits that begin the 8 bytes at p (8: eight or
// more), and for fewer than 8 their value. A borrow or carry between bytes
// only ever marks bytes after the first non-digit, which are not used.
inline unsigned LeadingDigits(const char* p, uint64_t& value) {
  const uint64_t t = Load8(p) ^ (kEveryByte * '0');  // a digit byte becomes 0..9
  const uint64_t notDigit = ((t + kEveryByte * 0x76) | t) & kHighBits;
  if (notDigit == 0) return 8;
  const unsigned n = static_cast<unsigned>(__builtin_ctzll(notDigit)) / 8;
  if (n == 0) return 0;
  // Digits to the high bytes, zeros before them; then pairs, fours, eight.
  uint64_t v = t << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = v;
  return n;
}

// The first blank or tab from q on, or end; q[0, 8) must be readable for q < end.
inline const char* WordEnd(const char* q, const char* end) {
  while (q < end) {
    const uint64_t x = Load8(q);
    const uint64_t blank = x ^ (kEveryByte * ' ');
    const uint64_t tab = x ^ (kEveryByte * '\t');
    const uint64_t found = (((blank - kEveryByte) & ~blank) | ((tab - kEveryByte) & ~tab)) & kHighBits;
    if (found != 0) return std::min(end, q + __builtin_ctzll(found) / 8);
    q += 8;
  }
  return end;
}

#if defined(__SSE2__)
// Bit i set where p[i], of the 16 bytes at p, is a blank or a tab.
inline unsigned SpaceBits16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')))));
}

// Bit i set where p[i], of the 64 bytes at p, is a blank or a tab.
inline uint64_t SpaceBits64(const char* p) {
  uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= static_cast<uint64_t>(SpaceBits16(p + 16 * k)) << (16 * k);
  return bits;
}
#endif

// The fields of the corner forms nearly every file has, 7, 7/3, 7/3/5 and
// 7//5 with at most 7 digits in a field, read eight bytes at a time as
// ReadCorner reads them: where they end (the normal field, not used, is
// not looked at), or null for any other form. The line must end in a byte
// that is no digit (its line end, or the zeros behind the buffer) and the
// buffer be readable 16 bytes past it.
inline const char* ReadCommonFields(const char* p, const char* end, int64_t& vertex, int64_t& texture) {
  const char* q = p;
  uint64_t v = 0;
  const unsigned n = LeadingDigits(q, v);
  if (n == 0 || n == 8) return nullptr;
  q += n;
  texture = kNoField;
  if (q < end && *q == '/') {
    ++q;
    if (q < end && *q != '/' && !IsWordSpace(*q)) {
      uint64_t t = 0;
      const unsigned m = LeadingDigits(q, t);
      if (m == 0 || m == 8) return nullptr;
      q += m;
      if (q < end && *q != '/' && !IsWordSpace(*q)) return nullptr;
      texture = static_cast<int64_t>(t);
    }
  } else if (q < end && !IsWordSpace(*q)) {
    return nullptr;
  }
  vertex = static_cast<int64_t>(v);
  return q;
}

// The same for a corner from its first byte to the end of its word (p
// moves there); false for any other form.
inline bool ReadCommonCorner(const char*& p, const char* end, int64_t& vertex, int64_t& texture) {
  const char* q = ReadCommonFields(p, end, vertex, texture);
  if (q == nullptr) return false;
  p = WordEnd(q, end);
  return true;
}

// One corner, from its first byte to the end of its word (p moves there):
// the common forms in one pass, anything else field by field like atof.
inline void ReadCorner(const char*& p, const char* end, int64_t& vertexNumber, int64_t& textureNumber) {
  const char* token = p;
  if (ReadPlainCorner(p, end, vertexNumber, textureNumber)) return;
  p = token;
  while (p < end && !IsWordSpace(*p)) ++p;
  const char* f1end = token;
  while (f1end < p && *f1end != '/') ++f1end;
  textureNumber = kNoField;
  if (f1end < p) {
    const char* f2 = f1end + 1;
    const char* f2end = f2;
    while (f2end < p && *f2end != '/') ++f2end;
    if (f2end > f2) textureNumber = FieldIndex(f2, static_cast<size_t>(f2end - f2));
  }
  vertexNumber = FieldIndex(token, static_cast<size_t>(f1end - token));
}

// Calls corner(vertexNumber, textureNumber) for every corner of the face
// line [s, end), in order; textureNumber is kNoField when the corner has no
// texture field. readCommon(p, end, vertex, texture) may take a corner
// first, as ReadCorner would read it, or return false to leave it to
// ReadCorner.
template <class Corner, class ReadCommon>
void ForEachCorner(const char* s, const char* end, Corner&& corner, ReadCommon&& readCommon) {
  const char* p = s;
  while (p < end && !IsWordSpace(*p)) ++p;
  for (;;) {
    while (p < end && IsWordSpace(*p)) ++p;
    if (p == end) return;
    int64_t vertexNumber = 0;
    int64_t textureNumber = 0;
    if (!readCommon(p, end, vertexNumber, textureNumber)) ReadCorner(p, end, vertexNumber, textureNumber);
    corner(vertexNumber, textureNumber);
  }
}

template <class Corner>
void ForEachCorner(const char* s, const char* end, Corner&& corner) {
  ForEachCorner(s, end, corner, [](const char*&, const char*, int64_t&, int64_t&) { return false; });
}

inline bool IsKeywordSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Whether the line is a face line (`f` or `fo` and white space after it).
inline bool IsFaceLine(const char* s, size_t n) {
  if (n < 2 || s[0] != 'f') return false;
  return IsKeywordSpace(s[1]) || (n > 2 && s[1] == 'o' && IsKeywordSpace(s[2]));
}

// Whether the line is a line element (`l`), whose words name `v` and `vt`
// lines as face corners do.
inline bool IsLineElement(const char* s, size_t n) { return n >= 2 && s[0] == 'l' && IsKeywordSpace(s[1]); }

// Calls field(textureNumber, fieldBegin, fieldEnd) for every corner of the
// face line [s, end), in order, with the bytes of its texture field; the
// number is read as ForEachCorner reads it (kNoField for an absent or empty
// field, whose range is then empty).
template <class Field>
void ForEachTextureField(const char* s, const char* end, Field&& field) {
  const char* p = s;
  while (p < end && !IsWordSpace(*p)) ++p;
  for (;;) {
    while (p < end && IsWordSpace(*p)) ++p;
    if (p == end) return;
    const char* token = p;
    while (p < end && !IsWordSpace(*p)) ++p;
    const char* f2 = token;
    while (f2 < p && *f2 != '/') ++f2;
    const char* f2end = f2;
    int64_t textureNumber = kNoField;
    if (f2 < p) {
      ++f2;
      f2end = f2;
      while (f2end < p && *f2end != '/') ++f2end;
      if (f2end > f2) textureNumber = FieldIndex(f2, static_cast<size_t>(f2end - f2));
    }
    field(textureNumber, f2, f2end);
  }
}

}  // namespace facecorners
