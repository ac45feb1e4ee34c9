// Which image codec a file name asks for. The extension alone decides, in
// either letter case; file contents are never sniffed.
#pragma once

#include <QString>

#include <optional>

enum class ImageFormat { Tiff, Jpeg, Gif, Bmp, Pcx, Png, Tga };

// None when the extension names no format we read.
std::optional<ImageFormat> ImageFormatForReading(const QString& path);

// Unknown extensions, and none, give a Windows bitmap.
ImageFormat ImageFormatForWriting(const QString& path);

// The codec's own name for the format ("TIFF", "JPEG", ...).
const char* CodecName(ImageFormat format);

// The readable formats with their extensions, for messages.
QString ReadableFormatsList();
