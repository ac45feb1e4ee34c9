// The reader's eight-bytes-at-a-time corner reading takes a corner exactly
// as the field-by-field reading does, or leaves it to that reading.
#include "document/facecorners.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Read {
  bool taken = true;
  int64_t vertex = 0;
  int64_t texture = 0;
  size_t used = 0;  // bytes up to where the corner ended
};

// The word at the start of line, as the reader has it: the line end behind
// it and the buffer readable 16 bytes further.
Read ReadWith(bool common, const std::string& line) {
  std::string buffer = line + "\n" + std::string(16, '\0');
  const char* p = buffer.data();
  const char* end = buffer.data() + line.size();
  Read r;
  if (common) {
    r.taken = facecorners::ReadCommonCorner(p, end, r.vertex, r.texture);
  } else {
    facecorners::ReadCorner(p, end, r.vertex, r.texture);
  }
  r.used = static_cast<size_t>(p - buffer.data());
  return r;
}

}  // namespace

TEST(FaceCorners, CommonReadingAgreesWithTheFieldByFieldOne) {
  const struct {
    const char* text;
    bool common;  // whether the common reading takes it
  } cases[] = {
      {"7", true},           {"7/3", true},          {"7/3/5", true},        {"7//5", true},
      {"1234567/7654321/1", true},                   {"0/0/0", true},        {"007/010", true},
      {"7/", true},          {"7/ 8/8", true},       {"7/3/5 9/9/9", true},  {"7/3/5\t9", true},
      {"7/3/abc", true},     {"7/3/5/6", true},      {"7//", true},          {"7/3/-5", true},
      {"12345678/1", false}, {"1/12345678", false},  {"-7/3", false},        {"7/-3", false},
      {"/3", false},         {"7x/3", false},        {"7/3x", false},        {"7.5/3", false},
      {"7/3.9/1", false},    {"+7/3", false},        {"7/+3", false},        {"1e2/3", false},
      {"123456789012345678901/2", false},            {"7/3\v/5 8", false},    {"7\f", false},
  };
  for (const auto& c : cases) {
    const Read common = ReadWith(true, c.text);
    const Read general = ReadWith(false, c.text);
    EXPECT_EQ(common.taken, c.common) << c.text;
    if (!common.taken) continue;
    EXPECT_EQ(common.vertex, general.vertex) << c.text;
    EXPECT_EQ(common.texture, general.texture) << c.text;
    EXPECT_EQ(common.used, general.used) << c.text;
  }
}

// Fields of every length around the eight bytes read at once, and normals
// that end on every byte of a block.
TEST(FaceCorners, EveryFieldLength) {
  for (size_t digits = 1; digits <= 9; ++digits) {
    for (size_t normal = 1; normal <= 17; ++normal) {
      const std::string field = std::string(digits - 1, '9') + "7";
      const std::string corner = field + "/" + field + "/" + std::string(normal, '3') + " " + field;
      const Read common = ReadWith(true, corner);
      const Read general = ReadWith(false, corner);
      EXPECT_EQ(common.taken, digits < 8) << corner;
      if (!common.taken) continue;
      EXPECT_EQ(common.vertex, general.vertex) << corner;
      EXPECT_EQ(common.texture, general.texture) << corner;
      EXPECT_EQ(common.used, general.used) << corner;
    }
  }
}
