/*
 * Tests ImageFile on real files in a temporary folder: round trips through the formats, refused
 * input and failed saves. Pictures are written with SaveToFile and read with LoadFromFile, while
 * CodecRead and direct Magick++ calls give a second view of what is on disk or supply files from
 * elsewhere. Headers that the codec would not write are assembled byte by byte or patched into a
 * one-pixel picture. ErrorOf turns the expected exception into text for the message checks. Some
 * tests change process-wide state such as the umask or the file size limit, and they restore it
 * before checking the outcome.
 */
#include "platform/imagefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

::testing::AssertionResult Mentions(const std::string& text, const std::string& part) {
  // Returning an AssertionResult instead of a bool makes a failed expectation print both strings.
  if (text.find(part) != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" does not mention \"" << part << "\"";
}

// A fatal assertion needs a void function, so a failed open is only recorded here and the caller
// gets an empty array.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// A failed ASSERT leaves this function but not the calling test. The file is closed on return, so
// the bytes are flushed before a test loads it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// 192 pixels, each its own colour: few enough for GIF's palette, so every
// lossless format must give them back exactly.
QImage DistinctColours() {
  QImage image(16, 12, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Red and green alone keep the colours apart: x * 17 ends at 255 for x = 15 and y * 21 at
      // 231 for y = 11, so neither wraps. Blue is masked because its sum can pass 255.
      image.setPixel(x, y, qRgb(x * 17, y * 21, (x * 31 + y * 7) & 255));
    }
  }
  return image;
}

// Four flat 16 x 16 blocks: JPEG keeps their centres close to the colour.
QImage FourBlocks() {
  QImage image(32, 32, QImage::Format_RGB32);
  const std::array<QRgb, 4> colours{qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                    qRgb(240, 240, 20)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The block index is row times two plus column: pixel (24, 8) gives 0 * 2 + 1 = 1, green,
      // and (8, 24) gives 1 * 2 + 0 = 2, blue.
      image.setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    }
  }
  return image;
}

// The expected picture must be opaque, since qRgb sets alpha to 255 on the actual side. The fatal
// assertions stop at the first wrong pixel instead of reporting hundreds.
void ExpectSamePixels(const QImage& expected, const QImage& actual) {
  ASSERT_EQ(actual.format(), QImage::Format_RGB32);
  ASSERT_EQ(actual.size(), expected.size());
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      ASSERT_EQ(qRgb(qRed(actual.pixel(x, y)), qGreen(actual.pixel(x, y)), qBlue(actual.pixel(x, y))),
                expected.pixel(x, y))
          << "at " << x << ", " << y;
    }
  }
}

// The largest difference in any one colour channel, with alpha left out: (200, 30, 30) against
// (195, 33, 30) gives 5.
int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// What the codec itself finds in a file, read with an explicit format.
Magick::Image CodecRead(const QString& path, const char* format) {
  Magick::Image image;
  // The prefix names the decoder, so neither the extension nor the content decides. encodeName
  // gives the path in the bytes the file system uses.
  image.read(std::string(format) + ":" + QFile::encodeName(path).toStdString());
  return image;
}

// Another exception type passes through and fails the test. When nothing is thrown, the failure is
// recorded and the empty result makes the message checks that follow fail too.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ImageFileError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no ImageFileError";
  return {};
}

// Hidden entries are listed as well, so a leftover temporary file with a leading dot shows up.
// QDir sorts by name by default, which lets two listings be compared directly.
QStringList FolderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ImageFileTest : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // GoogleTest builds a new fixture for each test, so files never carry over from one test to the
  // next; the folder is deleted with the fixture.
  QTemporaryDir dir_;
  // The codec limits test makes no call on this object, so the limits must already be in force
  // once the fixture exists.
  ImageFile io_;
};

struct FormatCase {
  const char* name;
  QByteArray magic;  // the file's first bytes
};

TEST_F(ImageFileTest, LosslessFormatsComeBackExactlyWhateverTheExtensionCase) {
  // The lengths are explicit because a zero byte would otherwise end the array early: "II*\0" has
  // to count as 4 bytes. The TGA rows carry no magic, so there the pixel comparison decides.
  const std::vector<FormatCase> cases{
      {"a.tif", QByteArray("II*\0", 4)},  {"b.TIFF", QByteArray("II*\0", 4)},
      {"c.Tif", QByteArray("II*\0", 4)},  {"d.gif", QByteArray("GIF8")},
      {"e.GIF", QByteArray("GIF8")},      {"f.bmp", QByteArray("BM")},
      {"g.BMP", QByteArray("BM")},        {"h.pcx", QByteArray("\x0a", 1)},
      {"i.PCX", QByteArray("\x0a", 1)},   {"j.png", QByteArray("\x89PNG")},
      {"k.PnG", QByteArray("\x89PNG")},   {"l.tga", QByteArray()},
      {"m.TGA", QByteArray()},
  };
  const QImage original = DistinctColours();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathOf(QString::fromLatin1(c.name));
    io_.SaveToFile(path, original);
    EXPECT_TRUE(ReadBytes(path).startsWith(c.magic));
    ExpectSamePixels(original, io_.LoadFromFile(path));
  }
}

TEST_F(ImageFileTest, TgaIsWrittenAsTruevisionAndReadOnlyAsSuch) {
  // TGA has no signature: only the explicit format makes the codec read it.
  const QString path = PathOf("sample.tga");
  io_.SaveToFile(path, DistinctColours());
  EXPECT_EQ(CodecRead(path, "TGA").columns(), 16u);
  const QString renamed = PathOf("sample.png");
  // The bytes are still a valid TGA; only the name now asks for the PNG decoder, which must refuse
  // them.
  ASSERT_TRUE(QFile::copy(path, renamed));
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.LoadFromFile(renamed); }), "Cannot open"));
}

TEST_F(ImageFileTest, JpegComesBackCloseToTheOriginal) {
  const QImage original = FourBlocks();
  for (const char* name : {"photo.jpg", "photo.JPEG", "photo.Jpg"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    io_.SaveToFile(path, original);
    EXPECT_TRUE(ReadBytes(path).startsWith("\xff\xd8\xff"));
    const QImage loaded = io_.LoadFromFile(path);
    ASSERT_EQ(loaded.size(), original.size());
    ASSERT_EQ(loaded.format(), QImage::Format_RGB32);
    // Each centre lies 8 pixels inside its block, away from the edges where JPEG blends
    // neighbouring colours. What remains may differ by up to 8 levels per channel.
    for (const QPoint centre : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)}) {
      EXPECT_LE(ChannelDistance(loaded.pixel(centre), original.pixel(centre)), 8)
          << centre.x() << ", " << centre.y();
    }
  }
}

TEST_F(ImageFileTest, AnyOtherExtensionIsSavedAsWindowsBitmap) {
  // The last name shows that only the final suffix counts: .tif in the middle does not make it a
  // TIFF.
  for (const char* name : {"template.dat", "template", "template.webp", "template.tif.bak"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    io_.SaveToFile(path, DistinctColours());
    EXPECT_TRUE(ReadBytes(path).startsWith("BM"));
    EXPECT_EQ(CodecRead(path, "BMP").columns(), 16u);
  }
}

TEST_F(ImageFileTest, UnknownExtensionIsRefusedOnLoadNamingTheFormats) {
  const QString png = PathOf("real.png");
  io_.SaveToFile(png, DistinctColours());
  for (const char* name : {"real.webp", "real", "real.png.txt"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    // The content is a valid PNG in each case, so the refusal can only come from the name.
    ASSERT_TRUE(QFile::copy(png, path));
    const std::string message = ErrorOf([&] { io_.LoadFromFile(path); });
    EXPECT_TRUE(Mentions(message, path.toStdString()));
    for (const char* format : {"TIFF", "JPEG", "GIF", "Windows Bitmap", "PCX", "PNG", "TGA"}) {
      EXPECT_TRUE(Mentions(message, format));
    }
  }
}

TEST_F(ImageFileTest, ContentIsReadAsTheExtensionSaysNotSniffed) {
  const QString png = PathOf("actually-png.png");
  io_.SaveToFile(png, DistinctColours());
  const QString bmp = PathOf("actually-png.bmp");
  ASSERT_TRUE(QFile::copy(png, bmp));
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.LoadFromFile(bmp); }),
              "Cannot open \"" + bmp.toStdString() + "\": "));
}

TEST_F(ImageFileTest, ReadsLzwTiffAndWritesTiffWithLzw) {
  const QImage original = DistinctColours();
  const QString foreign = PathOf("foreign.tif");
  {
    // Magick++ takes tightly packed RGB triples, row after row, whereas a QImage of this format
    // holds four bytes per pixel.
    std::vector<unsigned char> rgb;
    for (int y = 0; y < original.height(); ++y) {
      for (int x = 0; x < original.width(); ++x) {
        const QRgb p = original.pixel(x, y);
        rgb.insert(rgb.end(), {static_cast<unsigned char>(qRed(p)),
                               static_cast<unsigned char>(qGreen(p)),
                               static_cast<unsigned char>(qBlue(p))});
      }
    }
    Magick::Image image(16, 12, "RGB", Magick::CharPixel, rgb.data());
    image.compressType(Magick::LZWCompression);
    image.write("TIFF:" + QFile::encodeName(foreign).toStdString());
  }
  // Makes sure that the sample really is LZW-compressed; otherwise loading it would prove nothing
  // about LZW.
  ASSERT_EQ(CodecRead(foreign, "TIFF").constImage()->compression, Magick::LZWCompression);
  ExpectSamePixels(original, io_.LoadFromFile(foreign));

  const QString ours = PathOf("ours.TIF");
  io_.SaveToFile(ours, original);
  EXPECT_EQ(CodecRead(ours, "TIFF").constImage()->compression, Magick::LZWCompression);
}

TEST_F(ImageFileTest, TruncatedFilesAreRefusedWithAMessage) {
  // Thousands of colours, so that palette formats carry pixels in the cut-off
  // half and not just a trailing palette; noisy, so that the JPEG decoder
  // warns of the early end rather than failing outright.
  QImage noisy(64, 64, QImage::Format_RGB32);
  // No colour repeats: 7 is odd, so red takes 256 different values before it starts again, and
  // blue goes up every 16 pixels to reach 255 at i = 4095. Together they tell all 4096 pixels
  // apart.
  for (int i = 0; i < 64 * 64; ++i) {
    noisy.setPixel(i % 64, i / 64, qRgb((i * 7) & 255, (i * 13) & 255, i / 16));
  }
  for (const char* name : {"cut.png", "cut.gif", "cut.bmp", "cut.tga", "cut.jpg", "cut.tif", "cut.pcx"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    io_.SaveToFile(path, noisy);
    const QByteArray whole = ReadBytes(path);
    // Half the file keeps the header intact, so the size is readable and the failure has to come
    // from the missing pixel data.
    WriteBytes(path, whole.left(whole.size() / 2));
    const std::string message = ErrorOf([&] { io_.LoadFromFile(path); });
    EXPECT_TRUE(Mentions(message, "Cannot open \"" + path.toStdString() + "\": "));
    // The codec's reason, not its source location.
    EXPECT_FALSE(Mentions(message, "reported by"));
  }
}

TEST_F(ImageFileTest, MissingAndEmptyFilesAreRefused) {
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.LoadFromFile(PathOf("absent.png")); }),
              "No such file"));
  WriteBytes(PathOf("empty.bmp"), QByteArray());
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.LoadFromFile(PathOf("empty.bmp")); }), "empty"));
}

// The checksum that PNG chunks carry, worked out bit by bit. PngFile needs it because a wrong
// value would get a chunk rejected for the wrong reason.
uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xffffffffu;
  for (const char byte : bytes) {
    // The cast matters where char is signed: a byte such as 0x89 would be sign-extended and would
    // flip the upper 24 bits as well.
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      // Subtracting the lowest bit from zero gives all ones or all zeros, so the constant is mixed
      // in only when the bit shifted out is 1.
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// Lowest byte first, and whatever does not fit is dropped: 16385 is 0x4001 and goes out in two
// bytes as 01 40. The count must not exceed 4, since a shift by 32 is undefined for this type.
void AppendLittle(QByteArray& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.append(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

// Highest byte first, always four bytes: 16385 becomes 00 00 40 01.
void AppendBig(QByteArray& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    out.append(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

// A 24-bit BMP, black; with no pixel data when forged.
QByteArray BmpFile(uint32_t width, uint32_t height, bool forged) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) / 4
  // * 4 gives 16.
  const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
  // Skipping the product also keeps the forged 100000 x 100000 case in range, as 300000 * 100000
  // does not fit 32 bits.
  const uint32_t pixelBytes = forged ? 0 : rowBytes * height;
  QByteArray out("BM");
  // The pixel data begins after a 14-byte file header and a 40-byte picture header, hence 54.
  AppendLittle(out, 54 + pixelBytes, 4);
  AppendLittle(out, 0, 4);
  AppendLittle(out, 54, 4);  // pixel data offset
  AppendLittle(out, 40, 4);
  AppendLittle(out, width, 4);
  AppendLittle(out, height, 4);
  AppendLittle(out, 1, 2);
  AppendLittle(out, 24, 2);
  // Six more fields complete the picture header: 4 + 4 + 4 + 2 + 2 + 24 = 40 bytes.
  for (int i = 0; i < 6; ++i) {
    AppendLittle(out, 0, 4);
  }
  out.append(QByteArray(static_cast<qsizetype>(pixelBytes), '\0'));
  return out;
}

// The length counts the data alone, but the checksum covers the type as well. The type must be
// four characters long.
void AppendPngChunk(QByteArray& out, const char* type, const QByteArray& data) {
  const QByteArray chunk = QByteArray(type) + data;
  AppendBig(out, static_cast<uint32_t>(data.size()));
  out.append(chunk);
  AppendBig(out, Crc32(chunk));
}

// An 8-bit RGB PNG, black, made without the codec (which would refuse to
// make one over its limits); with no pixel data when forged.
QByteArray PngFile(uint32_t width, uint32_t height, bool forged) {
  QByteArray header;
  AppendBig(header, width);
  AppendBig(header, height);
  header.append(QByteArray("\x08\x02\x00\x00\x00", 5));
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(out, "IHDR", header);
  if (!forged) {
    // Each row: filter byte 0, then the pixels. qCompress puts a 4-byte
    // length before the zlib stream.
    const QByteArray raw(static_cast<qsizetype>(height) * (1 + 3 * static_cast<qsizetype>(width)), '\0');
    AppendPngChunk(out, "IDAT", qCompress(raw).mid(4));
    AppendPngChunk(out, "IEND", QByteArray());
  }
  return out;
}

// Screen and one image descriptor, no colour table, no pixels.
QByteArray GifHeader(uint32_t width, uint32_t height) {
  // The two sizes are stored separately, once for the screen and once for the image, and both are
  // given the same value here. The final bytes are a code size, an empty data block and the
  // trailer, so the file ends properly without pixels.
  QByteArray out("GIF89a");
  AppendLittle(out, width, 2);
  AppendLittle(out, height, 2);
  AppendLittle(out, 0, 3);
  out.append(',');
  AppendLittle(out, 0, 4);
  AppendLittle(out, width, 2);
  AppendLittle(out, height, 2);
  AppendLittle(out, 0, 1);
  out.append(QByteArray("\x02\x00;", 3));
  return out;
}

TEST_F(ImageFileTest, OversizedPicturesAreRefusedFromTheirHeaders) {
  // A real JPEG at the limit, its frame header then widened by one pixel.
  const QString atLimit = PathOf("at-limit.jpg");
  QImage line(16384, 1, QImage::Format_RGB32);
  line.fill(Qt::white);
  io_.SaveToFile(atLimit, line);
  QByteArray widenedJpeg = ReadBytes(atLimit);
  // From the marker on, the frame header has 2 bytes of marker, 2 of length, 1 of precision, 2 of
  // height and 2 of width, which puts the width at frame + 7.
  const qsizetype frame = widenedJpeg.indexOf(QByteArray("\xff\xc0", 2));
  ASSERT_GT(frame, 0);
  // Confirms that the marker found is the frame header before a byte is patched. Setting the low
  // byte to 1 then turns 0x4000 into 0x4001, which is 16385.
  ASSERT_EQ(widenedJpeg.mid(frame + 7, 2), QByteArray("\x40\x00", 2));  // 16384
  widenedJpeg[frame + 8] = 1;
  struct Oversized {
    const char* name;
    QByteArray bytes;
    // Null where the message need not give the picture's size; the limit itself is expected in
    // every message.
    const char* size;
  };
  const std::vector<Oversized> cases{
      // A forged header and nothing behind it: a decoder would fail on the
      // missing pixels, only the header check knows the size.
      {"forged.bmp", BmpFile(100000, 100000, true), "100000 × 100000"},
      {"forged-wide.bmp", BmpFile(20000, 1, true), "20000 × 1"},
      // Real, complete pictures one pixel over the limit.
      {"wide.bmp", BmpFile(16385, 1, false), "16385 × 1"},
      {"high.bmp", BmpFile(1, 16385, false), "1 × 16385"},
      {"wide.png", PngFile(16385, 1, false), "16385 × 1"},
      {"high.png", PngFile(1, 16385, false), "1 × 16385"},
      {"forged.png", PngFile(100000, 100000, true), "100000 × 100000"},
      {"forged.gif", GifHeader(16385, 1), "16385 × 1"},
      // The codec's own limit speaks first here and does not give the size.
      {"wide.jpg", widenedJpeg, nullptr},
  };
  for (const Oversized& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathOf(QString::fromLatin1(c.name));
    WriteBytes(path, c.bytes);
    const std::string message = ErrorOf([&] { io_.LoadFromFile(path); });
    // The words after the colon matter: a decoder's complaint about missing pixels would also
    // begin with "Cannot open", but not with this reason.
    EXPECT_TRUE(Mentions(message, "Cannot open \"" + path.toStdString() + "\": the picture is "));
    if (c.size != nullptr) {
      EXPECT_TRUE(Mentions(message, c.size));
    }
    EXPECT_TRUE(Mentions(message, "16384 × 16384"));
  }
}

// An uncompressed 24-bit TGA header with this size and no pixels.
QByteArray TgaHeader(uint32_t width, uint32_t height) {
  // The parts add up to the 18 bytes of a TGA header, 3 + 9 + 2 + 2 + 2, with the width at offset
  // 12 and the height at 14. The depth byte 0x18 means 24 bits per pixel.
  QByteArray out("\x00\x00\x02", 3);
  out.append(QByteArray(9, '\0'));
  AppendLittle(out, width, 2);
  AppendLittle(out, height, 2);
  out.append(QByteArray("\x18\x00", 2));
  return out;
}

// A real one-pixel picture, as the codec writes it in that format.
QByteArray OnePixel(const char* format, Magick::EndianType endian = Magick::UndefinedEndian) {
  const std::array<unsigned char, 3> rgb{10, 20, 30};
  Magick::Image image(1, 1, "RGB", Magick::CharPixel, rgb.data());
  // Matters for TIFF, where it selects the byte order; the other callers leave it undefined.
  image.endian(endian);
  image.magick(format);
  Magick::Blob blob;
  image.write(&blob);
  // QByteArray copies the bytes here, so the result stays valid after the blob is gone.
  return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

// Overwrites two bytes in place, so both positions must already exist. The value 16384 becomes 40
// 00 when big and 00 40 otherwise.
void Put16(QByteArray& bytes, qsizetype at, uint32_t value, bool big) {
  bytes[at + (big ? 0 : 1)] = static_cast<char>(value >> 8);
  bytes[at + (big ? 1 : 0)] = static_cast<char>(value & 0xFF);
}

// A PCX whose window is left, top to right, bottom.
QByteArray PcxWindow(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  // Both edges belong to the picture, so the width is right - left + 1. A window of 3, 7, 3, 7 is
  // one pixel, 1, 1, 0, 0 has no pixels, and 5, 0, 2, 3 comes to a width of -2.
  QByteArray pcx = OnePixel("PCX");
  Put16(pcx, 4, left, false);
  Put16(pcx, 6, top, false);
  Put16(pcx, 8, right, false);
  Put16(pcx, 10, bottom, false);
  return pcx;
}

// A one-pixel TIFF in that byte order whose first directory says this size.
QByteArray TiffSized(bool big, uint32_t width, uint32_t height) {
  QByteArray tiff = OnePixel("TIFF", big ? Magick::MSBEndian : Magick::LSBEndian);
  EXPECT_EQ(tiff.left(2), big ? QByteArray("MM") : QByteArray("II"));
  // Points into the array's own buffer. That stays valid during the patching because the array is
  // not shared and its length does not change.
  const auto* bytes = reinterpret_cast<const unsigned char*>(tiff.constData());
  const auto read16 = [&](qsizetype at) {
    return big ? uint32_t{bytes[at]} << 8 | bytes[at + 1] : uint32_t{bytes[at + 1]} << 8 | bytes[at];
  };
  // The directory offset is a 32-bit number at byte 4, put together from two halves. In big-endian
  // files the high half comes first, so 00 00 00 0E reads as 14 from byte 6 and 0 from byte 4.
  const qsizetype directory = static_cast<qsizetype>(read16(big ? 6 : 4) | read16(big ? 4 : 6) << 16);
  int found = 0;
  for (uint32_t i = 0; i < read16(directory); ++i) {
    // A directory starts with a 2-byte count, followed by entries of 12 bytes each; the third one,
    // i = 2, begins at directory + 26.
    const qsizetype entry = directory + 2 + 12 * static_cast<qsizetype>(i);
    const uint32_t tag = read16(entry);
    // In TIFF, tag 256 holds the width and 257 the height; the other entries stay as the codec
    // wrote them.
    if (tag != 256 && tag != 257) {
      continue;
    }
    // One SHORT, left in the value's first two bytes.
    Put16(tiff, entry + 2, 3, big);
    Put16(tiff, entry + 8, tag == 256 ? width : height, big);
    // Clears the rest of the 4-byte value field. A big-endian 32-bit 1 has its set byte there, and
    // it must not survive next to the new 16-bit value.
    Put16(tiff, entry + 10, 0, big);
    ++found;
  }
  // If a tag were missing, the file would keep its real size of one pixel and the test would check
  // the wrong thing.
  EXPECT_EQ(found, 2);
  return tiff;
}

// A one-pixel JPEG whose frame header says this size.
QByteArray JpegSized(uint32_t width, uint32_t height) {
  QByteArray jpeg = OnePixel("JPEG");
  const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
  EXPECT_GT(frame, 0);
  // JPEG stores the height before the width, both with the high byte first.
  Put16(jpeg, frame + 5, height, true);
  Put16(jpeg, frame + 7, width, true);
  return jpeg;
}

TEST_F(ImageFileTest, PicturesWithoutPixelsAreRefusedInThoseWords) {
  struct Empty {
    const char* name;
    QByteArray bytes;
  };
  // In the names, "none" has neither side, "flat" has a width but no height, and "thin" has a
  // height but no width. The backwards window has its right edge left of its left one, so a
  // negative width must count as no pixels too.
  const std::vector<Empty> cases{
      {"none.pcx", PcxWindow(1, 1, 0, 0)},
      {"flat.pcx", PcxWindow(0, 1, 4, 0)},
      {"backwards.pcx", PcxWindow(5, 0, 2, 3)},
      {"none.tif", TiffSized(false, 0, 0)},
      {"flat.tif", TiffSized(false, 5, 0)},
      {"none-big-endian.tiff", TiffSized(true, 0, 0)},
      {"thin-big-endian.tiff", TiffSized(true, 0, 5)},
      {"none.jpg", JpegSized(0, 0)},
      {"thin.jpeg", JpegSized(0, 5)},
      {"none.png", PngFile(0, 0, false)},
      {"flat.png", PngFile(5, 0, false)},
      {"none.tga", TgaHeader(0, 0)},
      {"thin.tga", TgaHeader(0, 7)},
      {"flat.tga", TgaHeader(7, 0)},
      {"none.bmp", BmpFile(0, 0, false)},
      {"flat.bmp", BmpFile(5, 0, false)},
      {"none.gif", GifHeader(0, 0)},
  };
  for (const Empty& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathOf(QString::fromLatin1(c.name));
    WriteBytes(path, c.bytes);
    // Compares the complete message, so a decoder's own wording for the same file would not pass.
    EXPECT_EQ(ErrorOf([&] { io_.LoadFromFile(path); }),
              "Cannot open \"" + path.toStdString() + "\": the image has no pixels.");
  }
}

TEST_F(ImageFileTest, HeadersCutShortAreLeftToTheDecoder) {
  // These headers point beyond their own end: far.tif puts its directory at 0xffffffff,
  // entries.tif announces 65535 entries and holds none, and segment.jpg gives a segment length of
  // 0xfff0 in a 10-byte file. Reading them must end in an ImageFileError, whatever the reason it
  // states.
  const std::pair<const char*, QByteArray> cases[] = {
      // A directory at the start of a file shorter than one entry.
      {"short.tif", QByteArray("MM\0*\0\0\0\0\x0e", 9)},
      {"far.tif", QByteArray("II*\0\xff\xff\xff\xff", 8)},
      {"entries.tif", QByteArray("II*\0\x08\0\0\0\xff\xff", 10)},
      {"segment.jpg", QByteArray("\xff\xd8\xff\xe0\xff\xf0\0\0\0\0", 10)},
      {"short.pcx", QByteArray("\x0a\x05\x01\x08\x01\0\x01\0\0\0\0\0", 12)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    WriteBytes(path, bytes);
    EXPECT_TRUE(Mentions(ErrorOf([&] { io_.LoadFromFile(path); }), "Cannot open \"" + path.toStdString() + "\": "));
  }
}

TEST_F(ImageFileTest, HeadersThatGiveAPixelPassTheSizeChecks) {
  // The counterpart to the refusals above, using the same helpers. It shows that their patched
  // files are otherwise readable, so the sizes alone caused the refusals.
  const std::pair<const char*, QByteArray> cases[] = {
      {"one.pcx", PcxWindow(3, 7, 3, 7)},
      {"one.tif", TiffSized(false, 1, 1)},
      {"one-big-endian.tiff", TiffSized(true, 1, 1)},
      {"one.jpg", JpegSized(1, 1)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    WriteBytes(path, bytes);
    EXPECT_EQ(io_.LoadFromFile(path).size(), QSize(1, 1));
  }
}

TEST_F(ImageFileTest, PicturesAtTheSizeLimitAreAccepted) {
  QImage line(16384, 1, QImage::Format_RGB32);
  line.fill(qRgb(10, 20, 30));
  // A different colour in the last column would reveal a row that was cut short or shifted.
  line.setPixel(16383, 0, qRgb(200, 100, 50));
  const QString path = PathOf("line.png");
  io_.SaveToFile(path, line);
  ExpectSamePixels(line, io_.LoadFromFile(path));
}

TEST_F(ImageFileTest, CodecLimitsAreSetSoNoPixelCacheGoesToDisk) {
  // With no room allowed on disk or in mapped files, a picture too large for memory has to fail
  // instead of spilling into a temporary file.
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::DiskResource), 0);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::MapResource), 0);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::WidthResource), 16384);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::HeightResource), 16384);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::PixelsResource), 16384 * 16384);
  // Widened before the shift because 4 << 30 does not fit a 32-bit int. Only an upper bound of 4
  // GiB is checked, so a lower limit passes too.
  EXPECT_LE(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource), int64_t{4} << 30);
}

TEST_F(ImageFileTest, TransparencyIsLaidOnWhite) {
  const std::array<unsigned char, 12> rgba{255, 0, 0, 0,    // invisible red
                                           0, 0, 0, 128,    // half black
                                           0, 0, 255, 255};  // blue
  Magick::Image image(3, 1, "RGBA", Magick::CharPixel, rgba.data());
  const QString path = PathOf("alpha.png");
  image.write("PNG:" + QFile::encodeName(path).toStdString());

  const QImage loaded = io_.LoadFromFile(path);
  ASSERT_EQ(loaded.format(), QImage::Format_RGB32);
  EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 255, 255));
  // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127; the tolerance of 1 allows
  // for rounding.
  EXPECT_LE(ChannelDistance(loaded.pixel(1, 0), qRgb(127, 127, 127)), 1);
  EXPECT_EQ(loaded.pixel(2, 0), qRgb(0, 0, 255));
}

TEST_F(ImageFileTest, SavedTransparencyIsKeptWhereTheFormatHasIt) {
  // This format keeps colours unmultiplied by alpha, so 40, 50, 60 can be expected back exactly at
  // alpha 200.
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 0));
  image.setPixel(1, 0, qRgba(40, 50, 60, 200));
  const QString path = PathOf("keep.png");
  io_.SaveToFile(path, image);
  Magick::Image back = CodecRead(path, "PNG");
  ASSERT_TRUE(back.matte());
  std::array<unsigned char, 8> rgba{};
  back.write(0, 0, 2, 1, "RGBA", Magick::CharPixel, rgba.data());
  // For the fully transparent pixel only the alpha is checked; its colour is invisible and may
  // change.
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ((std::array<unsigned char, 4>{rgba[4], rgba[5], rgba[6], rgba[7]}),
            (std::array<unsigned char, 4>{40, 50, 60, 200}));
}

TEST_F(ImageFileTest, GreyAndCmykPicturesComeOutAsRgb) {
  const QImage original = FourBlocks();
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb p = original.pixel(x, y);
      rgb.insert(rgb.end(), {static_cast<unsigned char>(qRed(p)),
                             static_cast<unsigned char>(qGreen(p)),
                             static_cast<unsigned char>(qBlue(p))});
    }
  }
  // Built from CMYK values directly: the codec's own RGB to CMYK conversion
  // does not remove the black from the colours, so it would not round-trip.
  const std::array<unsigned char, 8> cmykPixels{55, 225, 225, 0, 0, 255, 0, 51};
  Magick::Image cmyk(2, 1, "CMYK", Magick::CharPixel, cmykPixels.data());
  const QString cmykPath = PathOf("cmyk.tif");
  cmyk.write("TIFF:" + QFile::encodeName(cmykPath).toStdString());
  // Makes sure that the file really holds CMYK, since a conversion to RGB while writing would
  // leave nothing to test.
  ASSERT_EQ(CodecRead(cmykPath, "TIFF").colorSpace(), Magick::CMYKColorspace);
  const QImage fromCmyk = io_.LoadFromFile(cmykPath);
  // A channel is 255 minus its ink, scaled by the share that black leaves: 255 - 55 = 200 and 255
  // - 225 = 30 without black. In the second pixel black is 51 of 255, so 255 * 0.8 = 204.
  EXPECT_EQ(fromCmyk.pixel(0, 0), qRgb(200, 30, 30));
  EXPECT_EQ(fromCmyk.pixel(1, 0), qRgb(204, 0, 204));  // 20 % black on magenta

  Magick::Image grey(32, 32, "RGB", Magick::CharPixel, rgb.data());
  grey.type(Magick::GrayscaleType);
  const QString greyPath = PathOf("grey.png");
  grey.write("PNG:" + QFile::encodeName(greyPath).toStdString());
  const QImage fromGrey = io_.LoadFromFile(greyPath);
  // Pixel (24, 24) lies in the block of colour (240, 240, 20). The common luma weights give about
  // 215, well above the bound, and grey requires three equal channels.
  const QRgb p = fromGrey.pixel(24, 24);
  EXPECT_EQ(qRed(p), qGreen(p));
  EXPECT_EQ(qGreen(p), qBlue(p));
  EXPECT_GT(qRed(p), 150);  // the yellow block is light
}

// Adds a saved picture and a record of its bytes and its folder, so a test can show that a failed
// save changed neither.
class ImageSaveFailureTest : public ImageFileTest {
 protected:
  void SetUp() override {
    existing_ = PathOf("existing.bmp");
    io_.SaveToFile(existing_, FourBlocks());
    before_ = ReadBytes(existing_);
    // Taken after the save, so the listing already contains the existing file and anything extra
    // later on is a leftover.
    entriesBefore_ = FolderEntries(dir_.path());
  }

  void ExpectExistingIntact() {
    EXPECT_EQ(ReadBytes(existing_), before_);
    EXPECT_EQ(FolderEntries(dir_.path()), entriesBefore_) << "a temporary file was left behind";
  }

  QString existing_;
  QByteArray before_;
  QStringList entriesBefore_;
};

TEST_F(ImageSaveFailureTest, DiskFullLeavesTheExistingFileAsItWas) {
  // A file size limit makes the write fail as a full disk would, even for
  // root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Must come before the limit is lowered: by default this signal ends the process. When it is
  // ignored, the write fails with an error that the save can report.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit goes down. A process without privileges may raise it again up to the hard
  // limit, which the restoring call needs.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // About 120000 bytes of pixels at 24 bits each, far above the limit of 1024 bytes.
  QImage big(200, 200, QImage::Format_RGB32);
  big.fill(qRgb(1, 2, 3));
  const std::string message = ErrorOf([&] { io_.SaveToFile(existing_, big); });
  // Restored before the checks, so that test output written to a file is not cut off by the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(Mentions(message, "Cannot save \"" + existing_.toStdString() + "\": "));
  EXPECT_TRUE(Mentions(message, "too large"));
  ExpectExistingIntact();
}

TEST_F(ImageSaveFailureTest, UnwritableFolderLeavesTheExistingFileAsItWas) {
  // Without write permission on the folder no new file can be created in it, while the existing
  // file keeps its own permissions.
  ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0555), 0);
  QFile probe(PathOf("probe"));
  // Some users, root among them, are not held back by permission bits, so the test tries it out
  // instead of assuming.
  const bool writable = probe.open(QIODevice::WriteOnly);
  if (writable) {
    probe.remove();
  }
  std::string message;
  if (!writable) {
    message = ErrorOf([&] { io_.SaveToFile(existing_, DistinctColours()); });
  }
  // Has to happen before the skip and the checks; otherwise the temporary folder could not be
  // emptied at the end.
  chmod(QFile::encodeName(dir_.path()).constData(), 0755);
  if (writable) {
    GTEST_SKIP() << "permission bits do not stop this user";
  }
  EXPECT_TRUE(Mentions(message, "Cannot save \"" + existing_.toStdString() + "\": "));
  // The first letter is left out so that either capitalisation matches.
  EXPECT_TRUE(Mentions(message, "ermission denied"));
  ExpectExistingIntact();
}

TEST_F(ImageSaveFailureTest, MissingFolderAndEmptyPictureAreRefused) {
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.SaveToFile(PathOf("no/such/folder/t.bmp"), FourBlocks()); }),
              "No such file or directory"));
  // The existing file is the target on purpose: the check that follows shows that an empty picture
  // is refused without touching it.
  EXPECT_TRUE(Mentions(ErrorOf([&] { io_.SaveToFile(existing_, QImage()); }), "empty"));
  ExpectExistingIntact();
}

TEST_F(ImageFileTest, SavingKeepsTheTargetsPermissionsAndGivesNewFilesTheUmasks) {
  const QString existing = PathOf("shared.png");
  io_.SaveToFile(existing, FourBlocks());
  // A mode that differs from the 0644 of a common umask, so a replacement file with default
  // permissions would be noticed.
  ASSERT_EQ(chmod(QFile::encodeName(existing).constData(), 0640), 0);
  io_.SaveToFile(existing, DistinctColours());
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(existing).constData(), &st), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ExpectSamePixels(DistinctColours(), io_.LoadFromFile(existing));

  // A new file should get 0666 without the umask's bits, and 0666 & ~027 is 0640. The umask holds
  // for the whole process, so it is put back right after the save.
  const mode_t oldMask = umask(027);
  const QString fresh = PathOf("fresh.png");
  io_.SaveToFile(fresh, FourBlocks());
  umask(oldMask);
  ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The exact listing also shows that successful saves leave no temporary file behind.
  EXPECT_EQ(FolderEntries(dir_.path()), (QStringList{"fresh.png", "shared.png"}));
}

}  // namespace
