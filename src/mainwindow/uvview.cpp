#include "mainwindow/uvview.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

#include <cmath>

namespace {

// Pointer positions are whole pixels; Qt reports them as reals.
int PixelOf(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

}  // namespace

UVView::UVView(UVViewEvents& events, QWidget* parent) : QWidget(parent), events_(events) {
  // Painting copies the whole picture, so nothing may erase underneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // Space + drag pans, so the view takes the keyboard focus.
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QStringLiteral("DisplayArea"));
}

QSize UVView::sizeHint() const { return {500, 500}; }

void UVView::paintEvent(QPaintEvent* event) {
  const QImage& image = events_.ViewImage();
  if (image.isNull()) return;
  QPainter painter(this);
  const QRect dirty = event->rect() & image.rect();
  painter.drawImage(dirty.topLeft(), image, dirty);
}

void UVView::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  events_.ViewMouseDown(event->button(), event->modifiers(), PixelOf(p.x()), PixelOf(p.y()));
}

void UVView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  events_.ViewMouseMove(event->modifiers(), PixelOf(p.x()), PixelOf(p.y()));
}

void UVView::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  events_.ViewMouseUp(event->button(), event->modifiers(), PixelOf(p.x()), PixelOf(p.y()));
}

void UVView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  events_.ViewResized();
}

void UVView::wheelEvent(QWheelEvent* event) {
  // 120 eighths of a degree make one notch of a standard wheel.
  wheelRemainder_ += event->angleDelta().y();
  const int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  event->accept();
  if (steps == 0) return;
  const QPointF p = event->position();
  events_.ViewWheel(steps, PixelOf(p.x()), PixelOf(p.y()));
}

void UVView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) events_.ViewSpaceKey(true);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void UVView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) events_.ViewSpaceKey(false);
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void UVView::focusOutEvent(QFocusEvent* event) {
  // A release the view no longer sees must not leave Space held.
  events_.ViewSpaceKey(false);
  QWidget::focusOutEvent(event);
}
