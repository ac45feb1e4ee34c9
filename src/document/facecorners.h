// Reading the corners of a face line: words cut at blanks and tabs, the
// first word the keyword, each further word a corner whose slash-separated fields are
// the vertex, texture and normal numbers. Shared by the reader and by the
// faces, which read their vertex corners again when asked for them.
#pragma once

#include "document/cnumbers.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Calls corner(vertexNumber, textureNumber) for every corner of the face
// line [s, end), in order; textureNumber is kNoField when the corner has no
// texture field.
template <class Corner>
void ForEachCorner(const char* s, const char* end, Corner&& corner) {
  const char* p = s;
  while (p < end && !IsWordSpace(*p)) ++p;
  for (;;) {
    while (p < end && IsWordSpace(*p)) ++p;
    if (p == end) return;
    int64_t vertexNumber = 0;
    int64_t textureNumber = 0;
    const char* token = p;
    if (!ReadPlainCorner(p, end, vertexNumber, textureNumber)) {
      // Anything but plain integers: each field is read like atof.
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
    corner(vertexNumber, textureNumber);
  }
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
