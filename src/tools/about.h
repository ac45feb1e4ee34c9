// The About box: product name, version and credits.
#pragma once

#include <QDialog>

class QFrame;
class QPushButton;
class QTextEdit;

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  QFrame* Panel1;
  QTextEdit* Memo1;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
};
