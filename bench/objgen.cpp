/*
 * Builds an OBJ model as text, patch by patch, until the bytes produced reach the target. Random
 * makes the choices and Writer formats the lines into a buffer, which it passes to the sink in
 * large chunks. For each patch GenerateObj writes the points first and notes their numbers in
 * index grids, then writes the faces from those grids. The last column of the grids is kept for
 * the next patch, which may refer to it instead of writing points of its own. All draws advance
 * one shared state, so adding, dropping or moving a draw changes everything generated after it.
 */
#include "objgen.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The step is odd, so the state passes through all 2^64 values before it repeats, and a seed
    // of 0 works like any other.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Uniform in [lo, hi).
  double Between(double lo, double hi) {
    // The upper 53 bits fill a double exactly, and the factor 2^-53 brings them into [0, 1). A
    // draw with just the top bit set gives 0.5, so Between(-50, 50) returns 0.
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_;
};

// Keeps a reference to the sink, which must outlive the writer.
class Writer {
 public:
  Writer(const std::function<void(std::string_view)>& sink, uint32_t crlfEvery)
      : sink_(sink), crlfEvery_(crlfEvery) {
    // The buffer is emptied only at a line end, so it can run past kChunk by part of a line; the
    // spare room avoids a reallocation then.
    buf_.reserve(kChunk + 4096);
  }

  void Text(std::string_view s) { buf_.append(s); }
  void Char(char c) { buf_.push_back(c); }
  void Int(uint64_t n) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
    buf_.append(tmp, r.ptr);
  }
  // Fixed point with `decimals` digits after the point, like "%.*f".
  void Fixed(double x, int decimals) {
    // decimals must lie between 0 and 6, the range of this table.
    static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const int64_t scale = kScale[decimals];
    // Rounding comes before the split, so a carry reaches the whole part: 0.99996 with 4 decimals
    // becomes 10000 and prints 1.0000. The sign is written apart because the whole part of -0.05
    // is 0 and would lose it.
    int64_t m = std::llround(x * static_cast<double>(scale));
    if (m < 0) {
      Char('-');
      m = -m;
    }
    Int(static_cast<uint64_t>(m / scale));
    Char('.');
    char frac[8];
    int64_t f = m % scale;
    // Filled from the right so that leading zeros survive: a remainder of 5 with 2 decimals gives
    // "05".
    for (int i = decimals - 1; i >= 0; --i) {
      frac[i] = static_cast<char>('0' + f % 10);
      f /= 10;
    }
    buf_.append(frac, static_cast<size_t>(decimals));
  }
  void EndLine() {
    ++lines_;
    if (crlfEvery_ != 0 && lines_ % crlfEvery_ == 0) Char('\r');
    Char('\n');
    if (buf_.size() >= kChunk) Flush();
  }
  void Flush() {
    if (buf_.empty()) return;
    bytes_ += buf_.size();
    // The sink sees the buffer itself, which is cleared next, so it must use or copy the bytes
    // before it returns.
    sink_(buf_);
    buf_.clear();
  }
  // Includes what is still buffered, so the target is checked against the true size and not
  // against whole chunks.
  uint64_t Bytes() const { return bytes_ + buf_.size(); }
  uint64_t Lines() const { return lines_; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  const std::function<void(std::string_view)>& sink_;
  uint32_t crlfEvery_;
  std::string buf_;
  uint64_t bytes_ = 0;
  uint64_t lines_ = 0;
};

// One column of a patch's grid as the next patch sees it.
struct Column {
  std::vector<uint64_t> v, vt, vn;  // 1-based line numbers among their kind
};

}  // namespace

ObjGenStats GenerateObj(const ObjGenOptions& options,
                        const std::function<void(std::string_view)>& sink) {
  Random rng(options.seed);
  Writer out(sink, options.crlfEvery);
  ObjGenStats stats;

  out.Text("# Benchmark model written by skein-genobj, seed ");
  out.Int(options.seed);
  out.EndLine();
  out.Text("# Patches of quads and triangles, one group each.");
  out.EndLine();
  out.Text("mtllib bench.mtl");
  out.EndLine();
  out.Text("o bench");
  out.EndLine();

  uint64_t vCount = 0, vtCount = 0, vnCount = 0;
  Column prev;
  bool havePrev = false;
  // Index grids of the current patch, column-major: [i * (h + 1) + j].
  std::vector<uint64_t> vi, ti, ni;

  // Checked between patches, so the last patch is always complete. A target smaller than the
  // header lines gives a model without groups.
  while (out.Bytes() < options.targetBytes) {
    const bool stitched = havePrev && rng.Below(2) == 0;
    const bool seam = stitched && rng.Below(5) == 0;
    const uint32_t w = 3 + rng.Below(14);
    // A stitched patch must have as many rows as the column it joins: 9 stored vertices mean a
    // height of 8. Otherwise the height is 3 to 16 cells, like the width.
    const uint32_t h = stitched ? static_cast<uint32_t>(prev.v.size() - 1) : 3 + rng.Below(14);
    const uint32_t rows = h + 1;
    vi.assign(size_t(w + 1) * rows, 0);
    ti.assign(vi.size(), 0);
    ni.assign(vi.size(), 0);

    if (stats.groups % 64 == 0) {
      out.Text("# patch ");
      out.Int(stats.groups);
      out.EndLine();
    }

    // Vertices: a gently curved sheet somewhere in a 100-unit box.
    const double ox = rng.Between(-50, 50), oy = rng.Between(-50, 50),
                 oz = rng.Between(-50, 50);
    // One patch in three is flat and has a single normal for all its corners.
    const bool flat = rng.Below(3) == 0;
    const double step = rng.Between(0.05, 0.5), bend = flat ? 0.0 : rng.Between(-0.2, 0.2);
    for (uint32_t i = 0; i <= w; ++i) {
      for (uint32_t j = 0; j < rows; ++j) {
        const size_t k = size_t(i) * rows + j;
        // The shared column takes over the old numbers and writes no lines. Its normals come
        // along, which is why the normals loop starts at column 1 for a stitched patch.
        if (i == 0 && stitched) {
          vi[k] = prev.v[j];
          ni[k] = prev.vn[j];
          continue;
        }
        const double x = ox + step * i, y = oy + step * j;
        const double z = oz + bend * std::sin(0.7 * i) * std::cos(0.5 * j) + rng.Between(-0.01, 0.01);
        out.Text("v ");
        out.Fixed(x, 6);
        out.Char(' ');
        out.Fixed(y, 6);
        out.Char(' ');
        out.Fixed(z, 6);
        out.EndLine();
        // Incremented first because OBJ numbers start at 1; they run on through the whole file.
        vi[k] = ++vCount;
      }
    }

    // Texture coordinates: one island per patch inside the unit square.
    const double su = rng.Between(0.04, 0.2), sv = rng.Between(0.04, 0.2);
    // The offset leaves room for the island's size: with su at 0.2, ou stays below 0.8.
    const double ou = rng.Between(0.0, 1.0 - su), ov = rng.Between(0.0, 1.0 - sv);
    for (uint32_t i = 0; i <= w; ++i) {
      for (uint32_t j = 0; j < rows; ++j) {
        const size_t k = size_t(i) * rows + j;
        if (i == 0 && seam) {
          ti[k] = prev.vt[j];
          continue;
        }
        out.Text("vt ");
        out.Fixed(ou + su * i / w, 6);
        out.Char(' ');
        out.Fixed(ov + sv * j / h, 6);
        out.EndLine();
        ti[k] = ++vtCount;
      }
    }

    // Normals, one per new vertex (or one for a flat patch), with the four
    // decimals exporters favour.
    auto normal = [&](double nx, double ny) {
      out.Text("vn ");
      out.Fixed(nx, 4);
      out.Char(' ');
      out.Fixed(ny, 4);
      out.Char(' ');
      // The third component makes the length 1. With both inputs within 0.3 of zero the root is
      // taken of at least 0.82.
      out.Fixed(std::sqrt(1.0 - nx * nx - ny * ny), 4);
      out.EndLine();
      return ++vnCount;
    };
    const uint64_t flatNormal = flat ? normal(0.0, 0.0) : 0;
    for (uint32_t i = stitched ? 1 : 0; i <= w; ++i) {
      for (uint32_t j = 0; j < rows; ++j) {
        ni[size_t(i) * rows + j] = flat ? flatNormal : normal(rng.Between(-0.3, 0.3), rng.Between(-0.3, 0.3));
      }
    }

    out.Text("g part");
    out.Int(stats.groups);
    out.EndLine();
    out.Text("usemtl material");
    out.Int(rng.Below(24));
    out.EndLine();
    if (rng.Below(4) == 0) {
      out.Text("s 1");
      out.EndLine();
    }

    auto corner = [&](uint32_t i, uint32_t j) {
      const size_t k = size_t(i) * rows + j;
      out.Char(' ');
      out.Int(vi[k]);
      out.Char('/');
      out.Int(ti[k]);
      out.Char('/');
      out.Int(ni[k]);
      ++stats.corners;
    };
    // Nine cells in ten are split into two triangles, the rest are quads.
    for (uint32_t i = 0; i < w; ++i) {
      for (uint32_t j = 0; j < h; ++j) {
        // Both forms go round the cell in the same direction, so all faces of a patch have one
        // winding. The two triangles share the diagonal from (i, j) to (i + 1, j + 1) and add 6
        // corners, the quad adds 4.
        if (rng.Below(10) < 9) {
          out.Char('f');
          corner(i, j);
          corner(i + 1, j);
          corner(i + 1, j + 1);
          out.EndLine();
          out.Char('f');
          corner(i, j);
          corner(i + 1, j + 1);
          corner(i, j + 1);
          out.EndLine();
          stats.faces += 2;
        } else {
          out.Char('f');
          corner(i, j);
          corner(i + 1, j);
          corner(i + 1, j + 1);
          corner(i, j + 1);
          out.EndLine();
          stats.faces += 1;
        }
      }
    }

    // The grids are column-major, so their last rows entries are column w. They must be saved
    // before the next pass refills the grids.
    prev.v.assign(vi.end() - rows, vi.end());
    prev.vt.assign(ti.end() - rows, ti.end());
    prev.vn.assign(ni.end() - rows, ni.end());
    havePrev = true;
    ++stats.groups;
    if (seam) ++stats.seamGroups;
  }

  out.Flush();
  stats.bytes = out.Bytes();
  stats.lines = out.Lines();
  return stats;
}
