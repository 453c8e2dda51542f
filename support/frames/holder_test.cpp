/*
 * Writes small holder files and checks what the reading functions return, including the state of
 * the output arguments after a failure. Outputs start from odd values such as 77, -7 or the
 * pointer 1, so one left untouched shows up. Heap faults exercise the paths that give up halfway,
 * and the holder-number forms run in a child whose zone directory decides which files they find.
 */
#include "support/frames/holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "testing/name_table_test.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// The result of one hold_profile call with the points copied out, so that a test need not free
// anything.
struct Profile {
  int result = -7;
  std::vector<float> xs, ys;
};

Profile read_profile(const std::string& path, float scale) {
  // Not a valid address; a failing call has to replace it with null before the heap_free calls
  // below.
  float* xs = reinterpret_cast<float*>(1);
  float* ys = reinterpret_cast<float*>(1);
  int count = -7;
  Profile p;
  p.result = hold_profile(path.c_str(), &xs, &ys, &count, scale);
  if (p.result == 1) {
    p.xs.assign(xs, xs + count);
    p.ys.assign(ys, ys + count);
  } else {
    EXPECT_EQ(xs, nullptr);
    EXPECT_EQ(ys, nullptr);
    EXPECT_EQ(count, 0);
  }
  platform::heap_free(xs);
  platform::heap_free(ys);
  return p;
}

TEST(HolderFile, SectionsTable) {
  testing::JobDir dir;
  const float none = -99999.0f;
  // One text goes through three searches that stop at different headers. After "#0", hold_pair
  // gives up while hold_has and hold_profile go on; "#-1" ends all three. With the scale of 10,
  // "#2 3.5" gives 35 and, for the missing value, -999990.
  struct Case {
    const char* text;
    int has, number;      // hold_has
    int pair;             // hold_pair, scale 10
    float a, b;
    int profile, count;   // hold_profile
  } cases[] = {
      {"#2 1.5 2.5", 1, 2, 1, 15, 25, 0, 0},
      {"#0\n#2 1 2\n", 1, 2, 0, none, none, 0, 0},
      {"#2\n", 1, 2, 1, none * 10, none * 10, 0, 0},
      {"#2 3.5\n", 1, 2, 1, 35, none * 10, 0, 0},
      {"#1 3\n5 3\n15 3\n15 43\n#2 12.5 40\n", 1, 1, 1, 125, 400, 1, 3},
      {"no header at all\n", 0, -1, 0, none, none, 0, 0},
      {"#3 x\n#-1 y\n#1 1\n0 0\n#2 1 1\n", 0, -1, 0, none, none, 0, 0},
      {"#5\n#1 1\n7 8\n", 1, 1, 0, none, none, 1, 1},
      {"#0 z\n#1 1\n7 8\n", 1, 1, 0, none, none, 1, 1},
      {"title # 2 7 8\r\n", 1, 2, 1, 70, 80, 0, 0},
      {"#1 3\n1 2\n3 4\nwords\n", 1, 1, 0, none, none, 0, 0},
      {"#1 3\n1 2\n3 4\n", 1, 1, 0, none, none, 0, 0},
      {"#1 0\n", 1, 1, 0, none, none, 0, 0},
      {"#1 -2\n1 1\n", 1, 1, 0, none, none, 0, 0},
      {"#1\n1 1\n", 1, 1, 0, none, none, 0, 0},
      {"#1 2\n1 1\n#2 4 5\n", 1, 1, 1, 40, 50, 0, 0},  // the header line is no point
  };
  for (const auto& c : cases) {
    dir.write("h.hld", c.text);
    const std::string path = dir.path("h.hld");
    // Must be overwritten even when nothing is found, by -1.
    int number = 77;
    EXPECT_EQ(hold_has(path.c_str(), &number), c.has) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    float a = 1, b = 1;
    EXPECT_EQ(hold_pair(path.c_str(), &a, &b, 10), c.pair) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    // The scale of 1 keeps the profile apart from the 10 used for the pair; only success and the
    // number of points are compared here.
    const Profile p = read_profile(path, 1);
    EXPECT_EQ(p.result, c.profile) << c.text;
    EXPECT_EQ(p.xs.size(), static_cast<std::size_t>(c.count)) << c.text;
  }
}

TEST(HolderFile, NoFileTouchesNothing) {
  // An empty name and a file that does not exist must look the same to the caller.
  for (const char* path : {"", "/nonexistent/dir/h.hld"}) {
    int number = 5;
    EXPECT_EQ(hold_has(path, &number), 0);
    EXPECT_EQ(number, -1);
    float a = 1, b = 1;
    EXPECT_EQ(hold_pair(path, &a, &b, 2), 0);
    EXPECT_EQ(a, -99999.0f);
    EXPECT_EQ(b, -99999.0f);
    EXPECT_EQ(read_profile(path, 1).result, 0);
    HoldPoint* points = reinterpret_cast<HoldPoint*>(1);
    int count = 3;
    EXPECT_EQ(hold_points(path, &points, &count, 1), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, 0);
  }
  int number = 5;
  // A null path is turned away before it reaches the stream.
  EXPECT_EQ(hold_has(nullptr, &number), 0);
  EXPECT_EQ(number, -1);
}

TEST(HolderFile, HeaderParsing) {
  testing::JobDir dir;
  // The first piece takes 99 of the 105 x characters; the "#" comes in the second piece after the
  // other 6 and still counts.
  const std::string long_line = std::string(105, 'x') + "#4 far\n";
  dir.write("h.hld", std::string("#1   3\n# 12x tail \n#-1 x\n#\t3\nno header\n#2 ab\xe9\xe9\n#9 abcdefgh\n") +
                         long_line);
  platform::Stream file;
  ASSERT_TRUE(file.open(dir.path("h.hld"), platform::OpenMode::read));
  // In file order, because the calls share one stream and each goes on where the last one stopped.
  // The row with size 4 cuts "abcdefgh" to "abc", leaving a place for the terminator.
  struct Want {
    int number;
    const char* text;
    int size;
  } wants[] = {
      {1, "3", 80}, {12, "x tail", 80}, {-1, "-1 x", 80}, {3, "3", 80},
      {2, "ab", 80}, {9, "abc", 4},    {4, "far", 80}, {-1, "", 80},
  };
  for (const auto& w : wants) {
    // Junk beforehand shows that the text is emptied at the end of the file, where the number is
    // -1 as for the "#-1" header.
    char text[80] = "junk";
    EXPECT_EQ(hold_section(&file, text, w.size), w.number);
    EXPECT_STREQ(text, w.text);
  }
  EXPECT_EQ(hold_section(nullptr, nullptr, 0), -2);
}

TEST(HolderFile, ProfileStartsAtTheOrigin) {
  testing::JobDir dir;
  struct Case {
    const char* text;
    float scale;
    std::vector<float> xs, ys;
  } cases[] = {
      {"#1 3\n5 3\n15 3\n15 43\n", 1, {0, 10, 10}, {0, 0, 40}},
      {"#1 3\n0.0005 0\n10 0\n10 5\n", 1, {0, 10, 10}, {0, 0, 5}},
      {"#1 2\n0 -0.0009\n1 1\n", 1, {0, 1}, {0, 1}},
      // The scale comes first: 0.0002 becomes 0.002, beyond the tolerance.
      {"#1 2\n0.0002 0\n1 1\n", 10, {0, 10 - 0.002f}, {0, 10}},
      {"#2 1 1\n#1 1\n3 4 extra\n", 2, {0}, {0}},
  };
  for (const auto& c : cases) {
    dir.write("p.hld", c.text);
    const Profile p = read_profile(dir.path("p.hld"), c.scale);
    ASSERT_EQ(p.result, 1) << c.text;
    ASSERT_EQ(p.xs.size(), c.xs.size()) << c.text;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      // Compared with a tolerance of a few units in the last place, since scaling and subtracting
      // floats may round.
      EXPECT_FLOAT_EQ(p.xs[i], c.xs[i]) << c.text << " x" << i;
      EXPECT_FLOAT_EQ(p.ys[i], c.ys[i]) << c.text << " y" << i;
    }
  }
  HoldPoint* points = nullptr;
  int count = 0;
  dir.write("p.hld", "#1 3\n5 3\n15 3\n15 43\n");
  ASSERT_EQ(hold_points(dir.path("p.hld").c_str(), &points, &count, 1), 1);
  ASSERT_EQ(count, 3);
  // 15 - 5 and 43 - 3: the points carry the same shift as the two arrays.
  EXPECT_EQ(points[2].x, 10);
  EXPECT_EQ(points[2].y, 40);
  platform::heap_free(points);
}

TEST(HolderFile, AllocationFailuresLeaveNothingBehind) {
  testing::JobDir dir;
  dir.write("p.hld", "#1 3\n5 3\n15 3\n15 43\n");
  const std::string path = dir.path("p.hld");
  // Fail the n-th allocation of the read: the y array, then the points.
  for (int fail_at : {1, 2, 3}) {
    // Counts the requests for platform memory: the x array is the first, the y array the second
    // and the array of points the third.
    int calls = 0;
    platform::set_heap_fault([&](std::size_t) { return ++calls == fail_at; });
    HoldPoint* points = reinterpret_cast<HoldPoint*>(1);
    int count = -1;
    EXPECT_EQ(hold_points(path.c_str(), &points, &count, 1), 0) << fail_at;
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, 0);
    // The fault holds a reference to calls, so it has to be removed before the variable goes out
    // of scope.
    platform::set_heap_fault({});
    // Nothing more may be requested once an allocation has failed.
    EXPECT_EQ(calls, fail_at);
  }
}

TEST(HolderFile, HolderNumberForms) {
  testing::JobDir dir, deep;
  dir.write("zone/outil5.hld", "#1 2\n1 1\n2 3\n#2 4 5\n");
  testing::expect_in_child(dir, [&] {
    const std::string zone = backslashed(dir.zone());
    EXPECT_EQ(std::string(hold_path(5, ".hld")), zone + "\\outil5.hld");
    // The number is not always used as it stands: 10007 gives outil7.1.
    EXPECT_EQ(std::string(hold_path(10007, ".x")), zone + "\\outil7.1.x");
    int number = 0;
    EXPECT_EQ(hold_has_n(5, &number), 1);
    EXPECT_EQ(number, 1);
    float a, b;
    EXPECT_EQ(hold_pair_n(5, &a, &b, 1), 1);
    // Section 2 comes after the points of section 1, so the search has to pass over their lines
    // first.
    EXPECT_EQ(a, 4);
    float* xs;
    float* ys;
    int count;
    EXPECT_EQ(hold_profile_n(5, &xs, &ys, &count, 1), 1);
    EXPECT_EQ(count, 2);
    platform::heap_free(xs);
    platform::heap_free(ys);
    HoldPoint* points;
    EXPECT_EQ(hold_points_n(5, &points, &count, 1), 1);
    // 3 - 1 = 2, the second point relative to the first.
    EXPECT_EQ(points[1].y, 2);
    platform::heap_free(points);
    // The zone has no file for holder 6.
    EXPECT_EQ(hold_has_n(6, &number), 0);
  });

  // A path that does not fit the 80-character buffer is refused.
  const std::string long_zone = "zone/" + std::string(80, 'd');
  // The file exists and holds a valid section 2, so the failures below come from the length of the
  // path and not from a missing file.
  deep.write(long_zone + "/outil5.hld", "#2 4 5\n");
  testing::expect_in_child(
      deep,
      [&] {
        float a = 0, b = 0;
        EXPECT_EQ(hold_pair_n(5, &a, &b, 1), 0);
        EXPECT_EQ(a, -99999.0f);
        int number = 0;
        EXPECT_EQ(hold_has_n(5, &number), 0);
        EXPECT_EQ(number, -1);
      },
      {{"KVLZONE", deep.path(long_zone)}});
}

}  // namespace
}  // namespace kvl::support
