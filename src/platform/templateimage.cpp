#include "platform/templateimage.h"

#include "document/objfile.h"
#include "platform/canvas.h"
#include "platform/imagefile.h"

#include <QColor>

QImage RenderTemplate(const OBJFile& doc, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  // A plain fill, not a painter: the command-line tool has no GUI
  // application object.
  image.fill(QColor::fromRgb(0xFF000000u | kWhite));
  const PixelRect r{0, 0, width, height};
  Canvas canvas(image);
  doc.Draw(canvas, r);
  return image;
}

void SaveTemplate(const OBJFile& doc, int width, int height, const QString& path) {
  const QImage image = RenderTemplate(doc, width, height);
  if (image.isNull()) {
    // Said here: the image file class would only call the picture empty.
    const QString reason = width <= 0 || height <= 0
                               ? QStringLiteral("the display area of %1 × %2 pixels is empty")
                               : QStringLiteral("there is not enough memory for a picture of %1 × %2 pixels");
    throw ImageFileError(QStringLiteral("Cannot save \"%1\": %2.")
                             .arg(path, reason.arg(width).arg(height))
                             .toStdString());
  }
  ImageFile().SaveToFile(path, image);
}
