// The tool's .mul extents and .bin boundary as flatlevel reads them.
#include "programs/flatlevel/toolfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/flatlevel_job.h"
#include "testing/framed_file.h"
#include "testing/job_dir.h"

namespace kvl::flatlevel {
namespace {

using workfiles::Outcome;

// Each limit is doubled, for example 2.5 to 5; these values are exact in binary, so plain equality
// is enough.
TEST(ToolFiles, TheExtentsFollowTheNineFrameLinesTimesTheScale) {
  const testing::JobDir dir;
  dir.write("a.mul", testing::mul_file(-5, 50, 2.5f, 30));
  Extents e;
  ASSERT_TRUE(load_extents(dir.path("a.mul"), "a.mul", 2.0f, e).is_done());
  EXPECT_EQ(e.xmin, -10.0f);
  EXPECT_EQ(e.xmax, 100.0f);
  EXPECT_EQ(e.ymin, 5.0f);
  EXPECT_EQ(e.ymax, 60.0f);
}

TEST(ToolFiles, AMissingOrShortMulNamesTheFileAndTheLine) {
  const testing::JobDir dir;
  const std::string full = testing::mul_file(0, 1, 2, 3);
  struct Case {
    std::string text;
    const char* failure;
  };
  // The first text keeps only the title, so record 2 is the first to fail. The second stops right
  // after the nine header lines and fails at 10. The last two spoil the second number of the y
  // line, once with a letter and once with a nan, and both fail at 11.
  const std::vector<Case> cases = {
      {full.substr(0, full.find("\r\n") + 2), "a.mul: record 2 cannot be read"},
      {full.substr(0, full.rfind(" 0 1")), "a.mul: record 10 cannot be read"},
      {full.substr(0, full.rfind(" 2 3")) + " 2 x\r\n", "a.mul: record 11 cannot be read"},
      {full.substr(0, full.rfind(" 2 3")) + " 2 nan\r\n", "a.mul: record 11 cannot be read"},
  };
  for (const Case& c : cases) {
    dir.write("a.mul", c.text);
    Extents e;
    const Outcome o = load_extents(dir.path("a.mul"), "a.mul", 1.0f, e);
    EXPECT_EQ(o.failure, c.failure);
  }
  Extents e;
  EXPECT_EQ(load_extents(dir.path("none.mul"), "none.mul", 1.0f, e).failure, "none.mul: not found");
}

TEST(ToolFiles, TheBoundaryTakesXAndYOfEveryRecord) {
  const testing::JobDir dir;
  // The second record holds four reals; the fourth is ignored.
  dir.write("a.bin", testing::framed_file({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f, 7.0f}}));
  LoopList b;
  ASSERT_TRUE(load_boundary_file(dir.path("a.bin"), b).is_done());
  EXPECT_EQ(b.x, (std::vector<float>{1, 4}));
  EXPECT_EQ(b.y, (std::vector<float>{2, 5}));

  // The list still holds two points from the load above, so the emptiness check below shows that a
  // missing file clears it.
  EXPECT_EQ(load_boundary_file(dir.path("none.bin"), b).kind, Outcome::absent);
  EXPECT_TRUE(b.empty());
  // Two reals are too few for x, y and z, and the good first record must be dropped with the bad
  // one.
  dir.write("a.bin", testing::framed_file({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}}));
  EXPECT_EQ(load_boundary_file(dir.path("a.bin"), b).failure, "a.bin: record 2 cannot be read");
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace kvl::flatlevel
