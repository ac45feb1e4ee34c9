// Bounds on the pictures we decode, so that a forged header cannot make the
// codec claim the memory or the disk.
#pragma once

#include <cstdint>

inline constexpr int64_t kMaxImageSide = 16384;                         // pixels
inline constexpr int64_t kMaxImagePixels = kMaxImageSide * kMaxImageSide;  // 268 M
// The codec keeps 16 bits per channel, four channels: 2 GiB at the largest
// size. Some coders hold a whole frame of their own besides (the bitmap
// writer: up to 4 bytes a pixel, 1 GiB), so the limit leaves room for that
// and more: every size we accept can be written in every format.
inline constexpr int64_t kCodecMemoryLimit = int64_t{4} << 30;  // bytes
// Uncompressed pixel data of the largest picture at 16 bits per channel, plus
// room for headers and tags: no legitimate file we accept is bigger.
inline constexpr int64_t kMaxImageFileBytes = kMaxImagePixels * 8 + (int64_t{64} << 20);

bool ImageSizeAccepted(int64_t width, int64_t height);

// Starts the codec library and sets its resource limits; once per process,
// safe to call from any thread.
void EnsureImageCodecs();
