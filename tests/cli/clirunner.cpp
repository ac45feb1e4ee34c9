/*
 * Starts child processes for the tests and hands back their exit status, ending signal and
 * captured output. The Run functions build an argument list and pass it to Spawn, which waits for
 * the child to end and then reads its output back from files in a TempDir. A child that cannot be
 * started or waited for is reported as a test failure, and the caller still gets a CliResult with
 * Status -1. TempDir also gives the tests a folder of their own, removed along with the object.
 */
#include "cli/clirunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// mkdtemp replaces the XXXXXX in place, so the returned pattern is the real folder name. An empty
// TMPDIR counts as unset and gives /tmp.
std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/skeincli-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
  return pattern;
}

// stdoutFd, when not negative, becomes the tool's standard output as it is.
CliResult Spawn(const std::vector<std::string>& argv, const std::string& stdoutPath = "", int stdoutFd = -1) {
  CliResult result;
  // Files rather than pipes take the output, so a child that writes a lot cannot block while the
  // parent sits in waitpid. capture must outlive the ReadFile calls below, as its destructor
  // deletes the files.
  const TempDir capture;
  const std::string outPath = stdoutPath.empty() ? capture.Path("stdout") : stdoutPath;
  const std::string errPath = capture.Path("stderr");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> raw;
  // The pointers lead into argv's strings, so argv must stay unchanged until posix_spawn has
  // returned.
  for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << raw[0];
    return result;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return result;
    }
  }
  if (WIFEXITED(wstatus)) result.Status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.Signal = WTERMSIG(wstatus);
  if (stdoutPath.empty() && stdoutFd < 0) result.Out = ReadFile(outPath);
  result.Err = ReadFile(errPath);
  return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{SKEIN_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv);
}

CliResult RunCliWithStdoutTo(const std::string& stdoutPath, const std::vector<std::string>& args) {
  std::vector<std::string> argv{SKEIN_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv, stdoutPath);
}

CliResult RunCliWithStdoutFd(int fd, const std::vector<std::string>& args) {
  std::vector<std::string> argv{SKEIN_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv, "", fd);
}

// exec puts the tool in the shell's place, so Status and Signal are the tool's own and limits set
// by the commands stay in force. With sh -c, the word after the script becomes $0, here the tool's
// path. If the commands fail, && keeps the tool from starting and Status is the shell's.
CliResult RunCliAfter(const std::string& shellCommands, const std::vector<std::string>& args) {
  // The arguments reach the tool through "$@", untouched by the shell.
  std::vector<std::string> argv{"/bin/sh", "-c", shellCommands + " && exec \"$0\" \"$@\"", SKEIN_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv);
}

CliResult RunCliWithFileSizeLimit(int blocks, const std::vector<std::string>& args) {
  return RunCliAfter("ulimit -f " + std::to_string(blocks), args);
}

CliResult RunProgram(const std::vector<std::string>& argv) { return Spawn(argv); }

TempDir::TempDir() : root_(MakeTempDir()) {}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::Path(std::string_view name) const { return root_ + "/" + std::string(name); }

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = Path(name);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) ADD_FAILURE() << "cannot write " << path;
  return path;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    // Without a final LF, lf is npos and substr takes all that is left: "a\n\nb" gives "a", "" and
    // "b".
    lines.emplace_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::vector<std::string> VtLines(std::string_view text) {
  std::vector<std::string> vt;
  for (std::string& line : SplitLines(text))
    if (line.rfind("vt ", 0) == 0) vt.push_back(std::move(line));
  return vt;
}
