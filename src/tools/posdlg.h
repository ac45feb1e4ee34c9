// The Size/Position tool: shows the selection's bounds in UV units or pixels,
// as two corners or as corner and size, and fits the selection to typed ones.
#pragma once

#include <QDialog>

#include "document/uvcanvas.h"

class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class ToolHost;

class TPositionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPositionForm(ToolHost& host, QWidget* parent = nullptr);

  enum Units { kUVCoords = 0, kPixels = 1 };
  enum Mode { kWidthHeight = 0, kRightBottom = 1 };

  QLabel* Label1;
  QLabel* Label2;
  QLabel* RightLabel;
  QLabel* BottomLabel;
  QLineEdit* LeftEdit;
  QLineEdit* TopEdit;
  QLineEdit* RightEdit;
  QLineEdit* BottomEdit;
  RadioGroup* UnitsGroup;
  RadioGroup* TypeGroup;
  QPushButton* ApplyButton;

  // The display area the pixel values were converted with.
  PixelRect ViewRect;
  // In the units and mode the radio groups show, except after an Apply: then
  // the applied box in UV units as two corners (what the host reads).
  double BoundLeft = 0.0;
  double BoundTop = 0.0;
  double BoundRight = 0.0;
  double BoundBottom = 0.0;

  void ShowBounds(const PixelRect& rect, double MinU, double MinV, double MaxU, double MaxV);
  void UpdateEdits();
  void UnitsGroupClick();
  void TypeGroupClick();
  void ApplyButtonClick();
  void FormClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double ViewWidth() const;
  double ViewHeight() const;
  // Applies convert(value, extent) to the four members: Left and Right with
  // the view's width, Top and Bottom with its height.
  void ConvertBounds(double (*convert)(double value, double extent));
  // Brings the members back from the applied UV corners to the units shown
  // and the given mode.
  void RestoreShownBounds(int mode);

  ToolHost& host_;
  bool holdsAppliedBox_ = false;
};
