#include "tools/about.h"

#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

#include "document/objfile.h"

namespace {

QString AboutText() {
  // The length is passed explicitly, so the conversion does not depend on a terminating zero.
  const QString web =
      QString::fromLatin1(kProjectWebAddress.data(), static_cast<qsizetype>(kProjectWebAddress.size()));
  return QStringLiteral(
             "Skeinwright V1.2\n"
             "\n"
             "Copyright (c) 2026\n"
             "The Skeinwright developers\n"
             "skeinwright@skeinwright.org\n") +
         web;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About Skeinwright"));
  resize(240, 175);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setGeometry(3, 4, 222, 101);

  Memo1 = new QTextEdit(Panel1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 209, 89);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setAutoFillBackground(true);
  QPalette palette = Memo1->palette();
  // Base is the colour behind the text; taking the button colour makes the field look like part of
  // the panel.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  Memo1->setPalette(palette);
  Memo1->setPlainText(AboutText());
  // setAlignment affects only the paragraphs in the selection, so everything is selected first;
  // moving the cursor afterwards clears the highlight.
  Memo1->selectAll();
  Memo1->setAlignment(Qt::AlignHCenter);
  Memo1->moveCursor(QTextCursor::Start);

  Button1 = new QPushButton(QStringLiteral("&OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(78, 116, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Repeated at every show, so a reopened dialog starts on the button again.
  Button1->setFocus(Qt::OtherFocusReason);
}
