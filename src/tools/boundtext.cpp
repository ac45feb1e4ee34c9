/*
 * Turns the bounds' doubles into edit text and typed text back into doubles; the three functions
 * share no state.
 */
#include "tools/boundtext.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "document/cnumbers.h"

QString FormatUVBound(double value) {
  char text[kMaxFixed6];
  const char* end = FormatFixed6(text, value);
  // The length comes from the end pointer, so nothing here depends on a terminating zero.
  return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

QString FormatPixelBound(double value) {
  const double rounded = std::trunc(value + 0.5);
  // A double outside the int range has no defined conversion; show the
  // nearest value that fits.
  int32_t shown = 0;
  if (std::isnan(rounded)) {
    shown = 0;
  } else if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    // Both limits convert to double exactly, so 3e9 shows as 2147483647 and the cast below gets
    // only values that fit.
    shown = std::numeric_limits<int32_t>::max();
  } else if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    shown = std::numeric_limits<int32_t>::min();
  } else {
    shown = static_cast<int32_t>(rounded);
  }
  return QString::number(shown);
}

double ReadBound(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return AtofView(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
