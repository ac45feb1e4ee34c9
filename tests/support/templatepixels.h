// The colours of a template's pixels as QImage::pixel gives them: opaque
// ARGB, so that a transparent pixel never equals one of them.
#pragma once

#include <QRgb>

inline constexpr QRgb kWhitePixel = 0xFFFFFFFFu;
inline constexpr QRgb kBlackPixel = 0xFF000000u;
inline constexpr QRgb kRedPixel = 0xFFFF0000u;
