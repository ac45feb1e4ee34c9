// A file too large for memory is refused in words, and a command that runs
// out of memory says so, naming its work; the window goes on.
#include <QAction>
#include <QApplication>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/objfile.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// The process's address space now, in bytes (VmSize).
[[maybe_unused]] size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    size_t kilobytes = 0;
    if (key == "VmSize:" && status >> kilobytes) return kilobytes * 1024;
  }
  return 0;
}

class OutOfMemoryTest : public WindowTest {};

TEST_F(OutOfMemoryTest, OpeningAFileThatDoesNotFitSaysSoAndTheWindowGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit would leave";
#else
  // A model of 128 MB; the process may grow by 32 MB only.
  std::string model;
  for (int i = 0; i < (1 << 22); ++i) model += "vt 0.5 0.5 0.5 0.5 0.5 0.5\n";
  model += "f 1/1 2/2 3/3\n";
  const QString path = WriteFile(QStringLiteral("large.obj"), model);
  model = std::string();
  const size_t inUse = AddressSpaceInUse();
  ASSERT_GT(inUse, 0u);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  rlimit low = old;
  low.rlim_cur = inUse + (size_t{32} << 20);
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &low), 0);
  prompts_.QueueOpenFile(path);
  window_->Open1->trigger();
  ::setrlimit(RLIMIT_AS, &old);
  QApplication::processEvents();
  const std::vector<ScriptedPrompts::Call> errors = prompts_.CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Not enough memory to open."));
  EXPECT_EQ(window_->Document, nullptr);
  OpenThreePieces();
  EXPECT_EQ(window_->Document->GroupCount(), 3u);
#endif
}

TEST_F(OutOfMemoryTest, AFileLargerThanMemoryIsRefusedWithTheSizes) {
  const QString path = WriteFile(QStringLiteral("sparse.obj"), "v 0 0 0\n");
  std::filesystem::resize_file(path.toStdString(), uintmax_t{100} << 30);  // sparse: no disk space
  Open(path);
  const std::vector<ScriptedPrompts::Call> messages = prompts_.CallsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  const QString& text = messages[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Error opening file: ") + path +
                              QStringLiteral("\nthe file is too large to be opened (100 GB; ")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" GB of memory)"))) << text.toStdString();
  EXPECT_EQ(window_->Document, nullptr);
}

}  // namespace
