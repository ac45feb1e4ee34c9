// Group names are compared without regard to letter case. Case is folded for
// the ASCII letters only: names are bytes of no known encoding, and folding
// other bytes could make two different UTF-8 names equal.
#pragma once

#include <string>
#include <string_view>

inline std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}
