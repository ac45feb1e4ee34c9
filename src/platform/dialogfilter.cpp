#include "platform/dialogfilter.h"

#include <QRegularExpression>

namespace {

// Both letter cases of every pattern, the pattern as written first. "*.*"
// means every file to the user of the original form, dotless names too.
QStringList WidenPatterns(const QString& field) {
  QStringList out;
  for (const QString& raw : field.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString pattern = raw.trimmed();
    if (pattern.isEmpty()) continue;
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
      if (!out.contains(QLatin1String("*"))) out << QStringLiteral("*");
      continue;
    }
    for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
      if (!out.contains(variant)) out << variant;
    }
  }
  return out;
}

}  // namespace

QStringList ToQtNameFilters(const QString& filter) {
  // Qt takes a filter's patterns from the parentheses at the end of its
  // text, so the description's own list is replaced by the widened one.
  static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList fields = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QStringList patterns = WidenPatterns(fields[i + 1]);
    if (patterns.isEmpty()) continue;
    QString description = fields[i];
    description.remove(trailingList);
    description = description.trimmed();
    const QString list = patterns.join(QLatin1Char(' '));
    filters << (description.isEmpty() ? list : description + QStringLiteral(" (") + list + QLatin1Char(')'));
  }
  return filters;
}

QString WithDefaultExtension(const QString& path, const QString& defaultExt) {
  if (defaultExt.isEmpty() || path.isEmpty()) return path;
  const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
  if (nameStart == path.size()) return path;  // a folder, not a file name
  if (path.indexOf(QLatin1Char('.'), nameStart) >= 0) return path;
  return path + QLatin1Char('.') + defaultExt;
}
