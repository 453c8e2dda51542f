#include <gtest/gtest.h>

#include <cmath>

#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {
namespace {

// Window 0..100 x 0..100 at step 1, z0 = -10; single nodes raised by
// zero-length segments.
class Queries : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(g.create(0, 0, 100, 100, 1, -10, 0), kOk); }
  void raise_node(float x, float y, float z) { ASSERT_EQ(g.raise_segment(x, y, z, x, y, z), 1); }
  ZMap g;
};

TEST_F(Queries, DiscFindsNodesWithinRPlusStep) {
  raise_node(50, 53, 4);
  // e = r + step = 3: the node at distance exactly 3 counts.
  EXPECT_EQ(g.zmax_disc(50, 50, 2), 4.0f);
  EXPECT_EQ(g.zmax_disc(50, 49.99f, 2), -10.0f);  // at e + 0.01: only stock at z0
  EXPECT_EQ(g.zmax_disc(50.5f, 50.5f, 0.2f), -10.0f);
  // Outside the grid window widened by e (strict).
  EXPECT_EQ(g.zmax_disc(-4.1f, 50, 2), kNoValue);
  EXPECT_EQ(g.zmax_disc(-3.9f, 50, 2), -10.0f);
  EXPECT_EQ(g.zmax_disc(NAN, 50, 2), kNoValue);
  EXPECT_EQ(g.zmax_disc(50, 50, NAN), kNoValue);
}

TEST_F(Queries, CorridorSamplesAlongAcrossAndAtTheCaps) {
  raise_node(40, 53, 4);
  raise_node(40, 55, 6);
  // Segment y = 50 from x = 30 to 60. Samples lie up to h across and take
  // their nearest node: a node at h - 0.1 is found, one at h + step is not.
  EXPECT_EQ(g.zmax_corridor(30, 50, 60, 50, 1.9f), 4.0f);   // h = 2.9
  EXPECT_EQ(g.zmax_corridor(30, 50, 60, 50, 1.0f), -10.0f);  // h = 2
  EXPECT_EQ(g.zmax_corridor(30, 50, 60, 50, 4.1f), 6.0f);
  // Beyond an end, within the cap.
  raise_node(63, 50, 8);
  EXPECT_EQ(g.zmax_corridor(30, 50, 60, 50, 1.9f), 8.0f);
  EXPECT_EQ(g.zmax_corridor(30, 50, 59, 50, 1.9f), 4.0f);
  // A degenerate segment is the disc at its start.
  EXPECT_EQ(g.zmax_corridor(40, 51, 40.00001f, 51, 1), g.zmax_disc(40, 51, 1));
  EXPECT_EQ(g.zmax_corridor(40, 51, 40.00001f, 51, 1), 4.0f);
  // Clipped to the grid window widened by h; wholly outside: no value.
  EXPECT_EQ(g.zmax_corridor(200, 50, 40, 50, 4.1f), 8.0f);
  EXPECT_EQ(g.zmax_corridor(200, 50, 300, 50, 4.1f), kNoValue);
  EXPECT_EQ(g.zmax_corridor(200, 50, 300, NAN, 4.1f), kNoValue);
  // No stock near it: z0, not "no value".
  EXPECT_EQ(g.zmax_corridor(80, 80, 90, 90, 2), -10.0f);
}

TEST_F(Queries, RadiiBeyondTheMarginStayInsideTheGrid) {
  raise_node(0, 0, 9);
  EXPECT_EQ(g.zmax_disc(50, 50, 1000), 9.0f);
  EXPECT_EQ(g.zmax_corridor(0, 0, 100, 100, 500), 9.0f);
  EXPECT_EQ(g.zmax_corridor(0, 0, 100, 100, 1e7f), 9.0f);  // node by node, bounded
  EXPECT_EQ(g.zmax_corridor(-1e6f, 0, 1e6f, 3, 1e9f), 9.0f);
}

TEST_F(Queries, ToolFormsUseTheReachAndTheToolWindow) {
  EXPECT_EQ(g.zmax_tool(50, 50), kNoValue);  // no current tool
  Tool t;
  ASSERT_EQ(t.build(0, 5, 0.7f), kOk);
  ASSERT_EQ(g.set_tool(&t), kOk);
  raise_node(56, 50, 3);
  EXPECT_EQ(g.zmax_tool(50, 50), 3.0f);  // reach 6
  EXPECT_EQ(g.zmax_tool(49.9f, 50), -10.0f);
  EXPECT_EQ(g.zmax_tool(-6.1f, 50), kNoValue);
  EXPECT_EQ(g.zmax_tool_corridor(50, 40, 50, 60), 3.0f);
  EXPECT_EQ(g.zmax_tool_corridor(49, 40, 49, 60), -10.0f);
  EXPECT_EQ(g.zmax_tool_corridor(50, 50, 50, 50), 3.0f);
  ZMap empty;
  EXPECT_EQ(empty.zmax_disc(0, 0, 1), kNoValue);
  EXPECT_EQ(empty.zmax_corridor(0, 0, 1, 1, 1), kNoValue);
}

}  // namespace
}  // namespace kvl::zmap
