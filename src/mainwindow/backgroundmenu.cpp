// Background menu: a picture under the wireframe, the three ways of fitting
// it, and the size of the display area by numbers.
#include <QAction>
#include <QLineEdit>
#include <QStatusBar>

#include "mainwindow/busycursor.h"
#include "mainwindow/strtoint.h"
#include "mainwindow/tmform.h"
#include "platform/imagefile.h"
#include "tools/size.h"

namespace {

// Below this the menu bar folds its titles away and the status line is cut
// to nothing; above the upper limit one back buffer alone takes a gigabyte.
constexpr int kMinDisplaySide = 100;
constexpr int kMaxDisplaySide = 16384;

bool UsableDisplaySide(int pixels) { return pixels >= kMinDisplaySide && pixels <= kMaxDisplaySide; }

QString DisplaySizeRangeMessage() {
  return QStringLiteral("The display area can be from %1 to %2 pixels wide and high.")
      .arg(kMinDisplaySide)
      .arg(kMaxDisplaySide);
}

}  // namespace

int TSkeinview::StatusBarHeight() const { return statusBar()->height(); }

int TSkeinview::ClientWidth() const { return DisplayArea->width(); }

int TSkeinview::ClientHeight() const { return DisplayArea->height() + StatusBarHeight(); }

void TSkeinview::SetClientWidth(int w) {
  const QSize wanted(width() + w - ClientWidth(), height());
  if (borderSingle_) {
    setFixedSize(wanted);
  } else {
    resize(wanted);
  }
}

void TSkeinview::SetClientHeight(int h) {
  const QSize wanted(width(), height() + h - ClientHeight());
  if (borderSingle_) {
    setFixedSize(wanted);
  } else {
    resize(wanted);
  }
}

void TSkeinview::SetBorderSingle(bool single) {
  borderSingle_ = single;
  if (single) {
    setFixedSize(size());
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TSkeinview::Background1Click() {
  SizeWindow2->setEnabled(BackgroundMode != bmDontStretch && BackgroundMode != bmStretchPreserve);
  const bool loaded = !Background.isNull();
  for (QAction* item : {DontStretch1, Stretch1, StretchPreserve1, Remove1, Hide1}) item->setEnabled(loaded);
  ImportBMP1->setEnabled(true);
  DontStretch1->setChecked(BackgroundMode == bmDontStretch);
  Stretch1->setChecked(BackgroundMode == bmStretch);
  StretchPreserve1->setChecked(BackgroundMode == bmStretchPreserve);
  Hide1->setChecked(BackgroundHidden);
}

void TSkeinview::SizeWindow2Click() {
  if (SizeForm == nullptr) return;
  SizeForm->WidthEdit->setText(QString::number(ClientWidth()));
  SizeForm->HeightEdit->setText(QString::number(ClientHeight() - StatusBarHeight()));
  if (prompts_.RunModal(*SizeForm) != QDialog::Accepted) return;
  const int w = StrToInt(SizeForm->WidthEdit->text());
  if (!UsableDisplaySide(w)) {
    prompts_.ShowMessage(DisplaySizeRangeMessage());
    return;
  }
  int h = 0;
  try {
    h = StrToInt(SizeForm->HeightEdit->text());
  } catch (const ConvertError&) {
    // The width goes in before the height text is read: a bad height leaves it.
    SetClientWidth(w);
    throw;
  }
  // Out of range, neither side changes.
  if (!UsableDisplaySide(h)) {
    prompts_.ShowMessage(DisplaySizeRangeMessage());
    return;
  }
  SetClientWidth(w);
  SetClientHeight(h + StatusBarHeight());
}

void TSkeinview::DontStretch1Click() {
  BackgroundMode = bmNone;
  if (Background.isNull()) return;
  BackgroundMode = bmDontStretch;
  SetBorderSingle(true);
  SetClientWidth(Background.width());
  SetClientHeight(Background.height() + StatusBarHeight());
  // A resize renders, but a size already right raises none.
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Stretch1Click() {
  BackgroundMode = bmNone;
  if (Background.isNull()) return;
  BackgroundMode = bmStretch;
  SetBorderSingle(false);
  RenderView();
  DisplayArea->update();
}

void TSkeinview::StretchPreserve1Click() {
  BackgroundMode = bmNone;
  if (Background.isNull()) return;
  BackgroundMode = bmStretchPreserve;
  SetBorderSingle(false);
  const double ratio = static_cast<double>(Background.height()) / Background.width();
  SetClientHeight(static_cast<int>(ClientWidth() * ratio + StatusBarHeight()));
  // A resize renders, but a size already right raises none.
  RenderView();
  DisplayArea->update();
}

void TSkeinview::ImportBMP1Click() {
  const std::optional<QString> chosen = prompts_.GetOpenFileName(OpenBackDialog);
  if (!chosen) return;
  OpenBackDialog.FileName = *chosen;
  BusyCursor busy;
  // A picture that cannot be read throws before anything here changes.
  Background = ImageFile().LoadFromFile(*chosen);
  if (BackgroundMode == bmDontStretch) {
    SetClientWidth(Background.width());
    SetClientHeight(Background.height() + StatusBarHeight());
  }
  BackgroundMode = bmStretch;
  BackgroundHidden = false;
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Remove1Click() {
  Background = QImage();
  BackgroundHidden = false;
  BackgroundMode = bmNone;
  RenderView();
  DisplayArea->update();
}

void TSkeinview::Hide1Click() {
  BackgroundHidden = !BackgroundHidden;
  RenderView();
  DisplayArea->update();
}
