// Reading in chunks on several threads gives the document of the one pass
// over the whole file: on the shared corpus, the fuzzer's seed files, a
// generated model and files made to break at the borders of chunks. Face
// lines of every form read alike whatever white space follows their keyword.
#include "document/objfile.h"
#include "support/readfile.h"
#include "document/objreader.h"
#include "document/parallel.h"
#include "objgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

uint64_t Bits(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Everything the document shows of what it read, one fact a line, and what
// it saves after an edit.
std::vector<std::string> Describe(OBJFile& doc, const LoadReport& report) {
  std::vector<std::string> out;
  auto add = [&](const std::string& s) { out.push_back(s); };
  add("result " + std::to_string(static_cast<int>(report.Result)) + " " + report.Error);
  for (const LoadProblem& p : report.Problems) add("problem " + DescribeProblem(p));
  add("pieces " + std::to_string(static_cast<int>(doc.Pieces())) + " lines " + std::to_string(doc.LineCount()));
  for (size_t i = 0; i < doc.TexCoordCount(); ++i) add("vt " + std::to_string(doc.TexCoord(i).LineIndex));
  for (size_t i = 0; i < doc.VertexCount(); ++i) add("v " + std::to_string(doc.Vertex(i).LineIndex));
  add("faces " + std::to_string(doc.FaceCount()));
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    OBJGroup& group = doc.Group(g);
    add("group " + group.Name + " " + std::to_string(group.FaceCount()));
    for (size_t f = 0; f < group.FaceCount(); ++f) {
      const OBJFace face = group.Face(f);
      std::string s = "face " + std::to_string(face.LineIndex());
      for (size_t c = 0; c < face.UVCount(); ++c) {
        s += " " + std::to_string(face.UVLineIndex(c)) + ":" + std::to_string(Bits(face.UV(c).U)) + "," +
             std::to_string(Bits(face.UV(c).V));
      }
      add(s);
    }
  }
  if (doc.GroupCount() > 0) doc.Group(0).Flip(0.0, 1.0);
  doc.StoreTexCoords();
  add(doc.SaveToString());
  return out;
}

constexpr size_t kOnePass = SIZE_MAX;

std::vector<std::string> Read(const std::string& bytes, PieceMode mode, size_t chunkBytes, unsigned threads = 4) {
  SetChunkedLoad(chunkBytes == kOnePass ? kOnePass : 1, chunkBytes == kOnePass ? 0 : chunkBytes, threads);
  OBJFile doc;
  const LoadReport report = doc.LoadFromBytes(bytes, mode);
  SetChunkedLoad(0, 0, 0);
  return Describe(doc, report);
}

// The first line where the two differ, or "" when they are the same.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) return "fact " + std::to_string(i) + ": '" + a[i].substr(0, 200) + "' vs '" + b[i].substr(0, 200) + "'";
  }
  if (a.size() != b.size()) return "facts " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  return "";
}

void ExpectSameInChunks(const std::string& bytes, const std::string& name, const std::vector<size_t>& chunkSizes) {
  for (const PieceMode mode : {PieceMode::Auto, PieceMode::Groups, PieceMode::Objects, PieceMode::Islands}) {
    const std::vector<std::string> onePass = Read(bytes, mode, kOnePass);
    for (const size_t chunk : chunkSizes) {
      // Two threads share the chunks otherwise than more do.
      for (const unsigned threads : {2u, 4u}) {
        EXPECT_EQ(FirstDifference(onePass, Read(bytes, mode, chunk, threads)), "")
            << name << ", mode " << static_cast<int>(mode) << ", chunks of " << chunk << " bytes on " << threads
            << " threads";
      }
    }
  }
}

std::vector<fs::path> ObjFilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (entry.is_regular_file() && ext == ".obj") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(ChunkedRead, CorpusAndFuzzSeedsReadAsInOnePass) {
  std::vector<fs::path> files = ObjFilesUnder(SKEIN_CORPUS_DIR);
  for (const char* dir : {"data", "tests"}) {
    for (const fs::path& p : ObjFilesUnder(fs::path(SKEIN_SOURCE_DIR) / dir)) files.push_back(p);
  }
  if (files.empty()) GTEST_SKIP() << "no OBJ files found";
  for (const fs::path& path : files) ExpectSameInChunks(ReadFile(path), path.filename().string(), {1, 997});
}

TEST(ChunkedRead, GeneratedModelReadsAsInOnePass) {
  for (const uint32_t crlfEvery : {0u, 7u}) {
    ObjGenOptions options;
    options.targetBytes = 3u << 20;
    options.seed = 5;
    options.crlfEvery = crlfEvery;
    std::string bytes;
    GenerateObj(options, [&](std::string_view part) { bytes.append(part); });
    ExpectSameInChunks(bytes, "generated, CR LF every " + std::to_string(crlfEvery), {4093, 65536});
  }
}

// Each case is cut into chunks of every size from one byte up, so that every
// line border is a chunk border once.
TEST(ChunkedRead, FilesThatBreakAtChunkBorders) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR, LF and CR LF line ends, no end on the last line",
       "v 0 0 0\rv 1 0 0\r\nv 0 1 0\nvt 0 0\r\rvt 1 0\r\nvt 0 1\ng a\r\nf 1/1 2/2 3/3\rf -3/-3 -2/-2 -1/-1"s},
      {"relative and unresolved indexes across chunks",
       "v 0 0 0\nvt 0.5 0.25\nf 1/1 1/2 -1/-1\nv 1 1 1\nvt 0.125 1\nf -1/-1 -2/-2 3/3 1/5\nf 2//1 1//1 2//2\n"
       "f 1/1/1 2/2/2 9/9/9\nf 2/1 2 1/2\nf\nfo 1/1 2/2 1/1\n"s},
      {"groups and objects that come back, names with case, NUL and length",
       "v 0 0 0\nvt 0 0\nvt 1 1\nf 1/1 1/2 1/1\ng A\no one\nf 1/1 1/2 1/2\ng b\ng B\nf 1/2 1/2 1/1\n"
       "o two\ng a\nf 1/1 1/1 1/1\ng\no\ng b\nf 1/2 1/1 1/2\ng c\0d\nf 1/1 1/1 1/1\ng " +
           std::string(300, 'n') + "\nf 1/2 1/2 1/2\no one\ng a\nf 1/1 1/2 1/1\n"s},
      {"texture values out of the double range, named by several groups",
       "v 0 0 0\nvt 1e999 0\nvt 0 -1e999\nvt 0.5 0.5\ng a\nf 1/1 1/2 1/3\ng b\nf 1/2 1/3 1/1\ng a\nf 1/1 1/1 1/1\n"s},
      {"faces without texture corners between textured ones",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\ng p\nf 1 2 3\nf 1/1 2/2 3/1\nf 1//1 2//1 3//1\n"
       "f 1/1/1 2/9/1 3/2/1\nf\t1/1\t2/2  3/1 \n"s},
      {"values laid out far from their `vt` lines, lines of every reading, seams and unused lines",
       "vt 0.1 0.1\nvt 0.2 0.2\nvt -0.000000 0.3\nvt 123456789.5 0.4\nvt 0.5 0.000000000000001\nvt 1e-2 0.6\n"
       "vt 0.7 0.7 0.7\nvt 0.8 0.8\nvt 0.9\t0.9\nvt 1.5 1.5 x\nv 0 0 0\ng a\nf 1/10 1/9 1/8\nf 1/3 1/4 1/5\n"
       "g b\nf 1/10 1/1 1/6\ng a\nf 1/7 1/2 1/2\n"s},
      {"few values from many `vt` lines",
       "vt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\nvt 0.4 0.4\nvt 0.5 0.5\nvt 0.6 0.6\nvt 0.7 0.7\nvt 0.8 0.8\n"
       "vt 0.9 0.9\nv 0 0 0\nf 1/8 1/9 1/8\n"s},
      {"corners in the second half naming `v` and `vt` lines not read yet, or counted from the end",
       "v 0 0 0\nvt 0 0\nf 1/1 1/1 1/1\ng a\nf 1/1 1/1 1/1\n# the second half\nf 2/1 1/1 1/1\nf 1/2 1/1 1/1\n"
       "f 1/-1 1/1 -1/1\nv 1 1 1\nvt 1 1\nf 2/2 1/1 -2/-2\nf 3/1 1/1 1/1\nf 1/-3 1/1 1/1\nf 1/3 -3/1 1/1\n"s},
      {"keywords without white space, and odd white space after them",
       "vt1 2\nvt\t0.25 0.75\nv\t0 0 0\nv\f1 1 1\nfoo 1 2\nf\v1/1 1/1 1/1\nf 1/1 2/1 1/1\ngroup x\ng\ty\nf 1/1 2/1 2/1\n"s},
  };
  std::vector<size_t> sizes;
  for (size_t s = 1; s <= 40; ++s) sizes.push_back(s);
  for (const auto& c : cases) ExpectSameInChunks(c.bytes, c.name, sizes);
}

namespace {

// Face lines of every length up to 140 bytes, of corners in every form and
// white space of every kind, among `v`, `vt` and `g` lines: each line has
// sep after its keyword. A fixed seed, so that a failure comes back.
std::string FaceLinesOfEveryForm(char sep) {
  const char* const corners[] = {"7",         "7/3",     "7/3/5",    "7//5",     "7/",        "7/3/",   "7//",
                                 "12/34/56",  "1234567/1234567/1234567", "12345678/1", "1/12345678",
                                 "-1/-2/-3",  "0/1",     "1/0",      "99/1",     "1/99",      "/3",     "7/x",
                                 "7x",        "7/3x",    "7/3/abc",  "+1/1",     "1.5/2.5",   "1e1/1",  "1/1/1/1",
                                 "3/4/5"};
  uint32_t state = 2024;
  auto next = [&](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  // A short face line first, where no bytes lie before it.
  std::string out = "f" + std::string(1, sep) + "1/1 1/1 1/1\n";
  for (int i = 0; i < 40; ++i) out += "v 0 0 0\nvt 0.5 0.25\n";
  for (int line = 0; line < 6000; ++line) {
    if (next(50) == 0) out += "v 1 1 1\nvt 0.125 0.75\n";
    if (next(100) == 0) out += "g part" + std::to_string(next(5)) + "\n";
    std::string face = "f";
    face += sep;
    if (next(10) == 0) face += next(2) == 0 ? " " : "\t";
    const size_t want = 2 + next(139);  // the line's length, about
    // Mostly corners that name lines read before, every one with a texture
    // field or none.
    const uint32_t kind = next(5);
    while (face.size() < want) {
      if (kind != 0) {
        face += std::to_string(1 + next(40));
        const uint32_t form = next(2);
        if (kind <= 2 && form == 0) face += "/" + std::to_string(1 + next(40));
        if (kind <= 2 && form == 1) face += "/" + std::to_string(1 + next(40)) + "/" + std::to_string(next(100));
        if (kind > 2 && form == 1) face += "//" + std::to_string(next(10));
      } else {
        face += corners[next(std::size(corners))];
      }
      face += next(8) == 0 ? (next(2) == 0 ? "\t" : "  ") : " ";
    }
    if (next(3) != 0) face.pop_back();  // no blank at the end
    out += face + (next(9) == 0 ? "\r\n" : "\n");
  }
  return out + "f" + std::string(1, sep) + "2/2 3/3 4/4";
}

// What a file shows after a load, with every face line's keyword taken back
// to "f " in its saved text.
std::vector<std::string> ReadWithFaceKeywordsAsBlank(const std::string& bytes, size_t chunkBytes, unsigned threads) {
  std::vector<std::string> facts = Read(bytes, PieceMode::Auto, chunkBytes, threads);
  std::string& saved = facts.back();
  for (size_t at = 0; at < saved.size(); ++at) {
    if (saved[at] == 'f' && (at == 0 || saved[at - 1] == '\n') && at + 1 < saved.size() && saved[at + 1] == '\t') {
      saved[at + 1] = ' ';
    }
  }
  return facts;
}

}  // namespace

// The faces written as nearly every file writes them, "f" and a blank, read
// as the same lines with a tab after the keyword, which take the reading of
// every other form; in one pass and in chunks.
TEST(ChunkedRead, FaceLinesReadAlikeWhateverWhiteSpaceFollowsTheKeyword) {
  const std::string blank = FaceLinesOfEveryForm(' ');
  const std::string tab = FaceLinesOfEveryForm('\t');
  ASSERT_EQ(blank.size(), tab.size());
  const std::vector<std::string> expected = ReadWithFaceKeywordsAsBlank(tab, kOnePass, 1);
  ASSERT_GT(expected.size(), 6000u);
  EXPECT_EQ(FirstDifference(expected, ReadWithFaceKeywordsAsBlank(blank, kOnePass, 1)), "");
  for (const unsigned threads : {2u, 4u}) {
    EXPECT_EQ(FirstDifference(expected, ReadWithFaceKeywordsAsBlank(blank, 4093, threads)), "") << threads;
  }
  // Face lines at every distance from the file's start, short and long.
  for (size_t before = 0; before < 64; ++before) {
    for (const char* corners : {"1/1 2/2 1/1", "1/1 2/2 1/1 2/2 1/1 2/2 1/1 2/2 1/1 2/2 1/1 2/2 1/1 2/2"}) {
      const std::string head = "v 0 0 0\nv 1 1 1\nvt 0 0\nvt 1 1\n" + (before < 2 ? "" : "#" + std::string(before - 2, 'x') + "\n");
      const std::vector<std::string> alone = ReadWithFaceKeywordsAsBlank(head + "f\t" + corners, kOnePass, 1);
      EXPECT_EQ(FirstDifference(alone, ReadWithFaceKeywordsAsBlank(head + "f " + corners, kOnePass, 1)), "")
          << before << " bytes before, " << corners;
    }
  }
}

TEST(ChunkedRead, FromAFileOnEveryThreadCount) {
  ObjGenOptions options;
  options.targetBytes = 1u << 20;
  options.seed = 2;
  const fs::path path = fs::temp_directory_path() / ("skein-chunked-" + std::to_string(::getpid()) + ".obj");
  {
    std::ofstream out(path, std::ios::binary);
    GenerateObj(options, [&](std::string_view part) { out.write(part.data(), static_cast<std::streamsize>(part.size())); });
  }
  auto load = [&](size_t from, unsigned threads) {
    SetChunkedLoad(from, 8192, threads);
    OBJFile doc;
    const LoadReport report = doc.Load(path.string());
    SetChunkedLoad(0, 0, 0);
    return Describe(doc, report);
  };
  const std::vector<std::string> onePass = load(kOnePass, 1);
  for (const unsigned threads : {2u, 3u, 5u, 16u}) EXPECT_EQ(FirstDifference(onePass, load(1, threads)), "") << threads;
  fs::remove(path);
}

// Reading a file on two threads holds the reading threads on cores of their
// own for a while; a thread started meanwhile must not inherit that: the
// threads kept for later work live as long as the process. Faces here name
// `vt` lines a little ahead of those read, so the chunks read from bounds
// are read again at the join.
TEST(ChunkedRead, ThreadsStartedWhileAFileIsReadOnTwoThreadsKeepEveryCore) {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  ASSERT_EQ(::sched_getaffinity(0, sizeof usable, &usable), 0);
  if (CPU_COUNT(&usable) < 2) GTEST_SKIP() << "one core";
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (size_t vts = 0; vts < 20000; ++vts) {
    text += "vt 0." + std::to_string(vts) + " 0.5\n";
    const std::string ahead = std::to_string(vts + 3);
    text += "f 1/" + ahead + " 2/" + ahead + " 3/" + std::to_string(vts + 1) + "\n";
  }
  const fs::path path = fs::temp_directory_path() / ("skein-apart-" + std::to_string(::getpid()) + ".obj");
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  SetChunkedLoad(1, 4096, 2);
  OBJFile doc;
  const LoadReport report = doc.Load(path.string());
  SetChunkedLoad(0, 0, 0);
  fs::remove(path);
  ASSERT_EQ(report.Result, LoadResult::Read) << report.Error;
  EXPECT_FALSE(report.Problems.empty());

  // Both parts wait for each other, so that a second thread runs one.
  std::mutex lock;
  std::vector<cpu_set_t> seen;
  std::atomic<int> started{0};
  ForEachPart(2, 2, [&](size_t) {
    started.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    cpu_set_t mine;
    CPU_ZERO(&mine);
    EXPECT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof mine, &mine), 0);
    const std::lock_guard<std::mutex> hold(lock);
    seen.push_back(mine);
  });
  ASSERT_EQ(started.load(), 2);
  for (const cpu_set_t& mine : seen) EXPECT_TRUE(CPU_EQUAL(&mine, &usable)) << CPU_COUNT(&mine) << " of " << CPU_COUNT(&usable) << " cores";
}

namespace {

// Islands of many faces, enough to be joined on several threads: groups (or
// objects) that come back under names of another case, faces before the
// first of them, faces without texture corners, and corners that name `vt`
// lines far back, which join islands late or make seams between containers.
std::string IslandsOfManyFaces(const char* keyword) {
  std::string out = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 1000u;
  };
  const char* const names[] = {"Part", "part", "Arm", "ISLAND", "Leg", "arm"};
  size_t vts = 0;
  for (int f = 0; f < 40000; ++f) {
    if (f > 300 && next() < 4) out += std::string(keyword) + " " + names[next() % 6] + "\n";
    if (next() < 3) {
      out += "f 1 2 3\n";
      continue;
    }
    std::string face = "f";
    for (int c = 0; c < 3; ++c) {
      const uint32_t pick = next();
      size_t k = 0;
      if (vts == 0 || pick < 600) {
        out += "vt " + std::to_string(next()) + " " + std::to_string(next()) + "\n";
        k = ++vts;
      } else if (pick < 995) {
        k = vts - next() % std::min<size_t>(vts, 30);
      } else {
        k = 1 + (size_t{next()} * 1000 + next()) % vts;
      }
      face += " " + std::to_string(c + 1) + "/" + std::to_string(k);
    }
    out += face + "\n";
  }
  return out;
}

}  // namespace

TEST(ChunkedRead, IslandsJoinedOnSeveralThreadsAreThoseOfOnePass) {
  for (const char* keyword : {"g", "o"}) {
    const std::string bytes = IslandsOfManyFaces(keyword);
    OBJFile doc;
    ASSERT_TRUE(doc.LoadFromBytes(bytes, PieceMode::Islands));
    ASSERT_GT(doc.GroupCount(), 20u) << "the fixture makes too few islands to tell";
    const std::vector<std::string> onePass = Read(bytes, PieceMode::Islands, kOnePass);
    // Two threads unpack the values in rounds, many of them far from their lines.
    for (const unsigned threads : {2u, 3u, 8u}) {
      EXPECT_EQ(FirstDifference(onePass, Read(bytes, PieceMode::Islands, 65536, threads)), "")
          << keyword << ", " << threads << " threads";
    }
  }
}
