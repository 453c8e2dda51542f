/*
 * Holds the float scanner to the C library and the other readers to fixed tables. Each float text
 * goes through both sscanf and scan_float, and success, characters taken and the resulting bits
 * must agree. scan_floats and scan_int are checked for where they stop and what they leave
 * unwritten, and read_line_piece runs on a real file in a JobDir.
 */
#include "support/core/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// The C run-time's own reading of one "%f": the reference that the scanner
// must follow (the tests run in the C locale).
struct Reference {
  bool ok;
  float value;
  std::size_t taken;
};
Reference c_scanf_float(const std::string& text) {
  float v = 0;
  int n = 0;
  // "%n" stores the characters consumed but is not counted in the result, so r == 1 means that the
  // float was read.
  const int r = std::sscanf(text.c_str(), "%f%n", &v, &n);
  return {r == 1, v, static_cast<std::size_t>(n)};
}

TEST(ScanFloat, FollowsTheCRunTime) {
  const char* texts[] = {
      "1",       " 2.5",     "\t-3.25e2 x", "+4",     "-0",       ".5",        "5.",
      "1e5",     "1E-3",     "100ergs",     "1e+",    "1e-x",     "1.5.2",     "0.1",
      "123456789012345678901234567890",     "1e50",   "-1e50",    "1e-50",     "1e400",
      "0.000000000000000000000000000000000000000000000000001", "inf", "-Infinity", "nan",
      "0x10",    "0x1.8p1",  "0x.8",        "0xg",    "0x.", "infin", "infx",    "  \n 7",   "",          " ",
      ".",       "-",        "+-1",         "e5",     "abc",      "- 1",       "1,5",
      "3.40282347e38", "3.40282357e38", "1.17549435e-38", "1e-45", "7e-46",
  };
  for (const char* text : texts) {
    const Reference want = c_scanf_float(text);
    std::size_t pos = 0;
    // No text in the table reads as -7, so finding it afterwards proves that a failed scan wrote
    // nothing.
    float got = -7;
    const bool ok = scan_float(text, pos, got);
    ASSERT_EQ(ok, want.ok) << "'" << text << "'";
    if (!ok) {
      EXPECT_EQ(pos, 0u) << text;
      EXPECT_EQ(got, -7) << text;
      continue;
    }
    EXPECT_EQ(pos, want.taken) << "'" << text << "'";
    // NaN is compared by kind only; its sign and payload bits may differ.
    if (std::isnan(want.value)) {
      EXPECT_TRUE(std::isnan(got)) << text;
    } else {
      // Comparing bytes tells -0 from 0, which == would treat as equal.
      EXPECT_EQ(std::memcmp(&got, &want.value, sizeof got), 0)
          << "'" << text << "' gives " << got << ", expected " << want.value;
    }
  }
}

TEST(ScanFloat, SeveralInARow) {
  float v[4] = {-1, -1, -1, -1};
  EXPECT_EQ(scan_floats("  1 2\t3  4 5\r\n", v, 4), 4);
  EXPECT_EQ(v[3], 4);
  float w[4] = {-1, -1, -1, -1};
  EXPECT_EQ(scan_floats("1 2 three 4", w, 4), 2);
  EXPECT_EQ(w[1], 2);
  EXPECT_EQ(w[2], -1);  // not read, not written
  // No white space is needed between numbers: the minus ends the first and starts the second.
  EXPECT_EQ(scan_floats("1.5-2.5", w, 2), 2);
  EXPECT_EQ(w[1], -2.5f);
}

TEST(ScanInt, SignsSpacesAndSaturation) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    std::size_t taken;
  } cases[] = {
      {"3", true, 3, 1},           {"  -12x", true, -12, 5},       {"+7", true, 7, 2},
      {"1.5", true, 1, 1},         {"x", false, 0, 0},             {"", false, 0, 0},
      {"- 1", false, 0, 0},        {"99999999999", true, 2147483647, 11},
      {"-99999999999", true, -2147483647 - 1, 12},
  };
  // Rows that fail expect 0 for value and taken, which are the starting values left alone.
  for (const auto& c : cases) {
    std::size_t pos = 0;
    int v = 0;
    EXPECT_EQ(scan_int(c.text, pos, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(pos, c.taken) << c.text;
  }
}

TEST(ReadLinePiece, TakesPiecesOfTheBufferSize) {
  testing::JobDir dir;
  // The explicit length 3 keeps the NUL and what follows it; a plain literal would end at the NUL.
  dir.write("f.txt", std::string("abcdefgh\r\nxy\n\nlast") + std::string("\0z\n", 3) + "tail");
  platform::Stream in;
  ASSERT_TRUE(in.open(dir.path("f.txt"), platform::OpenMode::read));
  std::string piece;
  std::vector<std::string> got;
  while (read_line_piece(in, piece, 5)) got.push_back(piece);
  // Size 5 allows 4 characters a piece. "last" fills one exactly, so the next piece starts at the
  // NUL and is cut to "", and "tail" ends at the end of file without a line feed.
  const std::vector<std::string> want = {"abcd", "efgh", "\r\n", "xy\n", "\n", "last", "", "tail"};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace kvl::support
