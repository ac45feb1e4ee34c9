// How the Size/Position tool writes and reads its numbers.
#pragma once

#include <QString>

// UV units: printf's "%f".
QString FormatUVBound(double value);
// Pixels: "%d" of value + 0.5 truncated toward zero (12.5 -> 13, -2.7 -> -2),
// clamped to the 32-bit range; NaN shows as 0.
QString FormatPixelBound(double value);
// atof rules: the leading number of the text, 0 when there is none.
double ReadBound(const QString& text);
