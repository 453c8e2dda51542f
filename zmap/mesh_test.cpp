/*
 * Checks the exports byte for byte on a small grid and on a flat tool. The fixture builds a grid
 * with two distinct heights, and each test writes into its job directory, reads the file back and
 * compares it with text assembled independently of the exporter. Further tests cover the return
 * codes and show that failed exports leave existing files alone.
 */
#include "zmap/mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/job_dir.h"
#include "zmap/seams.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {
namespace {

// Window 0..1 at step 1 (nodes at whole coordinates); nodes (0, 0) = 5,
// (1, 2) = -2.5, the rest z0 = 1.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(g.create(0, 0, 1, 1, 1, 1, 0), kOk);
    // Both segments have zero length, so each changes a single node. The two nodes are not mirror
    // images, so swapped axes would show in the text.
    g.raise_segment(0, 0, 5, 0, 0, 5);
    g.lower_segment(1, 2, -2.5f, 1, 2, -2.5f);
  }
  float height_at(int x, int y) const { return g.height(g.nearest_x(static_cast<float>(x)), g.nearest_y(static_cast<float>(y))); }
  kvl::testing::JobDir dir;
  ZMap g;
};

TEST_F(Exports, MeshText) {
  // The corners are given in descending order to exercise their sorting.
  ASSERT_EQ(write_grid_mesh(g, dir.path("mesh.txt"), 2, 2, 0, 0), kOk);
  std::string expected = "1 0 * mesh\r\n3 3\r\n";
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 2; ++y) {
      const char* h = x == 0 && y == 0 ? "5.000000" : (x == 1 && y == 2 ? "-2.500000" : "1.000000");
      expected += std::to_string(x) + ".000000 " + std::to_string(y) + ".000000 " + h + "\r\n";
    }
  expected += "0\r\n";
  EXPECT_EQ(dir.read("mesh.txt"), expected);
}

TEST_F(Exports, LinesText) {
  // Two nodes in x against three in y, so polylines along the two axes differ in length.
  ASSERT_EQ(write_grid_lines(g, dir.path("lines.txt"), 0, 0, 1, 2), kOk);
  const std::string sep = " 99999.000 99999.000 99999.000  9999\r\n";
  auto node = [&](int x, int y) {
    const char* h = x == 0 && y == 0 ? "     5.000" : (x == 1 && y == 2 ? "    -2.500" : "     1.000");
    return "     " + std::to_string(x) + ".000     " + std::to_string(y) + ".000" + h + " -1003\r\n";
  };
  std::string expected = " 99999.000         0         0     0\r\n";
  for (int x = 0; x <= 1; ++x) {
    for (int y = 0; y <= 2; ++y) expected += node(x, y);
    expected += sep;
  }
  for (int y = 0; y <= 2; ++y) {
    for (int x = 0; x <= 1; ++x) expected += node(x, y);
    expected += sep;
  }
  EXPECT_EQ(dir.read("lines.txt"), expected);
}

TEST_F(Exports, Codes) {
  ZMap empty;
  EXPECT_EQ(write_grid_mesh(empty, dir.path("a.txt"), 2, 2, 0, 0), kNoGrid);
  EXPECT_EQ(write_grid_mesh(g, dir.path("a.txt"), 50, 50, 60, 60), kBadArgument);  // outside
  // Both x values round to the node at 0, which leaves a range of one node.
  EXPECT_EQ(write_grid_lines(g, dir.path("a.txt"), 0.2f, 0, 0.3f, 1), kBadArgument);  // one node in x
  EXPECT_EQ(write_grid_mesh(g, dir.path("no/dir/a.txt"), 0, 0, 1, 1), kCannotOpen);
  // None of the refused exports above may have created the file.
  EXPECT_FALSE(dir.exists("a.txt"));
  // Existing content lets the read after both injected faults prove that a failed export does not
  // replace the file.
  dir.write("a.txt", "kept");
  set_write_faults({30, false, "a.txt"});
  EXPECT_EQ(write_grid_lines(g, dir.path("a.txt"), 0, 0, 1, 1), kWriteError);
  set_write_faults({-1, true, "a.txt"});
  EXPECT_EQ(write_grid_mesh(g, dir.path("a.txt"), 0, 0, 1, 1), kWriteError);
  clear_write_faults();
  EXPECT_EQ(dir.read("a.txt"), "kept");
  Tool none;
  EXPECT_EQ(write_tool_facets(none, dir.path("t.txt")), kNoMesh);
  EXPECT_EQ(write_tool_lines(none, dir.path("t.txt"), Point{}), kNoMesh);
}

TEST_F(Exports, ToolFacetsAndLines) {
  Tool t;
  ASSERT_EQ(t.build(0, 5, 0.7f), kOk);
  ASSERT_EQ(write_tool_facets(t, dir.path("facets.txt")), kOk);
  const std::string facets = dir.read("facets.txt");
  // The header is 12 characters plus CR LF, hence 14; the first block starts at that offset.
  EXPECT_EQ(facets.substr(0, 14), "3 0 * facets\r\n");
  EXPECT_EQ(facets.substr(facets.size() - 3), "0\r\n");
  int blocks = 0, lines = 0;
  for (std::size_t i = 0; i < facets.size(); ++i)
    if (facets[i] == '\n') ++lines;
  // The search includes the line ends on both sides, so a digit 4 inside a coordinate is not
  // counted.
  for (std::size_t i = facets.find("\r\n4\r\n"); i != std::string::npos; i = facets.find("\r\n4\r\n", i + 1))
    ++blocks;
  EXPECT_EQ(blocks, 24);
  // One header, five lines for each triangle (the "4" and four points) and the closing "0" make
  // 122.
  EXPECT_EQ(lines, 1 + 24 * 5 + 1);
  // Facet 0 of flat(5): the centre, top ring vertex 0 and 1, at z = 5.
  EXPECT_EQ(facets.substr(14, 3 + 4 * 32),
            "4\r\n     0.000     0.000     5.000\r\n     5.000     0.000     5.000\r\n"
            "     2.500     4.330     5.000\r\n     0.000     0.000     5.000\r\n");

  ASSERT_EQ(write_tool_lines(t, dir.path("lines.txt"), Point{10, 20, 1}), kOk);
  const std::string text = dir.read("lines.txt");
  // Columns of 10, 10, 10 and 6 characters plus CR LF make 38 per line.
  EXPECT_EQ(text.substr(0, 38), "    10.000         0         0     0\r\n");
  // The centre of facet 0 at z = 5, moved by (10, 20, 1), lands at z = 6.
  EXPECT_EQ(text.substr(38, 38), "    10.000    20.000     6.000 -1003\r\n");
  // A sweep adds two triangles per silhouette edge.
  ASSERT_EQ(write_tool_facets(t, dir.path("swept.txt"), Point{0, 0, 0}, Point{10, 0, 0}), kOk);
  // Sweeping along a vector must equal sweeping from the origin to that point.
  ASSERT_EQ(write_tool_facets(t, dir.path("motion.txt"), Point{10, 0, 0}), kOk);
  EXPECT_EQ(dir.read("swept.txt"), dir.read("motion.txt"));
  std::size_t swept_blocks = 0;
  const std::string swept = dir.read("swept.txt");
  for (std::size_t i = swept.find("\r\n4\r\n"); i != std::string::npos; i = swept.find("\r\n4\r\n", i + 1))
    ++swept_blocks;
  // Each facet is still written once, at one end or the other, so anything above 24 comes from
  // silhouette quads.
  EXPECT_GT(swept_blocks, 24u);
  ASSERT_EQ(write_tool_lines(t, dir.path("swept_lines.txt"), Point{0, 0, 0}, Point{0, 10, 0}), kOk);
}

}  // namespace
}  // namespace kvl::zmap
