// The display area: a widget that shows a prepared image and reports the
// pointer and its own size to the window. It never draws anything itself.
#pragma once

#include <QWidget>

class QImage;

class UVViewEvents {
 public:
  virtual ~UVViewEvents() = default;
  virtual void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) = 0;
  virtual void ViewMouseMove(Qt::KeyboardModifiers shift, int x, int y) = 0;
  virtual void ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) = 0;
  virtual void ViewResized() = 0;
  // The picture to show; may be a null image.
  virtual const QImage& ViewImage() const = 0;
};

class UVView final : public QWidget {
  Q_OBJECT

 public:
  UVView(UVViewEvents& events, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  UVViewEvents& events_;
};
