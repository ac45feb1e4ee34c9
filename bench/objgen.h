// Generator of large, realistic Wavefront OBJ files for the benchmarks.
//
// The model is a sequence of grid-like patches, one `g` group each: a patch's
// `v`, `vt` and `vn` lines come first, then its `g` and `usemtl` lines, then its
// faces as `f v/vt/vn` quads and triangles over the grid, so that neighbouring
// faces share vertices and texture coordinates. About half the patches are
// stitched to the one before them: they reuse its last column of vertices, and
// a few also reuse that column's texture coordinates (a seam whose `vt` lines
// belong to two groups). The output depends only on the options.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct ObjGenOptions {
  uint64_t targetBytes = 0;  // stop after the first patch that reaches it
  uint64_t seed = 1;
  // When not 0, every crlfEvery-th line ends in CR LF instead of LF.
  uint32_t crlfEvery = 0;
};

struct ObjGenStats {
  uint64_t bytes = 0;
  uint64_t lines = 0;
  uint64_t groups = 0;
  uint64_t faces = 0;
  uint64_t corners = 0;
  uint64_t seamGroups = 0;  // groups that reuse the previous group's `vt` lines
};

// Hands the file to sink in chunks of about a megabyte, in order.
ObjGenStats GenerateObj(const ObjGenOptions& options,
                        const std::function<void(std::string_view)>& sink);
