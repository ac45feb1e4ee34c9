/*
 * Builds a small dialog with two edits and leaves the typed text to the caller: OK accepts
 * whatever the edits hold.
 */
#include "tools/size.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TSizeForm::TSizeForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SizeForm"));
  setWindowTitle(QStringLiteral("Enter size"));

  WLabel1 = new QLabel(QStringLiteral("Width:"), this);
  WLabel1->setObjectName(QStringLiteral("WLabel1"));
  WLabel1->setGeometry(8, 8, 38, 21);
  Label2 = new QLabel(QStringLiteral("Height:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(8, 32, 38, 21);

  WidthEdit = new QLineEdit(QStringLiteral("WidthEdit"), this);
  WidthEdit->setObjectName(QStringLiteral("WidthEdit"));
  WidthEdit->setGeometry(48, 8, 89, 21);
  HeightEdit = new QLineEdit(QStringLiteral("HeightEdit"), this);
  HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
  HeightEdit->setGeometry(48, 32, 89, 21);

  OKButton = new QPushButton(QStringLiteral("&OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(8, 64, 60, 25);
  OKButton->setDefault(true);
  // Esc rejects a QDialog already; this button is the visible way to do so.
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(80, 64, 60, 25);
  // A push button in a dialog is auto-default and becomes the default on focus; turning this off
  // keeps OK the default button throughout.
  CancelButton->setAutoDefault(false);

  setTabOrder(WidthEdit, HeightEdit);
  setTabOrder(HeightEdit, OKButton);
  setTabOrder(OKButton, CancelButton);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // The children have fixed places and no layout, so the window is fixed to match: Cancel ends at
  // 80 + 60 = 140 and 64 + 25 = 89.
  setFixedSize(145, 97);
}

// Selects at show time, not in the constructor, because a setText by the caller in between would
// drop the selection.
void TSizeForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Typing replaces the offered width, as in an edit entered by Tab.
  WidthEdit->setFocus(Qt::OtherFocusReason);
  WidthEdit->selectAll();
}
