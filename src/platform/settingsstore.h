// The per-user hierarchical settings store: named string values under key
// paths such as "Software/Skeinview/Skeinview/V1.0", kept in one INI file.
//
// On disk QSettings writes the first key level as the section and escapes the
// rest, so the value "0" of "Software/Skeinview/Skeinview/V1.0/MRU Files" is
// the line
//   [Software]
//   Skeinview\Skeinview\V1.0\MRU%20Files\0=/path/to/file.obj
// ('/' becomes '\', a blank in a key becomes %20; values that need it are
// quoted and escaped, and read back exactly).
#pragma once

#include <QSettings>
#include <QString>

class SettingsStore {
 public:
  // $XDG_CONFIG_HOME/Skeinview/Skeinview.ini; XDG_CONFIG_HOME falls back to
  // ~/.config when unset or not absolute, as the XDG rules say.
  static QString DefaultFilePath();

  explicit SettingsStore(const QString& filePath = DefaultFilePath());
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Makes keyPath the key the other operations work under. An INI file has no
  // empty keys, so a missing key comes into being with its first value.
  void OpenKey(const QString& keyPath);
  // Value `name` of `subkey`; the fallback for a missing subkey or value, a
  // value that is not text, or a file that cannot be read.
  QString ReadString(const QString& subkey, const QString& name,
                     const QString& fallback) const;
  // Removes `subkey` with all its values and subkeys. An empty name is
  // refused: it would remove the open key itself.
  void DeleteKey(const QString& subkey);
  // Writes value `name` of `subkey`, creating the subkey when missing.
  void WriteString(const QString& subkey, const QString& name, const QString& value);
  // Writes pending changes to disk. False when the file could not be read or
  // written; the caller's own state is unaffected either way. QSettings keeps
  // changes it could not write in memory for the rest of the process and
  // tries them again at the next sync of the same file.
  bool Sync();

 private:
  QString PathOf(const QString& subkey) const;

  QSettings settings_;
  QString key_;
};
