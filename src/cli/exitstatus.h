// The tool's exit statuses; scripts depend on these numbers.
#pragma once

enum ExitStatus : int {
  kExitOk = 0,
  kExitUsage = 1,
  kExitCannotRead = 2,  // a file cannot be opened or is refused as binary
  kExitNotSimilar = 3,  // --infuse: the two models do not match
  kExitCannotWrite = 4,
  kExitRefused = 5,  // an edit was refused: its result would not be finite
};
