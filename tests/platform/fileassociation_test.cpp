/*
 * Runs WriteFileAssociation against a temporary data folder and reads back the files it leaves
 * there. The call takes just the executable path, so the tests steer it through XDG_DATA_HOME and
 * HOME, which ScopedEnv sets before the call and restores afterwards. ReadAssociation collects the
 * MIME package and the desktop entry, and KeyValue picks single values out of the latter. For
 * awkward paths the Exec value goes through UnescapeString and then SplitExec, in that order, so
 * the comparison is between arguments and not between spellings. The environment belongs to the
 * whole process, so these tests must not run in parallel threads.
 */
#include "platform/fileassociation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <optional>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // The old value has to be read before the variable changes. An empty optional means the variable
  // is absent for the scope, which is not the same as set to an empty value.
  ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      qputenv(name_, *old_);
    } else {
      qunsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly undoing a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Held as a bare pointer, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Stays empty when the variable was not set at construction, which tells the destructor to
  // remove it.
  std::optional<QByteArray> old_;
};

// A file that cannot be opened gives an empty string, just as an empty file does. The
// blocked-folder test relies on this to see that no desktop entry exists.
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The first matching line wins, whatever group it stands in, and a missing key gives a null
// string. Including '=' in the match keeps "Exec" from matching a longer key that merely begins
// with it.
QString KeyValue(const QString& desktopFile, const QString& key) {
  for (const QString& line : desktopFile.split(QLatin1Char('\n'))) {
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  }
  return {};
}

// The Desktop Entry rules, read back: first the string escapes of the value,
// then the quoting of the Exec arguments, then "%%" as a literal "%".
QString UnescapeString(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    // Stepping over the escaped character here keeps it from being read twice: two backslashes
    // followed by s give one backslash and an s, not a backslash and a space.
    const QChar next = value[++i];
    if (next == QLatin1Char('s')) out += QLatin1Char(' ');
    else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (next == QLatin1Char('t')) out += QLatin1Char('\t');
    else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
    else if (next == QLatin1Char('\\')) out += QLatin1Char('\\');
    else ADD_FAILURE() << "unknown string escape \\" << next.toLatin1();
  }
  return out;
}

// Walks the value once with two flags. For example, "/home/u/My Programs/skeinwright" in quotes
// followed by %f gives two arguments, because the space inside the quotes does not end the first.
QStringList SplitExec(const QString& exec) {
  QStringList args;
  QString current;
  // Kept apart from current being non-empty, so that a pair of quotes with nothing between them
  // still counts as an argument.
  bool inArgument = false;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        quoted = false;
      } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
        const QChar next = exec[++i];
        // Inside quotes a backslash may stand only before a double quote, a backtick, a dollar
        // sign or another backslash.
        EXPECT_TRUE(QStringLiteral("\"`$\\").contains(next)) << "bad escape in quotes";
        current += next;
      } else {
        current += c;
      }
    } else if (c == QLatin1Char(' ')) {
      // In a run of spaces the flag is already false after the first, so no empty arguments
      // appear.
      if (inArgument) args << current;
      current.clear();
      inArgument = false;
    } else if (c == QLatin1Char('"')) {
      quoted = inArgument = true;
    } else {
      EXPECT_FALSE(QStringLiteral("\t\n'\\><~|&;$*?#()`\"").contains(c)) << "reserved character unquoted";
      current += c;
      inArgument = true;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quote";
  if (inArgument) args << current;
  for (QString& arg : args) {
    // Done after splitting, on whole arguments: /tmp/100%%/skeinwright becomes
    // /tmp/100%/skeinwright, while %f stays as the field code for the opened file.
    if (arg != QLatin1String("%f")) arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
  }
  return args;
}

struct Written {
  QString mime;
  QString desktop;
};

Written ReadAssociation(const QString& dataHome) {
  return {ReadText(dataHome + QStringLiteral("/mime/packages/skeinwright.xml")),
          ReadText(dataHome + QStringLiteral("/applications/skeinwright.desktop"))};
}

TEST(FileAssociation, WritesMimePackageAndDesktopEntry) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // This folder does not exist yet, so the call has to create the whole path below it.
  const QString dataHome = temp.path() + QStringLiteral("/data");
  ScopedEnv xdg("XDG_DATA_HOME", dataHome.toUtf8());
  WriteFileAssociation(QStringLiteral("/opt/skein/bin/skeinwright"));
  const Written w = ReadAssociation(dataHome);

  QXmlStreamReader xml(w.mime);
  QString type, comment, glob;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
    if (xml.name() == QLatin1String("mime-type")) type = attribute("type");
    if (xml.name() == QLatin1String("glob")) glob = attribute("pattern");
    if (xml.name() == QLatin1String("comment")) comment = xml.readElementText();
  }
  // Malformed XML also ends the loop, since atEnd turns true on an error; this check tells the two
  // endings apart.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(type, QStringLiteral("model/obj"));
  EXPECT_EQ(glob, QStringLiteral("*.obj"));
  EXPECT_EQ(comment, QStringLiteral("Wavefront OBJ"));

  ASSERT_TRUE(w.desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
  EXPECT_EQ(KeyValue(w.desktop, QStringLiteral("Type")), QStringLiteral("Application"));
  EXPECT_EQ(KeyValue(w.desktop, QStringLiteral("Name")), QStringLiteral("Skeinwright"));
  EXPECT_EQ(KeyValue(w.desktop, QStringLiteral("MimeType")), QStringLiteral("model/obj;"));
  EXPECT_EQ(KeyValue(w.desktop, QStringLiteral("Exec")), QStringLiteral("/opt/skein/bin/skeinwright %f"));
}

TEST(FileAssociation, ExecNamesTheProgramBesideTheRunningOneQuotedByTheRules) {
  // The two paths differ where the running program has another file name: skeinwright-debug must
  // lead to skeinwright in the same folder.
  struct Case {
    const char* executable;
    const char* program;
  };
  const Case cases[] = {
      {"/usr/local/bin/skeinwright", "/usr/local/bin/skeinwright"},
      {"/opt/build/skeinwright-debug", "/opt/build/skeinwright"},
      {"/home/u/My Programs/skeinwright", "/home/u/My Programs/skeinwright"},
      {"/tmp/we$ird \"name\"/skeinwright", "/tmp/we$ird \"name\"/skeinwright"},
      {"/tmp/back\\slash`tick/skeinwright", "/tmp/back\\slash`tick/skeinwright"},
      {"/tmp/100%/skeinwright", "/tmp/100%/skeinwright"},
      {"/tmp/tab\there/skeinwright", "/tmp/tab\there/skeinwright"},
      {"/skeinwright", "/skeinwright"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that an entry written for an earlier one cannot pass for
    // this one.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScopedEnv xdg("XDG_DATA_HOME", temp.path().toUtf8());
    WriteFileAssociation(QString::fromUtf8(c.executable));
    const QString exec = KeyValue(ReadAssociation(temp.path()).desktop, QStringLiteral("Exec"));
    // Both layers matter here: a dollar sign is written as two backslashes and the sign,
    // UnescapeString leaves one backslash, and SplitExec removes that one.
    EXPECT_EQ(SplitExec(UnescapeString(exec)), (QStringList{QString::fromUtf8(c.program), QStringLiteral("%f")}))
        << c.executable << " gave Exec=" << exec.toStdString();
  }
}

TEST(FileAssociation, RewritesExistingFilesAndFallsBackToHome) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  ScopedEnv home("HOME", temp.path().toUtf8());
  const QString dataHome = temp.path() + QStringLiteral("/.local/share");
  // Unset and relative must both lead to .local/share under HOME; a relative XDG_DATA_HOME is to
  // be ignored.
  for (const std::optional<QByteArray>& xdgValue : {std::optional<QByteArray>(), std::optional<QByteArray>("relative/dir")}) {
    ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
    ASSERT_TRUE(QDir().mkpath(dataHome + QStringLiteral("/applications")));
    QFile old(dataHome + QStringLiteral("/applications/skeinwright.desktop"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Planted anew in both rounds, so the Exec check cannot be met by what the first round wrote.
    old.write("[Desktop Entry]\nExec=/old/place/skeinwright %f\n");
    old.close();
    WriteFileAssociation(QStringLiteral("/new/place/skeinwright"));
    const Written w = ReadAssociation(dataHome);
    EXPECT_EQ(KeyValue(w.desktop, QStringLiteral("Exec")), QStringLiteral("/new/place/skeinwright %f"));
    EXPECT_TRUE(w.mime.contains(QStringLiteral("model/obj")));
  }
}

TEST(FileAssociation, UnwritablePlacesAreSkippedSilently) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // A regular file where a folder should be blocks even a root user.
  QFile blocker(temp.path() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  {
    ScopedEnv xdg("XDG_DATA_HOME", (temp.path() + QStringLiteral("/blocker/share")).toUtf8());
    WriteFileAssociation(QStringLiteral("/opt/skeinwright"));
    EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral("/blocker/share")));
  }
  {
    // Only the applications folder is blocked: the MIME package is still written.
    const QString dataHome = temp.path() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(dataHome));
    QFile apps(dataHome + QStringLiteral("/applications"));
    ASSERT_TRUE(apps.open(QIODevice::WriteOnly));
    apps.close();
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.toUtf8());
    WriteFileAssociation(QStringLiteral("/opt/skeinwright"));
    const Written w = ReadAssociation(dataHome);
    EXPECT_TRUE(w.mime.contains(QStringLiteral("model/obj")));
    EXPECT_TRUE(w.desktop.isEmpty());
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    WriteFileAssociation(QStringLiteral("/opt/skeinwright"));  // nowhere to write: no effect, no throw
  }
}

}  // namespace
