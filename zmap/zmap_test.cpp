/*
 * Checks the grid's geometry, filling, segment sampling, file format and tool link through public
 * calls. Two fixtures supply grids whose node indices can be worked out by hand: SmallGrid with
 * step 1 and GridFile with 9 x 9 nodes. Saved bytes are compared with bytes assembled by the test
 * itself, so a mistake shared by save and load would still show. Allocation limits and write
 * faults are set outside the grid objects, so a test that sets one resets it before going on.
 */
#include "zmap/zmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "testing/job_dir.h"
#include "zmap/seams.h"
#include "zmap/test_grid.h"
#include "zmap/tool.h"

namespace kvl::zmap {
namespace {

using test::GridFileFields;

struct CreateCase {
  float x1, y1, x2, y2, step;
  float x0, y0, step_used;
  int nx, ny;
};

// In the last row the margin is 2 * 100 + 200 = 400, so x runs from -405 to 405; 810 / 100
// truncates to 8, giving 9 nodes. In y, 801 / 100 does the same.
const CreateCase kCreateCases[] = {
    {0, 0, 10, 10, 1, -202, -202, 1, 415, 415},
    {10, 10, 0, 0, 1, -202, -202, 1, 415, 415},  // corners swapped
    {0, 0, 100, 50, 2, -204, -204, 2, 255, 230},
    {-5, 3, 5, 4, 100, -405, -397, 100, 9, 9},
};

TEST(ZMapCreate, GeometryTable) {
  for (const CreateCase& c : kCreateCases) {
    ZMap g;
    ASSERT_EQ(g.create(c.x1, c.y1, c.x2, c.y2, c.step, -7.5f, 0), kOk);
    EXPECT_EQ(g.x0(), c.x0);
    EXPECT_EQ(g.y0(), c.y0);
    EXPECT_EQ(g.step(), c.step_used);
    EXPECT_EQ(g.half(), c.step_used / 2);
    EXPECT_EQ(g.nx(), c.nx);
    EXPECT_EQ(g.ny(), c.ny);
    EXPECT_EQ(g.xnode(3), c.x0 + 3 * c.step_used);
    EXPECT_EQ(g.fill_value(), -7.5f);  // the fill value starts at z0
    EXPECT_EQ(g.grid_window().xmin(), std::fmin(c.x1, c.x2) - c.step_used);
    for (int iy = 0; iy < g.ny(); iy += 7)
      for (int ix = 0; ix < g.nx(); ix += 5) {
        ASSERT_EQ(g.height(ix, iy), -7.5f);
        ASSERT_EQ(g.tag(ix, iy), 0);
      }
  }
}

// The second grid asks for 0.1 outright, so equal counts and origins show that 0.05 was raised
// before they were derived. The refused create asks for step 1, and the step still reads 0.1.
TEST(ZMapCreate, SmallStepIsRaisedAndASecondCreateIsRefused) {
  ZMap a, b;
  ASSERT_EQ(a.create(0, 0, 1, 1, 0.05f, 0, 0), kOk);
  ASSERT_EQ(b.create(0, 0, 1, 1, 0.1f, 0, 0), kOk);
  EXPECT_EQ(a.step(), 0.1f);
  EXPECT_EQ(a.nx(), b.nx());
  EXPECT_EQ(a.x0(), b.x0());
  EXPECT_EQ(a.create(0, 0, 5, 5, 1, 0, 0), kGridExists);
  EXPECT_EQ(a.step(), 0.1f);
}

TEST(ZMapCreate, SizesBeyondAGridAreRefusedQuicklyWithNoCells) {
  ZMap g;
  // Step 2 over about 20 million units gives some 10 million nodes per axis, about 10^14 cells
  // against a limit of 2^32. The time bound shows that the refusal comes from arithmetic, not from
  // an attempt to allocate.
  const auto start = std::chrono::steady_clock::now();
  // A part without surfaces: the box starts at +-9999999.
  EXPECT_EQ(g.create(-9999999, -9999999, 9999999, 9999999, 2, 0, 0), kNoMemory);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(g.has_cells());
  EXPECT_EQ(g.create(0, 0, 1e9f, 1, 0.1f, 0, 0), kNoMemory);  // nx beyond a 32-bit int
  EXPECT_EQ(g.create(0, 0, NAN, 1, 1, 0, 0), kNoMemory);
  EXPECT_EQ(g.create(0, 0, 1, 1, INFINITY, 0, 0), kNoMemory);
  EXPECT_EQ(g.create(0, 0, 1, 1, 1, NAN, 0), kNoMemory);
  EXPECT_FALSE(g.has_cells());
  EXPECT_EQ(g.fill(1), kNoGrid);
}

TEST(ZMapCreate, FailedAllocationLeavesNoCellsAndALaterCreateBuilds) {
  ZMap g;
  // The limit of 1000 falls short of what 415 x 415 cells need. It goes back to 0 before the
  // second create, which then succeeds on the same object.
  set_allocation_limit(1000);
  EXPECT_EQ(g.create(0, 0, 10, 10, 1, 0, 0), kNoMemory);
  set_allocation_limit(0);
  EXPECT_FALSE(g.has_cells());
  EXPECT_EQ(g.nx(), 0);
  EXPECT_EQ(g.create(0, 0, 10, 10, 1, 0, 0), kOk);
  EXPECT_EQ(g.nx(), 415);
}

TEST(ZMapCreate, CreateBoxStartsLowAndFillsHigh) {
  ZMap g;
  // z1 = 5 is above z2 = -3, so the call has to sort them. Node (0, 0) lies in the margin, which
  // the fill does not reach, and so still shows z0.
  ASSERT_EQ(g.create_box(0, 0, 5, 10, 10, -3, 1, 2), kOk);
  EXPECT_EQ(g.z0(), -3.0f);
  EXPECT_EQ(g.fill_value(), 5.0f);
  EXPECT_EQ(g.height(g.nearest_x(5), g.nearest_y(5)), 5.0f);
  EXPECT_EQ(g.height(0, 0), -3.0f);
  EXPECT_EQ(g.tag(0, 0), 2);
}

// Window 0 .. 10 with step 1 puts x0 and y0 at -202, so whole coordinates fall on nodes and at(-1)
// = 201 is the first margin node below the window.
class SmallGrid : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(g.create(0, 0, 10, 10, 1, -10, 0), kOk); }
  // Index of the node at coordinate c (window nodes are whole numbers).
  static int at(float c) { return static_cast<int>(c) + 202; }
  ZMap g;
};

TEST_F(SmallGrid, FillAndRaiseChangeExactlyTheWindowRange) {
  ASSERT_EQ(g.fill(3), kOk);
  EXPECT_EQ(g.height(at(0), at(0)), 3.0f);
  EXPECT_EQ(g.height(at(10), at(10)), 3.0f);
  EXPECT_EQ(g.height(at(-1), at(5)), -10.0f);  // margin nodes keep z0
  EXPECT_EQ(g.height(at(5), at(11)), -10.0f);
  EXPECT_EQ(g.fill_value(), 3.0f);
  // A point already at 8 before raise_to(5) shows that higher nodes are kept. The result 1 is d
  // for a zero-length segment.
  ASSERT_EQ(g.raise_segment(2, 2, 8, 2, 2, 8), 1);
  ASSERT_EQ(g.raise_to(5), kOk);
  EXPECT_EQ(g.height(at(5), at(5)), 5.0f);
  EXPECT_EQ(g.height(at(2), at(2)), 8.0f);  // raise never lowers
  EXPECT_EQ(g.height(at(-1), at(5)), -10.0f);
  EXPECT_EQ(g.fill(NAN), kBadArgument);
  EXPECT_EQ(g.fill_value(), 3.0f);
}

TEST_F(SmallGrid, NearestIndexRoundsHalvesAwayFromZero) {
  EXPECT_EQ(g.nearest_x(g.x0() + 0.5f), 1);
  EXPECT_EQ(g.nearest_x(g.x0() + 0.49f), 0);
  // -0.5 goes to -1 and -0.49 to 0: an index outside the grid is returned as it is, not clamped.
  EXPECT_EQ(g.nearest_x(g.x0() - 0.5f), -1);
  EXPECT_EQ(g.nearest_x(g.x0() - 0.49f), 0);
  EXPECT_EQ(g.nearest_y(g.y0() + 2.5f), 3);
}

TEST_F(SmallGrid, SegmentSampling) {
  // d = truncate(L / half) + 1 samples steps, both ends included.
  EXPECT_EQ(g.raise_segment(0, 5, 1, 10, 5, 1), 21);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(g.height(at(x), at(5)), 1.0f) << x;
  EXPECT_EQ(g.height(at(5), at(6)), -10.0f);
  EXPECT_EQ(g.raise_segment(3, 3, 2, 3, 3, 2), 1);  // zero length: its point twice
  EXPECT_EQ(g.height(at(3), at(3)), 2.0f);
  EXPECT_EQ(g.raise_segment(20, 20, 5, 30, 30, 5), 0);  // wholly outside the grid window
  EXPECT_EQ(g.raise_segment(NAN, 2, 5, 3, 3, 5), 0);
  // Clipped to the grid window -1 .. 11, z interpolated along x: from
  // (-1, 8, 19) to (11, 8, 31), 3D length 16.97, d = 34.
  EXPECT_EQ(g.raise_segment(-20, 8, 0, 30, 8, 50), 34);
  // Samples lie 12 / 34 = 0.353 apart, so a third one, at -0.29, already belongs to node 0. Of the
  // two at node -1 the higher counts.
  EXPECT_FLOAT_EQ(g.height(at(-1), at(8)), 19 + 12.0f / 34);  // samples at -1 and -0.65
  EXPECT_FLOAT_EQ(g.height(at(11), at(8)), 31.0f);
  EXPECT_EQ(g.height(at(-2), at(8)), -10.0f);
  // Lowering never raises; raising never lowers.
  EXPECT_EQ(g.lower_segment(0, 5, 4, 10, 5, -2), 24);
  // The lowering line has length sqrt(136) = 11.66, hence 23 + 1 = 24. At x = 0 it stands at 4,
  // above the 1 already there, and changes nothing.
  EXPECT_EQ(g.height(at(0), at(5)), 1.0f);
  EXPECT_FLOAT_EQ(g.height(at(10), at(5)), -2.0f);
  const float lowered = g.height(at(10), at(5));
  g.raise_segment(0, 5, -5, 10, 5, -5);
  EXPECT_EQ(g.height(at(10), at(5)), lowered);
  EXPECT_EQ(g.tag(at(10), at(5)), 0);  // segments change heights only
}

// A 9 x 9 grid: window 0..1, step 100, so x0 = y0 = -400.
class GridFile : public ::testing::Test {
 protected:
  // Both window ends, 0 and 1, round to index 4, so fill reaches node (4, 4) alone. The two points
  // lie on the edge of the clip window -100 .. 101 and raise nodes in the margin.
  void SetUp() override {
    ASSERT_EQ(g.create(0, 0, 1, 1, 100, -10, 3), kOk);
    ASSERT_EQ(g.nx(), 9);
    ASSERT_EQ(g.fill(2.5f), kOk);
    ASSERT_EQ(g.raise_segment(-100, 0, 5, -100, 0, 5), 1);  // node (3, 4)
    ASSERT_EQ(g.raise_segment(100, -100, 7, 100, -100, 7), 1);  // node (5, 3)
  }
  GridFileFields fields() const {
    GridFileFields f;
    f.tag = 3;
    f.xmin = 0, f.xmax = 1, f.ymin = 0, f.ymax = 1, f.z0 = -10, f.fill = 2.5f;
    f.x0 = -400, f.y0 = -400, f.step = 100, f.half = 50, f.nx = 9, f.ny = 9;
    return f;
  }
  // The cells as they should be, x-major.
  std::string expected_bytes() const {
    // Three nodes differ from z0. The tag is 3 in every cell because fill and raise_segment change
    // heights and not tags.
    std::string bytes = test::grid_header(fields());
    for (int ix = 0; ix < 9; ++ix)
      for (int iy = 0; iy < 9; ++iy) {
        float h = -10;
        if (ix == 4 && iy == 4) h = 2.5f;
        if (ix == 3 && iy == 4) h = 5;
        if (ix == 5 && iy == 3) h = 7;
        test::put_cell(bytes, h, 3);
      }
    return bytes;
  }
  kvl::testing::JobDir dir;
  ZMap g;
};

TEST_F(GridFile, SaveWritesTheLayoutByteForByte) {
  ASSERT_EQ(g.save(dir.path("grid.bin")), kOk);
  const std::string bytes = dir.read("grid.bin");
  EXPECT_EQ(bytes.size(), 49u + 8u * 81u);
  EXPECT_EQ(bytes, expected_bytes());
  // The exact listing shows that the temporary beside grid.bin is gone after the rename.
  EXPECT_EQ(dir.list(""), std::vector<std::string>({"conf", "grid.bin", "home", "tmp", "zone"}));
}

TEST_F(GridFile, RoundTripGivesTheSameGrid) {
  ASSERT_EQ(g.save(dir.path("grid.bin")), kOk);
  ZMap h;
  ASSERT_EQ(h.load(dir.path("grid.bin")), kOk);
  EXPECT_EQ(h.nx(), 9);
  EXPECT_EQ(h.x0(), -400.0f);
  EXPECT_EQ(h.fill_value(), 2.5f);
  EXPECT_EQ(h.z0(), -10.0f);
  EXPECT_EQ(h.initial_tag(), 3);
  EXPECT_EQ(h.grid_window().xmax(), 101.0f);
  EXPECT_EQ(h.xnode(8), 400.0f);
  for (int iy = 0; iy < 9; ++iy)
    for (int ix = 0; ix < 9; ++ix) {
      EXPECT_EQ(h.height(ix, iy), g.height(ix, iy));
      EXPECT_EQ(h.tag(ix, iy), g.tag(ix, iy));
    }
  // Saving the loaded grid again also covers the header fields not compared above.
  ASSERT_EQ(h.save(dir.path("again.bin")), kOk);
  EXPECT_EQ(dir.read("again.bin"), dir.read("grid.bin"));
  EXPECT_EQ(h.load(dir.path("grid.bin")), kGridExists);
}

TEST_F(GridFile, GridsFarFromTheOriginRoundTrip) {
  // At 1e6 neighbouring floats are 0.0625 apart, so this runs load's test of the window against
  // the node range with coarse coordinates.
  for (float origin : {3000.0f, -250000.0f, 1.0e6f}) {
    ZMap far;
    ASSERT_EQ(far.create(origin, origin, origin + 100, origin + 50, 2, -1, 0), kOk) << origin;
    far.raise_segment(origin, origin, 4, origin + 100, origin + 50, 9);
    ASSERT_EQ(far.save(dir.path("far.bin")), kOk);
    ZMap back;
    ASSERT_EQ(back.load(dir.path("far.bin")), kOk) << origin;
    EXPECT_EQ(back.x0(), far.x0());
    EXPECT_EQ(back.zmax_corridor(origin, origin, origin + 100, origin + 50, 1),
              far.zmax_corridor(origin, origin, origin + 100, origin + 50, 1));
  }
}

TEST_F(GridFile, LoadTakesFillerBytesAsTheyComeAndLargeGridsWhole) {
  std::string bytes = test::grid_header(fields());
  // Cell i of the file gets height and tag i, so node (2, 5) must come back as 23; an exchange of
  // ix and iy would give 47.
  for (int i = 0; i < 81; ++i) test::put_cell(bytes, static_cast<float>(i), static_cast<std::uint8_t>(i), 'x');
  dir.write("foreign.bin", bytes);
  ZMap h;
  ASSERT_EQ(h.load(dir.path("foreign.bin")), kOk);
  EXPECT_EQ(h.height(2, 5), 2 * 9 + 5.0f);  // ix major in the file
  EXPECT_EQ(h.tag(2, 5), 2 * 9 + 5);

  // Several conversion pieces: more than a megabyte of cells.
  ZMap big;
  // This grid has 2605 x 1405 nodes. A column takes 11240 bytes, so a 1 MB piece holds 93 columns;
  // 28 such pieces leave one column for a last, smaller piece.
  ASSERT_EQ(big.create(0, 0, 900, 300, 0.5f, -1, 0), kOk);
  for (int k = 0; k < 50; ++k) big.raise_segment(0, k * 6.0f, k * 0.25f, 900, 300 - k * 6.0f, 7.5f);
  ASSERT_EQ(big.save(dir.path("big.bin")), kOk);
  ZMap back;
  ASSERT_EQ(back.load(dir.path("big.bin")), kOk);
  for (int iy = 0; iy < big.ny(); iy += 3)
    for (int ix = 0; ix < big.nx(); ++ix) ASSERT_EQ(back.height(ix, iy), big.height(ix, iy));
}

// A bad file is made from the good header by edit, or by a wrong length. Of extra_bytes the test
// uses the sign: one byte is removed or added.
struct BadFile {
  const char* what;
  GridFileFields (*edit)(GridFileFields);
  int cells_delta;  // cells written beyond nx ny (negative: fewer)
  int extra_bytes;
};

// For the huge nx, 2147483647 x 9 cells exceed the limit of 2^32 and are refused before the length
// is compared. With xmax = 400 the widened window ends at 500, past the last node at 400.
const BadFile kBadFiles[] = {
    {"nx 0", [](GridFileFields f) { f.nx = 0; return f; }, 0, 0},
    {"ny negative", [](GridFileFields f) { f.ny = -9; return f; }, 0, 0},
    {"nx huge, without a large allocation", [](GridFileFields f) { f.nx = 0x7fffffff; return f; }, 0, 0},
    {"step below 0.1", [](GridFileFields f) { f.step = 0.05f; f.half = 0.025f; return f; }, 0, 0},
    {"half not step / 2", [](GridFileFields f) { f.half = 49; return f; }, 0, 0},
    {"z0 NaN", [](GridFileFields f) { f.z0 = NAN; return f; }, 0, 0},
    {"fill infinite", [](GridFileFields f) { f.fill = INFINITY; return f; }, 0, 0},
    {"window beyond the nodes", [](GridFileFields f) { f.xmax = 400; return f; }, 0, 0},
    {"window not in order", [](GridFileFields f) { f.ymin = 2; return f; }, 0, 0},
    {"one cell short", [](GridFileFields f) { return f; }, -1, 0},
    {"one byte short", [](GridFileFields f) { return f; }, 0, -1},
    {"one byte too many", [](GridFileFields f) { return f; }, 0, 1},
};

TEST_F(GridFile, LoadRefusesFilesThatDoNotHoldTogether) {
  for (const BadFile& bad : kBadFiles) {
    std::string bytes = test::grid_header(bad.edit(fields()));
    for (int i = 0; i < 81 + bad.cells_delta; ++i) test::put_cell(bytes, 1, 0);
    if (bad.extra_bytes < 0) bytes.pop_back();
    if (bad.extra_bytes > 0) bytes.push_back('\0');
    dir.write("bad.bin", bytes);
    ZMap h;
    EXPECT_EQ(h.load(dir.path("bad.bin")), kReadError) << bad.what;
    EXPECT_FALSE(h.has_cells()) << bad.what;
    EXPECT_EQ(h.nx(), 0) << bad.what;
  }
  // Twenty bytes do not fill the 49-byte header, so the first read fails.
  dir.write("short.bin", std::string(20, '\0'));
  ZMap h;
  EXPECT_EQ(h.load(dir.path("short.bin")), kReadError);
  EXPECT_EQ(h.load(dir.path("missing.bin")), kCannotOpen);
  // After a failed load the same grid object loads a good file.
  ASSERT_EQ(g.save(dir.path("good.bin")), kOk);
  EXPECT_EQ(h.load(dir.path("good.bin")), kOk);
}

TEST_F(GridFile, LoadWithoutMemoryLeavesNoCells) {
  ASSERT_EQ(g.save(dir.path("grid.bin")), kOk);
  ZMap h;
  // The file is good, so the code must be 3 for memory and not 5 for a bad file.
  set_allocation_limit(100);
  EXPECT_EQ(h.load(dir.path("grid.bin")), kNoMemory);
  set_allocation_limit(0);
  EXPECT_FALSE(h.has_cells());
}

TEST_F(GridFile, FailedSavesKeepTheOldFileAndLeaveNothingBehind) {
  dir.write("grid.bin", "old contents");
  // The budgets stop the write at nothing, within the header (1, 48), at its end (49), within the
  // cells (100) and one byte before the full 697.
  const std::int64_t budgets[] = {0, 1, 48, 49, 100, 49 + 8 * 81 - 1};
  for (std::int64_t budget : budgets) {
    set_write_faults({budget, false, "grid.bin"});
    EXPECT_EQ(g.save(dir.path("grid.bin")), kWriteError) << budget;
    clear_write_faults();
    EXPECT_EQ(dir.read("grid.bin"), "old contents") << budget;
  }
  // A budget of -1 leaves the bytes unlimited, so all data is written and the failure comes in
  // commit, before the rename.
  set_write_faults({-1, true, "grid.bin"});  // the close fails
  EXPECT_EQ(g.save(dir.path("grid.bin")), kWriteError);
  clear_write_faults();
  EXPECT_EQ(dir.read("grid.bin"), "old contents");
  EXPECT_EQ(dir.list(""), std::vector<std::string>({"conf", "grid.bin", "home", "tmp", "zone"}));
  EXPECT_EQ(g.save(dir.path("grid.bin")), kOk);
  EXPECT_EQ(dir.read("grid.bin"), expected_bytes());
  EXPECT_EQ(g.save(dir.path("no/such/dir/grid.bin")), kCannotOpen);
  ZMap empty;
  // save looks for cells before it opens the file, so no empty.bin appears.
  EXPECT_EQ(empty.save(dir.path("empty.bin")), kNoGrid);
  EXPECT_FALSE(dir.exists("empty.bin"));
}

TEST(ZMapTool, SetToolPreparesOncePerGridAndLinksBothWays) {
  Tool t;
  ASSERT_EQ(t.build(0, 5, 0.7f), kOk);
  ZMap g;
  EXPECT_EQ(g.set_tool(&t), kNoGrid);
  ASSERT_EQ(g.create(0, 0, 100, 100, 2, 0, 0), kOk);
  EXPECT_EQ(g.set_tool(nullptr), kBadArgument);
  Tool empty;
  EXPECT_EQ(g.set_tool(&empty), kNoMesh);
  ASSERT_EQ(g.set_tool(&t), kOk);
  EXPECT_EQ(g.tool(), &t);
  EXPECT_EQ(t.grid(), &g);
  EXPECT_EQ(g.reach(), 7.0f);
  EXPECT_EQ(g.tool_window().xmin(), -7.0f);
  // The reference stays in use across the changes of grid below, so the same facet shows which
  // step the tool was last prepared for.
  const Facet& bottom = t.facets()[t.nFacets() - 1];
  EXPECT_EQ(bottom.left_lower_step, bottom.left_lower * 2);

  // A new grid with another step: the tool is prepared again.
  g.clear();
  EXPECT_EQ(t.grid(), nullptr);
  EXPECT_EQ(g.tool(), nullptr);
  ASSERT_EQ(g.create(0, 0, 100, 100, 0.5f, 0, 0), kOk);
  ASSERT_EQ(g.set_tool(&t), kOk);
  EXPECT_EQ(bottom.left_lower_step, bottom.left_lower * 0.5f);

  // A second grid takes the tool over; destroying either side unlinks it.
  {
    // Taking the tool for this grid makes g lose it; at the end of the block the destructor
    // unlinks the tool again.
    ZMap other;
    ASSERT_EQ(other.create(0, 0, 10, 10, 1, 0, 0), kOk);
    ASSERT_EQ(other.set_tool(&t), kOk);
    EXPECT_EQ(g.tool(), nullptr);
    EXPECT_EQ(bottom.left_lower_step, bottom.left_lower * 1);
  }
  EXPECT_EQ(t.grid(), nullptr);
  // g has kept its serial, but the tool was prepared for the other grid since then, so it is
  // prepared for step 0.5 once more.
  ASSERT_EQ(g.set_tool(&t), kOk);
  EXPECT_EQ(bottom.left_lower_step, bottom.left_lower * 0.5f);
  t.clear();
  EXPECT_EQ(g.tool(), nullptr);
}

}  // namespace
}  // namespace kvl::zmap
