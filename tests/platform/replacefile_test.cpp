/*
 * Checks on real temporary folders that replacing a file's content leaves exactly the new bytes
 * and no stray entries, writes through a symbolic link, and refuses a folder. The helpers read
 * content back and list the folder.
 */
#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void Replace(const QString& path, const QByteArray& bytes) {
  ReplaceFileContent(path, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Hidden entries are listed too, so that a leftover temporary file with a leading dot would show.
QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ReplaceFileContent, WritesNewFilesAndReplacesOldOnesLeavingNothingElse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.bin");
  Replace(path, "first");
  EXPECT_EQ(ReadBytes(path), "first");
  // The length is explicit because the text holds a zero byte: 14 + 1 + 6 = 21.
  Replace(path, QByteArray("second, longer\0binary", 21));
  EXPECT_EQ(ReadBytes(path), QByteArray("second, longer\0binary", 21));
  Replace(path, QByteArray());
  EXPECT_EQ(ReadBytes(path), QByteArray());
  EXPECT_EQ(Entries(dir), QStringList{"out.bin"});
}

TEST(ReplaceFileContent, ASymbolicLinkStaysAndItsTargetGetsTheContent) {
  QTemporaryDir dir;
  const QString target = dir.filePath("real.png");
  const QString link = dir.filePath("link.png");
  Replace(target, "old");
  ASSERT_TRUE(QFile::link(target, link));
  // Written through the link; replacing the link itself would leave "old" in the target.
  Replace(link, "new");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadBytes(target), "new");
}

TEST(ReplaceFileContent, AFolderIsNotReplaced) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("sub");
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  try {
    Replace(folder, "data");
    FAIL() << "replaced a folder";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::is_a_directory);
  }
  // The refusal must leave the folder in place and nothing beside it.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(Entries(dir), QStringList{"sub"});
}

}  // namespace
