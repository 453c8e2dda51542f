/*
 * Checks the level builders on plain arrays, and dniveau inside a job directory that holds a zone
 * file. The helpers uniform and zoned expect success and trim the array to the count, so the
 * tables can state whole lists. The capacity test calls uniform_levels directly, because it needs
 * the false result and the slot past the end.
 */
#include "programs/bandsweep/levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/units.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"

namespace kvl::bandsweep {
namespace {

std::vector<float> uniform(float top, float bottom, float step, int capacity = kLevelCapacity) {
  std::vector<float> levels(static_cast<std::size_t>(capacity));
  // A builder that left the count alone would make the resize below ask for a huge size and throw.
  int count = -1;
  EXPECT_TRUE(uniform_levels(top, bottom, step, count, levels.data(), capacity));
  levels.resize(static_cast<std::size_t>(count));
  return levels;
}

TEST(BandsweepLevels, UniformSteps) {
  struct Case {
    float top, bottom, step;
    std::vector<float> want;
  };
  // Lists are compared exactly, which small whole numbers allow in single precision. With step 30
  // the trip count int(40.1 / 30) is 1, so 10 is listed and the bottom appended.
  const Case cases[] = {
      {10, 0, 1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {10, 0, 3, {10, 7, 4, 0}},    // the last level, 1.0 above, moves down
      {10, 0, 4, {10, 6, 2, 0}},    // 2.0 above: the bottom is added
      {10, 0, 0, {10, 0}},          // no step: top - bottom
      {10, 0, -2, {10, 0}},
      {5, 5, 0, {5}},               // top equal to bottom: the one level, at the bottom
      {5, 5, 1, {5}},
      {4, 5, 0, {5}},               // top below bottom
      {10, 0, 30, {10, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(uniform(c.top, c.bottom, c.step), c.want) << c.top << " " << c.bottom << " " << c.step;
}

TEST(BandsweepLevels, LevelsNeverGoBelowTheBottomAndRepeatTheSubtraction) {
  const std::vector<float> levels = uniform(7.3f, 1.1f, 0.7f);
  float z = 7.3f;
  // Subtracts in the same order as the builder, so equality can be exact; top - i * step could
  // round differently. The last level is left out because the bottom rule sets it.
  for (std::size_t i = 0; i + 1 < levels.size(); ++i, z -= 0.7f) EXPECT_EQ(levels[i], z) << i;
  EXPECT_EQ(levels.back(), 1.1f);
  for (float l : levels) EXPECT_GE(l, 1.1f);
}

TEST(BandsweepLevels, CapacityIsReportedNotPassed) {
  std::vector<float> levels(5, -1.0f);
  levels.push_back(-7.0f);  // a guard past the list
  int count = 0;
  // Step 1 needs eleven levels; the sixth is refused, with the count at 5 and the guard untouched.
  EXPECT_FALSE(uniform_levels(10, 0, 1, count, levels.data(), 5));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(levels[5], -7.0f);
  EXPECT_TRUE(uniform_levels(10, 0, 2.5f, count, levels.data(), 5));  // 10 7.5 5 2.5 0
  EXPECT_FALSE(uniform_levels(10, 0, 3.0f, count, levels.data(), 3));  // the bottom rule's level too
}

std::vector<float> zoned(float top, float bottom, const std::vector<LevelZone>& zones, float gap = 0.1f) {
  std::vector<float> levels(100);
  int count = -1;
  EXPECT_TRUE(zone_levels(top, bottom, zones, gap, count, levels.data(), 100));
  levels.resize(static_cast<std::size_t>(count));
  return levels;
}

TEST(BandsweepLevels, ZoneLines) {
  struct Case {
    const char* name;
    float top, bottom;
    std::vector<LevelZone> zones;
    std::vector<float> want;
  };
  // In the two zones case the first zone ends at 6, so the second's own 6 is not below the current
  // level and adds nothing; 3 and 0 follow.
  const Case cases[] = {
      {"zone from the top", 10, 0, {{10, 6, 2}}, {10, 8, 6}},
      {"zone above the top: the top first", 10, 0, {{12, 6, 2}}, {10, 8, 6}},
      {"zone below the top", 10, 0, {{8, 6, 1}}, {8, 7, 6}},
      {"no step: z1 - z2", 10, 0, {{10, 4, 0}}, {10, 4}},
      {"flat zone: step 1", 10, 0, {{7, 7, 0}}, {7}},
      {"inverted zone: no loop", 10, 0, {{4, 8, 0}}, {8}},
      {"levels never below the bottom", 10, 5, {{10, 2, 3}}, {10, 7, 5}},
      {"two zones", 10, 0, {{10, 6, 2}, {6, 0, 3}}, {10, 8, 6, 3, 0}},
      // The second zone's bottom 6.05 is closer than the gap 0.1 to 6: no
      // level of its own.
      {"gap rule", 10, 0, {{10, 6, 2}, {6.05f, 6.05f, 1}}, {10, 8, 6}},
      {"gap rule on the loop", 10, 0, {{10, 9.95f, 0.01f}}, {10}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = zoned(c.top, c.bottom, c.zones);
    // A size mismatch ends the test here, before the loop could index past the wanted list.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-4f) << c.name << " " << i;
  }
}

TEST(BandsweepLevels, DniveauReadsTheToolsZoneFileScaled) {
  const testing::TraceJob job;
  // Tool 4's zone file; the zone information file's scale is absent: 1.
  job.write(job.zone_rel("outil4.niv"), "10 6 2\r\n\r\n6, 0, 3\r\n");
  const auto r = job.run([] {
    float levels[kLevelCapacity];
    int count = 0;
    const bool ok = dniveau(10.0f, 0.0f, 5.0f, count, levels, 4, 20, 0.1f);
    // The zones give 10, 8, 6, 3, 0, where the uniform step 5 would give 10, 5, 0.
    const bool zones = count == 5 && levels[0] == 10.0f && levels[3] == 3.0f && levels[4] == 0.0f;
    // Another tool has no zone file: the uniform step.
    const bool ok5 = dniveau(10.0f, 0.0f, 5.0f, count, levels, 5, 20, 0.1f);
    const bool uniform = count == 3 && levels[1] == 5.0f;
    return ok && zones && ok5 && uniform && !platform::unit_is_open(20) ? 0 : 3;
  });
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The second line lacks its step, so the run stops instead of going on with the first zone
  // alone.
  job.write(job.zone_rel("outil4.niv"), "10 6 2\r\n6 0\r\n");
  testing::expect_run_stop(job, [] {
    float levels[kLevelCapacity];
    int count = 0;
    (void)dniveau(10.0f, 0.0f, 5.0f, count, levels, 4, 20, 0.1f);
  }, "outil4.niv: record 2 cannot be read");
}

}  // namespace
}  // namespace kvl::bandsweep
