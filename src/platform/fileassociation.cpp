#include "platform/fileassociation.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>

#include "platform/replacefile.h"

namespace {

// $XDG_DATA_HOME when it is set to an absolute path, else ~/.local/share;
// empty when neither can be found.
QString DataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  const QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty()) return {};
  return home + QStringLiteral("/.local/share");
}

// One argument of an Exec key, quoted when it holds a reserved character.
QString QuoteExecArgument(const QString& argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool needsQuotes = argument.isEmpty();
  for (const QChar c : argument) needsQuotes = needsQuotes || reserved.contains(c);
  QString out;
  if (needsQuotes) out += QLatin1Char('"');
  for (const QChar c : argument) {
    if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                        c == QLatin1Char('\\'))) {
      out += QLatin1Char('\\');
    }
    if (c == QLatin1Char('%')) out += QLatin1Char('%');  // not a field code
    out += c;
  }
  if (needsQuotes) out += QLatin1Char('"');
  return out;
}

// The string-value escapes of a desktop file, applied after the quoting.
QString EscapeDesktopString(const QString& value) {
  QString out;
  for (const QChar c : value) {
    if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\t')) {
      out += QStringLiteral("\\t");
    } else if (c == QLatin1Char('\r')) {
      out += QStringLiteral("\\r");
    } else {
      out += c;
    }
  }
  return out;
}

// The folder of the executable, without a trailing separator except for "/".
QString ExecutableDir(const QString& executablePath) {
  const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QFileInfo(executablePath).absolutePath();
  return slash == 0 ? QStringLiteral("/") : executablePath.left(slash);
}

void WriteAtomically(const QString& dir, const QString& name, const QByteArray& content) {
  if (!QDir().mkpath(dir)) return;
  try {
    ReplaceFileContent(dir + QLatin1Char('/') + name, content.constData(), static_cast<size_t>(content.size()));
  } catch (const std::system_error&) {
    // A failed write leaves the old file; nothing to report.
  }
}

QByteArray MimePackage() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"model/obj\">\n"
      "    <comment>Wavefront OBJ</comment>\n"
      "    <glob pattern=\"*.obj\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

QByteArray DesktopEntry(const QString& executablePath) {
  QString dir = ExecutableDir(executablePath);
  if (dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  const QString program = dir + QStringLiteral("/skeinwright");
  const QString exec = QuoteExecArgument(program) + QStringLiteral(" %f");
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Skeinwright\n"
                           "Exec=") +
                       EscapeDesktopString(exec) +
                       QStringLiteral(
                           "\n"
                           "MimeType=model/obj;\n"
                           "Terminal=false\n");
  return text.toUtf8();
}

}  // namespace

void WriteFileAssociation(const QString& executablePath) {
  try {
    const QString dataHome = DataHome();
    if (dataHome.isEmpty()) return;
    // Each file on its own: one that cannot be written does not stop the other.
    WriteAtomically(dataHome + QStringLiteral("/mime/packages"), QStringLiteral("skeinwright.xml"), MimePackage());
    WriteAtomically(dataHome + QStringLiteral("/applications"), QStringLiteral("skeinwright.desktop"),
                    DesktopEntry(executablePath));
  } catch (...) {
    // Registration is a courtesy to the desktop; the program runs without it.
  }
}
