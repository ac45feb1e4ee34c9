// Reading a file whole: a file that changes meanwhile is refused, a file or
// stream larger than the memory limit is refused, and a binary one is
// recognised from its first bytes.
#include "document/filecontent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr size_t kPadding = 16;
constexpr uint64_t kNoLimit = uint64_t{1} << 40;

class FileContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skein_filecontent_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A text file of this many bytes, last modified long ago, so that any
  // change made during a test gives it a new modification time even where
  // the clock is coarse.
  std::string TextFile(const char* name, size_t size) const {
    const std::string path = (dir_ / name).string();
    std::string text;
    while (text.size() < size) text += "v 0.5 0.5 0.5\n";
    text.resize(size);
    text.back() = '\n';
    std::ofstream(path, std::ios::binary) << text;
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    return path;
  }

  fs::path dir_;
};

// Each change runs once, after the first read that got bytes.
std::function<void()> Once(std::function<void()> change) {
  return [change = std::move(change), done = false]() mutable {
    if (done) return;
    done = true;
    change();
  };
}

void Rewrite(const std::string& path, off_t at, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST_F(FileContentTest, AFileThatChangesWhileItIsReadIsRefused) {
  struct Case {
    const char* name;
    size_t size;  // from 16 MB on, the rest comes in parallel parts
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"cut short", 100000, [](const std::string& p) { fs::resize_file(p, 50000); }},
      {"cut short, large", 20 << 20, [](const std::string& p) { fs::resize_file(p, 10 << 20); }},
      {"grown", 100000, [](const std::string& p) { Rewrite(p, 100000, "v 1 1 1\n"); }},
      {"grown, large", 20 << 20, [](const std::string& p) { Rewrite(p, 20 << 20, "v 1 1 1\n"); }},
      {"rewritten in place", 100000, [](const std::string& p) { Rewrite(p, 90000, "v 9 9 9\n"); }},
      {"emptied", 100000, [](const std::string& p) { fs::resize_file(p, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TextFile("changing.obj", c.size);
    const FileContent content = ReadFileContent(path, kPadding, kNoLimit, Once([&] { c.change(path); }));
    EXPECT_EQ(content.Result, FileContent::Outcome::Refused);
    EXPECT_EQ(content.Error, "the file changed while it was being read");
  }
  // Unchanged, the same files are read whole.
  for (const size_t size : {size_t{100000}, size_t{20} << 20}) {
    const std::string path = TextFile("still.obj", size);
    const FileContent content = ReadFileContent(path, kPadding, kNoLimit, [] {});
    ASSERT_EQ(content.Result, FileContent::Outcome::Read);
    EXPECT_EQ(content.Size, size);
    EXPECT_EQ(content.Bytes.data()[size - 1], '\n');
    EXPECT_EQ(content.Bytes.data()[size + kPadding - 1], '\0');
  }
}

TEST_F(FileContentTest, AFileLargerThanTheMemoryLimitIsRefusedBeforeItIsRead) {
  struct Case {
    uint64_t size;
    uint64_t limit;
    const char* expected;
  };
  const Case cases[] = {
      {uint64_t{100} << 30, uint64_t{16} << 30, "the file is too large to be opened (100 GB; 16 GB of memory)"},
      {uint64_t{3} << 29, uint64_t{1} << 30, "the file is too large to be opened (1.5 GB; 1.0 GB of memory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Sparse: it takes no disk space, and reading it would give zeros.
    const std::string path = (dir_ / "sparse.obj").string();
    { std::ofstream(path) << "v 0 0 0\n"; }
    fs::resize_file(path, c.size);
    const FileContent content = ReadFileContent(path, kPadding, c.limit);
    EXPECT_EQ(content.Result, FileContent::Outcome::Refused);
    EXPECT_EQ(content.Error, c.expected);
  }
  // At the limit it is read.
  const std::string path = TextFile("fits.obj", 5000);
  EXPECT_EQ(ReadFileContent(path, kPadding, 5000).Result, FileContent::Outcome::Read);
}

TEST_F(FileContentTest, StreamsAreReadToTheirEndUnlessTheyOutgrowTheLimit) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    size_t length;  // bytes the writer offers; 0: until the reader goes away
    uint64_t limit;
    FileContent::Outcome outcome;
    const char* error;
  };
  const Case cases[] = {
      {"short", 300000, kNoLimit, FileContent::Outcome::Read, ""},
      {"endless", 0, uint64_t{1} << 26, FileContent::Outcome::Refused,
       "the file is too large to be opened (more than 0.06 GB; 0.06 GB of memory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fifo = (dir_ / "fifo").string();
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      std::string text;
      for (size_t i = 0; i < 8192; ++i) text += "v 0 0 0\n";
      size_t written = 0;
      while (c.length == 0 || written < c.length) {
        const size_t n = c.length == 0 ? text.size() : std::min(text.size(), c.length - written);
        const ssize_t got = ::write(fd, text.data(), n);
        if (got <= 0) break;  // the reader went away
        written += static_cast<size_t>(got);
      }
      ::close(fd);
    });
    const FileContent content = ReadFileContent(fifo, kPadding, c.limit);
    writer.join();
    EXPECT_EQ(content.Result, c.outcome);
    EXPECT_EQ(content.Error, c.error);
    if (c.outcome == FileContent::Outcome::Read) {
      EXPECT_EQ(content.Size, c.length);
    }
  }
}

TEST_F(FileContentTest, BinaryInputIsRecognisedFromItsFirstBytes) {
  // An endless stream of zeros, of random bytes, and a file that holds a NUL
  // early: none is read further than its first bytes.
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    if (!fs::exists(device)) continue;
    EXPECT_EQ(ReadFileContent(device, kPadding, kNoLimit).Result, FileContent::Outcome::Binary);
  }
  const std::string path = (dir_ / "program.obj").string();
  { std::ofstream(path, std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x01\0", 8) << std::string(100000, 'x'); }
  size_t reads = 0;
  EXPECT_EQ(ReadFileContent(path, kPadding, kNoLimit, [&] { ++reads; }).Result, FileContent::Outcome::Binary);
  EXPECT_EQ(reads, 1u);
}

TEST_F(FileContentTest, FilesOfTheSystemThatSayTheyAreEmptyAreReadAsStreams) {
  if (!fs::exists("/proc/version")) GTEST_SKIP() << "no /proc";
  const FileContent content = ReadFileContent("/proc/version", kPadding, kNoLimit);
  ASSERT_EQ(content.Result, FileContent::Outcome::Read);
  EXPECT_GT(content.Size, 0u);
}

TEST(ProcessMemoryLimit, IsAtMostThePhysicalMemory) {
  const uint64_t physical = static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_GT(ProcessMemoryLimit(), 0u);
  EXPECT_LE(ProcessMemoryLimit(), physical);
}

}  // namespace
