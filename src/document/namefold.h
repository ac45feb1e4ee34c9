// Group names are compared without regard to letter case. Case is folded for
// the ASCII letters only: names are bytes of no known encoding, and folding
// other bytes could make two different UTF-8 names equal.
#pragma once

#include <string>
#include <string_view>

inline char FoldedByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldedByte(c);
  return folded;
}
