// --info: the JSON summary, its numbers and names, and its place in the sequence.
#include "cli/clifixtures.h"
#include "cli/clirunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sched.h>

namespace {

// The model's path goes in front of the operations. The folder is gone once this returns, but the
// result holds its own copies of the output.
CliResult InfoOf(std::string_view model, std::vector<std::string> operations = {"--info"}) {
  const TempDir dir;
  const std::string in = dir.Write("in.obj", model);
  operations.insert(operations.begin(), in);
  return RunCli(operations);
}

TEST(CliInfo, SummarisesEveryGroupInOrder) {
  const CliResult r = InfoOf(kThreePieces);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  // bounds lists the lowest U and V, then the highest U and V. "corners" counts only corners with
  // a texture coordinate, so c has one face but 0 corners, and null in place of a box.
  EXPECT_EQ(r.Out,
            "{\"lines\": 18, \"pieces\": \"groups\", \"groups\": ["
            "{\"name\": \"a\", \"faces\": 1, \"corners\": 3, \"bounds\": [0.25, 0.125, 0.5, 0.375]}, "
            "{\"name\": \"Bee\", \"faces\": 1, \"corners\": 3, \"bounds\": [0.5, 0.5, 0.75, 0.75]}, "
            "{\"name\": \"c\", \"faces\": 1, \"corners\": 0, \"bounds\": null}]}\n");
}

TEST(CliInfo, ShowsTheDocumentAtItsPointOfTheSequence) {
  const CliResult r = InfoOf(kThreePieces, {"--info", "--select", "a", "--double", "--info"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = SplitLines(r.Out);
  ASSERT_EQ(lines.size(), 2u) << r.Out;
  EXPECT_NE(lines[0].find("\"bounds\": [0.25, 0.125, 0.5, 0.375]"), std::string::npos);
  // Doubling about 0, 0 takes a's U 0.25..0.5 to 0.5..1 and its V 0.125..0.375 to 0.25..0.75,
  // while the first summary still shows the old box.
  EXPECT_NE(lines[1].find("{\"name\": \"a\", \"faces\": 1, \"corners\": 3, \"bounds\": [0.5, 0.25, 1, 0.75]}"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("\"bounds\": [0.5, 0.5, 0.75, 0.75]"), std::string::npos) << "Bee unchanged";
}

TEST(CliInfo, EmptyFileHasNoLinesAndNoGroups) {
  const CliResult r = InfoOf("");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "{\"lines\": 0, \"pieces\": \"groups\", \"groups\": []}\n");
}

TEST(CliInfo, NumbersAreShortestRoundTripAndNonFiniteIsNull) {
  struct Case {
    std::string vtLines;
    std::string bounds;
  };
  // In the first case U is 0.1 and 1e-7, V is 0.30000000000000004 and -2.5e300; sorted into lowest
  // and highest they give the four numbers shown. In the last case both U are infinite and the
  // lowest V is too, so only the highest V, 0.5, is a number.
  const std::vector<Case> cases = {
      {"vt 0.1 0.30000000000000004\nvt 1e-7 -2.5e300\n", "[1e-07, -2.5e+300, 0.1, 0.30000000000000004]"},
      {"vt 0.125 3\nvt 2 -0.5\n", "[0.125, -0.5, 2, 3]"},
      {"vt 0.1 0.2\nvt 0.7 0.9\n", "[0.1, 0.2, 0.7, 0.9]"},
      // Out-of-range numbers read as infinities.
      {"vt 1e999 0.5\nvt 1e999 -1e999\n", "[null, null, null, 0.5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vtLines);
    const std::string model = "v 0 0 0\nv 1 0 0\n" + c.vtLines + "g p\nf 1/1 2/2\n";
    const CliResult r = InfoOf(model);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "{\"lines\": 6, \"pieces\": \"groups\", \"groups\": [{\"name\": \"p\", \"faces\": 1, \"corners\": 2, \"bounds\": " +
                         c.bounds + "}]}\n");
  }
}

TEST(CliInfo, NamesAreEscapedAndInvalidUtf8BytesWrittenAsCodes) {
  struct Case {
    std::string name;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"q\"b\\x", R"("q\"b\\x")"},
      {"ctl\x01\x1f\x7f", "\"ctl\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9_\xe2\x82\xac_\xf0\x9f\x99\x82", "\"caf\xc3\xa9_\xe2\x82\xac_\xf0\x9f\x99\x82\""},
      {"latin\xe9", R"("latin\u00e9")"},
      {"\xff\xfe", R"("\u00ff\u00fe")"},
      {"over\xc0\xaf", R"("over\u00c0\u00af")"},
      {"surrogate\xed\xa0\x80", R"("surrogate\u00ed\u00a0\u0080")"},
      {"toohigh\xf4\x90\x80\x80", R"("toohigh\u00f4\u0090\u0080\u0080")"},
      {"cut\xe2\x82", R"("cut\u00e2\u0082")"},
      {"lone\x80z", R"("lone\u0080z")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const CliResult r = InfoOf("g " + c.name + "\n");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "{\"lines\": 1, \"pieces\": \"groups\", \"groups\": [{\"name\": " + c.json +
                         ", \"faces\": 0, \"corners\": 0, \"bounds\": null}]}\n");
  }
}

// The tool and what it starts run on the first `cores` of this thread's cores.
class FirstCores {
 public:
  // A child inherits the affinity of the thread that starts it, so the object must exist before
  // the tool is run. With fewer cores than asked for, nothing is changed and ok() is false.
  explicit FirstCores(int cores) {
    ok_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0 && CPU_COUNT(&saved_) >= cores;
    if (!ok_) return;
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    // Picks from the cores already allowed, which need not start at 0: with 4 to 7 allowed and 2
    // asked for, it takes 4 and 5.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    }
    ok_ = ::sched_setaffinity(0, sizeof fewer, &fewer) == 0;
  }
  ~FirstCores() {
    // Restores only what was really changed; when ok_ is false, saved_ may not even have been
    // filled in.
    if (ok_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  FirstCores(const FirstCores&) = delete;
  FirstCores& operator=(const FirstCores&) = delete;
  bool ok() const { return ok_; }

 private:
  cpu_set_t saved_;
  bool ok_ = false;
};

// Large enough to be read in chunks and summed up on threads: groups that
// come back and corners that name `vt` lines of the group before.
TEST(CliInfo, ALargeModelIsSummedUpAlikeOnOneTwoAndEveryCore) {
  std::string model = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // A fixed seed and unsigned arithmetic, which wraps by definition, make the numbers repeatable.
  // The low bits of such a generator repeat after a short cycle, so they are shifted out.
  uint32_t state = 7;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 1000u;
  };
  size_t vts = 0;
  for (int g = 0; g < 600; ++g) {
    // 600 groups share 450 names, so part0 to part149 come twice and end with 1600 faces and 4800
    // corners, while part150 to part449 come once with 800 and 2400.
    model += "g part" + std::to_string(g % 450) + "\n";
    for (int k = 0; k < 800; ++k) model += "vt 0." + std::to_string(next()) + " 0." + std::to_string(next()) + "\n";
    vts += 800;
    for (int f = 0; f < 800; ++f) {
      model += "f";
      // The index stays within 1..vts. In the first group vts is 800, and 800 minus 0..799 gives
      // 1..800. In the second it is 1600, and 1600 minus 0..999 gives 601..1600, where 601..800
      // belong to the group before.
      for (int c = 1; c <= 3; ++c) model += " " + std::to_string(c) + "/" + std::to_string(vts - next() % std::min<size_t>(vts, 1000));
      model += "\n";
    }
  }
  ASSERT_GT(model.size(), size_t{16} << 20);
  const TempDir dir;
  const std::string in = dir.Write("large.obj", model);
  auto infoOn = [&](int cores) -> std::optional<CliResult> {
    // limit lives until the tool has ended and its result is built, then gives the thread its
    // cores back.
    const FirstCores limit(cores);
    if (!limit.ok()) return std::nullopt;  // not that many cores here
    return RunCli({in, "--info"});
  };
  const CliResult every = RunCli({in, "--info"});
  ASSERT_EQ(every.Status, 0) << every.Err;
  EXPECT_NE(every.Out.find("{\"name\": \"part449\", \"faces\": 800, \"corners\": 2400, \"bounds\": ["), std::string::npos);
  EXPECT_NE(every.Out.find("{\"name\": \"part0\", \"faces\": 1600, \"corners\": 4800, \"bounds\": ["), std::string::npos);
  for (const int cores : {1, 2}) {
    const std::optional<CliResult> fewer = infoOn(cores);
    if (!fewer) continue;
    EXPECT_EQ(fewer->Status, 0) << cores << ": " << fewer->Err;
    // Compared inside EXPECT_TRUE so that a difference does not print both long summaries.
    EXPECT_TRUE(fewer->Out == every.Out) << "on " << cores << " cores";
  }
}

TEST(CliInfo, RealFileListsItsGroups) {
  const std::string path = std::string(SKEIN_CORPUS_DIR) + "/CesiumGS__obj2gltf__box-groups.obj";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present: " << path;
  const std::string before = ReadFile(path);
  const CliResult r = RunCli({path, "--info"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("{\"lines\": 132, \"pieces\": \"groups\", \"groups\": [", 0), 0u) << r.Out;
  const size_t blue = r.Out.find("{\"name\": \"CubeBlue\", \"faces\": 6, \"corners\": 24, \"bounds\": [");
  const size_t green = r.Out.find("{\"name\": \"CubeGreen\", \"faces\": 6, \"corners\": 24, \"bounds\": [");
  const size_t red = r.Out.find("{\"name\": \"CubeRed\", \"faces\": 6, \"corners\": 24, \"bounds\": [");
  // These must come before the order checks: npos is the largest size_t, so a missing CubeRed
  // would still pass as coming last.
  ASSERT_NE(blue, std::string::npos) << r.Out;
  ASSERT_NE(green, std::string::npos) << r.Out;
  ASSERT_NE(red, std::string::npos) << r.Out;
  EXPECT_LT(blue, green);
  EXPECT_LT(green, red);
  EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
