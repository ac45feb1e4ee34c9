// skein-docbench FILE.obj [--repeat N]
// Times the document operations on one file against the cost of merely
// reading it, and measures the peak memory of loading it.
#include "document/objfile.h"
#include "timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The child started in MeasureLoadPeak is handed this environment, so it runs under the same
// settings as the parent.
extern char** environ;

namespace {

using bench::Best;

// Ends the run with status 2, while wrong usage returns 1 from main. Callers rely on it not
// returning: they use the descriptor, size or report right after the check.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "skein-docbench: %s\n", what.c_str());
  std::exit(2);
}

// The floor: the whole file into memory, then its line ends counted.
size_t ReadAndCountLines(const std::string& path, size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path);
  // The extra byte keeps the array non-empty for an empty file; nothing is stored in it.
  std::unique_ptr<char[]> buf(new char[size + 1]);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buf.get() + got, size - got);
    // read may deliver less than asked, so the loop goes on from got. A result of 0 before size
    // bytes have arrived means the file is now shorter than stat said, and that counts as failure
    // too.
    if (n <= 0) Fail("cannot read " + path);
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  size_t lines = 0;
  const char* p = buf.get();
  const char* end = p + size;
  // Each search resumes one byte past the last hit. For "a\nb\n" the hits are at 1 and 3, then p
  // equals end, the length is 0 and memchr returns null, giving 2. Text after the last LF adds
  // nothing to the count.
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++lines;
    ++p;
  }
  return lines;
}

// kB values from /proc/self/status, or -1.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t keyLen = std::strlen(key);
  while (std::getline(in, line)) {
    // Requiring the colon right after the key stops a key from matching a longer name that begins
    // with it. For "VmHWM:   1234 kB" atol starts behind the colon, skips the blanks and stops at
    // the unit, giving 1234.
    if (line.compare(0, keyLen, key) == 0 && line.size() > keyLen && line[keyLen] == ':') {
      return std::atol(line.c_str() + keyLen + 1);
    }
  }
  return -1;
}

// Child mode: load only, then report "<ru_maxrss kB> <VmHWM kB> <VmHWM before load kB>".
int LoadOnly(const std::string& path) {
  // Taken before the document exists, so that the memory of a bare process can be told from that
  // of the load.
  const long before = StatusKb("VmHWM");
  OBJFile doc;
  // Nothing is printed on failure; the parent learns of it from the exit status.
  if (!doc.Load(path)) return 2;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // The order of these three numbers must match the sscanf in MeasureLoadPeak. The document is
  // still alive here, and both peaks are high-water marks, so memory released during the load
  // still counts.
  std::printf("%ld %ld %ld\n", ru.ru_maxrss, StatusKb("VmHWM"), before);
  return 0;
}

// Sizes in kB as the child prints them. StatusKb also gives -1 when it finds no such key.
struct Peak {
  long maxrssKb = -1, hwmKb = -1, startKb = -1;
};

// Runs this program again in load-only mode so that nothing but the load
// shows in the peak.
Peak MeasureLoadPeak(const std::string& self, const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) Fail("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in order before it starts the program: its standard output
  // becomes the pipe, then it drops the read end, which only the parent uses.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string flag = "--load-only";
  // posix_spawn wants pointers to non-const char, hence the casts. The array borrows the strings,
  // which must live until the call returns, and ends in a null pointer. Its three entries give the
  // child the argc of 3 that main tests for.
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), flag.data(),
                             const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    Fail("cannot start " + self);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent has closed its own write end by now; otherwise the loop below would wait for ever,
  // as end of file comes once no writer is left. Reading to the end before waitpid also keeps the
  // child from blocking on a full pipe.
  std::string text;
  char chunk[256];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Peak peak;
  // A child killed by a signal has no exit status, so WIFEXITED is asked first. The text is parsed
  // only after a clean exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%ld %ld %ld", &peak.maxrssKb, &peak.hwmKb, &peak.startKb) != 3) {
    Fail("the load-only child failed");
  }
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled ahead of the ordinary options, because this is how the program calls itself.
  if (argc == 3 && std::strcmp(argv[1], "--load-only") == 0) return LoadOnly(argv[2]);
  const int repeat = bench::RepeatOption(argc, argv, 1, 5);
  if (repeat == 0) {
    std::fputs("usage: skein-docbench FILE.obj [--repeat N]\n", stderr);
    return 1;
  }
  const std::string path = argv[1];

  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) Fail("cannot stat " + path);
  const size_t size = static_cast<size_t>(st.st_size);
  const double mb = static_cast<double>(size) / 1e6;

  // readlink does not end the path with a zero byte, so the string is built from the length it
  // returns.
  std::vector<char> selfPath(4096);
  const ssize_t selfLen = ::readlink("/proc/self/exe", selfPath.data(), selfPath.size() - 1);
  if (selfLen <= 0) Fail("cannot find this program's path");
  const std::string self(selfPath.data(), static_cast<size_t>(selfLen));
  // Done while this process is still small: on Linux ru_maxrss can carry a peak over from before
  // the exec, whereas VmHWM starts anew with the program.
  const Peak peak = MeasureLoadPeak(self, path);

  size_t lfCount = 0;
  const double floor = Best(repeat, [&] { lfCount = ReadAndCountLines(path, size); });

  auto doc = std::make_unique<OBJFile>();
  LoadReport report;
  // Each round loads into a new OBJFile, made in a callback of its own, so that no round starts
  // from a filled document.
  const double load = Best(
      repeat, [&] { doc = std::make_unique<OBJFile>(); }, [&] { report = doc->Load(path); });
  if (!report) Fail("Load refused " + path);
  // As the window reads: the share done goes to an atomic another thread polls.
  std::atomic<int> heard{0};
  const ProgressCallback progress = [&](double done) {
    // The share is kept in thousandths, so 0.5 becomes 500. Relaxed order is enough because no
    // other data is published along with the number.
    heard.store(static_cast<int>(done * 1000), std::memory_order_relaxed);
    return true;
  };
  const double loadProgress = Best(
      repeat, [&] { doc = std::make_unique<OBJFile>(); }, [&] { report = doc->Load(path, PieceMode::Auto, progress); });
  // The last share heard must be the whole: 1.0 gives 1000, while a final report of 0.999 would
  // fail here.
  if (!report || heard.load() != 1000) Fail("Load with progress refused " + path);

  size_t corners = 0;
  for (size_t g = 0; g < doc->GroupCount(); ++g) corners += doc->Group(g).CornerCount();

  const double store = Best(repeat, [&] { doc->StoreTexCoords(); });
  // The copy goes beside the input, so that directory must be writable. It stays until its size
  // has been taken for the MB/s of the save rows.
  const std::string savePath = path + ".docbench-save.tmp";
  SaveReport saved;
  const double save = Best(repeat, [&] { saved = doc->SaveToFile(savePath); });
  if (!saved) Fail("SaveToFile failed: " + saved.Error);
  const double saveProgress = Best(repeat, [&] { saved = doc->SaveToFile(savePath, progress); });
  if (!saved) Fail("SaveToFile with progress failed: " + saved.Error);
  struct stat outSt{};
  ::stat(savePath.c_str(), &outSt);
  const double outMb = static_cast<double>(outSt.st_size) / 1e6;
  std::remove(savePath.c_str());

  // The same bytes without the file system: what formatting alone costs.
  size_t inMemory = 0;
  const double toString = Best(repeat, [&] { inMemory = doc->SaveToString().size(); });

  // Comes after the saves and SaveToString, so the flipped coordinates reach neither output.
  const double flip = Best(repeat, [&] { doc->Flip(); });
  UVBounds bounds;
  const double getBounds = Best(
      repeat,
      [&] {
        // Clears the bounds of each group ahead of the call being timed, so that a round does not
        // profit from bounds worked out in the one before.
        for (size_t g = 0; g < doc->GroupCount(); ++g) doc->Group(g).ResetBounds();
      },
      [&] { bounds = doc->GetBounds(); });

  std::printf("%s: %zu bytes, %zu lines (%zu LF), %zu groups, %zu faces, %zu corners, %zu load problems\n",
              path.c_str(), size, doc->LineCount(), lfCount, doc->GroupCount(), doc->FaceCount(),
              corners, report.Problems.size());
  std::printf("best of %d; MB = 10^6 bytes; whole-map bounds %.6f %.6f %.6f %.6f\n", repeat,
              bounds.MinU, bounds.MinV, bounds.MaxU, bounds.MaxV);
  std::printf("%-22s %10s %10s %9s\n", "step", "seconds", "MB/s", "x floor");
  // Speed uses the bytes the step handles, the input or the output, but the last column compares
  // plain seconds. With a floor of 0.1 s, 200 MB in 0.5 s prints 400.0 and 5.00.
  auto row = [&](const char* name, double seconds, double megabytes) {
    std::printf("%-22s %10.4f %10.1f %9.2f\n", name, seconds, megabytes / seconds, seconds / floor);
  };
  row("floor (read+memchr)", floor, mb);
  row("Load", load, mb);
  row("Load with progress", loadProgress, mb);
  row("StoreTexCoords", store, mb);
  row("SaveToFile (synced)", save, outMb);
  row("SaveToFile, progress", saveProgress, outMb);
  // The sum of two separate bests, not a timing of both steps in one go.
  row("Store+Save", store + save, outMb);
  row("SaveToString (memory)", toString, static_cast<double>(inMemory) / 1e6);
  row("Flip (whole map)", flip, mb);
  row("GetBounds (whole map)", getBounds, mb);
  // The kernel's kB are 1024 bytes, while MB here are 10^6: 500000 kB prints as 512.0 MB, or 2.56
  // times a file of 200 MB.
  std::printf("peak RSS of a load-only process: ru_maxrss %.1f MB (%.2f x file), VmHWM %.1f MB (%.2f x file), "
              "%.1f MB before loading\n",
              static_cast<double>(peak.maxrssKb) * 1024 / 1e6,
              static_cast<double>(peak.maxrssKb) * 1024 / static_cast<double>(size),
              static_cast<double>(peak.hwmKb) * 1024 / 1e6,
              static_cast<double>(peak.hwmKb) * 1024 / static_cast<double>(size),
              static_cast<double>(peak.startKb) * 1024 / 1e6);
  return 0;
}
