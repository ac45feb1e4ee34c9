// Every corner's U and V of a document as bit patterns, group by group and
// face by face, so that exact values compare exactly and -0.0 differs from 0.0.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "document/objfile.h"

inline std::vector<uint64_t> UVBits(const OBJFile& doc) {
  std::vector<uint64_t> out;
  for (size_t g = 0; g < doc.GroupCount(); ++g) {
    for (size_t f = 0; f < doc.Group(g).FaceCount(); ++f) {
      const OBJFace face = doc.Group(g).Face(f);
      for (size_t i = 0; i < face.UVCount(); ++i) {
        out.push_back(std::bit_cast<uint64_t>(face.UV(i).U));
        out.push_back(std::bit_cast<uint64_t>(face.UV(i).V));
      }
    }
  }
  return out;
}
