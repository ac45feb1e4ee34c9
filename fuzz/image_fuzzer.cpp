// libFuzzer target for reading pictures: ImageFile::LoadFromFile on fuzzed
// files, the first byte choosing the format (by the file's extension).
// Every input gives a picture within the size limit or an ImageFileError
// that names the file; nothing else may come out of it.
#define FUZZ_TARGET "image"
#include "fuzzsupport.h"

#include "platform/imagefile.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <Magick++.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

// The seven formats read, in both letter cases, and one that is not.
constexpr const char* kExtensions[] = {"tif", "jpg", "gif", "bmp", "pcx", "png", "tga", "TIFF",
                                       "JPEG", "GIF", "BMP", "PCX", "PNG", "TGA", "txt"};

const ImageFile& Reader() {
  static const ImageFile* reader = [] {
    auto* r = new ImageFile;
    // Smaller than the real limits, so that a forged size costs this run
    // little: the checks are the same code, only the numbers are lower.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, int64_t{256} << 20);
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, 4096 * 4096);
    return r;
  }();
  return *reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* extension = kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
  const std::string path = fuzz::RunFolder() + "/picture." + extension;
  fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const QString name = QFile::decodeName(path.c_str());
  try {
    const QImage image = Reader().LoadFromFile(name);
    CHECK(!image.isNull(), 0);
    CHECK(image.format() == QImage::Format_RGB32, image.format());
    CHECK(image.width() >= 1 && image.width() <= 16384, image.width());
    CHECK(image.height() >= 1 && image.height() <= 16384, image.height());
    CHECK(std::string(extension) != "txt", 0);
  } catch (const ImageFileError& error) {
    const std::string expected = "Cannot open \"" + path + "\": ";
    CHECK(std::string(error.what()).rfind(expected, 0) == 0, 0);
  }
  return 0;
}
