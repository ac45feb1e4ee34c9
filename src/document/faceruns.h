// Runs of faces that follow each other in the file: their corners lie side
// by side, so a run's corners are one stretch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace faceruns {

// The end of the run of faces that follow each other in the file from face
// on, in a list [face, end) in file order: all of them where the last is as
// far from the first as their count says, without reading those between.
inline const uint32_t* RunEnd(const uint32_t* face, const uint32_t* end) {
  if (static_cast<size_t>(end[-1] - *face) == static_cast<size_t>(end - face - 1)) return end;
  const uint32_t* runEnd = face + 1;
  while (runEnd != end && *runEnd == runEnd[-1] + 1) ++runEnd;
  return runEnd;
}

}  // namespace faceruns
