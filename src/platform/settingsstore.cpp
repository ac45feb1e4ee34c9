/*
 * Maps a subkey and value name to one slash-separated QSettings path below the open key. OpenKey
 * only remembers the prefix, so it must come before the reads, writes and deletions meant to fall
 * under it.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QVariant>

QString SettingsStore::DefaultFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.config");
  }
  return base + QStringLiteral("/Skeinview/Skeinview.ini");
}

SettingsStore::SettingsStore(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat) {}

void SettingsStore::OpenKey(const QString& keyPath) { key_ = keyPath; }

QString SettingsStore::PathOf(const QString& subkey) const {
  // With key "A/B" and subkey "C" this gives "A/B/C"; with no key open, just "C", without a
  // leading slash.
  return key_.isEmpty() ? subkey : key_ + QLatin1Char('/') + subkey;
}

QString SettingsStore::ReadString(const QString& subkey, const QString& name,
                                  const QString& fallback) const {
  // A missing value comes back as an invalid QVariant, whose type is not QString either, so the
  // one check below covers both cases.
  const QVariant value = settings_.value(PathOf(subkey) + QLatin1Char('/') + name);
  // A hand-edited line with an unquoted comma reads as a list, not as text.
  if (value.typeId() != QMetaType::QString) {
    return fallback;
  }
  return value.toString();
}

void SettingsStore::DeleteKey(const QString& subkey) {
  if (subkey.isEmpty()) {
    return;
  }
  settings_.remove(PathOf(subkey));
}

void SettingsStore::WriteString(const QString& subkey, const QString& name,
                                const QString& value) {
  settings_.setValue(PathOf(subkey) + QLatin1Char('/') + name, value);
}

bool SettingsStore::Sync() {
  // The status is read after the sync so that it includes this write's outcome.
  settings_.sync();
  return settings_.status() == QSettings::NoError;
}
