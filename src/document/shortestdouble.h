// The shortest decimal text of a double: the one std::to_chars writes when
// given no format, found directly for the common values.
#pragma once

#include <cstddef>

// Writes at out the text std::to_chars(out, out + kMaxShortest, value)
// writes (the fewest characters that read back as value; fixed or
// scientific, whichever is shorter, fixed on a tie) and returns one past
// its last character. Values of up to 15 significant digits between 1e-7
// and 1e15 are written without std::to_chars, about twice as fast.
inline constexpr size_t kMaxShortest = 32;
char* FormatShortest(char* out, double value);
