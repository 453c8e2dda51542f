#include "zmap/zbuf3.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/job_dir.h"
#include "zmap/codes.h"

namespace kvl::zmap {
namespace {

// The interface works on one process-wide grid: every test starts and ends
// without one.
class Interface : public ::testing::Test {
 protected:
  void SetUp() override { zb3_delete_grid(); }
  void TearDown() override { zb3_delete_grid(); }
  static void window(float& xmin, float& ymin, float& xmax, float& ymax) { zb3_grid_window(xmin, ymin, xmax, ymax); }
  kvl::testing::JobDir dir;
};

TEST_F(Interface, Lifecycle) {
  float x0, y0, x1, y1;
  EXPECT_EQ(zb3_create_grid(0, 0, 10, 20, 1, 0), kOk);
  EXPECT_EQ(zb3_create_grid(5, 5, 50, 50, 2, 0), kOk);  // a second create keeps the grid
  window(x0, y0, x1, y1);
  EXPECT_EQ(x1, 10.0f);
  EXPECT_EQ(y1, 20.0f);
  EXPECT_EQ(zb3_grid_step(), 1.0f);
  zb3_delete_grid();
  window(x0, y0, x1, y1);
  EXPECT_EQ(x1, 0.0f);  // no grid: window and step 0
  EXPECT_EQ(zb3_grid_step(), 0.0f);
  zb3_delete_grid();  // nothing to delete
  EXPECT_EQ(zb3_create_grid(5, 5, 50, 50, 2, 0), kOk);
  window(x0, y0, x1, y1);
  EXPECT_EQ(x1, 50.0f);
  EXPECT_EQ(zb3_grid_step(), 2.0f);
  EXPECT_EQ(zb3_load_grid(dir.path("x").c_str()), kGridExists);
}

TEST_F(Interface, EntriesWithoutGrid) {
  EXPECT_EQ(zb3_fill_grid(1), kNoGrid);
  EXPECT_EQ(zb3_save_grid(dir.path("g.bin").c_str()), kNoGrid);
  EXPECT_EQ(zb3_write_mesh(dir.path("m.txt").c_str()), kNoGrid);
  EXPECT_EQ(zb3_write_lines_window(dir.path("m.txt").c_str(), 0, 0, 1, 1), kNoGrid);
  const int tool = zb3_create_tool(0, 5, 0.7f);
  ASSERT_NE(tool, 0);
  EXPECT_EQ(zb3_set_tool(tool), kNoGrid);
  EXPECT_EQ(zb3_raise_segment(0, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(zb3_tool_segment(0, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(zb3_tool_polyline(0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(zb3_zmax_disc(0, 0, 1), kNoValue);
  EXPECT_EQ(zb3_zmax_corridor(0, 0, 1, 1, 1), kNoValue);
  EXPECT_EQ(zb3_drop_tool(0, 0), kNoValue);
  EXPECT_EQ(kf3_tool_point(0, 0, 0, tool), 0);
  zb3_delete_tool(tool);
}

TEST_F(Interface, CreateAfterAFailedCreateBuildsTheGrid) {
  EXPECT_EQ(zb3_create_grid(-9999999, -9999999, 9999999, 9999999, 2, 0), kNoMemory);
  EXPECT_EQ(zb3_fill_grid(0), kNoGrid);
  EXPECT_EQ(zb3_create_grid(0, 0, 10, 10, 1, 0), kOk);
  EXPECT_EQ(zb3_fill_grid(0), kOk);
  zb3_delete_grid();
  EXPECT_EQ(zb3_load_grid(dir.path("missing.bin").c_str()), kCannotOpen);
  EXPECT_EQ(zb3_create_grid(0, 0, 10, 10, 1, 0), kOk);
}

TEST_F(Interface, ToolHandles) {
  float a, b, tol;
  zb3_tool_dims(0, a, b, tol);
  EXPECT_EQ(a, kNoValue);
  EXPECT_EQ(b, kNoValue);
  EXPECT_EQ(tol, kNoValue);
  EXPECT_EQ(zb3_create_tool(0, 0.5f, 0.7f), 0);  // tolerance not below the radius
  const int t = zb3_create_tool(2, 8, 0);
  ASSERT_NE(t, 0);
  zb3_tool_dims(t, a, b, tol);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 8.0f);
  EXPECT_EQ(tol, 0.1f);
  ASSERT_EQ(zb3_create_grid(0, 0, 100, 100, 2, 0), kOk);
  EXPECT_EQ(zb3_set_tool(0), kBadArgument);
  EXPECT_EQ(zb3_set_tool(t), kOk);
  zb3_delete_tool(t);
  EXPECT_EQ(zb3_set_tool(t), kBadArgument);  // deleted: never valid again
  EXPECT_EQ(zb3_tool_point(50, 50, -5), 0);  // no current tool: nothing cut
  EXPECT_EQ(zb3_zmax_disc(50, 50, 1), 0.0f);
  zb3_tool_dims(t, a, b, tol);
  EXPECT_EQ(a, kNoValue);
  zb3_delete_tool(t);
  zb3_delete_tool(0);

  // kf3 with a null handle (a cutter the tolerance could not build): no cut.
  int none = -1;
  kf3_create_tool(0.0f, 0.7f, 0.7f, none);
  EXPECT_EQ(none, 0);
  kf3_tool_segment(0, 50, -5, 100, 50, -5, none);
  EXPECT_EQ(zb3_zmax_disc(50, 50, 1), 0.0f);
  float z = 1;
  kf3_drop_tool(50, 50, z, none);
  EXPECT_EQ(z, kNoValue);
}

TEST_F(Interface, SeveralToolsAndDeletionsInAnyOrder) {
  const int a = zb3_create_tool(0, 5, 0.7f), b = zb3_create_tool(5, 0, 0.7f);
  ASSERT_EQ(zb3_create_grid(0, 0, 100, 100, 2, 10), kOk);
  EXPECT_EQ(zb3_set_tool(a), kOk);
  EXPECT_EQ(zb3_set_tool(b), kOk);
  zb3_delete_grid();
  zb3_delete_tool(a);
  // A new grid with another step: b is prepared again for it.
  ASSERT_EQ(zb3_create_grid(0, 0, 100, 100, 0.5f, 10), kOk);
  int tool = b;
  EXPECT_EQ(kf3_tool_point(50, 50, 0, tool), 1);
  EXPECT_EQ(zb3_zmax_disc(50, 50, 0.1f), -5 * 0.70710677f);  // the ball's flat bottom
  zb3_delete_tool(b);
  EXPECT_EQ(zb3_tool_point(50, 50, -3), 0);
}

TEST_F(Interface, TextNamesLoseTheirTrailingBytes) {
  ASSERT_EQ(zb3_create_grid(0, 0, 10, 10, 1, 3), kOk);
  const std::string padded = dir.path("grid.bin") + "   \t\x01\xE9 ";
  int ierr = -1;
  EXPECT_EQ(kf3_save_grid(padded, ierr), kOk);
  EXPECT_EQ(ierr, kOk);
  EXPECT_TRUE(dir.exists("grid.bin"));
  zb3_delete_grid();
  EXPECT_EQ(kf3_load_grid(padded, ierr), kOk);
  EXPECT_EQ(zb3_zmax_disc(5, 5, 1), 3.0f);
  EXPECT_EQ(kf3_write_mesh(dir.path("mesh.txt") + "  ", 0, 0, 10, 10), kOk);
  EXPECT_EQ(kf3_write_lines(dir.path("lines.txt") + "\n", 0, 0, 10, 10), kOk);
  EXPECT_TRUE(dir.exists("mesh.txt"));
  EXPECT_TRUE(dir.exists("lines.txt"));
  EXPECT_EQ(zb3_write_mesh(dir.path("whole.txt").c_str()), kOk);
  EXPECT_EQ(zb3_write_lines(dir.path("whole_lines.txt").c_str()), kOk);
  EXPECT_EQ(kf3_write_mesh(dir.path("one.txt"), 5, 5, 5, 5), kBadArgument);
}

// levrough's zone-mode merge: grid over the part box widened by ten reduced
// radii at step 2, z0 ten below it, stock raised along sections, links
// queried with the corridor, the map cut along every written move.
TEST_F(Interface, LevroughSequence) {
  const float b = 7.5f, step = 2, zmin = -20;
  int ierr = -1;
  kf3_create_grid(0 - 10 * b, 0 - 10 * b, 200 + 10 * b, 100 + 10 * b, step, zmin - 10, ierr);
  ASSERT_EQ(ierr, kOk);
  int tool = 0;
  kf3_create_tool(2.0f, 10.0f, 0.7f, tool);
  ASSERT_NE(tool, 0);
  for (float x = 0; x <= 200; x += 10)  // sections of brutx.bin: x = c, points along y
    for (float y = 0; y < 100; y += 5) EXPECT_GT(kf3_raise_segment(x, y, 5, x, y + 5, 5), 0);
  float z = 0;
  kf3_zmax_corridor(-50, 50, 250, 50, 10, z);
  EXPECT_EQ(z, 5.0f);
  kf3_zmax_corridor(5, -60, 5, -40, 1, z);  // no stock: z0
  EXPECT_EQ(z, -30.0f);
  // Cut along the section at x = 100 below the stock: the corridor over it
  // now returns the cut height (the torus bottom, 2 below the moves).
  for (float y = 0; y < 100; y += 8) kf3_tool_segment(100, y, 1, 100, y + 8, 1, tool);
  kf3_zmax_corridor(100, 20, 100, 80, 0.5f, z);
  EXPECT_EQ(z, -1.0f);
  kf3_zmax_corridor(80, 20, 80, 80, 0.5f, z);  // a section beyond the tool radius stands
  EXPECT_EQ(z, 5.0f);
  kf3_delete_tool(tool);
  kf3_delete_grid();
  kf3_zmax_corridor(90, 20, 90, 80, 0.5f, z);
  EXPECT_EQ(z, kNoValue);
}

TEST_F(Interface, PolylineEntries) {
  ASSERT_EQ(zb3_create_grid(0, 0, 100, 100, 1, 10), kOk);
  const int t = zb3_create_tool(0, 3, 0.7f);
  const float xs[] = {20, 40, 40}, ys[] = {20, 20, 60}, zs[] = {2, 2, 2};
  EXPECT_EQ(kf3_tool_polyline(3, xs, ys, zs, t), 1);
  EXPECT_EQ(zb3_zmax_disc(40, 40, 0.1f), 2.0f);
  EXPECT_EQ(kf3_tool_start(70, 70, 20, t), 0);
  EXPECT_EQ(kf3_tool_next(80, 70, 1, t), 1);
  EXPECT_EQ(kf3_tool_end(t), 1);
  float drop = 0;
  kf3_drop_tool(75, 70, drop, t);
  EXPECT_EQ(drop, zb3_drop_tool(75, 70));
  EXPECT_GT(drop, 1.0f);
  zb3_delete_tool(t);
}

}  // namespace
}  // namespace kvl::zmap
