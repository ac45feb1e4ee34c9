// libFuzzer target for the command-line tool: the argument parser and
// RunCommandLine on fuzzed files, infusion, --info, the save (to a file and
// to standard output) and a reload of what was saved, checking what must
// hold for every input.
//
// The input is [count][choice...][model]: count % 8 choices, each picking
// one operation (count / 8 picks the piece mode); the model is the source file, and if it holds the line
// "#---", what follows is the infusion's target (else a copy of the source).
#define FUZZ_TARGET "cli"
#include "fuzzsupport.h"

#include "cli/commandline.h"
#include "cli/runcommands.h"
#include "document/objfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The operations a choice can pick; a group name is one of the model's.
void AddOperation(uint8_t choice, const std::vector<std::string>& groups, const std::string& target,
                  std::vector<std::string>& args) {
  const std::string group = groups.empty() ? "none" : groups[(choice >> 4) % groups.size()];
  switch (choice % 16) {
    case 0: args.push_back("--flip"); break;
    case 1: args.push_back("--invert"); break;
    case 2: args.push_back("--rotate-right"); break;
    case 3: args.push_back("--rotate-left"); break;
    case 4: args.push_back("--shrink"); break;
    case 5: args.push_back("--double"); break;
    case 6: args.push_back("--tile"); break;
    case 7: args.push_back("--expand"); break;
    case 8: args.insert(args.end(), {"--set-bounds", "0.25,0.125,0.75,0.5"}); break;
    case 9: args.insert(args.end(), {"--select", group}); break;
    case 10: args.insert(args.end(), {"--select", ""}); break;
    case 11: args.insert(args.end(), {"--hide", group}); break;
    case 12: args.insert(args.end(), {"--show", group}); break;
    case 13: args.push_back("--info"); break;
    case 14: args.insert(args.end(), {"--infuse", target}); break;
    case 15: args.push_back("--info"); break;
  }
}

// Runs a command line as the tool would; returns its status, and what it
// printed to standard output in printed.
int Run(const std::vector<std::string>& args, std::string& printed) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Error.empty()) std::fprintf(stderr, FUZZ_TARGET "_fuzzer: %s\n", parsed.Error.c_str());
  CHECK(parsed.Error.empty(), args.size());
  CHECK(parsed.Line.Action == CommandAction::Run, args.size());
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  std::FILE* err = std::fopen("/dev/null", "w");
  CHECK(out != nullptr && err != nullptr, 0);
  const int status = RunCommandLine(parsed.Line, out, err);
  std::fclose(out);
  std::fclose(err);
  printed.assign(buffer, length);
  std::free(buffer);
  return status;
}

size_t CountOf(const std::vector<std::string>& args, std::string_view option) {
  size_t n = 0;
  for (const std::string& arg : args) n += arg == option;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t count = std::min<size_t>(data[0] % 8, size - 1);
  const std::string_view model(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
  const size_t split = model.find("\n#---\n");
  const std::string_view source = split == std::string_view::npos ? model : model.substr(0, split);
  const std::string_view target = split == std::string_view::npos ? model : model.substr(split + 6);

  const std::string in = fuzz::RunFolder() + "/in.obj";
  const std::string infused = fuzz::RunFolder() + "/target.obj";
  const std::string saved = fuzz::RunFolder() + "/out.obj";
  fuzz::WriteFile(in, source);
  fuzz::WriteFile(infused, target);
  ::unlink(saved.c_str());

  OBJFile probe;
  const bool readable = static_cast<bool>(probe.LoadFromBytes(source));
  std::vector<std::string> groups;
  for (size_t g = 0; g < probe.GroupCount(); ++g) groups.push_back(probe.Group(g).Name);

  std::vector<std::string> args{in};
  // The count byte's high bits: how the model is cut into pieces, if given.
  static const char* const kModes[] = {"groups", "objects", "islands", "auto"};
  if ((data[0] >> 3) % 5 != 0) args.insert(args.end(), {"--pieces", kModes[(data[0] >> 3) % 5 - 1]});
  for (size_t i = 0; i < count; ++i) AddOperation(data[1 + i], groups, infused, args);
  args.insert(args.end(), {"-o", saved});

  std::string printed;
  const int status = Run(args, printed);
  CHECK(status >= 0 && status <= 5, status);
  if (!readable) CHECK(status == 2, status);
  if (status != 0) {
    // A failed run saves nothing.
    CHECK(::access(saved.c_str(), F_OK) != 0, status);
    return 0;
  }
  // One summary line per --info, each a JSON object.
  size_t lines = 0;
  for (size_t at = 0; at < printed.size(); ++at) {
    const size_t end = printed.find('\n', at);
    CHECK(end != std::string::npos, at);
    CHECK(printed[at] == '{' && printed[end - 1] == '}', at);
    ++lines;
    at = end;
  }
  CHECK(lines == CountOf(args, "--info"), lines);

  // What was saved reads back, keeps every line of the source (plus the
  // header, plus `vt` lines split apart), and reads back to the same summary.
  OBJFile again;
  std::ifstream file(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CHECK(static_cast<bool>(again.LoadFromBytes(bytes)), bytes.size());
  CHECK(again.LineCount() >= probe.LineCount(), again.LineCount());
  CHECK(again.FaceCount() == probe.FaceCount(), again.FaceCount());
  // Saved to standard output instead: the same bytes. --info writes there
  // too, so such a line may not ask for it; the target is made as it was
  // before the first run infused it.
  if (CountOf(args, "--info") == 0) {
    fuzz::WriteFile(infused, target);
    std::vector<std::string> streamedArgs = args;
    streamedArgs.back() = "-";
    std::string streamed;
    CHECK(Run(streamedArgs, streamed) == 0, 0);
    CHECK(streamed == bytes, streamed.size());
  }
  std::string reloaded;
  CHECK(Run({saved, "--info"}, reloaded) == 0, 0);
  CHECK(!reloaded.empty() && reloaded.back() == '\n', reloaded.size());
  return 0;
}
