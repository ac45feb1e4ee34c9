/*
 * Shows progress and turns attempts to dismiss the dialog into a request to cancel. Esc, the
 * button and the close event meet in reject(), which emits CancelRequested at most once and leaves
 * the window open, because QDialog::reject is not called. Whether a request is still taken rests
 * on CancelButton: null or disabled means no.
 */
#include "mainwindow/progressform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarSteps = 1000;

}  // namespace

TProgressForm::TProgressForm(const QString& text, bool cancellable, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowTitle(QStringLiteral("Skeinwright"));
  // Nothing else in the program may be used meanwhile: the work owns the document.
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  TextLabel = new QLabel(text, this);
  TextLabel->setObjectName(QStringLiteral("TextLabel"));
  layout->addWidget(TextLabel);
  Bar = new QProgressBar(this);
  Bar->setObjectName(QStringLiteral("Bar"));
  Bar->setRange(0, kBarSteps);
  Bar->setValue(0);
  Bar->setMinimumWidth(320);
  layout->addWidget(Bar);
  CancelButton = nullptr;
  if (cancellable) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, &TProgressForm::reject);
    row->addWidget(CancelButton);
    layout->addLayout(row);
  }
}

void TProgressForm::SetDone(double done) {
  // Values outside 0 to 1 stop at the ends; 0.4567 gives 456.7 and shows as step 457 of 1000.
  Bar->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kBarSteps)));
}

void TProgressForm::EndCancel() {
  if (CancelButton == nullptr) return;
  CancelButton->hide();
  // Hiding alone leaves the button enabled, and Esc or the caption's close button would still get
  // through reject().
  CancelButton->setEnabled(false);
}

void TProgressForm::reject() {
  if (CancelButton == nullptr || !CancelButton->isEnabled() || cancelAsked_) return;
  cancelAsked_ = true;
  CancelButton->setEnabled(false);
  TextLabel->setText(QStringLiteral("Cancelling..."));
  emit CancelRequested();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  // Closing it asks what Cancel asks; the window stays until the work is over.
  event->ignore();
  reject();
}
