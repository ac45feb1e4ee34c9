// Runs the real skeinwright-cli binary and works with files in a temporary
// folder of its own.
#pragma once

#include "support/readfile.h"

#include <string>
#include <string_view>
#include <vector>

struct CliResult {
  int Status = -1;  // exit status, or -1 when the process did not exit normally
  int Signal = 0;   // the signal that ended it, if any
  std::string Out;
  std::string Err;
};

// Runs the tool with these arguments (no shell: every argument is passed as is).
CliResult RunCli(const std::vector<std::string>& args);

// The same with standard output going to the file at stdoutPath (Out stays empty).
CliResult RunCliWithStdoutTo(const std::string& stdoutPath, const std::vector<std::string>& args);

// The same with this descriptor as standard output (Out stays empty).
CliResult RunCliWithStdoutFd(int fd, const std::vector<std::string>& args);

// The same after these shell commands ("ulimit -v 100000") in the shell that
// then becomes the tool.
CliResult RunCliAfter(const std::string& shellCommands, const std::vector<std::string>& args);

// The same under a file-size limit of this many 512-byte blocks.
CliResult RunCliWithFileSizeLimit(int blocks, const std::vector<std::string>& args);

// Runs argv[0] with the rest as its arguments: another copy of the tool, or
// the tool behind a program such as env.
CliResult RunProgram(const std::vector<std::string>& argv);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(std::string_view name) const;
  // Writes bytes to name in this folder and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string root_;
};

bool FileExists(const std::string& path);

// The text cut at LF, without the LFs; a final LF adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The lines of text that start with "vt ".
std::vector<std::string> VtLines(std::string_view text);
