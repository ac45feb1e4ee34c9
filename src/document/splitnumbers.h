// Cuts text at runs of delimiter characters and converts each piece like the
// C library's atof.
#pragma once

#include "document/cnumbers.h"

#include <cstddef>
#include <string_view>

// Calls sink(value) for each piece, in order, until sink returns false;
// isDelimiter(char) tells the delimiter characters.
template <class IsDelimiter, class Sink>
void SplitNumbers(std::string_view text, IsDelimiter isDelimiter, Sink&& sink) {
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    while (pos < n && isDelimiter(text[pos])) ++pos;
    if (pos == n) break;
    size_t end = pos;
    while (end < n && !isDelimiter(text[end])) ++end;
    if (!sink(AtofView(text.substr(pos, end - pos)))) return;
    pos = end;
  }
}

// The delimiters of the numbers of a `vt` line: blanks and tabs.
inline bool IsVtDelimiter(char c) { return c == ' ' || c == '\t'; }

// The first up to three numbers of a `vt` line, read from its fourth
// character on (past "vt" and one white-space byte); missing ones stay at
// their initial values.
inline int ReadVtNumbers(std::string_view line, double out[3]) {
  int found = 0;
  if (line.size() <= 3) return 0;
  SplitNumbers(line.substr(3), IsVtDelimiter, [&](double v) {
    out[found++] = v;
    return found < 3;
  });
  return found;
}
