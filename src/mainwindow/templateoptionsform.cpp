/*
 * Lets the user choose how a template is drawn and redraws a preview as the controls change. The
 * controls hold the current choice, and Options() reads them back; set_ keeps what SetOptions last
 * received, as the fallback for an incomplete colour and for a background that cannot be offered
 * now. SetSource and SetFileName decide which backgrounds are enabled, and SetOptions consults
 * that, so a caller gives source and file name first. Control signals, and the three setters, end
 * in Changed(), which updates the dependent controls, the OK button and the preview.
 */
#include "mainwindow/templateoptionsform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

#include "platform/templateimage.h"

namespace {

// The range also bounds values set by code: an opacity of 150 is shown, and read back, as 100.
QSpinBox* NumberEdit(QWidget* parent, const char* name, int lo, int hi) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(lo, hi);
  return edit;
}

QLineEdit* ColourEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  // Zero to six digits are let through so that the field can be emptied and retyped; whether the
  // colour is complete is for ColourOf to decide. The edit owns the validator.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,6}")), edit));
  edit->setMaxLength(6);
  edit->setToolTip(QStringLiteral("Red, green and blue as six hexadecimal digits, RRGGBB"));
  return edit;
}

QRadioButton* Choice(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

// Pads with zeros to the six digits ColourOf insists on: 255 becomes 0000FF.
QString ColourText(uint32_t rgb) { return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(); }

std::optional<uint32_t> ColourOf(const QLineEdit* edit) {
  const QString text = edit->text();
  bool ok = false;
  const uint value = text.toUInt(&ok, 16);
  // The length must be tested as well, since a half-typed FF parses well as 255. Empty text
  // already fails in toUInt.
  if (!ok || text.size() != 6) return std::nullopt;
  return value;
}

}  // namespace

TTemplateOptionsForm::TTemplateOptionsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TemplateOptionsForm"));
  setWindowTitle(QStringLiteral("Template Options"));

  WidthEdit = NumberEdit(this, "WidthEdit", 1, TemplateOptions::kMaxSide);
  HeightEdit = NumberEdit(this, "HeightEdit", 1, TemplateOptions::kMaxSide);
  DisplaySizeButton = new QPushButton(QStringLiteral("&Display Size"), this);
  DisplaySizeButton->setObjectName(QStringLiteral("DisplaySizeButton"));
  // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
  // button instead of OK.
  DisplaySizeButton->setAutoDefault(false);
  DisplaySizeButton->setToolTip(QStringLiteral("The size of the display area"));
  LineWidthEdit = NumberEdit(this, "LineWidthEdit", TemplateOptions::kMinLineWidth, TemplateOptions::kMaxLineWidth);
  LineWidthEdit->setSuffix(QStringLiteral(" px"));
  LineColourEdit = ColourEdit(this, "LineColourEdit");
  HighlightSelectionCheck = new QCheckBox(QStringLiteral("Draw the selection in its &own colour:"), this);
  HighlightSelectionCheck->setObjectName(QStringLiteral("HighlightSelectionCheck"));
  SelectionColourEdit = ColourEdit(this, "SelectionColourEdit");
  AntialiasCheck = new QCheckBox(QStringLiteral("&Antialiased lines"), this);
  AntialiasCheck->setObjectName(QStringLiteral("AntialiasCheck"));

  WhiteButton = Choice(this, "WhiteButton", QStringLiteral("W&hite"));
  TransparentButton = Choice(this, "TransparentButton", QStringLiteral("&Transparent (PNG, TIFF, TGA, SVG, PDF)"));
  ImageButton = Choice(this, "ImageButton", QStringLiteral("Background &image"));
  // Radio buttons with the same parent exclude one another, and all of these are children of the
  // dialog. Without a group for each question, choosing a background would clear the choice of
  // fill or pieces.
  auto* backgrounds = new QButtonGroup(this);
  for (QRadioButton* b : {WhiteButton, TransparentButton, ImageButton}) backgrounds->addButton(b);

  FillCheck = new QCheckBox(QStringLiteral("&Fill faces, opacity:"), this);
  FillCheck->setObjectName(QStringLiteral("FillCheck"));
  OpacityEdit = NumberEdit(this, "OpacityEdit", 0, 100);
  OpacityEdit->setSuffix(QStringLiteral(" %"));
  LineColourFillButton = Choice(this, "LineColourFillButton", QStringLiteral("In the line &colour"));
  PieceColourFillButton = Choice(this, "PieceColourFillButton", QStringLiteral("A colour per &piece"));
  auto* fills = new QButtonGroup(this);
  for (QRadioButton* b : {LineColourFillButton, PieceColourFillButton}) fills->addButton(b);

  VisiblePiecesButton = Choice(this, "VisiblePiecesButton", QStringLiteral("&Visible pieces"));
  AllPiecesButton = Choice(this, "AllPiecesButton", QStringLiteral("A&ll pieces, hidden ones too"));
  auto* pieces = new QButtonGroup(this);
  for (QRadioButton* b : {VisiblePiecesButton, AllPiecesButton}) pieces->addButton(b);

  Preview = new QLabel(this);
  Preview->setObjectName(QStringLiteral("Preview"));
  Preview->setFixedSize(kPreviewSide, kPreviewSide);
  Preview->setToolTip(QStringLiteral("The top left corner of the template, at its own size"));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);

  // The inner layouts are made without a parent and get their owner when they are added to an
  // outer one; the widgets in them already belong to the dialog.
  auto* size = new QHBoxLayout;
  size->addWidget(WidthEdit);
  size->addWidget(new QLabel(QStringLiteral("×"), this));
  size->addWidget(HeightEdit);
  size->addWidget(DisplaySizeButton);
  auto* selection = new QHBoxLayout;
  selection->addWidget(HighlightSelectionCheck);
  selection->addWidget(SelectionColourEdit);
  auto* fill = new QHBoxLayout;
  fill->addWidget(FillCheck);
  fill->addWidget(OpacityEdit);
  fill->addWidget(LineColourFillButton);
  fill->addWidget(PieceColourFillButton);
  auto* background = new QHBoxLayout;
  for (QRadioButton* b : {WhiteButton, TransparentButton, ImageButton}) background->addWidget(b);
  auto* shown = new QHBoxLayout;
  for (QRadioButton* b : {VisiblePiecesButton, AllPiecesButton}) shown->addWidget(b);

  auto* form = new QFormLayout;
  // For a row whose field is a layout, addRow makes no buddy, so the label is built by hand;
  // otherwise Alt+Z would not reach WidthEdit.
  auto* sizeLabel = new QLabel(QStringLiteral("Si&ze in pixels:"), this);
  sizeLabel->setBuddy(WidthEdit);
  form->addRow(sizeLabel, size);
  auto* widthLabel = new QLabel(QStringLiteral("Line &width:"), this);
  widthLabel->setBuddy(LineWidthEdit);
  auto* lineWidthRow = new QHBoxLayout;
  lineWidthRow->addWidget(LineWidthEdit);
  lineWidthRow->addWidget(AntialiasCheck);
  form->addRow(widthLabel, lineWidthRow);
  auto* colourLabel = new QLabel(QStringLiteral("Line colo&ur:"), this);
  colourLabel->setBuddy(LineColourEdit);
  form->addRow(colourLabel, LineColourEdit);
  form->addRow(QString(), selection);
  form->addRow(QStringLiteral("Background:"), background);
  form->addRow(QStringLiteral("Faces:"), fill);
  form->addRow(QStringLiteral("Pieces:"), shown);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* right = new QVBoxLayout;
  right->addWidget(Preview);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(form);
  body->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(body);
  all->addLayout(buttons);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DisplaySizeButton, &QPushButton::clicked, this, [this] {
    // The size is empty until SetSource gives one, and also when either side is zero; the fields
    // then stay as they are.
    if (displaySize_.isEmpty()) return;
    WidthEdit->setValue(displaySize_.width());
    HeightEdit->setValue(displaySize_.height());
  });
  for (QSpinBox* edit : {WidthEdit, HeightEdit, LineWidthEdit, OpacityEdit})
    connect(edit, &QSpinBox::valueChanged, this, &TTemplateOptionsForm::Changed);
  for (QLineEdit* edit : {LineColourEdit, SelectionColourEdit})
    connect(edit, &QLineEdit::textChanged, this, &TTemplateOptionsForm::Changed);
  for (QCheckBox* box : {HighlightSelectionCheck, AntialiasCheck, FillCheck})
    connect(box, &QCheckBox::toggled, this, &TTemplateOptionsForm::Changed);
  // Moving a choice toggles two buttons, one off and one on, so Changed runs twice for one click.
  for (QRadioButton* b : {WhiteButton, TransparentButton, ImageButton, LineColourFillButton, PieceColourFillButton,
                          VisiblePiecesButton, AllPiecesButton})
    connect(b, &QRadioButton::toggled, this, &TTemplateOptionsForm::Changed);

  // Must come last: it writes to the controls and, through Changed, reads them, so all have to
  // exist. It also gives set_ and the enabled states their first values.
  SetOptions(TemplateOptions());
}

void TTemplateOptionsForm::SetSource(const OBJFile* doc, const QImage& background, QSize displaySize) {
  // Only the pointer is kept, and each later change draws from it, so the document must outlive
  // the dialog's use of it.
  doc_ = doc;
  background_ = background;
  displaySize_ = displaySize;
  // Comes before Changed so that the preview is drawn with a background that is still on offer.
  OfferBackgrounds();
  Changed();
}

void TTemplateOptionsForm::SetFileName(const QString& path) {
  fileName_ = path;
  OfferBackgrounds();
  Changed();
}

void TTemplateOptionsForm::OfferBackgrounds() {
  ImageButton->setEnabled(!background_.isNull());
  // With no file name yet, transparency is offered.
  const bool transparency = fileName_.isEmpty() || TemplateKeepsTransparency(fileName_);
  TransparentButton->setEnabled(transparency);
  QString needs = TransparencyNeeds();
  needs[0] = needs[0].toUpper();
  TransparentButton->setToolTip(transparency ? QString() : needs);
  for (QRadioButton* b : {ImageButton, TransparentButton}) {
    // Disabling a radio button does not uncheck it, so the choice is moved by hand. set_ is left
    // alone, which is how OptionsToRemember still knows the background that was asked for.
    // Enabling the button again later does not bring the choice back.
    if (!b->isEnabled() && b->isChecked()) WhiteButton->setChecked(true);
  }
}

void TTemplateOptionsForm::SetOptions(const TemplateOptions& o) {
  set_ = o;
  // Every setter below can fire a signal into Changed, which would draw the preview from a mix of
  // old and new options. The flag makes those calls return at once; the single call at the end
  // does the work.
  filling_ = true;
  WidthEdit->setValue(o.Width);
  HeightEdit->setValue(o.Height);
  LineWidthEdit->setValue(o.LineWidth);
  LineColourEdit->setText(ColourText(o.LineColour));
  HighlightSelectionCheck->setChecked(o.HighlightSelection);
  SelectionColourEdit->setText(ColourText(o.SelectionColour));
  AntialiasCheck->setChecked(o.Antialias);
  // A background that is disabled now is shown as white, while set_ keeps the real one.
  QRadioButton* background = ButtonFor(o.Background);
  (background->isEnabled() ? background : WhiteButton)->setChecked(true);
  FillCheck->setChecked(o.Fill);
  OpacityEdit->setValue(o.FillOpacity);
  (o.FillColours == TemplateFillColours::PerPiece ? PieceColourFillButton : LineColourFillButton)->setChecked(true);
  (o.AllPieces ? AllPiecesButton : VisiblePiecesButton)->setChecked(true);
  filling_ = false;
  Changed();
}

TemplateOptions TTemplateOptionsForm::Options() const {
  TemplateOptions o;
  o.Width = WidthEdit->value();
  o.Height = HeightEdit->value();
  o.LineWidth = LineWidthEdit->value();
  // The fallback is the colour given to SetOptions, not the last complete one typed: with 000000
  // set, typing FF0000 and deleting a digit draws black again.
  o.LineColour = ColourOf(LineColourEdit).value_or(set_.LineColour);
  o.HighlightSelection = HighlightSelectionCheck->isChecked();
  o.SelectionColour = ColourOf(SelectionColourEdit).value_or(set_.SelectionColour);
  o.Antialias = AntialiasCheck->isChecked();
  o.Background = ImageButton->isChecked()         ? TemplateBackground::Image
                 : TransparentButton->isChecked() ? TemplateBackground::Transparent
                                                  : TemplateBackground::White;
  o.Fill = FillCheck->isChecked();
  o.FillOpacity = OpacityEdit->value();
  o.FillColours = PieceColourFillButton->isChecked() ? TemplateFillColours::PerPiece : TemplateFillColours::Single;
  o.AllPieces = AllPiecesButton->isChecked();
  return o;
}

TemplateOptions TTemplateOptionsForm::OptionsToRemember() const {
  TemplateOptions o = Options();
  // White on screen may only stand in for a background that is disabled. If transparent was set
  // and this file's format cannot keep it, Options() says white but transparent is returned here.
  // An image chosen instead is returned as chosen, and a set white passes through because its
  // button is never disabled.
  if (o.Background == TemplateBackground::White && !ButtonFor(set_.Background)->isEnabled())
    o.Background = set_.Background;
  return o;
}

QRadioButton* TTemplateOptionsForm::ButtonFor(TemplateBackground background) const {
  switch (background) {
    case TemplateBackground::Image: return ImageButton;
    case TemplateBackground::Transparent: return TransparentButton;
    case TemplateBackground::White: break;
  }
  // White, and any value the switch does not name, ends here, so callers never get null.
  return WhiteButton;
}

void TTemplateOptionsForm::Changed() {
  if (filling_) return;
  SelectionColourEdit->setEnabled(HighlightSelectionCheck->isChecked());
  OpacityEdit->setEnabled(FillCheck->isChecked());
  LineColourFillButton->setEnabled(FillCheck->isChecked());
  PieceColourFillButton->setEnabled(FillCheck->isChecked());
  // Both fields need six digits, so by the time OK can be pressed Options() has no need of its
  // fallback colours.
  OKButton->setEnabled(ColourOf(LineColourEdit) && ColourOf(SelectionColourEdit));
  // This is the state from the constructor until SetSource is given a document; the old picture is
  // dropped along with the label's.
  if (doc_ == nullptr) {
    preview_ = QImage();
    Preview->clear();
    return;
  }
  // Drawn at once on each change, so only the corner that fits the label is asked for, 160 by 160
  // pixels, however large the template is.
  preview_ = RenderTemplatePart(*doc_, Options(), QRect(0, 0, kPreviewSide, kPreviewSide), background_);
  // Beyond a smaller template's edge the preview shows the dialog's own colour.
  Preview->setPixmap(QPixmap::fromImage(preview_));
}
