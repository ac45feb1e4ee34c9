// The atomic save: only regular files are replaced, the temporary file has
// no name while it is written, a signal removes a named one, and a folder
// that takes no new file is named in the message.
#include "document/atomicsave.h"
#include "document/tempfileguard.h"
#include "support/readfile.h"
#include "support/savefaults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AtomicSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skein_atomicsave_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::vector<std::string> Entries() const { return FolderEntries(dir_); }

  std::string dir_;
};

AtomicSaveResult SaveText(const std::string& path, const std::string& text) {
  return AtomicSave(path, [&](FileSink& sink) { sink.Append(text.data(), text.size()); });
}

TEST_F(AtomicSaveTest, ATargetThatIsNotARegularFileIsRefusedAndStays) {
  struct Case {
    const char* name;
    mode_t type;
    bool (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"fifo", S_IFIFO, [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      // A copy of /dev/null's node; making one needs privilege.
      {"null", S_IFCHR, [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
      {"socket", S_IFSOCK, [](const std::string& p) { return ::mknod(p.c_str(), S_IFSOCK | 0600, 0) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string node = Path(c.name);
    if (!c.make(node)) {
      std::printf("skipped %s: cannot make the node here (%s)\n", c.name, std::strerror(errno));
      continue;
    }
    const std::string link = node + "-link";
    ASSERT_EQ(::symlink(node.c_str(), link.c_str()), 0);
    for (const std::string& target : {node, link}) {
      const AtomicSaveResult r = SaveText(target, "data");
      EXPECT_FALSE(r.Ok);
      EXPECT_EQ(r.Error, "not a regular file");
      struct stat st {};
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
  }
  // Nothing but the nodes and links is left in the folder.
  for (const std::string& name : Entries()) EXPECT_NE(name.front(), '.') << name;
}

TEST_F(AtomicSaveTest, TheNewContentHasNoNameUntilItIsComplete) {
  const std::string path = Path("out.obj");
  ASSERT_TRUE(SaveText(path, "old\n").Ok);
  std::vector<std::string> during;
  const AtomicSaveResult r = AtomicSave(path, [&](FileSink& sink) {
    sink.Append("new\n", 4);
    during = Entries();
  });
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.obj"});
  // Where the file system has unnamed files, the folder shows nothing new
  // while the content is written; elsewhere a hidden one that signals remove.
  int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files: " << std::strerror(errno);
  ::close(probe);
  EXPECT_EQ(during, std::vector<std::string>{"out.obj"});
}

TEST_F(AtomicSaveTest, AFolderThatTakesNoNewFileIsNamed) {
  const std::string folder = Path("locked");
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = folder + "/model.obj";
  ASSERT_TRUE(SaveText(path, "old\n").Ok);
  if (!LockFolder(folder, true)) GTEST_SKIP() << "cannot lock a folder here: " << std::strerror(errno);
  const int expected = ::geteuid() == 0 ? EPERM : EACCES;
  // The file itself stays writable; relative names are named absolutely.
  for (const std::string& target : {path, std::string("locked/model.obj")}) {
    const std::string cwd = fs::current_path();
    fs::current_path(dir_);
    const AtomicSaveResult r = SaveText(target, "new\n");
    fs::current_path(cwd);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "cannot create a temporary file in " + folder + ": " + std::strerror(expected));
  }
  ASSERT_TRUE(LockFolder(folder, false));
  EXPECT_EQ(ReadFile(path), "old\n");
}

TEST_F(AtomicSaveTest, AppendsOfEverySizeArriveInOrder) {
  // Small appends are gathered, large ones go out at once: between, around
  // and across both, the bytes keep their order.
  const size_t sizes[] = {1, 100, 64 << 10, 3, (64 << 10) - 1, 1 << 20, 5, (1 << 20) + 7, 1, 900'000, 200'000, 2};
  std::string expected;
  char next = 'a';
  for (const size_t size : sizes) {
    for (size_t i = 0; i < size; ++i) expected += static_cast<char>(next + i % 13);
    next = next == 'm' ? 'a' : static_cast<char>(next + 1);
  }
  const std::string path = Path("out.obj");
  const AtomicSaveResult r = AtomicSave(path, [&](FileSink& sink) {
    size_t at = 0;
    for (const size_t size : sizes) {
      if (size == 1) {
        sink.Append(expected[at]);
      } else {
        sink.Append(expected.data() + at, size);
      }
      at += size;
    }
  });
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(ReadFile(path) == expected);
}

TEST_F(AtomicSaveTest, SavesInARowEachReplaceTheFileAndFreeTheOneBefore) {
  const std::string path = Path("out.obj");
  std::string expected;
  for (char c : {'a', 'b', 'c', 'd'}) {
    expected = std::string(size_t{3} << 20, c);
    const AtomicSaveResult r = SaveText(path, expected);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.obj"});
  }
  // The replaced files are let go of soon after, not kept open.
  for (int wait = 0; wait < 200 && !OpenFilesIn(::getpid(), dir_).empty(); ++wait) ::usleep(50'000);
  EXPECT_EQ(OpenFilesIn(::getpid(), dir_), std::vector<std::string>{});

  // A program that ends right after its save leaves the new file whole.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(SaveText(path, std::string(size_t{3} << 20, 'e')).Ok ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(path), std::string(size_t{3} << 20, 'e'));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.obj"});
}

// In a child: guards name (an existing file), then raises the signal.
// Returns the child's wait status.
int GuardThenRaise(const std::string& name, int signal, bool ignoreFirst) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (ignoreFirst) std::signal(signal, SIG_IGN);
    TempFileGuard guard(name);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(AtomicSaveTest, ASignalRemovesAGuardedFileAndStillEndsTheProgram) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string name = Path(".out.obj.AbCdEf");
    std::ofstream(name) << "part of a save";
    const int status = GuardThenRaise(name, signal, false);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(name));
  }
  // An ignored signal (nohup) stays ignored, and the file stays with it.
  const std::string name = Path(".kept");
  std::ofstream(name) << "x";
  const int status = GuardThenRaise(name, SIGHUP, true);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(fs::exists(name));
}

}  // namespace
