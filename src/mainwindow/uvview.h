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
  // Whole wheel notches at the pointer: positive away from the user.
  virtual void ViewWheel(int steps, int x, int y) = 0;
  // Space pressed or released (auto-repeat left out).
  virtual void ViewSpaceKey(bool down) = 0;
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
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  UVViewEvents& events_;
  // Eighths of a degree not yet worth a notch (fine-grained wheels).
  int wheelRemainder_ = 0;
};
