#include "cli/commandline.h"
#include "cli/exitstatus.h"
#include "cli/runcommands.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Past a file-size limit, let write() fail with EFBIG so the save reports
  // it and exits 4, instead of the process dying in the middle.
  std::signal(SIGXFSZ, SIG_IGN);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Error.empty()) {
    std::fprintf(stderr, "skeinwright-cli: %s\n\n%s", parsed.Error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  switch (parsed.Line.Action) {
    case CommandAction::Help:
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    case CommandAction::Version:
      std::puts("skeinwright-cli " SKEIN_CLI_VERSION);
      return kExitOk;
    case CommandAction::Run:
      break;
  }
  return RunCommandLine(parsed.Line, stdout, stderr);
}
