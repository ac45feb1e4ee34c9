#include "platform/imagefile.h"

#include <QFile>

#include <Magick++.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/imageformat.h"
#include "platform/imagelimits.h"
#include "platform/replacefile.h"

namespace {

// "Magick: Improper image header () reported by coders/bmp.c:678 (...)"
// -> "Improper image header": the user needs the reason, not where in the
// codec it was found.
QString CodecReason(const std::exception& error) {
  std::string text = error.what();
  if (text.rfind("Magick: ", 0) == 0) {
    text.erase(0, 8);
  }
  if (const size_t at = text.find(" reported by "); at != std::string::npos) {
    text.erase(at);
  }
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, " ()") == 0) {
    text.erase(text.size() - 3);
  }
  return QString::fromStdString(text);
}

// "Cannot open "name": reason." The codec's reasons come with or without the
// full stop.
std::string Sentence(const QString& verb, const QString& path, const QString& reason) {
  QString text = QStringLiteral("%1 \"%2\": %3").arg(verb, path, reason);
  if (!text.endsWith(u'.')) {
    text += u'.';
  }
  return text.toStdString();
}

[[noreturn]] void RefuseOpen(const QString& path, const QString& reason) {
  throw ImageFileError(Sentence(QStringLiteral("Cannot open"), path, reason));
}

[[noreturn]] void RefuseSave(const QString& path, const QString& reason) {
  throw ImageFileError(Sentence(QStringLiteral("Cannot save"), path, reason));
}

// Runs a codec call. Warnings let the picture through, unless they say that
// it is damaged: a truncated file must not pass for a whole one.
template <typename Call>
void RunCodec(Call&& call) {
  try {
    call();
  } catch (const Magick::WarningCorruptImage&) {
    throw;
  } catch (const Magick::Warning&) {
  }
}

Magick::Blob ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    RefuseOpen(path, file.errorString());
  }
  const qint64 size = file.size();
  if (size == 0) {
    RefuseOpen(path, QStringLiteral("the file is empty"));
  }
  if (size > kMaxImageFileBytes) {
    RefuseOpen(path, QStringLiteral("the file is too large for an image of at most %1 × %1 pixels")
                         .arg(kMaxImageSide));
  }
  const auto length = static_cast<size_t>(size);
  auto bytes = std::make_unique_for_overwrite<unsigned char[]>(length);
  if (file.read(reinterpret_cast<char*>(bytes.get()), size) != size) {
    RefuseOpen(path, file.errorString());
  }
  Magick::Blob blob;
  blob.updateNoCopy(bytes.release(), length, Magick::Blob::NewAllocator);
  return blob;
}

QString LimitText() {
  return QStringLiteral("larger than the %1 × %1 pixels accepted").arg(kMaxImageSide);
}

void RefuseEmpty(const QString& path, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) {
    RefuseOpen(path, QStringLiteral("the image has no pixels"));
  }
}

void RefuseOversized(const QString& path, int64_t width, int64_t height) {
  RefuseEmpty(path, width, height);
  if (!ImageSizeAccepted(width, height)) {
    RefuseOpen(path, QStringLiteral("the picture is %1 × %2 pixels, %3")
                         .arg(width)
                         .arg(height)
                         .arg(LimitText()));
  }
}

uint32_t BigEndian16(const unsigned char* p) { return uint32_t{p[0]} << 8 | uint32_t{p[1]}; }

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t LittleEndian16(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The PNG decoder stops at the codec's size limits with nothing better than
// "Invalid IHDR data"; the size sits in the first chunk, so read it there.
void CheckPngSize(const QString& path, const Magick::Blob& blob) {
  const auto* bytes = static_cast<const unsigned char*>(blob.data());
  if (blob.length() >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    RefuseOversized(path, BigEndian32(bytes + 16), BigEndian32(bytes + 20));
  }
}

// The TGA decoder reports a side of 0 as over its width limit; the size sits
// at bytes 12 to 15 of the fixed header.
void CheckTgaSize(const QString& path, const Magick::Blob& blob) {
  const auto* bytes = static_cast<const unsigned char*>(blob.data());
  if (blob.length() >= 18) {
    RefuseOversized(path, LittleEndian16(bytes + 12), LittleEndian16(bytes + 14));
  }
}

// The PCX, TIFF and JPEG decoders meet a side of 0 pixels with words that
// do not say so ("Improper image header", "Cannot handle zero number of
// strips", "Empty JPEG image"); the size is read from the header here.

// The window's corners, left, top, right and bottom, at bytes 4 to 11.
void CheckPcxSize(const QString& path, const Magick::Blob& blob) {
  const auto* bytes = static_cast<const unsigned char*>(blob.data());
  if (blob.length() >= 128 && bytes[0] == 0x0A) {
    RefuseEmpty(path, int64_t{LittleEndian16(bytes + 8)} - LittleEndian16(bytes + 4) + 1,
                int64_t{LittleEndian16(bytes + 10)} - LittleEndian16(bytes + 6) + 1);
  }
}

// The first directory's ImageWidth and ImageLength, in either byte order;
// a file without both is left to the decoder.
void CheckTiffSize(const QString& path, const Magick::Blob& blob) {
  const auto* bytes = static_cast<const unsigned char*>(blob.data());
  const size_t length = blob.length();
  if (length < 8 || !(std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0)) {
    return;
  }
  const bool big = bytes[0] == 'M';
  const auto read16 = [&](size_t at) { return big ? BigEndian16(bytes + at) : LittleEndian16(bytes + at); };
  const auto read32 = [&](size_t at) { return big ? BigEndian32(bytes + at) : LittleEndian32(bytes + at); };
  const size_t directory = read32(4);
  if (directory + 2 > length) {
    return;
  }
  const size_t entries = read16(directory);
  std::optional<int64_t> width;
  std::optional<int64_t> height;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (entry + 12 > length) {
      return;
    }
    const uint32_t tag = read16(entry);
    const uint32_t type = read16(entry + 2);
    if ((tag != 256 && tag != 257) || read32(entry + 4) != 1 || (type != 3 && type != 4)) {
      continue;
    }
    (tag == 256 ? width : height) = type == 3 ? read16(entry + 8) : read32(entry + 8);
  }
  if (width && height) {
    RefuseEmpty(path, *width, *height);
  }
}

// The frame header's width, or both sides, of 0. A height of 0 alone is
// given later in the file (DNL), which the decoder says it cannot read.
void CheckJpegSize(const QString& path, const Magick::Blob& blob) {
  const auto* bytes = static_cast<const unsigned char*>(blob.data());
  const size_t length = blob.length();
  if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    return;
  }
  for (size_t at = 2; at + 9 <= length && bytes[at] == 0xFF;) {
    const unsigned marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) {  // the end, or the scan before any frame
      return;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      const int64_t height = BigEndian16(bytes + at + 5);
      const int64_t width = BigEndian16(bytes + at + 7);
      if (width == 0) {
        RefuseEmpty(path, width, height);
      }
      return;
    }
    at += 2 + BigEndian16(bytes + at + 2);
  }
}

// The magick alone is a hint that the codec overrides when the first bytes
// look like another format; the "FORMAT:" name is obeyed. Only our seven
// decoders then ever see the file's bytes.
void ForceCodec(Magick::Image& image, const char* codec) {
  image.magick(codec);
  image.fileName(std::string(codec) + ":");
}

// Reads only the header, so that a forged size is refused before the codec
// allocates anything for the pixels.
void CheckHeader(const QString& path, const Magick::Blob& blob, ImageFormat format) {
  if (format == ImageFormat::Png) {
    CheckPngSize(path, blob);
  }
  if (format == ImageFormat::Tga) {
    CheckTgaSize(path, blob);
  }
  if (format == ImageFormat::Pcx) {
    CheckPcxSize(path, blob);
  }
  if (format == ImageFormat::Tiff) {
    CheckTiffSize(path, blob);
  }
  if (format == ImageFormat::Jpeg) {
    CheckJpegSize(path, blob);
  }
  Magick::Image header;
  ForceCodec(header, CodecName(format));
  header.subImage(0);
  header.subRange(1);
  try {
    RunCodec([&] { header.ping(blob); });
  } catch (const Magick::ErrorResourceLimit&) {
    // The codec's own limits, the same as ours, spoke first.
    RefuseOpen(path, QStringLiteral("the picture is %1").arg(LimitText()));
  }
  const int64_t width = header.columns();
  const int64_t height = header.rows();
  // Some decoders learn the size only while decoding; the codec's own limits
  // stand guard for those.
  if (width != 0 || height != 0) {
    RefuseOversized(path, width, height);
  }
}

// A fully transparent pixel becomes white, an opaque one keeps its colour.
uint8_t OnWhite(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

bool RgbCompatible(MagickLib::ColorspaceType colorspace) {
  using namespace MagickLib;  // the codec's macro names its values unqualified
  return IsRGBCompatibleColorspace(colorspace);
}

QImage ToQImage(const QString& path, Magick::Image& picture) {
  // CMYK and YCbCr pictures would come out as raw channel values.
  if (!RgbCompatible(picture.colorSpace())) {
    picture.colorSpace(Magick::RGBColorspace);
  }
  const unsigned width = picture.columns();
  const unsigned height = picture.rows();
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) {
    RefuseOpen(path, QStringLiteral("there is not enough memory for the picture"));
  }
  // 4 bytes a pixel keeps Qt's rows unpadded, as the codec writes them.
  picture.write(0, 0, width, height, "RGBA", Magick::CharPixel, image.bits());
  if (picture.matte()) {
    for (unsigned y = 0; y < height; ++y) {
      uint8_t* p = image.scanLine(static_cast<int>(y));
      for (unsigned x = 0; x < width; ++x, p += 4) {
        p[0] = OnWhite(p[0], p[3]);
        p[1] = OnWhite(p[1], p[3]);
        p[2] = OnWhite(p[2], p[3]);
        p[3] = 255;
      }
    }
  }
  image.convertTo(QImage::Format_RGB32);
  return image;
}

QImage Load(const QString& path) {
  const std::optional<ImageFormat> format = ImageFormatForReading(path);
  if (!format) {
    RefuseOpen(path,
               QStringLiteral("its extension names no supported image format. Supported formats: %1")
                   .arg(ReadableFormatsList()));
  }
  const char* codec = CodecName(*format);
  const Magick::Blob blob = ReadWholeFile(path);
  CheckHeader(path, blob, *format);

  Magick::Image picture;
  ForceCodec(picture, codec);
  // Only the first frame: an animation's other frames would cost memory for
  // nothing.
  picture.subImage(0);
  picture.subRange(1);
  RunCodec([&] { picture.read(blob); });
  if (!picture.isValid()) {
    RefuseOpen(path, QStringLiteral("the file holds no picture"));
  }
  RefuseOversized(path, picture.columns(), picture.rows());
  return ToQImage(path, picture);
}

Magick::Image ToMagick(const QImage& source) {
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const auto width = static_cast<size_t>(image.width());
  const auto height = static_cast<size_t>(image.height());
  const size_t channels = alpha ? 4 : 3;
  std::vector<unsigned char> pixels(width * height * channels);
  unsigned char* out = pixels.data();
  for (size_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
    for (size_t x = 0; x < width; ++x) {
      *out++ = static_cast<unsigned char>(qRed(row[x]));
      *out++ = static_cast<unsigned char>(qGreen(row[x]));
      *out++ = static_cast<unsigned char>(qBlue(row[x]));
      if (alpha) {
        *out++ = static_cast<unsigned char>(qAlpha(row[x]));
      }
    }
  }
  return Magick::Image(static_cast<unsigned>(width), static_cast<unsigned>(height),
                       alpha ? "RGBA" : "RGB", Magick::CharPixel, pixels.data());
}

void Save(const QString& path, const QImage& image) {
  if (image.isNull()) {
    RefuseSave(path, QStringLiteral("the picture is empty"));
  }
  const ImageFormat format = ImageFormatForWriting(path);
  Magick::Image picture = ToMagick(image);
  picture.magick(CodecName(format));
  picture.depth(8);
  if (format == ImageFormat::Tiff) {
    picture.compressType(Magick::LZWCompression);
  }
  Magick::Blob encoded;
  RunCodec([&] { picture.write(&encoded); });
  if (encoded.length() == 0) {
    RefuseSave(path, QStringLiteral("the codec produced no data"));
  }
  try {
    ReplaceFileContent(path, encoded.data(), encoded.length());
  } catch (const std::system_error& error) {
    RefuseSave(path, QString::fromLocal8Bit(error.what()));
  }
}

}  // namespace

ImageFile::ImageFile() {
  EnsureImageCodecs();
}

QImage ImageFile::LoadFromFile(const QString& path) const {
  try {
    return Load(path);
  } catch (const Magick::Exception& error) {
    // The BMP and GIF decoders' words for a side of 0 pixels, which the
    // header checks say plainly for PNG and TGA.
    const QString reason = CodecReason(error);
    RefuseOpen(path, reason.startsWith(QStringLiteral("Negative or zero image size"))
                         ? QStringLiteral("the image has no pixels")
                         : reason);
  } catch (const std::bad_alloc&) {
    RefuseOpen(path, QStringLiteral("there is not enough memory for the picture"));
  }
}

void ImageFile::SaveToFile(const QString& path, const QImage& image) const {
  try {
    Save(path, image);
  } catch (const Magick::Exception& error) {
    RefuseSave(path, CodecReason(error));
  } catch (const std::bad_alloc&) {
    RefuseSave(path, QStringLiteral("there is not enough memory for the picture"));
  }
}
