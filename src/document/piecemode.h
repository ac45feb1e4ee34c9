// How a document's faces are cut into pieces when it is read: by its `g`
// groups, by its `o` objects, or by UV islands (faces joined through shared
// `vt` lines). Auto picks one of the three from what the file holds.
#pragma once

#include <optional>
#include <string_view>

enum class PieceMode { Auto, Groups, Objects, Islands };

// "auto", "groups", "objects", "islands": the words the user types and reads.
constexpr std::string_view PieceModeName(PieceMode mode) {
  switch (mode) {
    case PieceMode::Auto:
      return "auto";
    case PieceMode::Groups:
      return "groups";
    case PieceMode::Objects:
      return "objects";
    case PieceMode::Islands:
      return "islands";
  }
  return "auto";
}

constexpr std::optional<PieceMode> ParsePieceMode(std::string_view word) {
  for (PieceMode mode : {PieceMode::Auto, PieceMode::Groups, PieceMode::Objects, PieceMode::Islands}) {
    if (word == PieceModeName(mode)) return mode;
  }
  return std::nullopt;
}
