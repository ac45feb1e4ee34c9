// A signal that ends the program in the middle of the window's Save As
// leaves no temporary file and the old file whole. The window runs in a
// child process (this test program again, running the hidden test below),
// which the signal ends.
#include <QAction>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "windowfixture.h"
#include "support/savefaults.h"

extern char** environ;

namespace {

constexpr const char* kFolderVariable = "SKEIN_SAVE_SIGNAL_FOLDER";
constexpr const char* kOldContent = "v 0 0 0\nvt 0 0\nf 1/1 1/1 1/1\n";

class SaveSignalTest : public WindowTest {};

// Run only as the child: opens FOLDER/in.obj and saves it as FOLDER/out.obj.
TEST_F(SaveSignalTest, DISABLED_SaveAsInTheChild) {
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by the test below";
  Open(QString::fromLocal8Bit(folder) + QStringLiteral("/in.obj"));
  ASSERT_NE(window_->Document, nullptr);
  prompts_.QueueSaveFile(QString::fromLocal8Bit(folder) + QStringLiteral("/out.obj"));
  prompts_.QueueReplaceFile(true);
  window_->SaveAs1->trigger();
}

TEST_F(SaveSignalTest, ASignalDuringSaveAsLeavesNoTemporaryFileAndTheOldFileWhole) {
  const std::string folder = TempPath(QStringLiteral("models")).toStdString();
  std::filesystem::create_directory(folder);
  const std::string in = folder + "/in.obj";
  const std::string out = folder + "/out.obj";
  {
    // About 300 MB: long enough to save that the signal lands in the middle.
    std::string block = "g a\n";
    for (int i = 0; i < 4096; ++i) block += "vt 0.250000 0.500000\nf 1/1 1/1 1/1\n";
    std::ofstream file(in, std::ios::binary);
    file << "v 0 0 0\n";
    for (int i = 0; i < 2100; ++i) file << block;
    std::ofstream(out, std::ios::binary) << kOldContent;
  }
  std::vector<std::string> environment{std::string(kFolderVariable) + "=" + folder};
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SaveSignalTest.DISABLED_SaveAsInTheChild";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()), 0);
    // The signal goes once the new content's file is open, during the write.
    ASSERT_NO_FATAL_FAILURE(SignalDuringSave(pid, folder, {in, out}, signal, 40000));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"in.obj", "out.obj"}));
    EXPECT_EQ(ReadFile(QString::fromStdString(out)), kOldContent);
  }
}

}  // namespace
