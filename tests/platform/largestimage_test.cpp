// The largest picture we accept can be written in every format: the codec's
// memory limit must leave room for it. About 5 GB of memory and a minute.
#include "platform/imagefile.h"
#include "platform/imagelimits.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>
#include <string>

namespace {

// MemAvailable from /proc/meminfo, in bytes; 0 when it cannot be read.
int64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  return 0;
}

// Held for the test's run: test trees built side by side on one machine run
// it one at a time, so that their memory does not add up.
class MachineWideLock {
 public:
  explicit MachineWideLock(const char* path) : fd_(::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~MachineWideLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  MachineWideLock(const MachineWideLock&) = delete;
  MachineWideLock& operator=(const MachineWideLock&) = delete;

 private:
  int fd_;
};

TEST(LargestImageTest, TheLargestAcceptedSizeIsWrittenInEveryFormat) {
  const MachineWideLock lock("/tmp/skeinwright-largest-image.lock");
#if defined(__SANITIZE_ADDRESS__)
  // The limit is the codec's, which carries no instrumentation; under the
  // sanitizer's allocator the run takes many minutes for nothing more.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  if (AvailableMemory() < (int64_t{8} << 30)) GTEST_SKIP() << "needs 8 GB of available memory";
  QTemporaryDir dir;
  ImageFile io;
  QImage opaque(kMaxImageSide, kMaxImageSide, QImage::Format_RGB32);
  ASSERT_FALSE(opaque.isNull());
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.drawLine(0, 0, kMaxImageSide - 1, kMaxImageSide - 1);
  }
  // The bitmap writer keeps a whole frame of its own, the most at 32 bits a
  // pixel: the format with a transparency channel is the largest case.
  const QImage transparent = opaque.convertToFormat(QImage::Format_ARGB32);
  struct Case {
    const char* name;
    const QImage* image;
  };
  const Case cases[] = {
      {"opaque.bmp", &opaque}, {"transparent.bmp", &transparent}, {"opaque.png", &opaque},
      {"opaque.tif", &opaque}, {"opaque.jpg", &opaque},           {"opaque.gif", &opaque},
      {"opaque.pcx", &opaque}, {"opaque.tga", &opaque},           {"opaque.unknown", &opaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    try {
      io.SaveToFile(path, *c.image);
    } catch (const ImageFileError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    Magick::Image header;
    header.ping(QFile::encodeName(path).toStdString());
    EXPECT_EQ(header.columns(), static_cast<size_t>(kMaxImageSide));
    EXPECT_EQ(header.rows(), static_cast<size_t>(kMaxImageSide));
    QFile::remove(path);
  }
}

}  // namespace
