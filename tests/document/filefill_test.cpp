// Large files are read in parallel parts: every byte must land where it was
// in the file, whatever part it fell in.
#include "document/filefill.h"
#include "document/objfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FillFromFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("skein_fill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Numbered lines, so that a part read into the wrong place shows: past
    // the parallel threshold, and not a whole number of parts long.
    std::string v, vt, faces;
    for (int i = 1; v.size() + vt.size() + faces.size() < kParallelFillFrom + 12345; ++i) {
      v += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
      vt += "vt 0." + std::to_string(i) + " 0.5\n";
      if (i >= 3) faces += "f " + std::to_string(i - 2) + "/" + std::to_string(i) + " " + std::to_string(i - 1) +
                           "/" + std::to_string(i - 1) + " " + std::to_string(i) + "/1\n";
    }
    bytes_ = v + vt + "g patch\n" + faces;
    path_ = (dir_ / "large.obj").string();
    std::ofstream(path_, std::ios::binary) << bytes_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string bytes_;
  std::string path_;
};

TEST_F(FillFromFileTest, EveryByteLandsInPlace) {
  const int fd = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<char> into(bytes_.size());
  EXPECT_EQ(FillFromFile(fd, into.data(), into.size()), 0);
  EXPECT_TRUE(std::string(into.begin(), into.end()) == bytes_);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "the file offset is left alone";
  ::close(fd);
}

TEST_F(FillFromFileTest, AShortFileAndAFailedReadAreTold) {
  const int fd = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<char> into(bytes_.size() + (size_t{9} << 20));
  EXPECT_EQ(FillFromFile(fd, into.data(), into.size()), -1);
  ::close(fd);
  const int writeOnly = ::open(path_.c_str(), O_WRONLY);
  ASSERT_GE(writeOnly, 0);
  EXPECT_EQ(FillFromFile(writeOnly, into.data(), bytes_.size()), EBADF);
  ::close(writeOnly);
}

TEST_F(FillFromFileTest, ALargeFileLoadsAsItsBytesDo) {
  OBJFile fromFile;
  OBJFile fromBytes;
  const LoadReport read = fromFile.Load(path_);
  ASSERT_EQ(read.Result, LoadResult::Read) << read.Error;
  ASSERT_EQ(fromBytes.LoadFromBytes(bytes_).Result, LoadResult::Read);
  EXPECT_EQ(read.Problems.size(), 0u);
  ASSERT_EQ(fromFile.LineCount(), fromBytes.LineCount());
  ASSERT_EQ(fromFile.FaceCount(), fromBytes.FaceCount());
  const std::string saved = fromFile.SaveToString();
  EXPECT_TRUE(saved == fromBytes.SaveToString());
  // Nothing edited: what follows the two header lines is the file itself.
  ASSERT_GT(saved.size(), bytes_.size());
  EXPECT_TRUE(saved.compare(saved.size() - bytes_.size(), bytes_.size(), bytes_) == 0);
}

}  // namespace
