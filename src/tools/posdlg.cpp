/*
 * Shows a box as four numbers in the chosen units and mode, and turns edited numbers back into a
 * UV box for the host. ShowBounds takes UV corners and stores the display area and view mapping on
 * which later pixel conversions rest. A switch of units or mode reads edits, converts the members
 * and writes the edits again. Apply leaves the edits as typed, puts UV corners into the members
 * and calls the host; holdsAppliedBox_ marks that state, in which members and edits may differ in
 * units and mode.
 */
#include "tools/posdlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tools/boundtext.h"
#include "tools/radiogroup.h"
#include "tools/toolhost.h"

namespace {

// Returns the label and hands the edit back through the reference. The edit holds its own object
// name as text until UpdateEdits writes a number.
QLabel* AddEditRow(QGridLayout* grid, int row, const char* labelName, const QString& caption,
                   const char* editName, QLineEdit*& edit, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(labelName));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(editName));
  edit->setText(QString::fromLatin1(editName));
  edit->setFixedWidth(100);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  return label;
}

// A display area of zero extent has no pixel scale: the value stays as it is
// rather than becoming infinite.
double PixelsToUV(double value, double scale, double offset) {
  return scale != 0.0 ? (value - offset) / scale : value;
}
// With scale 512 and offset 10, 0.25 becomes 138, and PixelsToUV turns 138 back into 0.25. At
// scale 0 this gives the offset, whereas UndoPixelsToUV returns the value unchanged.
double UVToPixels(double value, double scale, double offset) { return value * scale + offset; }
// Undoes an Apply's PixelsToUV, including its skip of a zero extent.
double UndoPixelsToUV(double value, double scale, double offset) {
  return scale != 0.0 ? value * scale + offset : value;
}

}  // namespace

TPositionForm::TPositionForm(ToolHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host) {
  setObjectName(QStringLiteral("PositionForm"));
  setWindowTitle(QStringLiteral("Set Size/Position"));
  setModal(false);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  Label1 = AddEditRow(grid, 0, "Label1", QStringLiteral("Left:"), "LeftEdit", LeftEdit, this);
  Label2 = AddEditRow(grid, 1, "Label2", QStringLiteral("Top:"), "TopEdit", TopEdit, this);
  RightLabel =
      AddEditRow(grid, 2, "RightLabel", QStringLiteral("Right:"), "RightEdit", RightEdit, this);
  BottomLabel = AddEditRow(grid, 3, "BottomLabel", QStringLiteral("Bottom:"), "BottomEdit",
                           BottomEdit, this);

  UnitsGroup = new RadioGroup(QStringLiteral("Select units"),
                              {QStringLiteral("UV Coords"), QStringLiteral("Pixels")}, kUVCoords,
                              this);
  UnitsGroup->setObjectName(QStringLiteral("UnitsGroup"));
  TypeGroup = new RadioGroup(QStringLiteral("Select mode"),
                             {QStringLiteral("Width/Height"), QStringLiteral("Right/Bottom")},
                             kRightBottom, this);
  TypeGroup->setObjectName(QStringLiteral("TypeGroup"));
  grid->addWidget(UnitsGroup, 0, 2, 2, 1);
  grid->addWidget(TypeGroup, 2, 2, 2, 1);

  ApplyButton = new QPushButton(QStringLiteral("&Apply"), this);
  ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
  // Enter in one of the edits presses the dialog's default button and so applies the numbers.
  ApplyButton->setDefault(true);
  grid->addWidget(ApplyButton, 4, 2);

  connect(UnitsGroup, &RadioGroup::Click, this, &TPositionForm::UnitsGroupClick);
  connect(TypeGroup, &RadioGroup::Click, this, &TPositionForm::TypeGroupClick);
  connect(ApplyButton, &QPushButton::clicked, this, &TPositionForm::ApplyButtonClick);

  setFixedSize(sizeHint().expandedTo(QSize(277, 135)));
  move(243, 326);
}

// With Bottom 400, OriginY 380 and ScaleY 360 the V offset is 20: as an edge, V 0.5 becomes 200
// pixels, but as a height it becomes 180.
void TPositionForm::ConvertBounds(double (*convert)(double value, double scale, double offset),
                                  bool sizes) {
  const double offsetU = ViewMap.OriginX;
  // Pixels up from the bottom edge of the display area.
  const double offsetV = static_cast<double>(ViewRect.Bottom) - ViewMap.OriginY;
  BoundLeft = convert(BoundLeft, ViewMap.ScaleX, offsetU);
  BoundRight = convert(BoundRight, ViewMap.ScaleX, sizes ? 0.0 : offsetU);
  BoundTop = convert(BoundTop, ViewMap.ScaleY, offsetV);
  BoundBottom = convert(BoundBottom, ViewMap.ScaleY, sizes ? 0.0 : offsetV);
}

void TPositionForm::ShowBounds(const PixelRect& rect, double MinU, double MinV, double MaxU,
                               double MaxV) {
  ShowBounds(ViewTransform::Fit(rect), rect, MinU, MinV, MaxU, MaxV);
}

void TPositionForm::ShowBounds(const ViewTransform& view, const PixelRect& rect, double MinU, double MinV,
                               double MaxU, double MaxV) {
  holdsAppliedBox_ = false;
  BoundLeft = MinU;
  BoundTop = MinV;
  BoundRight = MaxU;
  BoundBottom = MaxV;
  // ConvertBounds reads these two, so they are stored before it runs. Sizes are taken after the
  // conversion, where the offset cancels out: U 0.25 to 0.75 at scale 400 and offset 10 gives 110
  // and 310, a width of 200.
  ViewRect = rect;
  ViewMap = view;
  if (UnitsGroup->ItemIndex() == kPixels) {
    ConvertBounds(UVToPixels, false);
  }
  if (TypeGroup->ItemIndex() == kWidthHeight) {
    BoundRight = BoundRight - BoundLeft;
    BoundBottom = BoundBottom - BoundTop;
  }
  UpdateEdits();
}

void TPositionForm::UpdateEdits() {
  const bool pixels = UnitsGroup->ItemIndex() == kPixels;
  auto format = [pixels](double value) {
    return pixels ? FormatPixelBound(value) : FormatUVBound(value);
  };
  LeftEdit->setText(format(BoundLeft));
  TopEdit->setText(format(BoundTop));
  RightEdit->setText(format(BoundRight));
  BottomEdit->setText(format(BoundBottom));
  if (TypeGroup->ItemIndex() == kWidthHeight) {
    RightLabel->setText(QStringLiteral("Width:"));
    BottomLabel->setText(QStringLiteral("Height:"));
  } else {
    RightLabel->setText(QStringLiteral("Right:"));
    BottomLabel->setText(QStringLiteral("Bottom:"));
  }
}

// Starts from the edits, not the members, so typed numbers count and so does the rounding of shown
// pixels: 0.25 at scale 50 without offset is 12.5, shows as 13 and returns as 0.26. As all four
// members are read anew, an applied box needs no restoring first.
void TPositionForm::UnitsGroupClick() {
  holdsAppliedBox_ = false;
  BoundLeft = ReadBound(LeftEdit->text());
  BoundTop = ReadBound(TopEdit->text());
  BoundRight = ReadBound(RightEdit->text());
  BoundBottom = ReadBound(BottomEdit->text());
  // A width scales like an edge but has no offset.
  const bool sizes = TypeGroup->ItemIndex() == kWidthHeight;
  // The group already reports the new units, so UV here means that the edits still hold pixels.
  if (UnitsGroup->ItemIndex() == kUVCoords) {
    ConvertBounds(PixelsToUV, sizes);
  } else {
    ConvertBounds(UVToPixels, sizes);
  }
  UpdateEdits();
}

// Runs Apply's steps backwards: Apply adds sizes to corners and then converts, so this converts
// and then subtracts. Subtracting first would leave sizes, which must not take the offset.
void TPositionForm::RestoreShownBounds(int mode) {
  if (UnitsGroup->ItemIndex() == kPixels) {
    ConvertBounds(UndoPixelsToUV, false);
  }
  if (mode == kWidthHeight) {
    BoundRight = BoundRight - BoundLeft;
    BoundBottom = BoundBottom - BoundTop;
  }
}

void TPositionForm::TypeGroupClick() {
  // This is the mode just chosen; with two modes, the one the edits still show is the other.
  const int newMode = TypeGroup->ItemIndex();
  if (holdsAppliedBox_) {
    // After an Apply the members hold UV corners; Left and Top must be in the
    // units shown before the typed Right and Bottom are combined with them.
    RestoreShownBounds(newMode == kWidthHeight ? kRightBottom : kWidthHeight);
    // The members are in the shown units again, and a second restore would convert them twice.
    holdsAppliedBox_ = false;
  }
  // Left and Top keep their stored values: only the edits that change
  // meaning are read.
  BoundRight = ReadBound(RightEdit->text());
  BoundBottom = ReadBound(BottomEdit->text());
  // Left is the stored value, not its rounded text: 12.5 shown as 13, with a Right of 30, gives a
  // width of 17.5, shown as 18.
  if (newMode == kWidthHeight) {
    BoundRight = BoundRight - BoundLeft;
    BoundBottom = BoundBottom - BoundTop;
  } else {
    BoundRight = BoundLeft + BoundRight;
    BoundBottom = BoundTop + BoundBottom;
  }
  UpdateEdits();
}

void TPositionForm::ApplyButtonClick() {
  BoundLeft = ReadBound(LeftEdit->text());
  BoundTop = ReadBound(TopEdit->text());
  BoundRight = ReadBound(RightEdit->text());
  BoundBottom = ReadBound(BottomEdit->text());
  // Sizes become corners before the units change, so that all four values are edges and take the
  // offset.
  if (TypeGroup->ItemIndex() == kWidthHeight) {
    BoundRight = BoundLeft + BoundRight;
    BoundBottom = BoundTop + BoundBottom;
  }
  if (UnitsGroup->ItemIndex() == kPixels) {
    ConvertBounds(PixelsToUV, false);
  }
  // Raised before the call, so that a host calling ShowBounds from inside it lowers the flag
  // again. Raised afterwards, it would mark freshly shown bounds as an applied box.
  holdsAppliedBox_ = true;
  host_.ApplyPositionTool();
}

void TPositionForm::FormClose() { hide(); }

void TPositionForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TPositionForm::keyPressEvent(QKeyEvent* event) {
  // A tool window, not a question: Esc does not close it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
