// Progress of loads, saves and infusions: what the callback hears, and that
// a load or an infusion stops when it answers false.
#include "document/objfile.h"
#include "document/objreader.h"
#include "document/workprogress.h"
#include "support/readfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A model of about 2 MB: a grid of quads in two groups.
std::string GridModel() {
  std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  constexpr int kSide = 200;
  for (int y = 0; y <= kSide; ++y) {
    for (int x = 0; x <= kSide; ++x) {
      text += "vt " + std::to_string(x / double(kSide)) + " " + std::to_string(y / double(kSide)) + "\n";
    }
  }
  for (int y = 0; y < kSide; ++y) {
    if (y == 0 || y == kSide / 2) text += y == 0 ? "g low\n" : "g high\n";
    for (int x = 0; x < kSide; ++x) {
      const int a = y * (kSide + 1) + x + 1;
      const int b = a + kSide + 1;
      text += "f 1/" + std::to_string(a) + " 2/" + std::to_string(a + 1) + " 3/" + std::to_string(b + 1) + " 4/" +
              std::to_string(b) + "\n";
    }
  }
  return text;
}

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skein-progress-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "grid.obj").string();
    std::ofstream(path_, std::ios::binary) << GridModel();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
};

// The file read in one pass, and in chunks of 16 kB on four threads and on
// two (which share them otherwise).
struct ReadingWay {
  const char* name;
  size_t chunkFrom;
  size_t chunkBytes;
  unsigned threads;
  size_t leastCalls;  // reports of the reading alone
};
const ReadingWay kReadingWays[] = {
    {"one pass", SIZE_MAX, 0, 0, 100}, {"chunks", 1, 16 << 10, 4, 100}, {"chunks on two threads", 1, 16 << 10, 2, 100}};

class ChunkedLoadScope {
 public:
  explicit ChunkedLoadScope(const ReadingWay& way) { SetChunkedLoad(way.chunkFrom, way.chunkBytes, way.threads); }
  ~ChunkedLoadScope() { SetChunkedLoad(0, 0, 0); }
};

TEST_F(ProgressTest, ALoadReportsFromNothingToAllInSteadySteps) {
  for (const ReadingWay& way : kReadingWays) {
    SCOPED_TRACE(way.name);
    const ChunkedLoadScope scope(way);
    std::vector<double> heard;
    OBJFile doc;
    const LoadReport report = doc.Load(path_, PieceMode::Auto, [&](double done) {
      heard.push_back(done);
      return true;
    });
    ASSERT_TRUE(report);
    EXPECT_EQ(doc.FaceCount(), 40000u);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0.0);
    EXPECT_EQ(heard.back(), 1.0);
    // Often enough to move a bar, seldom enough to cost nothing.
    EXPECT_GT(heard.size(), way.leastCalls);
    EXPECT_LT(heard.size(), 600u);
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_GE(heard[i], heard[i - 1]) << i;
  }
}

TEST_F(ProgressTest, ALoadToldToStopLeavesAnEmptyDocumentAtEveryStage) {
  // Stopping at the first call, after the bytes are read, and halfway through the lines.
  for (const auto& [way, stopAt] : {std::pair{kReadingWays[0], 1}, std::pair{kReadingWays[0], 2},
                                    std::pair{kReadingWays[0], 60}, std::pair{kReadingWays[1], 60},
                                    std::pair{kReadingWays[1], 150}, std::pair{kReadingWays[2], 60},
                                    std::pair{kReadingWays[2], 110}}) {
    SCOPED_TRACE(std::string(way.name) + ", stop at call " + std::to_string(stopAt));
    const ChunkedLoadScope scope(way);
    int calls = 0;
    int callsAfterStop = 0;
    OBJFile doc;
    ASSERT_TRUE(doc.Load(path_));  // something to clear
    const LoadReport report = doc.Load(path_, PieceMode::Auto, [&](double) {
      ++calls;
      if (calls > stopAt) ++callsAfterStop;
      return calls < stopAt;
    });
    EXPECT_EQ(report.Result, LoadResult::Cancelled);
    EXPECT_EQ(callsAfterStop, 0);
    EXPECT_EQ(doc.FaceCount(), 0u);
    EXPECT_EQ(doc.GroupCount(), 0u);
    EXPECT_EQ(doc.LineCount(), 0u);
    // The same document reads the file whole afterwards.
    ASSERT_TRUE(doc.Load(path_));
    EXPECT_EQ(doc.FaceCount(), 40000u);
  }
}

TEST_F(ProgressTest, ASaveReportsAllTheWayAndWritesWhatItWritesWithout) {
  OBJFile doc;
  ASSERT_TRUE(doc.Load(path_));
  doc.Flip();
  doc.StoreTexCoords();
  const std::string quiet = (dir_ / "quiet.obj").string();
  const std::string told = (dir_ / "told.obj").string();
  ASSERT_TRUE(doc.SaveToFile(quiet));
  std::vector<double> heard;
  // A save does not stop, whatever the answer.
  ASSERT_TRUE(doc.SaveToFile(told, [&](double done) {
    heard.push_back(done);
    return false;
  }));
  EXPECT_EQ(ReadFile(told), ReadFile(quiet));
  ASSERT_GT(heard.size(), 100u);
  EXPECT_LT(heard.size(), 600u);
  EXPECT_EQ(heard.back(), 1.0);
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_GE(heard[i], heard[i - 1]) << i;
}

TEST_F(ProgressTest, AnInfusionReportsAndStopsWhenToldTo) {
  OBJFile source;
  ASSERT_TRUE(source.Load(path_));
  source.Flip();
  OBJFile target;
  ASSERT_TRUE(target.Load(path_));
  int calls = 0;
  EXPECT_FALSE(target.InfuseFrom(source, [&](double) { return ++calls < 10; }));
  EXPECT_EQ(calls, 10);
  // The source is ready for another infusion; told nothing, it runs through.
  OBJFile again;
  ASSERT_TRUE(again.Load(path_));
  double last = -1;
  EXPECT_TRUE(again.InfuseFrom(source, [&](double done) {
    last = done;
    return true;
  }));
  EXPECT_GT(last, 0.99);
  EXPECT_EQ(again.Group(0).Face(0).UV(0).V, source.Group(0).Face(0).UV(0).V);
}

TEST(ProgressPart, MapsItsStretchIntoTheWhole) {
  std::vector<double> heard;
  const ProgressCallback whole = [&](double done) {
    heard.push_back(done);
    return done < 0.5;
  };
  const ProgressCallback part = ProgressPart(whole, 0.25, 0.75);
  EXPECT_TRUE(part(0));
  EXPECT_FALSE(part(0.5));
  EXPECT_FALSE(part(2));  // held within the stretch
  EXPECT_EQ(heard, (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_FALSE(ProgressPart({}, 0, 1));
}

}  // namespace
