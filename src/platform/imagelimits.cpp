#include "platform/imagelimits.h"

#include <Magick++.h>

#include <cstdlib>
#include <mutex>

bool ImageSizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

void EnsureImageCodecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, kCodecMemoryLimit);
    // Both file-backed pixel caches live on disk: refuse them, so a picture
    // that does not fit the memory limit fails instead of filling the disk.
    MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
    MagickLib::SetMagickResourceLimit(MagickLib::MapResource, 0);
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxImagePixels);
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxImageSide);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxImageSide);
  });
}
