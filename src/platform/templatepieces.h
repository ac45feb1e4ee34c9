// Which groups a template shows and in which colour class, for the picture
// and the vector writers alike.
#pragma once

#include <cstddef>
#include <vector>

#include "document/objfile.h"
#include "document/templateoptions.h"

struct ShownPiece {
  size_t Index = 0;  // in the document, for the palette
  const OBJGroup* Group = nullptr;
  bool Selected = false;  // drawn in the selection's colour
};

// In document order.
inline std::vector<ShownPiece> ShownPieces(const OBJFile& doc, const TemplateOptions& options) {
  std::vector<ShownPiece> pieces;
  for (size_t i = 0; i < doc.GroupCount(); ++i) {
    const OBJGroup& group = doc.Group(i);
    if (!group.Visible && !options.AllPieces) continue;
    pieces.push_back({i, &group, group.Selected && options.HighlightSelection});
  }
  return pieces;
}

// The colour a piece's faces are filled with.
inline uint32_t FillColourOf(const ShownPiece& piece, const TemplateOptions& options) {
  if (options.FillColours == TemplateFillColours::PerPiece) return PieceColour(piece.Index);
  return piece.Selected ? options.SelectionColour : options.LineColour;
}

// Opacity percent as an 8-bit alpha, rounded.
inline uint8_t FillAlpha(const TemplateOptions& options) {
  return static_cast<uint8_t>((options.FillOpacity * 255 + 50) / 100);
}
