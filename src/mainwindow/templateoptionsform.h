// "Template Options": how Save Template draws, asked after the file name,
// with a preview of the map's top left corner at the template's own scale.
// The caller fills it, runs it modally and reads it on Accepted.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

#include "document/templateoptions.h"

class OBJFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TTemplateOptionsForm : public QDialog {
  Q_OBJECT

 public:
  // The preview's side in pixels.
  static constexpr int kPreviewSide = 160;

  explicit TTemplateOptionsForm(QWidget* parent = nullptr);

  // What the preview draws: the document, the window's background picture
  // (null: none, and the choice is disabled) and the display area's size,
  // which Display Size puts into the size fields.
  void SetSource(const OBJFile* doc, const QImage& background, QSize displaySize);
  // The file the template goes to: a transparent background is offered only
  // where its format keeps one.
  void SetFileName(const QString& path);
  void SetOptions(const TemplateOptions& options);
  // The options as the controls show them; a colour field that does not
  // hold six hexadecimal digits keeps the colour last set.
  TemplateOptions Options() const;
  // Options(), except that a background set but not offered here (no
  // picture, no transparency in this format), and so shown as white, stays
  // the one set, for the next template that can have it.
  TemplateOptions OptionsToRemember() const;
  // The preview as last drawn.
  QImage PreviewImage() const { return preview_; }

  QSpinBox* WidthEdit;
  QSpinBox* HeightEdit;
  QPushButton* DisplaySizeButton;
  QSpinBox* LineWidthEdit;
  QLineEdit* LineColourEdit;
  QCheckBox* HighlightSelectionCheck;
  QLineEdit* SelectionColourEdit;
  QCheckBox* AntialiasCheck;
  QRadioButton* WhiteButton;
  QRadioButton* TransparentButton;
  QRadioButton* ImageButton;
  QCheckBox* FillCheck;
  QSpinBox* OpacityEdit;
  QRadioButton* LineColourFillButton;
  QRadioButton* PieceColourFillButton;
  QRadioButton* VisiblePiecesButton;
  QRadioButton* AllPiecesButton;
  QLabel* Preview;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 private:
  // Enables the backgrounds this source and file can have; one checked that
  // is not gives way to white.
  void OfferBackgrounds();
  QRadioButton* ButtonFor(TemplateBackground background) const;
  void Changed();

  TemplateOptions set_;
  const OBJFile* doc_ = nullptr;
  QImage background_;
  QString fileName_;
  QSize displaySize_;
  QImage preview_;
  bool filling_ = false;  // SetOptions is moving the controls
};
