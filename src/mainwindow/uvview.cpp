#include "mainwindow/uvview.h"

#include <QImage>
#include <QMouseEvent>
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
