// The surface selection: its preset entries, surf.cnf read line by line,
// and the first entry that decides.
#include "programs/flatlevel/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/job_dir.h"

namespace kvl::flatlevel {
namespace {

TEST(Selection, TheFileAddsOneNumberALineAfterThePresetNine) {
  const testing::JobDir dir;
  struct Case {
    const char* what;
    const char* text;
    std::vector<int> added;
  };
  // A comma ends a number just as a blank does, so "-15, 16" gives -15, and the blanks before 17
  // are passed over.
  const std::vector<Case> cases = {
      {"the rest of a line is not read; blank lines are passed over", "12 13 14\r\n\r\n-15, 16\n  17\r\n", {12, -15, 17}},
      {"a line that is not an integer ends the reading", "12\r\n3.5\r\n14\r\n", {12}},
      {"an empty file adds nothing", "", {}},
  };
  for (const Case& c : cases) {
    dir.write("surf.cnf", c.text);
    const SurfaceSelection s = read_selection(dir.path("surf.cnf"));
    std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(s.entries(), expected) << c.what;
  }
  EXPECT_EQ(read_selection(dir.path("missing.cnf")).count(), kSelectionPreset);
}

TEST(Selection, AtMost999EntriesAreKept) {
  const testing::JobDir dir;
  std::string text;
  for (int i = 0; i < 1200; ++i) text += std::to_string(10 + i) + "\r\n";
  dir.write("surf.cnf", text);
  const SurfaceSelection s = read_selection(dir.path("surf.cnf"));
  EXPECT_EQ(s.count(), kSelectionSize);
  // The nine preset entries leave room for 990 of the 1200 lines, so the last number kept is the
  // one written at i = 989, which is 999.
  EXPECT_EQ(s.entries().back(), 10 + 989);
}

TEST(Selection, TheFirstEntryOfTheNumberDecides) {
  SurfaceSelection s;
  // 12 and 13 are entered with both signs in opposite order, so each result shows which entry came
  // first. The lookup of 14 walks the whole list and so also takes the absolute value of the most
  // negative int.
  for (int n : {-12, 12, 13, -13, -2147483647 - 1}) s.add(n);
  EXPECT_EQ(s.sign(12), -1);
  EXPECT_EQ(s.sign(13), 1);
  EXPECT_EQ(s.sign(14), 0);
  EXPECT_EQ(s.sign(5), 1);  // the preset entries
}

}  // namespace
}  // namespace kvl::flatlevel
