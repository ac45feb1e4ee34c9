// The common `vt` number forms: the 16-byte reading agrees with the
// byte-by-byte one, both give strtod's doubles, and the eight-byte form of
// a line gives back those doubles or says it cannot hold them.
#include "document/vtnumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The text followed by the zero padding every buffer has behind it.
struct Padded {
  // Sixteen zero bytes follow the text but lie past end(), so a 16-byte load that starts at or
  // before end() stays inside the buffer.
  explicit Padded(const std::string& text) : bytes(text + std::string(16, '\0')) {}
  const char* begin() const { return bytes.data(); }
  const char* end() const { return bytes.data() + bytes.size() - 16; }
  std::string bytes;
};

// The agreement is one-sided: the 16-byte form may refuse a text that the byte-by-byte form reads,
// but what it does read must match in digits, decimals, sign and end position, and then equal
// strtod's double.
void ExpectSameReading(const std::string& text) {
  const Padded b(text);
  const char* common = b.begin();
  const char* plain = b.begin();
  vtnumbers::PlainNumber c;
  vtnumbers::PlainNumber p;
  const bool plainRead = vtnumbers::ReadPlainNumber(plain, b.end(), p);
  // A refusal must leave the pointer where it was, so that another reading can start at the same
  // byte.
  if (!vtnumbers::ReadCommonNumber(common, b.end(), c)) {
    EXPECT_EQ(common, b.begin()) << "'" << text << "': moved though not read";
    return;
  }
  ASSERT_TRUE(plainRead) << "'" << text << "': read by the 16-byte form alone";
  EXPECT_EQ(c.digits, p.digits) << text;
  EXPECT_EQ(c.decimals, p.decimals) << text;
  EXPECT_EQ(c.negative, p.negative) << text;
  EXPECT_EQ(common - b.begin(), plain - b.begin()) << text;
  const double value = vtnumbers::ToDouble(c);
  const double expected = std::strtod(text.c_str(), nullptr);
  EXPECT_EQ(value, expected) << text;
  // -0.0 == 0.0 holds, so the comparison above would miss a lost sign in "-0.000000".
  EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
}

}  // namespace

TEST(VtNumbers, SixteenByteFormReadsAsByteByByte) {
  const std::string cases[] = {
      "0.710020 0.2", "0.710020\n", "0.710020\r\n", "0.710020\t1", "-0.5 ", "-0.000000 ", "1234567.1234567 ",
      "12345678.5 ", "1.12345678 ", "0.5", "-0.5", ".5 ", "5. ", "5 ", "+0.5 ", "--0.5 ", "0..5 ", "0.5x ",
      "0.5e3 ", "0.5/ ", "1.0.0 ", "- ", "-", "", "0.5\v ", "9999999.9999999 ", "00000000.5 ", "0.50000000 ",
      std::string("0.5\0 1", 6), "1.2,3 ",
  };
  for (const std::string& text : cases) ExpectSameReading(text);
  // A fixed seed gives the same 20000 texts on every run; lengths 0 to 19 fall on both sides of
  // the 16 bytes read at once.
  std::mt19937 random(7);
  const std::string alphabet = "0123456789.-+ \t\nx";
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const size_t length = random() % 20;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    ExpectSameReading(text);
  }
}

// Limits of one half: 134217727 is 2^27 - 1, the largest digits that fit, and one more is refused;
// 14 decimals fit and 15 do not.
TEST(VtNumbers, EightByteFormKeepsTheDoublesOrSaysItCannot) {
  const struct {
    const char* text;
    bool packed;
  } cases[] = {
      {"0.710020 0.213798\n", true},
      {"-0.000000 -1.5", true},
      {"0.5\n", true},  // V missing: 0
      {"\n", true},
      {"0.25 0.75 0.000000\n", true},  // a third number is read but not kept
      {"134217727 0.00000000000001", true},
      {"134217728 0", false},            // digits beyond 27 bits
      {"0 0.000000000000001", false},    // 15 decimals
      {"1e3 0", false},                  // not plain: the general reading
      {"0.5 0.5 x\n", false},
  };
  for (const auto& c : cases) {
    const Padded b(c.text);
    const uint64_t packed = vtnumbers::Pack(b.begin(), b.end());
    // Zero to start with, because "0.5\n" has no text for V and the packed form must give 0 there.
    double uv[3] = {0.0, 0.0, 0.0};
    const bool plain = vtnumbers::ReadPlainNumbers(b.begin(), b.end(), uv);
    if (!c.packed) {
      EXPECT_EQ(packed, vtnumbers::kNotPacked) << c.text;
      continue;
    }
    ASSERT_TRUE(plain) << c.text;
    ASSERT_NE(packed, vtnumbers::kNotPacked) << c.text;
    // U is in the low 32 bits and V in the high 32.
    const double u = vtnumbers::UnpackHalf(static_cast<uint32_t>(packed));
    const double v = vtnumbers::UnpackHalf(static_cast<uint32_t>(packed >> 32));
    EXPECT_EQ(u, uv[0]) << c.text;
    EXPECT_EQ(v, uv[1]) << c.text;
    EXPECT_EQ(std::signbit(u), std::signbit(uv[0])) << c.text;
    EXPECT_EQ(std::signbit(v), std::signbit(uv[1])) << c.text;
  }
}
