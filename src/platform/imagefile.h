// Reading and writing picture files: background images and templates. The
// file name's extension picks the format.
#pragma once

#include <QImage>
#include <QString>

#include <stdexcept>

// A picture that cannot be read or written. The message is meant for the
// user, as it stands.
class ImageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ImageFile {
 public:
  // Starts the codecs on first use.
  ImageFile();

  // Returns the first picture in the file as Format_RGB32; transparent parts
  // are laid on white, the colour they are drawn on. Refuses an unknown
  // extension, a picture over 16384 pixels wide or high (checked from the
  // header, before decoding) and a damaged file.
  QImage LoadFromFile(const QString& path) const;

  // Writes image in the format its extension names (TIFF with LZW), a
  // Windows bitmap for any other extension. The file is replaced only once
  // the new content is complete; on failure an existing file is untouched.
  void SaveToFile(const QString& path, const QImage& image) const;
};
