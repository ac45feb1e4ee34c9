// Points XDG_CONFIG_HOME at a fresh temporary folder for one test and puts
// the old value back afterwards.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TemporaryConfigHome {
 public:
  TemporaryConfigHome()
      : hadOld_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  ~TemporaryConfigHome() {
    if (hadOld_) {
      qputenv("XDG_CONFIG_HOME", old_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }
  TemporaryConfigHome(const TemporaryConfigHome&) = delete;
  TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

  bool IsValid() const { return dir_.isValid(); }
  QString Path() const { return dir_.path(); }
  QString IniPath() const { return dir_.path() + "/Skeinview/Skeinview.ini"; }

  // Writes the settings file as another run of the program would have left it.
  bool WriteIni(const QByteArray& contents) const {
    if (!QDir().mkpath(dir_.path() + "/Skeinview")) {
      return false;
    }
    QFile file(IniPath());
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
  }

  // The raw bytes on disk; empty when there is no file.
  QByteArray ReadIni() const {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
  bool hadOld_;
  QByteArray old_;
};
