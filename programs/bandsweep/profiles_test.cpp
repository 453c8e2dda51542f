/*
 * Checks the clipping on small hand-computed sections, the reading of a profile file written into
 * the job's $TMP, and two conversions of tool parameters. The clipping cases reach clip_profile
 * through clip(), so they need neither a file nor the point store, and text() shows the points
 * obtained when a case differs. The file test loads into the same Profiles again and again, which
 * works because load_profiles resets it first.
 */
#include "programs/bandsweep/profiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/bandsweep/run.h"
#include "programs/bandsweep/sweep.h"
#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::bandsweep {
namespace {

using Pts = std::vector<ProfilePoint>;
constexpr float M = kMarkerZ;

Pts clip(const Pts& in, float lower, float upper, bool alternative) {
  Pts out;
  clip_profile(in.data(), static_cast<int>(in.size()), lower, upper, alternative, out);
  return out;
}

// The comparison is exact, so wanted values that are not round are written as float quotients like
// those crossing_y forms; reordering its arithmetic can fail a case by the last bit.
bool same(const Pts& a, const Pts& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

std::string text(const Pts& p) {
  std::string s;
  for (const auto& q : p) s += "(" + std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z) + ")";
  return s;
}

// In the case that leaves and comes back, z 3 to 5 meets 4 halfway at y 0.5, the marker takes y 1
// from the first point left out, and z 6 to 3 meets 4 at t = 2/3, so y is 2 + 2/3. In the section
// case the crossings and the marker take x 7 from the first point, while the last point keeps its
// own 8.
TEST(BandsweepClip, OrdinaryAndAlternativeClipping) {
  struct Case {
    const char* name;
    Pts in;
    bool alternative;
    Pts want;
  };
  // The band 2 <= z <= 4 on sections at x = 5.
  const Case cases[] = {
      {"all inside", {{5, 0, 2}, {5, 1, 3}, {5, 2, 4}}, false, {{5, 0, 2}, {5, 1, 3}, {5, 2, 4}}},
      {"all outside", {{5, 0, 1}, {5, 1, 0}, {5, 2, 1.5f}}, false, {}},
      {"below then above: the crossings only", {{5, 0, 1}, {5, 1, 5}}, false, {{5, 0.25f, 2}, {5, 0.75f, 4}}},
      {"leaves and comes back: crossings and one marker",
       {{5, 0, 3}, {5, 1, 5}, {5, 2, 6}, {5, 3, 3}},
       false,
       {{5, 0, 3}, {5, 0.5f, 4}, {5, 1, M}, {5, 2 + 2.0f / 3.0f, 4}, {5, 3, 3}}},
      {"the same, alternative", {{5, 0, 3}, {5, 1, 5}, {5, 2, 6}, {5, 3, 3}}, true, {{5, 0, 3}, {5, 1, M}, {5, 3, 3}}},
      {"no marker at either end", {{5, 0, 6}, {5, 1, 3}, {5, 2, 1}}, true, {{5, 1, 3}}},
      {"enters from above", {{5, 0, 6}, {5, 1, 3}}, false, {{5, 0 + 2.0f / 3.0f, 4}, {5, 1, 3}}},
      {"through the whole band", {{5, 0, 5}, {5, 3, 1}}, false, {{5, 0.75f, 4}, {5, 2.25f, 2}}},
      {"an end on the bound is not doubled", {{5, 0, 4}, {5, 1, 6}}, false, {{5, 0, 4}}},
      {"points above 90000 are no cutting points", {{5, 0, 3}, {5, 1, 95000}, {5, 2, 3}}, false, {{5, 0, 3}, {5, 1, M}, {5, 2, 3}}},
      {"the section's x", {{7, 0, 3}, {7.5f, 1, 9}, {8, 2, 3}}, false, {{7, 0, 3}, {7, 1.0f / 6.0f, 4}, {7, 1, M}, {7, 1.0f + (4.0f - 9.0f) / (3.0f - 9.0f), 4}, {8, 2, 3}}},
  };
  for (const Case& c : cases) {
    const Pts got = clip(c.in, 2.0f, 4.0f, c.alternative);
    EXPECT_TRUE(same(got, c.want)) << c.name << ": " << text(got);
  }
}

TEST(BandsweepProfiles, LayoutOfTheProfileFile) {
  testing::BoundTraceJob b;
  // Header (h1, h2); two profiles, the separator x >= 99990; a point above
  // 90000 is kept but not counted in the Z range.
  const std::string bytes = testing::framed_file({{1.5f, 7.0f},
                                                  {0.0f, 0.0f, 3.0f},
                                                  {0.0f, 1.0f, 95000.0f},
                                                  {99990.0f, 0.0f, 0.0f},
                                                  {99999.0f, 99999.0f, 99999.0f},
                                                  {2.0f, 0.0f, -1.0f},
                                                  {2.0f, 1.0f, 8.0f}});
  // 0x4B, 5 records of 12 bytes and one of 8, the end byte.
  ASSERT_EQ(bytes.size(), 1u + 6u * 14u + 10u + 1u);
  b.job.write(b.job.tmp_rel("outil.usi"), bytes);
  Profiles p;
  ASSERT_TRUE(load_profiles(kProfileName, p).is_done());
  EXPECT_EQ(p.h1, 1.5f);
  EXPECT_EQ(p.h2, 7.0f);
  EXPECT_EQ(p.count(), 2);
  // The two separators in a row open no profile: the second one starts at index 2, and 4 closes
  // the list. The point at 95000 sits at index 1 but leaves z_high at 8.
  EXPECT_EQ(p.starts, (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(p.z_low, -1.0f);
  EXPECT_EQ(p.z_high, 8.0f);

  // 0/0 gives NaN, which is refused; the header counts as record 1, so the bad point is record 2.
  b.job.write(b.job.tmp_rel("outil.usi"), testing::framed_file({{1.0f, 2.0f}, {0.0f, 0.0f, 0.0f / 0.0f}}));
  EXPECT_EQ(load_profiles(kProfileName, p).failure, "outil.usi: record 2 cannot be read");
  // The bytes end before a whole header, so the failure names record 1.
  b.job.write(b.job.tmp_rel("outil.usi"), "\x4b\x82");
  EXPECT_EQ(load_profiles(kProfileName, p).failure, "outil.usi: record 1 cannot be read");
  // A file that does not open is reported as absent, apart from one that cannot be read.
  EXPECT_EQ(load_profiles("$TMP/none.usi", p).kind, workfiles::Outcome::absent);
}

TEST(BandsweepParams, SweepSignAndLevelStep) {
  const std::pair<int, int> reversed[] = {{0, 2}, {0, 3}, {1, 3}, {1, 4}};
  for (int a = 0; a <= 2; ++a)
    for (int b = 0; b <= 5; ++b) {
      bool r = false;
      for (const auto& [x, y] : reversed) r = r || (a == x && b == y);
      // The added 0.4 and 0.6 pin down that fractions are dropped, not rounded: 3.6 counts as 3.
      // Of the 18 pairs, the 4 in the table give -1.
      EXPECT_EQ(sweep_sign(static_cast<float>(a) + 0.4f, static_cast<float>(b) + 0.6f), r ? -1 : 1) << a << " " << b;
    }
  // A negative step is raised to 0.1 like one that is too small, but 0 stays 0.
  EXPECT_EQ(level_step(0.05f), 0.1f);
  EXPECT_EQ(level_step(-0.5f), 0.1f);
  EXPECT_EQ(level_step(0.0f), 0.0f);
  EXPECT_EQ(level_step(0.1f), 0.1f);
  EXPECT_EQ(level_step(2.5f), 2.5f);
}

}  // namespace
}  // namespace kvl::bandsweep
