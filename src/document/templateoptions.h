// How a template is drawn: its size, lines, background, fill and the pieces
// it shows. One value shared by the window's options dialog, its settings and
// the command-line tool; the platform layer turns it into pixels or paths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "document/uvcanvas.h"

enum class TemplateBackground : uint8_t {
  White,
  // Real alpha: only formats that keep it (PNG, TIFF, TGA, SVG, PDF).
  Transparent,
  // The window's imported background picture, stretched over the template.
  Image,
};

enum class TemplateFillColours : uint8_t {
  // Each face in the colour of its lines (the selection's in its colour).
  Single,
  // Each piece in its colour of kPiecePalette.
  PerPiece,
};

struct TemplateOptions {
  static constexpr int kMaxSide = 16384;
  static constexpr int kMinLineWidth = 1;
  static constexpr int kMaxLineWidth = 16;

  int Width = 500;  // pixels, 1 .. kMaxSide
  int Height = 500;
  int LineWidth = 1;  // pixels, kMinLineWidth .. kMaxLineWidth
  uint32_t LineColour = kBlack;  // 0xRRGGBB
  uint32_t SelectionColour = kRed;
  // False: the selected piece is drawn like the others.
  bool HighlightSelection = true;
  bool Antialias = false;
  TemplateBackground Background = TemplateBackground::White;
  bool Fill = false;
  int FillOpacity = 25;  // percent, 0 .. 100
  TemplateFillColours FillColours = TemplateFillColours::Single;
  // False: visible pieces only; true: hidden ones too.
  bool AllPieces = false;

  bool operator==(const TemplateOptions&) const = default;

  // Every field in its range.
  bool Valid() const {
    return Width >= 1 && Width <= kMaxSide && Height >= 1 && Height <= kMaxSide &&
           LineWidth >= kMinLineWidth && LineWidth <= kMaxLineWidth && LineColour <= 0xFFFFFF &&
           SelectionColour <= 0xFFFFFF && FillOpacity >= 0 && FillOpacity <= 100;
  }
};

// The per-piece fill colours, 0xRRGGBB: the n-th group of the document (hidden
// ones counted, so hiding a piece changes no other's colour) takes entry
// n mod 12. Fixed, so that the same file always gives the same picture.
inline constexpr std::array<uint32_t, 12> kPiecePalette = {
    0x1F77B4,  // blue
    0xFF7F0E,  // orange
    0x2CA02C,  // green
    0xD62728,  // red
    0x9467BD,  // purple
    0x8C564B,  // brown
    0xE377C2,  // pink
    0x7F7F7F,  // grey
    0xBCBD22,  // olive
    0x17BECF,  // cyan
    0xAEC7E8,  // light blue
    0xFFBB78,  // light orange
};

inline constexpr uint32_t PieceColour(size_t groupIndex) {
  return kPiecePalette[groupIndex % kPiecePalette.size()];
}

// A corner's pixel on a template of `extent` pixels (its width for U, its
// height for V measured downwards): the view's truncation, except that the
// column or row just past the far edge (U = 1, V = 0) folds onto the last
// one, so that a piece touching the border of the unit square is drawn
// whole. Farther values stay where they fall and are clipped.
inline int TemplatePixel(double scaled, int extent) {
  const int pixel = TruncToPixel(scaled);
  return pixel == extent ? extent - 1 : pixel;
}
