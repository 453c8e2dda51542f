/*
 * Checks the name builders on whole buffers, padding included, because callers receive
 * blank-padded text without a terminator. Good numbers are tried at both ends of their ranges, bad
 * ones just outside, and a short buffer must fail in the same way as a bad number. The last test
 * covers the path helpers, which work on ordinary strings.
 */
#include "programs/workfiles/names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/status.h"

namespace kvl::workfiles {
namespace {

// The buffer as the builders leave it, with its padding.
std::string padded(std::string name) {
  // Adds blanks up to the buffer's length, so the comparison also covers the characters after the
  // name.
  name.resize(kNameLength, ' ');
  return name;
}

TEST(WorkFileNames, NumbersWithoutLeadingZeros) {
  struct Case {
    int level, zone;
    std::string pm;
  };
  const Case cases[] = {
      {5, 3, "pm5.3"},    {12, 10, "pm12.10"}, {105, 7, "pm105.7"},
      {1, 0, "pm1.0"},    {9, 9, "pm9.9"},     {10, 99, "pm10.99"}, {999, 99, "pm999.99"},
  };
  for (const Case& c : cases) {
    char name[kNameLength];
    EXPECT_EQ(nompm(c.level, c.zone, platform::FText(name)), platform::kOk) << c.pm;
    EXPECT_EQ(std::string(name, kNameLength), padded(c.pm));
  }
  // One number serves both builders, since levels from 1 to 999 are valid zone groups too.
  struct One {
    int number;
    std::string niv, zone;
  };
  const One ones[] = {{7, "niv7.tmp", "zone7.tmp"},
                      {99, "niv99.tmp", "zone99.tmp"},
                      {123, "niv123.tmp", "zone123.tmp"},
                      {999, "niv999.tmp", "zone999.tmp"}};
  for (const One& o : ones) {
    char niv[kNameLength], zone[kNameLength];
    EXPECT_EQ(nomniv(o.number, platform::FText(niv)), platform::kOk);
    EXPECT_EQ(nomzone(o.number, platform::FText(zone)), platform::kOk);
    EXPECT_EQ(std::string(niv, kNameLength), padded(o.niv));
    EXPECT_EQ(std::string(zone, kNameLength), padded(o.zone));
  }
  // Group 0 has a name, while level 0 is refused.
  char zone0[kNameLength];
  EXPECT_EQ(nomzone(0, platform::FText(zone0)), platform::kOk);
  EXPECT_EQ(std::string(zone0, kNameLength), padded("zone0.tmp"));
}

TEST(WorkFileNames, NumbersOutOfRangeGiveNoName) {
  const std::string blank(kNameLength, ' ');
  struct Pm {
    int level, zone;
  };
  // Steps just past each limit, one number at a time: level 0 and 1000, zone -1 and 100.
  for (const Pm p : {Pm{0, 1}, Pm{1000, 1}, Pm{-5, 3}, Pm{1, -1}, Pm{1, 100}, Pm{2147483647, 0}}) {
    // Starts with an old name, so a builder that fails without blanking the buffer is caught.
    char name[kNameLength] = "pm1.1 left over";
    EXPECT_EQ(nompm(p.level, p.zone, platform::FText(name)), platform::kWrongUse) << p.level << "," << p.zone;
    EXPECT_EQ(std::string(name, kNameLength), blank);
  }
  for (const int level : {0, 1000, -1}) {
    char name[kNameLength];
    EXPECT_EQ(nomniv(level, platform::FText(name)), platform::kWrongUse) << level;
    EXPECT_EQ(std::string(name, kNameLength), blank);
  }
  for (const int group : {-1, 1000}) {
    char name[kNameLength];
    EXPECT_EQ(nomzone(group, platform::FText(name)), platform::kWrongUse) << group;
    EXPECT_EQ(std::string(name, kNameLength), blank);
  }
}

TEST(WorkFileNames, BufferTooShortGivesNoName) {
  // One character short: "pm999.99" needs 8, so the numbers are valid and only the copy can fail.
  char name[7];
  EXPECT_EQ(nompm(999, 99, platform::FText(name)), platform::kWrongUse);
  EXPECT_EQ(std::string(name, 7), std::string(7, ' '));
}

TEST(WorkFileNames, PathsAndBaseNames) {
  EXPECT_EQ(tmp_path("pm1.1"), "$TMP/pm1.1");
  EXPECT_EQ(base_name("$TMP/optimiz.tmp"), "optimiz.tmp");
  // Both separators count, and the cut is at the last one, so the inner directory goes as well.
  EXPECT_EQ(base_name("$TMP\\sub\\pm5.3"), "pm5.3");
  EXPECT_EQ(base_name("level.tmp"), "level.tmp");
}

}  // namespace
}  // namespace kvl::workfiles
