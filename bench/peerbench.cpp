// skein-peerbench FILE.obj --cli PATH [--runs N] [--cores N] [--without NAME]...
// skein-peerbench FILE.obj --cli PATH --scaling [--runs N]
// skein-peerbench --start --cli PATH [--runs N]
//
// --cores N runs every command on the first N of the cores this program may
// use (as taskset would), so that one-core and two-core loads are compared
// with the floor and the other readers on the same cores.
//
// Whole-process timings, warm cache: `skeinwright-cli FILE --info` against
// the least any reader must do (read the file, count its lines) and against
// the drivers of other OBJ readers next to this program, each loading the same
// file and exiting. With --scaling, the same load on two cores and on every
// core against one core. With --start, `skeinwright-cli --version` against a
// plain C program. The commands run in turn, round after round, and every
// figure is a median over the rounds of one round's ratio, so that the
// machine's drift moves both sides of a ratio alike.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "skein-peerbench: %s\n", what.c_str());
  std::exit(2);
}

struct Command {
  std::string label;
  std::vector<std::string> argv;
  int cores = 0;  // runs on the first this many of this program's cores; 0: on all of them
};

struct Run {
  double seconds = 0.0;
  double peakBytes = 0.0;
};

// The cores this program may use, as it started.
const cpu_set_t& StartingCores() {
  static const cpu_set_t cores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) Fail("cannot read the cores this program may use");
    return set;
  }();
  return cores;
}

// The first n of the starting cores; false when there are fewer.
bool FirstCores(int n, cpu_set_t& kept) {
  CPU_ZERO(&kept);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu) {
    if (CPU_ISSET(cpu, &StartingCores())) {
      CPU_SET(cpu, &kept);
      ++taken;
    }
  }
  return taken == n;
}

// Keeps this thread, and so the commands it starts from then on, on the
// first n of the starting cores (all of them for 0); false when it has fewer.
bool KeepToCores(int n) {
  cpu_set_t kept = StartingCores();
  if (n > 0 && !FirstCores(n, kept)) return false;
  return ::sched_setaffinity(0, sizeof kept, &kept) == 0;
}

// Starts the command with its output thrown away and waits for it. A child
// takes its cores from this thread as it starts.
Run RunOnce(const Command& c) {
  if (c.cores > 0 && !KeepToCores(c.cores)) Fail("cannot keep to " + std::to_string(c.cores) + " cores");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    Fail("cannot start " + c.argv[0]);
  }
  if (c.cores > 0 && !KeepToCores(0)) Fail("cannot go back to every core");
  int status = 0;
  rusage ru{};
  if (::wait4(pid, &status, 0, &ru) != pid) Fail("lost " + c.argv[0]);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(c.label + " failed (" + c.argv[0] + ")");
  return {std::chrono::duration<double>(t1 - t0).count(), static_cast<double>(ru.ru_maxrss) * 1024.0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string Beside(const std::string& self, const char* name) {
  return self.substr(0, self.rfind('/') + 1) + name;
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

struct Column {
  const char* title;
  size_t base;  // the command whose time the ratio divides by
};

// Prints each command's time as ratios to the columns' commands, and its peak
// memory as a ratio to sizeBytes (when not 0). Returns every command's times,
// round by round.
std::vector<std::vector<double>> Compare(const std::vector<Command>& commands, int runs,
                                         const std::vector<Column>& columns, double sizeBytes) {
  const size_t n = commands.size();
  for (const Command& c : commands) RunOnce(c);  // warm-up: the file is in the cache after it
  std::vector<std::vector<double>> seconds(n);
  std::vector<double> peak(n, 0.0);
  for (int r = 0; r < runs; ++r) {
    for (size_t i = 0; i < n; ++i) {
      const Run run = RunOnce(commands[i]);
      seconds[i].push_back(run.seconds);
      peak[i] = std::max(peak[i], run.peakBytes);
    }
  }
  auto ratios = [&](size_t i, size_t base) {
    std::vector<double> v;
    for (int r = 0; r < runs; ++r) v.push_back(seconds[i][r] / seconds[base][r]);
    return v;
  };
  std::printf("%-30s", "command");
  for (const Column& c : columns) std::printf(" %10s %13s", c.title, "(spread)");
  std::printf("%s\n", sizeBytes > 0 ? "  peak x file" : "");
  for (size_t i = 0; i < n; ++i) {
    std::printf("%-30s", commands[i].label.c_str());
    for (const Column& c : columns) {
      const std::vector<double> v = ratios(i, c.base);
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      char spread[64];
      std::snprintf(spread, sizeof spread, "(%.2f-%.2f)", *lo, *hi);
      std::printf(" %10.2f %13s", Median(v), spread);
    }
    if (sizeBytes > 0) std::printf("  %11.2f", peak[i] / sizeBytes);
    std::printf("\n");
  }
  return seconds;
}

int Usage() {
  std::fputs(
      "usage: skein-peerbench FILE.obj --cli PATH [--runs N] [--cores N] [--without NAME]...\n"
      "       skein-peerbench FILE.obj --cli PATH --scaling [--runs N]\n"
      "       skein-peerbench --start --cli PATH [--runs N]\n",
      stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, cli;
  bool start = false;
  bool scaling = false;
  int runs = 0;
  int cores = 0;
  std::vector<std::string> without;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--start") {
      start = true;
    } else if (a == "--scaling") {
      scaling = true;
    } else if ((a == "--cli" || a == "--runs" || a == "--cores" || a == "--without") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--cli") cli = v;
      if (a == "--runs") runs = std::max(1, std::atoi(v.c_str()));
      if (a == "--cores") cores = std::max(1, std::atoi(v.c_str()));
      if (a == "--without") without.push_back(v);
    } else if (a.rfind("--", 0) != 0 && file.empty()) {
      file = a;
    } else {
      return Usage();
    }
  }
  if (cli.empty() || start == !file.empty() || (scaling && (start || cores > 0 || !without.empty()))) return Usage();

  std::vector<char> selfPath(4096);
  const ssize_t selfLen = ::readlink("/proc/self/exe", selfPath.data(), selfPath.size() - 1);
  if (selfLen <= 0) Fail("cannot find this program's path");
  const std::string self(selfPath.data(), static_cast<size_t>(selfLen));

  if (start) {
    if (runs == 0) runs = 40;
    std::printf("start-up, whole process, median of %d rounds\n", runs);
    Compare({{"skeinwright-cli --version", {cli, "--version"}},
             {"plain C program", {Beside(self, "skein-peer-hello")}}},
            runs, {{"x plain C", 1}}, 0.0);
    return 0;
  }

  if (cores > 0 && !KeepToCores(cores)) Fail("cannot keep to " + std::to_string(cores) + " cores");
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) Fail("cannot stat " + file);
  const double size = static_cast<double>(st.st_size);
  if (scaling) {
    const int every = CPU_COUNT(&StartingCores());
    if (every < 2) {
      std::printf("%s: this program may use one core only, so there is nothing to compare\n", file.c_str());
      return 0;
    }
    if (runs == 0) runs = size < 5e8 ? 31 : 9;
    std::vector<Command> commands = {{"one core", {cli, file, "--info"}, 1}, {"two cores", {cli, file, "--info"}, 2}};
    if (every > 2) commands.push_back({std::to_string(every) + " cores", {cli, file, "--info"}, every});
    std::printf("%s: %.1f MB, skeinwright-cli FILE --info, whole process, warm cache, median of %d rounds\n",
                file.c_str(), size / 1e6, runs);
    const std::vector<std::vector<double>> seconds = Compare(commands, runs, {{"x 1 core", 0}}, size);
    // Noise from the rest of the machine only ever adds time: the fastest
    // runs come nearest to what the load itself costs.
    const double one = *std::min_element(seconds[0].begin(), seconds[0].end());
    std::printf("fastest run:");
    for (size_t i = 0; i < commands.size(); ++i) {
      const double fastest = *std::min_element(seconds[i].begin(), seconds[i].end());
      std::printf("%s %s %.4f s", i == 0 ? "" : ",", commands[i].label.c_str(), fastest);
      if (i > 0) std::printf(" (x 1 core %.2f)", fastest / one);
    }
    std::printf("\n");
    return 0;
  }
  if (runs == 0) runs = size < 5e8 ? 5 : 3;
  std::vector<Command> commands = {{"skeinwright-cli FILE --info", {cli, file, "--info"}},
                                   {"floor (read + count lines)", {Beside(self, "skein-peer-floor"), file}}};
  struct Peer {
    const char* name;
    const char* label;
    const char* program;
  };
  for (const Peer& p : {Peer{"tinyobjloader", "tinyobjloader (Debian)", "skein-peer-tinyobj"},
                        Peer{"assimp", "assimp (Debian)", "skein-peer-assimp"}}) {
    const std::string path = Beside(self, p.program);
    if (std::find(without.begin(), without.end(), p.name) != without.end()) continue;
    if (!Executable(path)) {
      std::printf("(%s not built: its Debian package is missing)\n", p.name);
      continue;
    }
    commands.push_back({p.label, {path, file}});
  }
  std::printf("%s: %.1f MB, whole process, warm cache, %s, median of %d rounds\n", file.c_str(), size / 1e6,
              cores > 0 ? (std::to_string(cores) + (cores == 1 ? " core" : " cores")).c_str() : "every core", runs);
  Compare(commands, runs, {{"x ours", 0}, {"x floor", 1}}, size);
  return 0;
}
