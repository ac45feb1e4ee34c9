/*
 * Picks the picture format from a path's extension alone, through one table shared by reading and
 * writing, and gives the codec's name for it; the file's content is not looked at.
 */
#include "platform/imageformat.h"

#include <QFileInfo>

#include <array>

namespace {

struct FormatEntry {
  const char* extension;  // lower case, without the dot
  ImageFormat format;
};

// A new extension must also go into the text of ReadableFormatsList, which is not built from this
// table.
constexpr std::array<FormatEntry, 9> kFormats{{
    {"tif", ImageFormat::Tiff},
    {"tiff", ImageFormat::Tiff},
    {"jpg", ImageFormat::Jpeg},
    {"jpeg", ImageFormat::Jpeg},
    {"gif", ImageFormat::Gif},
    {"bmp", ImageFormat::Bmp},
    {"pcx", ImageFormat::Pcx},
    {"png", ImageFormat::Png},
    {"tga", ImageFormat::Tga},
}};

}  // namespace

std::optional<ImageFormat> ImageFormatForReading(const QString& path) {
  // Only what follows the last dot counts: "a.png.JPG" gives "JPG", which matches "jpg"; a name
  // without a dot matches nothing.
  const QString suffix = QFileInfo(path).suffix();
  for (const FormatEntry& entry : kFormats) {
    if (suffix.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0) {
      return entry.format;
    }
  }
  return std::nullopt;
}

ImageFormat ImageFormatForWriting(const QString& path) {
  // "scan.xyz" is written as a bitmap under that same name.
  return ImageFormatForReading(path).value_or(ImageFormat::Bmp);
}

const char* CodecName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Pcx: return "PCX";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Tga: return "TGA";
  }
  return "BMP";
}

QString ReadableFormatsList() {
  return QStringLiteral(
      "TIFF (*.tif, *.tiff), JPEG (*.jpg, *.jpeg), GIF (*.gif), Windows Bitmap (*.bmp), "
      "PCX (*.pcx), PNG (*.png), TGA (*.tga)");
}
