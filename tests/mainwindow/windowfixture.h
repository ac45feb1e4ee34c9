// A real main window on the offscreen platform with its tool forms, answered
// by scripted prompts; files live in a temporary folder that also holds the
// recent-files store.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mainwindow/tmform.h"
#include "platform/scriptedprompts.h"

class TAboutForm;
class TPositionForm;
class TSizeForm;
class TVisibilityForm;

// Two overlapping squares and a third piece apart, each a quad, on exact
// binary fractions so that pixel positions are exact.
//   A: U 0.25 .. 0.75, V 0.25 .. 0.75
//   B: U 0.5 .. 0.875, V 0.5 .. 0.875
//   C: U 0.0625 .. 0.125, V 0.0625 .. 0.125
extern const char* const kThreePieces;

class WindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes text into the temporary folder and returns the full path.
  QString WriteFile(const QString& name, const std::string& text);
  std::string ReadFile(const QString& path) const;
  QString TempPath(const QString& name) const;

  // Opens a file as the command line or a drop would, without prompts.
  void Open(const QString& path);
  void OpenThreePieces();
  // Resizes the window so that the display area is w x h.
  void SetDisplaySize(int w, int h);

  // Pointer events on the display area, as the platform delivers them.
  void Hover(int x, int y);
  void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton);
  void DragTo(int x, int y);
  void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton);
  void Click(int x, int y);

  OBJGroup& Group(const char* name) const;
  std::string SelectedName() const;
  QString StatusText() const;
  // The texts of every message shown so far, in order.
  QStringList Messages() const;

  QTemporaryDir dir_;
  ScriptedPrompts prompts_;
  std::unique_ptr<TSkeinview> window_;
  TVisibilityForm* visibility_ = nullptr;
  TPositionForm* position_ = nullptr;
  TAboutForm* about_ = nullptr;
  TSizeForm* size_ = nullptr;

 private:
  QByteArray oldConfigHome_;
};
