/*
 * Checks that a tool's safety height is taken from its item first and from the one-value file
 * second, and that a write updates both. Each test runs on the job its fixture binds, prepares the
 * item and the file with the helpers, calls lizsecu or eczsecu, then compares the stored texts
 * character by character. The captured console tells whether the file was read, since that read
 * prints a warning.
 */
#include "machining/toolfiles/zsecu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/units.h"
#include "support/info/outil.h"
#include "testing/capture.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using support::backslashed;

constexpr int kUnit = 11;

class SafetyHeight : public ::testing::Test {
 protected:
  // Item 41 of the tool as stored ("" when absent), and how many there are.
  std::string item(int tool, int* count = nullptr) const {
    if (count != nullptr) {
      *count = 0;
      // n is the place in the item list: it starts at 0 and jsuivant moves it to the next item 41,
      // until it comes back as 0 or less.
      for (int n = 0;;) {
        support::jsuivant(tool, n, 41);
        if (n <= 0) break;
        ++*count;
      }
    }
    char buf[40];
    int n = 0;
    support::jlitf(tool, n, 41, platform::FText(buf));
    // buf is not initialised, so it is used only when n says that an item was found.
    return n > 0 ? std::string(buf, 40) : std::string();
  }
  void put_item(int tool, const std::string& text) const {
    int n = 0;
    support::jecritc(tool, n, 41, text.c_str());
    ASSERT_GT(n, 0);
  }
  std::string zma(int tool) const { return bound.job.read(bound.job.zone_rel("outil" + std::to_string(tool) + ".zma")); }
  std::string zma_path(int tool) const { return backslashed(bound.job.zone()) + "\\outil" + std::to_string(tool) + ".zma"; }
  static std::string item_text(const std::string& value) {
    std::string s = value + "   outil.zma";
    // The suffix takes 12 characters, so value may have at most 28; " 12.5000000" has 11 and gets
    // 17 blanks.
    return s + std::string(40 - s.size(), ' ');
  }
  static std::string warning(const std::string& name) {
    return "    \n !!! attention vous utilisez outil.zma !!! " + name + "\n    \n";
  }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
  testing::ConsoleCapture console;
};

TEST_F(SafetyHeight, ItemFirstAndTheOldFileUntouched) {
  put_item(3, " 25.5   outil.zma");
  bound.job.write(bound.job.zone_rel("outil3.zma"), " 99.0\r\n");
  float z = 0.0f;
  int iconf = -1;
  lizsecu(kUnit, 3, z, iconf);
  EXPECT_EQ(iconf, 1);
  EXPECT_EQ(z, 25.5f);
  EXPECT_EQ(console.out_text, "");
  EXPECT_EQ(zma(3), " 99.0\r\n");
}

TEST_F(SafetyHeight, OldFileIsMovedIntoTheItemOnce) {
  bound.job.write(bound.job.zone_rel("outil3.zma"), "  12.5\r\n");
  float z = 0.0f;
  int iconf = -1;
  lizsecu(kUnit, 20003, z, iconf);  // a sub-numbered tool 3
  EXPECT_EQ(iconf, 1);
  EXPECT_EQ(z, 12.5f);
  EXPECT_EQ(console.out_text, warning(zma_path(3)));
  EXPECT_EQ(item(3), item_text(" 12.5000000"));
  // The move also rewrites the file: "  12.5" comes back in the form eczsecu writes.
  EXPECT_EQ(zma(3), " 12.5000000\r\n");
  EXPECT_FALSE(platform::unit_is_open(kUnit));

  console.out_text.clear();
  // With z and the console cleared, the second call proves that it reads the item and warns no
  // more.
  z = 0.0f;
  lizsecu(kUnit, 3, z, iconf);
  EXPECT_EQ(iconf, 1);
  EXPECT_EQ(z, 12.5f);
  EXPECT_EQ(console.out_text, "");
}

TEST_F(SafetyHeight, NothingFoundLeavesTheHeight) {
  struct Case {
    const char* what;
    const char* item;  // nullptr: none
    const char* zma;   // nullptr: none
  };
  // In the second case the file holds a good 4.0 that is not used: an item that is present but
  // unreadable still keeps the file from being read.
  const Case cases[] = {
      {"neither", nullptr, nullptr},
      {"item not a number", "abc   outil.zma", " 4.0\r\n"},
      {"file not a number", nullptr, "four\r\n"},
      {"empty file", nullptr, ""},
  };
  int tool = 100;
  for (const Case& c : cases) {
    // A new tool number for each case, 101 to 104, so that no case finds the item or file of an
    // earlier one.
    ++tool;
    if (c.item != nullptr) put_item(tool, c.item);
    if (c.zma != nullptr) bound.job.write(bound.job.zone_rel("outil" + std::to_string(tool) + ".zma"), c.zma);
    float z = 7.0f;
    int iconf = -1;
    lizsecu(kUnit, tool, z, iconf);
    EXPECT_EQ(iconf, 0) << c.what;
    EXPECT_EQ(z, 7.0f) << c.what;
    EXPECT_EQ(item(tool), c.item != nullptr ? item_text("abc") : "") << c.what;
    if (c.zma != nullptr) {
      EXPECT_EQ(zma(tool), c.zma) << c.what;
    }
  }
  // Only the file that did not read gave a warning.
  EXPECT_EQ(console.out_text, warning(zma_path(103)) + warning(zma_path(104)));
}

TEST_F(SafetyHeight, WrittenValuesReadBackExactly) {
  // Tools 30005 and 5 share one item. 0.0 must stay last, because the checks after the loop expect
  // its text.
  for (float v : {12.3456f, -0.001f, 1.0e-5f, 123456789.0f, -3.4e38f, 0.0f}) {
    int iconf = -1;
    eczsecu(30005, v, iconf);
    EXPECT_EQ(iconf, 1);
    float z = 1.0f;
    lizsecu(kUnit, 5, z, iconf);
    EXPECT_EQ(iconf, 1);
    EXPECT_EQ(z, v);
  }
  int count = 0;
  EXPECT_EQ(item(5, &count), item_text(" 0.00000000"));
  // Six writes leave one item, so each later write replaced the text in place.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(zma(5), " 0.00000000\r\n");
  EXPECT_EQ(console.out_text, "");
}

TEST_F(SafetyHeight, ItemIsStoredWhenTheOldFileCannotBeWritten) {
  // A directory under the file's name makes opening the file fail.
  bound.job.mkdir(bound.job.zone_rel("outil6.zma"));
  int iconf = -1;
  eczsecu(6, 40.0f, iconf);
  EXPECT_EQ(iconf, 1);
  EXPECT_EQ(item(6), item_text(" 40.0000000"));
  EXPECT_FALSE(platform::unit_is_open(3));
}

}  // namespace
}  // namespace kvl::machining
