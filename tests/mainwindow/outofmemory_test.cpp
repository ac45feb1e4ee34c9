// A file too large for memory is refused in words, and a command that runs
// out of memory says so, naming its work; the window goes on.
#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "document/objfile.h"
#include "tools/posdlg.h"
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

// Lets the process grow by margin bytes only, for as long as it lives.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(size_t margin) {
    ok_ = ::getrlimit(RLIMIT_AS, &old_) == 0;
    rlimit low = old_;
    low.rlim_cur = AddressSpaceInUse() + margin;
    ok_ = ok_ && ::setrlimit(RLIMIT_AS, &low) == 0;
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &old_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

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
  prompts_.QueueOpenFile(path);
  {
    const AddressSpaceLimit limit(size_t{32} << 20);
    ASSERT_TRUE(limit.Ok());
    window_->Open1->trigger();
  }
  QApplication::processEvents();
  const std::vector<ScriptedPrompts::Call> errors = prompts_.CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Not enough memory to open ") + path + QStringLiteral("."));
  EXPECT_EQ(window_->Document, nullptr);
  OpenThreePieces();
  EXPECT_EQ(window_->Document->GroupCount(), 3u);
#endif
}

TEST_F(OutOfMemoryTest, ACommandThatRunsOutOfMemorySaysWhatItWasDoingAndChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit would leave";
#else
  // 3 M texture values: an edit keeps a 48 MB copy of them for Undo, and a
  // second reading of the file needs more than that again.
  std::string model = "v 0 0 0\ng big\n";
  for (int i = 0; i < (1 << 20); ++i) {
    model += "vt 0.25 0.5\nvt 0.5 0.5\nvt 0.5 0.25\nf ";
    for (int k = 1; k <= 3; ++k) model += "1/" + std::to_string(3 * i + k) + (k < 3 ? " " : "\n");
  }
  const QString path = WriteFile(QStringLiteral("large.obj"), model);
  const QString copy = WriteFile(QStringLiteral("copy.obj"), model);
  model = std::string();
  Open(path);
  ASSERT_NE(window_->Document, nullptr);
  struct Case {
    const char* what;
    std::function<void()> run;
    QString error;
  };
  const Case cases[] = {
      {"Edit, Flip", [&] { window_->Flip1->trigger(); }, QStringLiteral("Not enough memory to flip left/right.")},
      {"Size/Position, Apply", [&] { position_->ApplyButton->click(); },
       QStringLiteral("Not enough memory to apply the size and position.")},
      {"File, Infuse Mapping",
       [&] {
         prompts_.QueueOpenFile(copy);
         window_->InfuseMapping1->trigger();
       },
       QStringLiteral("Not enough memory to infuse the mapping into ") + copy + QStringLiteral(".")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_.ClearCalls();
    {
      const AddressSpaceLimit limit(size_t{16} << 20);
      ASSERT_TRUE(limit.Ok());
      c.run();
    }
    QApplication::processEvents();
    const std::vector<ScriptedPrompts::Call> errors = prompts_.CallsOf(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.error);
    ASSERT_NE(window_->Document, nullptr);
    const OBJVertex first = window_->Document->Group(0).Face(0).UV(0);
    EXPECT_EQ(first.U, 0.25);
    EXPECT_EQ(first.V, 0.5);
    EXPECT_FALSE(window_->Modified);
  }
  EXPECT_EQ(ReadFile(copy), ReadFile(path));  // the infusion's target is as it was
  // With the memory back, the same command works.
  window_->Flip1->trigger();
  EXPECT_EQ(window_->Document->Group(0).Face(0).UV(0).U, 0.5);
  EXPECT_TRUE(window_->Modified);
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
