// "Enter size": asks for the width and height of the display area. The
// caller fills both edits, runs it modally and reads them on Accepted.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSizeForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSizeForm(QWidget* parent = nullptr);

  QLabel* WLabel1;
  QLabel* Label2;
  QLineEdit* WidthEdit;
  QLineEdit* HeightEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
};
