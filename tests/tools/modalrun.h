// Runs a dialog's real modal loop and acts on it from inside the loop, the
// way a user would. A dialog the action leaves open is ended with -1 after a
// while, so a failing test cannot hang.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

inline int RunModalWith(QDialog& dialog, const std::function<void()>& action) {
  QTimer::singleShot(0, &dialog, action);
  QTimer::singleShot(5000, &dialog, [&dialog] {
    if (dialog.isVisible()) dialog.done(-1);
  });
  return dialog.exec();
}
