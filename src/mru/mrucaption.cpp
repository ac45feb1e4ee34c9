/*
 * Turns a number and a path into a caption and takes it apart again, with no shared state.
 * ReadNumber and StripNumber each scan from the start, independently. DisplayText comes last:
 * StripNumber does not undo its doubling.
 */
#include "mru/mrucaption.h"

#include <algorithm>
#include <climits>

namespace MruCaption {
namespace {

bool IsCSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// ASCII only, unlike QChar::isDigit, since ReadNumber subtracts u'0' to get the digit's value.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<int> ReadNumber(QStringView caption) {
  const qsizetype size = caption.size();
  if (size == 0 || caption[0] != u'&') {
    return std::nullopt;
  }
  qsizetype i = 1;
  while (i < size && IsCSpace(caption[i])) {
    ++i;
  }
  bool negative = false;
  if (i < size && (caption[i] == u'+' || caption[i] == u'-')) {
    negative = caption[i] == u'-';
    ++i;
  }
  const qsizetype firstDigit = i;
  // One past INT_MAX is enough to saturate either way.
  constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  while (i < size && IsDigit(caption[i])) {
    // Capping at each digit keeps the next multiplication within long long, however many digits
    // follow.
    magnitude = std::min(kCap, magnitude * 10 + (caption[i].unicode() - u'0'));
    ++i;
  }
  // "&" or "&-x" gives no number rather than 0.
  if (i == firstDigit) {
    return std::nullopt;
  }
  // A capped 2147483648 becomes INT_MIN when negative, but must drop to INT_MAX when positive.
  const long long value = negative ? -magnitude : std::min<long long>(magnitude, INT_MAX);
  return static_cast<int>(value);
}

QString StripNumber(QStringView caption) {
  qsizetype i = 0;
  while (i < caption.size() &&
         (caption[i] == u'&' || caption[i] == u' ' || IsDigit(caption[i]))) {
    ++i;
  }
  return caption.mid(i).toString();
}

QString Entry(int number, const QString& path) {
  return QLatin1Char('&') + QString::number(number) + QLatin1Char(' ') + path;
}

QString DisplayText(const QString& caption) {
  if (caption.isEmpty()) {
    return caption;
  }
  // The first character is kept apart: "&1 a&b" becomes "&1 a&&b".
  QString rest = caption.mid(1);
  rest.replace(QLatin1Char('&'), QLatin1String("&&"));
  return caption.left(1) + rest;
}

}  // namespace MruCaption
