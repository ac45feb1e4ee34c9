// The Size/Position tool: shows the selection's bounds in UV units or pixels,
// as two corners or as corner and size, and fits the selection to typed ones.
#pragma once

#include <QDialog>

#include "document/uvcanvas.h"
#include "document/viewtransform.h"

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

  // The display area the pixel values were converted with, and the view's
  // mapping then: a pixel U is the view's x of that U, a pixel V counts up
  // from the display area's bottom edge.
  PixelRect ViewRect;
  ViewTransform ViewMap;
  // In the units and mode the radio groups show, except after an Apply: then
  // the applied box in UV units as two corners (what the host reads).
  double BoundLeft = 0.0;
  double BoundTop = 0.0;
  double BoundRight = 0.0;
  double BoundBottom = 0.0;

  void ShowBounds(const ViewTransform& view, const PixelRect& rect, double MinU, double MinV, double MaxU,
                  double MaxV);
  // With the unit square stretched over rect.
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
  // Applies convert(value, scale, offset) to the four members: Left and
  // Right with the view's pixels per U, Top and Bottom with those per V.
  // Edges take the pixel offset of U or V = 0; sizes (Right and Bottom as
  // width and height) do not.
  void ConvertBounds(double (*convert)(double value, double scale, double offset), bool sizes);
  // Brings the members back from the applied UV corners to the units shown
  // and the given mode.
  void RestoreShownBounds(int mode);

  ToolHost& host_;
  bool holdsAppliedBox_ = false;
};
