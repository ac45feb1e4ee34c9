/*
 * Parses trimmed decimal text; the error quotes the text as typed, untrimmed.
 */
#include "mainwindow/strtoint.h"

int StrToInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  return value;
}
