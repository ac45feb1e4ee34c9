// The window shown while long work runs: what is being done, a bar of how
// far it has come, and Cancel where the work can be abandoned. It never
// closes itself; whoever runs the work takes it down when the work is over.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressForm final : public QDialog {
  Q_OBJECT

 public:
  TProgressForm(const QString& text, bool cancellable, QWidget* parent);

  // done from 0 to 1.
  void SetDone(double done);
  // Takes Cancel away: what follows cannot stop halfway.
  void EndCancel();

  QLabel* TextLabel;
  QProgressBar* Bar;
  QPushButton* CancelButton;  // null when the work cannot be cancelled

  // Esc, the Cancel button and the caption's close button all land here.
  void reject() override;

 signals:
  void CancelRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool cancelAsked_ = false;
};
