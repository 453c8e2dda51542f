/*
 * Checks the length, copy, C-string and abbreviation helpers at their boundaries: empty, all
 * blank, exactly full and one character too long.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace kvl::platform {
namespace {

TEST(Text, TrimmedLengthDropsBlanksAndControlsOnly) {
  struct Case {
    std::string text;
    int expect;
  } cases[] = {
      {"", 0}, {"   ", 0}, {"ab  ", 2}, {"ab\t\r\n ", 2}, {std::string("ab\0\0", 4), 2},
      {"a b", 3}, {"\xe9  ", 1},  // a code above 127 is a character, not a blank
  };
  // Lengths are passed explicitly, so the NULs in a case count as trailing characters instead of
  // ending it.
  for (const auto& c : cases) EXPECT_EQ(trimmed_length(c.text.data(), static_cast<int>(c.text.size())), c.expect) << c.text;
}

TEST(Text, CopyPadsAndCuts) {
  char buf[5];
  EXPECT_EQ(copy(FText(buf), "ab"), 2);
  EXPECT_EQ(std::string(buf, 5), "ab   ");
  EXPECT_FALSE(copy_checked(FText(buf), "abcdefg"));
  EXPECT_EQ(std::string(buf, 5), "abcde");
}

// Both calls share `out`, so the second also shows that the terminator hides what is left of the
// longer first text.
TEST(Text, CStringTwinIsTrimmedCutAndTerminated) {
  char out[4];
  EXPECT_EQ(to_cstring(ftext("abcdef  "), out, sizeof out), 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(to_cstring(ftext("x   "), out, sizeof out), 1);
  EXPECT_STREQ(out, "x");
  EXPECT_EQ(cstring_view("ab\0cd", 5), "ab");
}

TEST(Text, Abbreviate80) {
  EXPECT_EQ(abbreviate80(std::string(80, 'a')), std::string(80, 'a'));
  EXPECT_EQ(abbreviate80(std::string(81, 'a')), std::string(80, 'a') + "...");
}

}  // namespace
}  // namespace kvl::platform
