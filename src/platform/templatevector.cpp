/*
 * Draws a template as vector graphics, either as SVG text built by appending strings or as a PDF
 * page painted through QPainter. Both routes take the pieces from InDrawingOrder and the corners
 * from ForEachDrawableFace, so they draw the same outlines in the same order. The whole document
 * is built in memory before Write passes it on to replace the file, so a failure while drawing
 * leaves the path untouched. Refuse turns the failures handled here into ImageFileError.
 */
#include "platform/templatevector.h"

#include "document/objfile.h"
#include "platform/imagefile.h"
#include "platform/replacefile.h"
#include "platform/templatepieces.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void Refuse(const QString& path, const QString& reason) {
  // Both texts go into one arg call, which substitutes in a single pass, so a "%2" inside the path
  // is left as it is.
  throw ImageFileError(QStringLiteral("Cannot save \"%1\": %2.").arg(path, reason).toStdString());
}

void Write(const QString& path, const char* data, size_t size) {
  try {
    ReplaceFileContent(path, data, size);
  } catch (const std::system_error& error) {
    Refuse(path, QString::fromLocal8Bit(error.what()));
  }
}

// The selection's pieces after the others, so that its lines lie on top.
std::vector<ShownPiece> InDrawingOrder(const OBJFile& doc, const TemplateOptions& options) {
  std::vector<ShownPiece> pieces = ShownPieces(doc, options);
  // Stability keeps document order within both halves: with pieces 1 and 3 selected, 0 1 2 3
  // becomes 0 2 1 3. With highlighting off no piece counts as selected and the order stays as it
  // was.
  std::stable_partition(pieces.begin(), pieces.end(), [](const ShownPiece& p) { return !p.Selected; });
  return pieces;
}

// A face's corners in the drawing's coordinates; false when one of them is
// not a finite number and the face cannot be drawn.
bool FaceCorners(const OBJFace& face, const TemplateOptions& options, std::vector<double>& xy) {
  const size_t n = face.UVCount();
  xy.resize(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const OBJVertex& c = face.UV(i);
    xy[2 * i] = c.U * options.Width;
    // V grows upwards and y downwards, hence the flip: U = 0.25, V = 0.75 on 1024 x 512 gives
    // (256, 128).
    xy[2 * i + 1] = (1.0 - c.V) * options.Height;
    if (!std::isfinite(xy[2 * i]) || !std::isfinite(xy[2 * i + 1])) return false;
  }
  // A face without corners is refused too, because the PDF callback reads xy[0] unchecked.
  return n > 0;
}

template <typename Each>
void ForEachDrawableFace(const OBJGroup& group, const TemplateOptions& options, Each each) {
  // One buffer serves all faces of the group, so the callback must not keep its reference after
  // returning.
  std::vector<double> xy;
  for (size_t i = 0; i < group.FaceCount(); ++i) {
    const OBJFace face = group.Face(i);
    if (FaceCorners(face, options, xy)) each(xy);
  }
}

void AppendNumber(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0"
  char text[32];
  // to_chars ignores the locale, so the decimal separator is a point, and gives the shortest text
  // that reads back as the same double. That takes at most 24 characters, so the buffer cannot run
  // out.
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

std::string HexColour(uint32_t rgb) {
  char text[8];
  // The mask holds the text to seven characters, which with the terminator fill the buffer
  // exactly.
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return text;
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Fill and stroke are set once on the group and inherited by its paths. The opacity applies to the
// fill alone, so lines stay opaque; 50 percent is written as 0.5.
std::string GroupOpening(const ShownPiece& piece, const TemplateOptions& options) {
  std::string out = "<g fill=\"";
  if (options.Fill) {
    out += HexColour(FillColourOf(piece, options)) + "\" fill-opacity=\"";
    AppendNumber(out, options.FillOpacity / 100.0);
  } else {
    out += "none";
  }
  out += "\" stroke=\"" + HexColour(piece.Selected ? options.SelectionColour : options.LineColour) +
         "\" stroke-width=\"" + std::to_string(options.LineWidth) +
         "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  if (!options.Antialias) out += " shape-rendering=\"crispEdges\"";
  out += ">\n";
  return out;
}

QColor Opaque(uint32_t rgb) { return QColor::fromRgb(0xFF000000u | rgb); }

}  // namespace

std::string TemplateSvgText(const OBJFile& doc, const TemplateOptions& options, const QImage& background) {
  const std::string width = std::to_string(options.Width);
  const std::string height = std::to_string(options.Height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                    width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  switch (options.Background) {
    case TemplateBackground::Transparent:
      break;
    case TemplateBackground::Image:
      // A null image falls through to the white rectangle.
      if (!background.isNull()) {
        out += "<image x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height +
               "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," +
               PngBytes(background).toBase64().toStdString() + "\"/>\n";
        break;
      }
      [[fallthrough]];
    case TemplateBackground::White:
      out += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#FFFFFF\"/>\n";
      break;
  }
  for (const ShownPiece& piece : InDrawingOrder(doc, options)) {
    out += GroupOpening(piece, options);
    // A triangle comes out as "M0 0L256 0L256 128Z"; the Z draws the edge back to the first
    // corner.
    ForEachDrawableFace(*piece.Group, options, [&](const std::vector<double>& xy) {
      out += "<path d=\"M";
      for (size_t i = 0; i < xy.size(); i += 2) {
        if (i > 0) out += 'L';
        AppendNumber(out, xy[i]);
        out += ' ';
        AppendNumber(out, xy[i + 1]);
      }
      out += "Z\"/>\n";
    });
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

void SaveTemplateSvg(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                     const QImage& background) {
  std::string text;
  try {
    text = TemplateSvgText(doc, options, background);
  } catch (const std::bad_alloc&) {
    Refuse(path, QStringLiteral("there is not enough memory for the drawing"));
  }
  Write(path, text.data(), text.size());
}

void SaveTemplatePdf(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                     const QImage& background) {
  // Declared outside the block because the buffer writes into it: painter, writer and buffer are
  // destroyed, in that order, before the bytes are read.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Skeinwright"));
    // One point of the page for one pixel of the picture templates.
    writer.setResolution(72);
    // Size, resolution and margins have to be set before the painter begins the page. At 72 dots
    // per inch a painter unit is one point, so the corners need no further scaling, and a margin
    // would shift the origin inwards.
    writer.setPageSize(QPageSize(QSizeF(options.Width, options.Height), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) Refuse(path, QStringLiteral("the PDF writer could not start"));
    painter.setRenderHint(QPainter::Antialiasing, options.Antialias);
    const QRectF page(0, 0, options.Width, options.Height);
    if (options.Background == TemplateBackground::Image && !background.isNull()) {
      painter.drawImage(page, background);
    } else if (options.Background != TemplateBackground::Transparent) {
      painter.fillRect(page, Opaque(kWhite));
    }
    // The 8-bit counterpart of the SVG's fill-opacity: 50 percent gives (12750 + 50) / 100 = 128.
    const int alpha = FillAlpha(options);
    for (const ShownPiece& piece : InDrawingOrder(doc, options)) {
      QPen pen(Opaque(piece.Selected ? options.SelectionColour : options.LineColour));
      pen.setWidth(options.LineWidth);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      painter.setPen(pen);
      if (options.Fill) {
        QColor fill = Opaque(FillColourOf(piece, options));
        fill.setAlpha(alpha);
        painter.setBrush(fill);
      } else {
        painter.setBrush(Qt::NoBrush);
      }
      ForEachDrawableFace(*piece.Group, options, [&](const std::vector<double>& xy) {
        QPainterPath outline;
        outline.moveTo(xy[0], xy[1]);
        for (size_t i = 2; i < xy.size(); i += 2) outline.lineTo(xy[i], xy[i + 1]);
        outline.closeSubpath();
        painter.drawPath(outline);
      });
    }
    // Ended explicitly, since the painter's destructor would have no way to report a failure.
    if (!painter.end()) Refuse(path, QStringLiteral("the PDF writer could not finish the page"));
  }
  if (bytes.isEmpty()) Refuse(path, QStringLiteral("the PDF writer produced no data"));
  Write(path, bytes.constData(), static_cast<size_t>(bytes.size()));
}
