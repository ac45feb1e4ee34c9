#include "cli/commandline.h"
#include "cli/exitstatus.h"
#include "cli/runcommands.h"
#include "document/objfile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

int FlushedStdout() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
  std::fprintf(stderr, "skeinwright-cli: error writing to standard output: %s\n", std::strerror(errno));
  return kExitCannotWrite;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit, let write() fail with EFBIG so the save reports
  // it and exits 4, instead of the process dying in the middle.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that went away makes writes fail with EPIPE, which the run
  // reports (exit 4) before it saves anything, instead of ending it unseen.
  std::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Error.empty()) {
    std::fprintf(stderr, "skeinwright-cli: %s\n\n%s", parsed.Error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  switch (parsed.Line.Action) {
    case CommandAction::Help:
      std::fputs(UsageText().c_str(), stdout);
      return FlushedStdout();
    case CommandAction::Version:
      std::puts("skeinwright-cli " SKEIN_CLI_VERSION);
      return FlushedStdout();
    case CommandAction::Run:
      break;
  }
  try {
    // The document is never freed: the process ends right after, and the
    // system takes its memory back at once, which freeing it block by block
    // first would only delay.
    static OBJFile* const doc = new OBJFile;
    return RunCommandLine(parsed.Line, stdout, stderr, *doc);
  } catch (const std::bad_alloc&) {
    // Reading and saving say what they were doing themselves; this is an edit
    // or a summary, and nothing after it was saved.
    std::fputs("skeinwright-cli: not enough memory to carry out the operations\n", stderr);
    return kExitCannotWrite;
  }
}
