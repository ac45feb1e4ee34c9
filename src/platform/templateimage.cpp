#include "platform/templateimage.h"

#include "document/objfile.h"
#include "document/parallel.h"
#include "platform/canvas.h"
#include "platform/imagefile.h"
#include "platform/imageformat.h"
#include "platform/templatepieces.h"
#include "platform/templateraster.h"
#include "platform/templatevector.h"

#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Where the template's pixels are computed: the part of a Width x Height
// template that the image being drawn holds.
struct Frame {
  int Width = 0;  // of the whole template
  int Height = 0;
  int Left = 0;  // of the part
  int Top = 0;
};

// The canvas's pixel of every corner, as the view maps it but for the far
// border (see TemplatePixel), relative to the part.
void PixelCorners(const OBJFace& face, const Frame& f, std::vector<int>& xy) {
  const size_t n = face.UVCount();
  xy.resize(2 * n);
  const double width = f.Width;
  const double height = f.Height;
  for (size_t i = 0; i < n; ++i) {
    const OBJVertex& c = face.UV(i);
    xy[2 * i] = TemplatePixel(width * c.U, f.Width) - f.Left;
    xy[2 * i + 1] = TemplatePixel(height - height * c.V, f.Height) - f.Top;
  }
}

// Corners as points between the first and the last pixel's centres, for the
// antialiased lines: U = 0 on column 0, U = 1 on column Width - 1.
void SmoothCorners(const OBJFace& face, const Frame& f, std::vector<double>& xy) {
  const size_t n = face.UVCount();
  xy.resize(2 * n);
  const double spanX = f.Width - 1.0;
  const double spanY = f.Height - 1.0;
  for (size_t i = 0; i < n; ++i) {
    const OBJVertex& c = face.UV(i);
    xy[2 * i] = c.U * spanX - f.Left;
    xy[2 * i + 1] = (1.0 - c.V) * spanY - f.Top;
  }
}

// Whether any corner pair of the outline can reach into a w x h image: a
// face wholly beside it draws nothing there, so a band skips it.
bool Reaches(const std::vector<int>& xy, size_t n, int w, int h) {
  int left = xy[0], right = xy[0], top = xy[1], bottom = xy[1];
  for (size_t i = 1; i < n; ++i) {
    left = std::min(left, xy[2 * i]);
    right = std::max(right, xy[2 * i]);
    top = std::min(top, xy[2 * i + 1]);
    bottom = std::max(bottom, xy[2 * i + 1]);
  }
  return right >= 0 && left < w && bottom >= 0 && top < h;
}

template <typename Each>
void ForEachFace(const OBJGroup& group, Each each) {
  for (size_t i = 0; i < group.FaceCount(); ++i) {
    const OBJFace face = group.Face(i);
    if (face.UVCount() > 0) each(face);
  }
}

// The background picture already stretched for the whole part being drawn,
// so that every band takes the very pixels of one pass.
struct Backdrop {
  const QImage* Picture = nullptr;  // Format_RGB32, or none
  int Left = 0;                     // where it lies in the template
  int Top = 0;
};

void DrawBackground(QImage& image, const TemplateOptions& options, const Frame& f, const Backdrop& backdrop) {
  // A plain fill, not a painter: the command-line tool has no GUI
  // application object.
  image.fill(options.Background == TemplateBackground::Transparent ? QColor(Qt::transparent)
                                                                    : QColor::fromRgb(0xFF000000u | kWhite));
  if (options.Background != TemplateBackground::Image || backdrop.Picture == nullptr) return;
  const QRect mine(f.Left, f.Top, image.width(), image.height());
  const QRect common = mine.intersected(QRect(backdrop.Left, backdrop.Top, backdrop.Picture->width(),
                                              backdrop.Picture->height()));
  for (int y = common.top(); y <= common.bottom(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(backdrop.Picture->constScanLine(y - backdrop.Top));
    auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y - f.Top));
    std::memcpy(to + (common.left() - f.Left), from + (common.left() - backdrop.Left),
                static_cast<size_t>(common.width()) * 4);
  }
}

// The view's wireframe by the canvas, one pixel wide, on white or the picture.
QImage RenderPlain(const OBJFile& doc, const TemplateOptions& options, const Frame& f, QSize size,
                   const Backdrop& background) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return {};
  DrawBackground(image, options, f, background);
  Canvas canvas(image);
  std::vector<int> xy;
  for (const ShownPiece& piece : ShownPieces(doc, options)) {
    canvas.SetPenColor(piece.Selected ? options.SelectionColour : options.LineColour);
    ForEachFace(*piece.Group, [&](const OBJFace& face) {
      PixelCorners(face, f, xy);
      if (Reaches(xy, face.UVCount(), image.width(), image.height())) canvas.ClosedPolyline(xy.data(), face.UVCount());
    });
  }
  return image;
}

ArgbSurface SurfaceOf(QImage& image) {
  return {reinterpret_cast<uint32_t*>(image.bits()), static_cast<ptrdiff_t>(image.bytesPerLine() / 4),
          image.width(), image.height()};
}

// Marks 1 (lines) and 2 (the selection's) where the canvas draws them, in
// document order; image is scratch space of the part's size.
ByteMask AliasedMarks(const OBJFile& doc, const TemplateOptions& options, const Frame& f, QImage& image) {
  constexpr uint32_t kLineMark = 1;
  constexpr uint32_t kSelectionMark = 2;
  image.fill(0);
  Canvas canvas(image);
  std::vector<int> xy;
  for (const ShownPiece& piece : ShownPieces(doc, options)) {
    canvas.SetPenColor(piece.Selected ? kSelectionMark : kLineMark);
    ForEachFace(*piece.Group, [&](const OBJFace& face) {
      PixelCorners(face, f, xy);
      if (Reaches(xy, face.UVCount(), image.width(), image.height())) canvas.ClosedPolyline(xy.data(), face.UVCount());
    });
  }
  ByteMask marks(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uint8_t* out = marks.Row(y);
    for (int x = 0; x < image.width(); ++x) out[x] = static_cast<uint8_t>(row[x] & 0xFF);
  }
  return marks;
}

// Every face's interior marked with its fill colour's number, the later face
// over the earlier, then laid over the picture once at the opacity: where
// faces overlap the fill is no darker than elsewhere.
void FillFaces(const OBJFile& doc, const TemplateOptions& options, const Frame& f, const ArgbSurface& surface) {
  const uint8_t alpha = FillAlpha(options);
  if (alpha == 0) return;
  // 1: the line colour, 2: the selection's, 3 onwards the palette.
  uint32_t colours[3 + kPiecePalette.size()] = {0, options.LineColour, options.SelectionColour};
  for (size_t i = 0; i < kPiecePalette.size(); ++i) colours[3 + i] = kPiecePalette[i];
  ByteMask marks(surface.Width, surface.Height);
  std::vector<int> pixels;
  std::vector<double> xy;
  for (const ShownPiece& piece : ShownPieces(doc, options)) {
    const auto mark = static_cast<uint8_t>(options.FillColours == TemplateFillColours::PerPiece
                                               ? 3 + piece.Index % kPiecePalette.size()
                                               : (piece.Selected ? 2 : 1));
    ForEachFace(*piece.Group, [&](const OBJFace& face) {
      if (options.Antialias) {
        SmoothCorners(face, f, xy);
      } else {
        // The outline's own pixels as the polygon: the fill meets the lines.
        PixelCorners(face, f, pixels);
        xy.assign(pixels.begin(), pixels.end());
      }
      FillPolygon(marks, xy.data(), face.UVCount(), mark);
    });
  }
  CompositeMarks(surface, marks, colours, alpha);
}

void CoverOutlines(const ShownPiece& piece, const TemplateOptions& options, const Frame& f, ByteMask& mask) {
  std::vector<double> xy;
  const double reach = options.LineWidth / 2.0 + 1.0;
  ForEachFace(*piece.Group, [&](const OBJFace& face) {
    SmoothCorners(face, f, xy);
    const size_t n = face.UVCount();
    double top = xy[1];
    double bottom = xy[1];
    for (size_t i = 1; i < n; ++i) {
      top = std::min(top, xy[2 * i + 1]);
      bottom = std::max(bottom, xy[2 * i + 1]);
    }
    // A face wholly above or below the part covers nothing of it.
    if (bottom < -reach || top > mask.Height - 1 + reach) return;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = i + 1 == n ? 0 : i + 1;
      CoverSegment(mask, xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], options.LineWidth);
    }
  });
}

void DrawSmoothLines(const OBJFile& doc, const TemplateOptions& options, const Frame& f, const ArgbSurface& surface) {
  const std::vector<ShownPiece> pieces = ShownPieces(doc, options);
  for (const bool selected : {false, true}) {
    ByteMask mask(surface.Width, surface.Height);
    bool any = false;
    for (const ShownPiece& piece : pieces) {
      if (piece.Selected != selected) continue;
      CoverOutlines(piece, options, f, mask);
      any = true;
    }
    if (any) CompositeCoverage(surface, mask, selected ? options.SelectionColour : options.LineColour);
  }
}

void DrawMarks(const ByteMask& marks, const TemplateOptions& options, const ArgbSurface& surface) {
  const uint32_t colours[3] = {0, 0xFF000000u | options.LineColour, 0xFF000000u | options.SelectionColour};
  for (int y = 0; y < marks.Height; ++y) {
    const uint8_t* m = marks.Row(y);
    uint32_t* row = surface.Bits + static_cast<ptrdiff_t>(y) * surface.Stride;
    for (int x = 0; x < marks.Width; ++x) {
      if (m[x] != 0) row[x] = colours[m[x]];
    }
  }
}

// Background, fills, then the lines over them.
QImage RenderLayered(const OBJFile& doc, const TemplateOptions& options, const Frame& f, QSize size,
                     const Backdrop& background) {
  QImage image(size, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  ByteMask marks(0, 0);
  if (!options.Antialias) marks = WidenMarks(AliasedMarks(doc, options, f, image), options.LineWidth);
  DrawBackground(image, options, f, background);
  const ArgbSurface surface = SurfaceOf(image);
  if (options.Fill) FillFaces(doc, options, f, surface);
  if (options.Antialias) {
    DrawSmoothLines(doc, options, f, surface);
  } else {
    DrawMarks(marks, options, surface);
  }
  const bool transparent = options.Background == TemplateBackground::Transparent;
  if (!transparent) image.convertTo(QImage::Format_RGB32);
  return image;
}

bool IsPlain(const TemplateOptions& options) {
  return !options.Antialias && !options.Fill && options.LineWidth == 1 &&
         options.Background != TemplateBackground::Transparent;
}

// The rows one thread draws at a time. Every band walks all faces: aliased
// lines and fills cost little more than that walk, so their bands stay
// thick; antialiased lines cost per pixel they cover, so their bands thin
// down (not below the minimum) until every core has one.
constexpr int kMinBandRows = 64;
constexpr int kMaxBandRows = 256;

int BandRows(const TemplateOptions& options, int rows, unsigned threads) {
  if (!options.Antialias || threads <= 1) return kMaxBandRows;
  const int even = static_cast<int>((static_cast<unsigned>(rows) + threads - 1) / threads);
  return std::clamp(even, kMinBandRows, kMaxBandRows);
}

// The part on this thread alone.
QImage RenderAlone(const OBJFile& doc, const TemplateOptions& options, const QRect& part, const Backdrop& background) {
  if (IsPlain(options)) {
    return RenderPlain(doc, options, {options.Width, options.Height, part.left(), part.top()}, part.size(),
                       background);
  }
  // Wide lines reach into the part from pixels just outside it.
  const int margin = options.Antialias ? 0 : options.LineWidth;
  const QRect drawn =
      part.adjusted(-margin, -margin, margin, margin).intersected(QRect(0, 0, options.Width, options.Height));
  const QImage image = RenderLayered(doc, options, {options.Width, options.Height, drawn.left(), drawn.top()},
                                     drawn.size(), background);
  return drawn == part || image.isNull() ? image : image.copy(part.translated(-drawn.topLeft()));
}

enum class TemplateFile { Picture, Svg, Pdf };

TemplateFile FileKind(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) return TemplateFile::Svg;
  if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) return TemplateFile::Pdf;
  return TemplateFile::Picture;
}

[[noreturn]] void Refuse(const QString& path, const QString& reason) {
  throw ImageFileError(QStringLiteral("Cannot save \"%1\": %2.").arg(path, reason).toStdString());
}

}  // namespace

bool TemplateKeepsTransparency(const QString& path) {
  if (FileKind(path) != TemplateFile::Picture) return true;
  const ImageFormat format = ImageFormatForWriting(path);
  return format == ImageFormat::Png || format == ImageFormat::Tiff || format == ImageFormat::Tga;
}

QString TransparencyNeeds() { return QStringLiteral("a transparent background needs a PNG, TIFF, TGA, SVG or PDF file"); }

QImage RenderTemplatePart(const OBJFile& doc, const TemplateOptions& options, const QRect& region,
                          const QImage& background) {
  if (!options.Valid()) return {};
  const QRect part = region.intersected(QRect(0, 0, options.Width, options.Height));
  if (part.isEmpty()) return {};
  try {
    QImage picture;
    Backdrop backdrop{nullptr, part.left(), part.top()};
    if (options.Background == TemplateBackground::Image && !background.isNull()) {
      picture = QImage(part.size(), QImage::Format_RGB32);
      if (picture.isNull()) return {};
      picture.fill(QColor::fromRgb(0xFF000000u | kWhite));
      Canvas(picture).StretchImage(
          {-part.left(), -part.top(), options.Width - part.left(), options.Height - part.top()}, background);
      backdrop.Picture = &picture;
    }
    const unsigned threads = WorkerThreads();
    const int bandRows = BandRows(options, part.height(), threads);
    if (threads <= 1 || part.height() < 2 * bandRows) return RenderAlone(doc, options, part, backdrop);
    // Bands of rows side by side: every band sees every face and draws what
    // falls into it, pixel for pixel as the whole would.
    const bool transparent = options.Background == TemplateBackground::Transparent;
    QImage image(part.size(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int bands = (part.height() + bandRows - 1) / bandRows;
    ForEachPart(static_cast<size_t>(bands), threads, [&](size_t i) {
      const int top = static_cast<int>(i) * bandRows;
      const QRect band(part.left(), part.top() + top, part.width(), std::min(bandRows, part.height() - top));
      const QImage drawn = RenderAlone(doc, options, band, backdrop);
      if (drawn.isNull()) throw std::bad_alloc();
      for (int y = 0; y < drawn.height(); ++y) {
        std::memcpy(bits + (top + y) * stride, drawn.constScanLine(y), static_cast<size_t>(part.width()) * 4);
      }
    });
    return image;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

QImage RenderTemplate(const OBJFile& doc, const TemplateOptions& options, const QImage& background) {
  return RenderTemplatePart(doc, options, QRect(0, 0, options.Width, options.Height), background);
}

QString TemplateRefusal(const TemplateOptions& options, const QString& path) {
  const auto sentence = [&](const QString& reason) {
    return QStringLiteral("Cannot save \"%1\": %2.").arg(path, reason);
  };
  if (options.Width < 1 || options.Height < 1) {
    return sentence(QStringLiteral("the template of %1 × %2 pixels is empty").arg(options.Width).arg(options.Height));
  }
  if (options.Width > TemplateOptions::kMaxSide || options.Height > TemplateOptions::kMaxSide) {
    return sentence(QStringLiteral("a template is at most %1 × %1 pixels, not %2 × %3")
                        .arg(TemplateOptions::kMaxSide)
                        .arg(options.Width)
                        .arg(options.Height));
  }
  if (!options.Valid()) return sentence(QStringLiteral("the template options are out of range"));
  if (options.Background == TemplateBackground::Transparent && !TemplateKeepsTransparency(path)) {
    return sentence(TransparencyNeeds());
  }
  return {};
}

void SaveTemplate(const OBJFile& doc, const TemplateOptions& options, const QString& path,
                  const QImage& background) {
  if (const QString refusal = TemplateRefusal(options, path); !refusal.isEmpty()) {
    throw ImageFileError(refusal.toStdString());
  }
  switch (FileKind(path)) {
    case TemplateFile::Svg:
      SaveTemplateSvg(doc, options, path, background);
      return;
    case TemplateFile::Pdf:
      SaveTemplatePdf(doc, options, path, background);
      return;
    case TemplateFile::Picture:
      break;
  }
  const QImage image = RenderTemplate(doc, options, background);
  if (image.isNull()) {
    // Said here: the image file class would only call the picture empty.
    Refuse(path, QStringLiteral("there is not enough memory for a picture of %1 × %2 pixels")
                     .arg(options.Width)
                     .arg(options.Height));
  }
  ImageFile().SaveToFile(path, image);
}
