// Captions of recent-file entries, "&N path": building them and reading the
// number and the path back.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace MruCaption {

// The number of a caption read like sscanf(caption, "&%d"): a literal "&",
// C white space skipped, an optional sign and decimal digits. Out-of-range
// numbers saturate at the int limits instead of being undefined.
std::optional<int> ReadNumber(QStringView caption);

// The caption less its whole leading run of "&", digits 0-9 and blanks.
QString StripNumber(QStringView caption);

// "&" + number + " " + path.
QString Entry(int number, const QString& path);

// The menu text that shows an entry's caption as written. Qt takes every "&"
// as a mnemonic marker, so the ones after the leading accelerator are doubled.
QString DisplayText(const QString& caption);

}  // namespace MruCaption
