// The template writer is a module loaded only for --template: other runs
// start without the GUI and image libraries, and a tool whose module is
// missing still does everything but templates.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The run with the dynamic loader listing every file it loads on stderr.
CliResult RunListingLibraries(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/env", "LD_DEBUG=files", SKEIN_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

bool Loads(const CliResult& r, const std::string& library) {
  return r.Err.find("file=" + library) != std::string::npos;
}

TEST(CliTemplateModule, ImageLibrariesLoadOnlyForTemplates) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  const std::vector<std::vector<std::string>> withoutTemplates = {
      {"--version"},
      {"--help"},
      {in, "--info"},
      {in, "--flip", "-o", dir.Path("out.obj")},
  };
  for (const auto& args : withoutTemplates) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const CliResult r = RunListingLibraries(args);
    ASSERT_EQ(r.Status, 0);
    ASSERT_TRUE(Loads(r, "libc.so")) << "the loader listed nothing: " << r.Err;
    EXPECT_FALSE(Loads(r, "libQt6")) << r.Err;
    EXPECT_FALSE(Loads(r, "libGraphicsMagick")) << r.Err;
#if !defined(__SANITIZE_ADDRESS__)
    // Its C++ runtime is linked in (a sanitizer build keeps the shared one).
    EXPECT_FALSE(Loads(r, "libstdc++")) << r.Err;
#endif
  }
  const CliResult r = RunListingLibraries({in, "--template", dir.Path("t.png")});
  ASSERT_EQ(r.Status, 0);
  EXPECT_TRUE(Loads(r, "libQt6Gui")) << r.Err;
  EXPECT_TRUE(Loads(r, "libGraphicsMagick")) << r.Err;
  EXPECT_TRUE(FileExists(dir.Path("t.png")));
}

TEST(CliTemplateModule, WithoutTheModuleOnlyTemplatesFail) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", kThreePieces);
  // A copy of the tool alone in a folder: its module is not beside it.
  const std::string tool = dir.Path("skeinwright-cli");
  std::filesystem::copy_file(SKEIN_CLI_PATH, tool);
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

  const std::string image = dir.Path("t.png");
  const std::string out = dir.Path("out.obj");
  const CliResult failed = RunProgram({tool, in, "--flip", "--template", image, "-o", out});
  EXPECT_EQ(failed.Status, 4);
  EXPECT_EQ(failed.Err.rfind("Cannot write templates: the template writer ", 0), 0u) << failed.Err;
  EXPECT_NE(failed.Err.find("cannot be loaded: "), std::string::npos) << failed.Err;
  EXPECT_FALSE(FileExists(image));
  EXPECT_FALSE(FileExists(out)) << "the run stops at the failed template";

  const CliResult info = RunProgram({tool, in, "--info"});
  EXPECT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(info.Out, RunCli({in, "--info"}).Out);
  const CliResult saved = RunProgram({tool, in, "--flip", "-o", out});
  EXPECT_EQ(saved.Status, 0) << saved.Err;
  EXPECT_TRUE(FileExists(out));
}

}  // namespace
