// End to end: the flatlevel program on job directories built from tables:
// the choice of the pass by the marker files, the stops, the level files
// of the level pass and the clipping of the stock pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "testing/flatlevel_job.h"

namespace kvl::flatlevel {
namespace {

using testing::FlatEntity;
using testing::FlatJob;
using testing::ModelLoop;
using testing::Record;
using testing::flat_face;
using testing::rectangle;
using testing::rectangle_cw;

// Coordinate of the break rows that stand before, between and after the loops of a level file;
// such a row has B in x, y and z and 999 as its k.
constexpr float B = 99999.0f;

// The records of a level file: x, y, z and k.
using Limit = std::tuple<float, float, float, int>;

// Builds the expected bytes of a level file with the same framing helper that the job inputs use,
// so a whole file can be compared at once. k goes in as an int, not a float, because limits()
// reads the fourth word back as an integer.
std::string limit_file(const std::vector<Limit>& rows) {
  std::vector<Record> recs;
  for (const auto& [x, y, z, k] : rows) recs.push_back({x, y, z, k});
  return testing::framed_file(recs);
}

// Decodes one niv file into rows, break rows included, so that a mismatch shows as coordinates
// rather than as raw bytes.
std::vector<Limit> limits(const FlatJob& job, int level) {
  std::vector<Limit> out;
  for (const auto& w : testing::read_framed_words(job.get_tmp("niv" + std::to_string(level) + ".tmp"))) {
    float f[3];
    // The words hold the raw bits of the floats, so the first three (12 bytes) are copied and not
    // converted; a cast would turn the bit pattern itself into a number.
    std::memcpy(f, w.data(), 12);
    out.emplace_back(f[0], f[1], f[2], static_cast<int>(w.at(3)));
  }
  return out;
}

// The points of a closed loop at height z and level k, breaks around it.
std::vector<Limit> loop_rows(const ModelLoop& loop, float z, int k) {
  // Only the points of the loop are produced; the caller adds the break rows. The z of each point
  // is dropped for the level height, which lets the callers pass rectangles drawn at 0.
  std::vector<Limit> out;
  for (const auto& p : loop) out.emplace_back(p.x, p.y, z, k);
  return out;
}

// A normal end needs both signs: exit code 0 and no erreur.tmp. A marker left behind would stop
// the next run, as APreviousFailureStopsTheRunBeforeAnything shows.
void expect_normal_end(const FlatJob& job, const testing::ChildResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

// A face with a single rectangular loop at height z. Its level is z plus parameters 3 and 10: with
// the job's defaults a face at 3 gives level 5, and with parameter 3 set to 0 the level is the
// face height itself.
FlatEntity face_at(float x0, float y0, float x1, float y1, float z) { return flat_face({rectangle(x0, y0, x1, y1, z)}); }

// ---- the choice of the pass ----

TEST(FlatlevelRun, WithoutMarkersTheLevelPassRunsAndLeavesTheStockMarker) {
  // Both rounds expect the same output: stock.tmp alone must neither choose the stock pass nor
  // leave its old text in the new marker.
  for (const bool stale_stock : {false, true}) {
    FlatJob job;
    job.model({face_at(0, 0, 10, 10, 3.0f)});
    // A stock.tmp without optimiz.tmp is no stock run: it is written anew.
    if (stale_stock) job.put_tmp("stock.tmp", "stale");
    const auto r = job.run("flatlevel");
    expect_normal_end(job, r);
    EXPECT_EQ(r.out.substr(0, 17), " \n Flat levels\n \n") << r.out;
    EXPECT_EQ(job.get_tmp("stock.tmp"), " 1.00000000\r\n");
    // The face at 3 plus the default offset 2 gives the single level 5.
    EXPECT_EQ(job.get_tmp("level.tmp"), " 1 5.00000000\r\n");
  }
}

TEST(FlatlevelRun, WithBothMarkersTheStockPassRunsAndTheMarkerGoesFirst) {
  FlatJob job;
  // A pass order without records is enough to choose the pass, since its presence is what counts.
  // It names no area to clip, so the level list put below must come back unchanged.
  job.put_tmp("optimiz.tmp", testing::framed_file({}));
  job.put_tmp("stock.tmp", " 1.00000000\r\n");
  job.put_tmp("level.tmp", " 1 5.00000000\r\n");
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_NE(r.out.find(" Stock clipping\n   \n"), std::string::npos) << r.out;
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 5.00000000\r\n");
}

TEST(FlatlevelRun, TheStockMarkerIsGoneEvenWhenTheStockPassFails) {
  FlatJob job;
  job.put_tmp("optimiz.tmp", testing::framed_file({}));
  job.put_tmp("stock.tmp", " 1.00000000\r\n");
  // A stock section is supplied because a job without any ends normally with nothing changed; the
  // missing level list is then what stops this run.
  job.stock({{0.0f, {{0, 1}, {1, 1}}}});
  // No level list: the stock pass cannot clip.
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "no toolpath calculated !");
  EXPECT_NE(r.out.find(" level.tmp not found\n"), std::string::npos) << r.out;
  // The marker is deleted before the pass starts, so a failed stock pass does not leave it to
  // select the same pass again.
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
}

TEST(FlatlevelRun, AStockMarkerThatCannotBeDeletedStops) {
  FlatJob job;
  job.put_tmp("optimiz.tmp", testing::framed_file({}));
  // Putting a file below the name stock.tmp makes it a folder, so the marker is found but an
  // ordinary delete of it fails.
  job.put_tmp("stock.tmp/held", "");  // a folder that is not empty
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "stock.tmp: cannot be deleted");
}

// Without level.tmp the flat pass returns a non-zero status, which the run turns into this stop.
// The stub of usplan returns a non-zero status too, so the test holds with either one linked.
TEST(FlatlevelRun, WithThePassOrderAloneTheFlatPassRunsAndWithoutLevelListCalculatesNothing) {
  FlatJob job;
  job.put_tmp("optimiz.tmp", testing::framed_file({}));
  const auto r = job.run("flatlevel");
  EXPECT_NE(r.out.find(" Flat finishing //\n \n"), std::string::npos) << r.out;
  testing::expect_program_stop(job, r, "no toolpath calculated !");
  EXPECT_FALSE(job.has_tmp("flat.tmp"));
}

// ---- stops ----

TEST(FlatlevelRun, APreviousFailureStopsTheRunBeforeAnything) {
  FlatJob job;
  // The model has a flat face that would give a level list and a stock marker, so their absence
  // below shows that the run stopped before the level pass wrote anything.
  job.model({face_at(0, 0, 10, 10, 3.0f)});
  job.put_tmp("erreur.tmp", " @(#) levrough\r\n");
  const auto r = job.run("flatlevel");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("A previous error has been detected"), std::string::npos) << r.out;
  EXPECT_FALSE(job.has_tmp("level.tmp"));
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
}

TEST(FlatlevelRun, AFirstParameterOfZeroStops) {
  FlatJob job;
  job.params({{1, 0.0f}});
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "rdata(1)=0 !");
}

TEST(FlatlevelRun, NoFlatFaceStopsWithoutStockMarkerAndRemovesTheOldLevelList) {
  FlatJob job;
  // The corners run from Z 1 to Z 3, far beyond the largest flatness tolerance of 0.1, so the
  // model holds a face but no flat one.
  FlatEntity slope = flat_face({{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 2}, {0, 0, 1}}});
  job.model({slope});
  // A list from an earlier run must not outlive this stop, or the next program could take its
  // level at 99 for a result of the present model.
  job.put_tmp("level.tmp", " 1 99.0000000\r\n");
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "no flat surface found !");
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
  EXPECT_FALSE(job.has_tmp("level.tmp"));
}

TEST(FlatlevelRun, MoreThanTenThousandContoursStops) {
  FlatJob job;
  FlatEntity dots;
  // One contour more than the limit of 10000, each a single point on a grid 100 wide so that no
  // two coincide: i = 9999 lies at (99, 99) and i = 10000 at (0, 100).
  for (int i = 0; i < 10001; ++i) dots.curves.push_back({{static_cast<float>(i % 100), static_cast<float>(i / 100), 1}});
  job.model({dots});
  const auto r = job.run("flatlevel");
  // The count reached is printed first; the stop itself uses the same text as a model without flat
  // faces.
  EXPECT_NE(r.out.find(" m=10000\n"), std::string::npos) << r.out;
  testing::expect_program_stop(job, r, "no flat surface found !");
  EXPECT_FALSE(job.has_tmp("level.tmp"));
}

TEST(FlatlevelRun, AMissingOrShortMulStopsBeforeTheLevelListIsCreated) {
  for (const bool missing : {true, false}) {
    FlatJob job;
    job.model({face_at(0, 0, 10, 10, 3.0f)});
    if (missing) {
      (void)std::remove(job.path("zone/outil3.mul").c_str());
    } else {
      // Cutting at the last " 0 1" removes the final pair of extents and what follows it, so the
      // file exists but ends too early for record 11.
      const std::string mul = testing::mul_file(0, 1, 0, 1);
      job.put_zone("outil3.mul", mul.substr(0, mul.rfind(" 0 1")));  // no y extents
    }
    const auto r = job.run("flatlevel");
    testing::expect_program_stop(job, r, missing ? "outil3.mul: not found" : "outil3.mul: record 11 cannot be read");
    EXPECT_FALSE(job.has_tmp("level.tmp"));
    EXPECT_FALSE(job.has_tmp("stock.tmp"));
  }
}

TEST(FlatlevelRun, ABrokenBoundaryFileStops) {
  FlatJob job;
  // Parameter 40 set to 1 makes the run read the boundary file outil3.bin.
  job.params({{40, 1.0f}});
  job.model({face_at(0, 0, 10, 10, 3.0f)});
  // The first record has the three words of a boundary point; the second has two, so reading must
  // stop there and name record 2.
  job.put_zone("outil3.bin", testing::framed_file({{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f}}));
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "outil3.bin: record 2 cannot be read");
}

// ---- the level pass ----

TEST(FlatlevelLevels, HeightsCloserThanTheGapShareALevelTheHighestFirst) {
  FlatJob job;
  // 20 and 20.04: one level (at the first contour's height); 5 and 5.06: two.
  job.model({face_at(0, 0, 10, 10, 20.0f), face_at(20, 0, 30, 10, 20.04f), face_at(0, 20, 10, 30, 5.0f),
             face_at(20, 20, 30, 30, 5.06f)});
  // With the offset 2 the heights are 22, 22.04, 7 and 7.06. The gap of 0.04 merges the first two
  // at 22, the height of the contour met first, while 0.06 keeps the others apart; 7.06 is then
  // listed before 7.
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 22.0000000\r\n 2 7.05999994\r\n 3 7.00000000\r\n");
  // Two faces on one level share a single break row between their loops, and both loops carry the
  // level's height 22, including the face drawn at 20.04.
  std::vector<Limit> one = {{B, B, B, 999}};
  for (const auto& row : loop_rows(rectangle(0, 0, 10, 10, 0), 22.0f, 1)) one.push_back(row);
  one.emplace_back(B, B, B, 999);
  for (const auto& row : loop_rows(rectangle(20, 0, 30, 10, 0), 22.0f, 1)) one.push_back(row);
  one.emplace_back(B, B, B, 999);
  EXPECT_EQ(job.get_tmp("niv1.tmp"), limit_file(one));
  EXPECT_FALSE(job.has_tmp("niv4.tmp"));
}

TEST(FlatlevelLevels, TheLevelFileHoldsEachFaceOuterLoopAnticlockwiseAndItsHolesClockwise) {
  FlatJob job;
  // The outer loop given clockwise, the hole anticlockwise: both are turned.
  job.model({flat_face({rectangle_cw(0, 0, 40, 30, 4.0f), rectangle(10, 10, 20, 20, 4.0f)})});
  // Parameter 10 adds to the default offset: 4 + 2 + 0.5 gives the level 6.5.
  job.params({{10, 0.5f}});
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 6.50000000\r\n");
  const std::vector<Limit> expected = {
      {B, B, B, 999},    {0, 0, 6.5f, 1},   {40, 0, 6.5f, 1},  {40, 30, 6.5f, 1}, {0, 30, 6.5f, 1},
      {0, 0, 6.5f, 1},   {B, B, B, 999},    {10, 10, 6.5f, 1}, {10, 20, 6.5f, 1}, {20, 20, 6.5f, 1},
      {20, 10, 6.5f, 1}, {10, 10, 6.5f, 1}, {B, B, B, 999}};
  // The decoded rows are compared first for a readable failure, then the bytes, which also cover
  // the record framing.
  EXPECT_EQ(limits(job, 1), expected);
  EXPECT_EQ(job.get_tmp("niv1.tmp"), limit_file(expected));
  // The safety height: the highest Z of the model plus the offset.
  EXPECT_EQ(job.get_zone("outil3.zma").substr(0, 11), " 6.50000000");
}

TEST(FlatlevelLevels, ThinningAndCleanUpDropCollinearAndDoubledPointsUnlessRawLoopsAreAsked) {
  // Two points are superfluous in different ways: (5, 0) lies on the straight line from (0, 0) to
  // (10, 0), and (10, 0.0005) almost doubles (10, 0). The two rounds tell the removals apart.
  const ModelLoop loop = {{0, 0, 1}, {5, 0, 1}, {10, 0, 1}, {10, 0.0005f, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}};
  for (const bool raw : {false, true}) {
    FlatJob job;
    job.params({{3, 0.0f}});
    job.model({flat_face({loop})});
    // The mere presence of sps.tmp in the zone folder asks for raw loops; its content is empty.
    if (raw) job.put_zone("sps.tmp", "");
    const auto r = job.run("flatlevel");
    expect_normal_end(job, r);
    std::vector<Limit> expected = {{B, B, B, 999}, {0, 0, 1, 1}};
    // Without thinning the collinear point survives, in its place between (0, 0) and (10, 0).
    if (raw) expected.emplace_back(5, 0, 1.0f, 1);
    // Raw loops: (10, 0.0005) lies within 0.01 of (10, 0) and is not written.
    for (const Limit& l : std::vector<Limit>{{10, 0, 1, 1}, {10, 10, 1, 1}, {0, 10, 1, 1}, {0, 0, 1, 1}, {B, B, B, 999}})
      expected.push_back(l);
    EXPECT_EQ(limits(job, 1), expected) << raw;
  }
}

TEST(FlatlevelLevels, TheSurfaceSelectionDecidesBeforeTheFlatnessTolerance) {
  FlatJob job;
  // 10 flat; 11 flat but left out; 12 sloped but forced in (at its highest
  // Z); 13 sloped; 14 within the tolerance 0.05 (at its highest Z); 15
  // sloped and listed after the line that ends the reading.
  const ModelLoop sloped = {{0, 40, 3}, {10, 40, 3}, {10, 50, 4}, {0, 50, 4}, {0, 40, 3}};
  const ModelLoop sloped2 = {{20, 40, 8}, {30, 40, 8}, {30, 50, 9}, {20, 50, 9}, {20, 40, 8}};
  const ModelLoop sloped3 = {{40, 40, 30}, {50, 40, 30}, {50, 50, 31}, {40, 50, 31}, {40, 40, 30}};
  const ModelLoop slight = {{20, 0, 6}, {30, 0, 6}, {30, 10, 6.03f}, {20, 10, 6.03f}, {20, 0, 6}};
  // Faces are numbered from 10 in the order given here, and surf.cnf refers to these numbers;
  // moving a face in the list changes which one each line selects.
  job.model({face_at(0, 0, 10, 10, 1.0f), face_at(40, 0, 50, 10, 15.0f), flat_face({sloped}), flat_face({sloped2}),
             flat_face({slight}), flat_face({sloped3})});
  // Text after a number is ignored and an empty line is skipped. The later -12 does not undo the
  // 12 before it, and the line without a number ends the reading, so 15 is never forced in.
  job.put_zone("surf.cnf", "-11 never mind\r\n\r\n12\r\n-12\r\nnot a number\r\n15\r\n");
  job.params({{3, 0.0f}});
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  // Face 14 gives 6.03, the forced face 12 gives 4 and face 10 gives 1. Missing are 15 (face 11,
  // left out though flat), 9 (face 13) and 31 (face 15).
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 6.03000021\r\n 2 4.00000000\r\n 3 1.00000000\r\n");
  const auto forced = limits(job, 2);
  // Seven rows: a break, the five points of the closed loop and a break.
  ASSERT_EQ(forced.size(), 7u);
  // This corner has Z 3 in the model but is written at 4: a forced face is flattened to its
  // highest point.
  EXPECT_EQ(forced[1], Limit(0, 40, 4.0f, 2));
}

TEST(FlatlevelLevels, TheFlatnessToleranceIsCappedAtOneTenth) {
  FlatJob job;
  const ModelLoop wide = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1.2f}, {0, 10, 1.2f}, {0, 0, 1}};
  const ModelLoop narrow = {{20, 0, 5}, {30, 0, 5}, {30, 10, 5.08f}, {20, 10, 5.08f}, {20, 0, 5}};
  job.model({flat_face({wide}), flat_face({narrow})});
  // The tolerance asked for is 0.5, which would admit both faces. With the cap of 0.1 the face
  // rising by 0.2 is refused and the one rising by 0.08 is kept, at its top height 5.08.
  job.params({{3, 0.0f}, {9, 0.5f}});
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 5.07999992\r\n");
}

TEST(FlatlevelLevels, AFaceUnderHigherMaterialIsUndercutAndNoted) {
  FlatJob job;
  // Face 10 at 0 lies under face 11 at 10, whose inside point and its four
  // neighbours lie inside face 10; face 12 at 0.5 under 11 too, but 11's
  // neighbours fall outside it.
  job.model({face_at(0, 0, 40, 40, 0.0f), face_at(10, 10, 20, 20, 10.0f), face_at(14.5f, 14.5f, 16.5f, 16.5f, 0.5f)});
  job.params({{3, 0.0f}});
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  // Face 10 would have given a level at 0; the list ends at 0.5, so an undercut face adds no
  // level.
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 10.0000000\r\n 2 0.500000000\r\n");
  const std::string info = job.get_zone("outil3.inf");
  EXPECT_NE(info.find("  Undercut surface found #num    10     "), std::string::npos);
  EXPECT_NE(info.find("No toolpath on the surface #num    10   "), std::string::npos);
  EXPECT_EQ(info.find("#num    12"), std::string::npos);
}

TEST(FlatlevelLevels, TheBoundaryFileKeepsOnlyTheFacesInsideIt) {
  FlatJob job;
  job.params({{3, 0.0f}, {40, 1.0f}});
  job.model({face_at(0, 0, 10, 10, 1.0f), face_at(50, 50, 60, 60, 2.0f)});
  std::vector<Record> boundary;
  // The square from -1 to 20 encloses the first face and lies clear of the second, whose level at
  // 2 must therefore be missing from the list.
  for (const auto& p : rectangle(-1, -1, 20, 20, 0)) boundary.push_back({p.x, p.y, 0.0f});
  job.put_zone("outil3.bin", testing::framed_file(boundary));
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 1.00000000\r\n");
}

TEST(FlatlevelLevels, DebugModeWritesTheCurveFile) {
  FlatJob job;
  job.params({{3, 0.0f}});
  job.model({face_at(0, 0, 10, 10, 1.0f)});
  job.put_zone("debug.tmp", "");
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  // Each edge of the loop becomes a block of its own with this header and two points, so the
  // square gives four blocks and every corner appears twice.
  const std::string seg = "   2   1   1      0.00 *\r\n";
  EXPECT_EQ(job.get_zone("outil3.cur"), seg + " 0.00000000 0.00000000 1.00000000\r\n 10.0000000 0.00000000 1.00000000\r\n" +
                                            seg + " 10.0000000 0.00000000 1.00000000\r\n 10.0000000 10.0000000 1.00000000\r\n" +
                                            seg + " 10.0000000 10.0000000 1.00000000\r\n 0.00000000 10.0000000 1.00000000\r\n" +
                                            seg + " 0.00000000 10.0000000 1.00000000\r\n 0.00000000 0.00000000 1.00000000\r\n");
}

// ---- the stock pass ----

// Levels at 12, 7, 2 and -3 (faces 10, 5, 0, -5 with the offset 2); pass
// files pm1.1 (0..20 x 0..20) and pm1.2 (30..50 x 0..20) on level 1, pm2.1
// (0..20) on level 2, pm3.1 (0..50) on level 3, none on level 4. The stock
// stands at 4 over x < 25 and at 12 beyond.
class StockPassJob : public FlatJob {
 public:
  // Lays out a complete job between the level pass and the stock pass: level list, level files,
  // pass files, pass order, marker and stock. Tests then replace or remove one input; the expected
  // results depend on these numbers, so a change here must be traced through each test.
  StockPassJob() {
    put_tmp("level.tmp", " 1 12.0000000\r\n 2 7.00000000\r\n 3 2.00000000\r\n 4 -3.00000000\r\n");
    for (int l = 1; l <= 4; ++l) put_tmp("niv" + std::to_string(l) + ".tmp", limit_file(niv(l, l)));
    pass_file(1, 1, {rectangle(0, 0, 20, 20, 0)});
    pass_file(1, 2, {rectangle(30, 0, 50, 20, 0)});
    pass_file(2, 1, {rectangle(0, 0, 20, 20, 0)});
    pass_file(3, 1, {rectangle(0, 0, 50, 20, 0), rectangle(22, 5, 24, 8, 0)});
    // Rows are level, zone and a third value, with rows of 9999 as separators. Level 4 has zone 0
    // because it has no pass file. The third values differ from row to row, which lets a test see
    // which rows survived a renumbering.
    pass_order({{1, 1, 0}, {1, 2, 1}, {9999, 9999, 9999}, {2, 1, 2}, {3, 1, 3}, {9999, 9999, 9999}, {4, 0, 4}});
    put_tmp("stock.tmp", " 1.00000000\r\n");
    std::vector<testing::StockSection> sections;
    // 26 sections at 0, 2, ..., 50. The first 13, up to 24, carry stock at 4 and those from 26 on
    // carry it at 12, so no section falls on the limit of 25.
    for (int i = 0; i <= 25; ++i) {
      testing::StockSection s;
      s.c = 2.0f * static_cast<float>(i);
      for (int j = 0; j <= 10; ++j) s.points.push_back({2.0f * static_cast<float>(j), s.c < 25 ? 4.0f : 12.0f});
      sections.push_back(s);
    }
    stock(sections);
  }
  // The level file of level L (its points at z = L), numbered k.
  static std::vector<Limit> niv(int level, int k) {
    // The height keeps the original level while k can be set apart from it, so niv(3, 2) is the
    // old level 3 after it was renumbered 2, and a mixed-up file shows in its z.
    const float z = static_cast<float>(level);
    return {{B, B, B, 999}, {1, 1, z, k}, {2, 1, z, k}, {2, 2, z, k}, {1, 1, z, k}, {B, B, B, 999}};
  }
  // The pass file as written by pass_file, for comparing bytes.
  std::string pass_bytes(int level, int zone) const { return get_tmp("pm" + std::to_string(level) + "." + std::to_string(zone)); }
};

TEST(FlatlevelStock, ClearsAreasMakesALevelSurplusAndRenumbersTheLevelsAfterIt) {
  StockPassJob job;
  // Taken before the run because both files are expected byte for byte afterwards, the second
  // under the new name pm2.1.
  const std::string kept12 = job.pass_bytes(1, 2), moved31 = job.pass_bytes(3, 1);
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
  // pm1.1: cleared (stock at 4 below the face at 10); pm1.2 kept (stock
  // 2 above); level 2: its one area cleared, so surplus; level 3 kept (stock
  // at 12 stands above the face at 0) and renumbered 2; level 4 (no pass
  // file) renumbered 3.
  EXPECT_EQ(job.pass_bytes(1, 1), testing::framed_file({{B, 90000.0f, 99998.0f}}));
  // pm1.1 stays as a file with one closing record, since level 1 still has this kept area; a level
  // goes only when none of its areas is left.
  EXPECT_EQ(job.pass_bytes(1, 2), kept12);
  EXPECT_EQ(job.pass_bytes(2, 1), moved31);
  EXPECT_FALSE(job.has_tmp("pm3.1"));
  EXPECT_EQ(job.get_tmp("niv1.tmp"), limit_file(StockPassJob::niv(1, 1)));
  EXPECT_EQ(job.get_tmp("niv2.tmp"), limit_file(StockPassJob::niv(3, 2)));
  EXPECT_EQ(job.get_tmp("niv3.tmp"), limit_file(StockPassJob::niv(4, 3)));
  EXPECT_FALSE(job.has_tmp("niv4.tmp"));
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 12.0000000\r\n 2 2.00000000\r\n 3 -3.00000000\r\n");
  // Only the row {2, 1, 2} of the surplus level is gone. The cleared pm1.1 keeps its row, the
  // separators stay, and the rows after the gap change their level number but not their third
  // value: {3, 1, 3} becomes {2, 1, 3}.
  EXPECT_EQ(job.get_tmp("optimiz.tmp"),
            testing::framed_file({{1, 1, 0}, {1, 2, 1}, {9999, 9999, 9999}, {2, 1, 3}, {9999, 9999, 9999}, {3, 0, 4}}));
  // No scratch file stays.
  for (const std::string& f : job.tmp_files()) EXPECT_EQ(f.find(".new"), std::string::npos) << f;
}

TEST(FlatlevelStock, AreasWithoutStockInsideOrWithStockAboveAreKept) {
  StockPassJob job;
  // Stock only over x >= 25 at 12: pm1.1 and pm2.1 see no stock, pm1.2 and
  // pm3.1 see it above their faces.
  std::vector<testing::StockSection> sections;
  // The sections start at 26, beyond the areas that end at 20. An area with no stock in it must be
  // kept: missing stock is not the same as stock below the face.
  for (int i = 13; i <= 25; ++i) sections.push_back({2.0f * static_cast<float>(i), {{0, 12}, {10, 12}, {20, 12}}});
  job.stock(sections);
  std::vector<std::string> before;
  for (const std::string& f : job.tmp_files())
    if (f != "stock.tmp") before.push_back(job.get_tmp(f));
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  std::vector<std::string> after;
  // Unlike the list taken before the run, this one filters nothing, so a stock marker or scratch
  // file left behind makes the comparison fail.
  for (const std::string& f : job.tmp_files()) after.push_back(job.get_tmp(f));
  EXPECT_EQ(after, before);
}

TEST(FlatlevelStock, WithoutStockSectionsNothingChanges) {
  StockPassJob job;
  (void)std::remove(job.path("zone/brutx.bin").c_str());
  // With the stock of this job pm1.1 would be cleared and the order shortened, so these two files
  // show whether any clipping took place.
  const std::string order = job.get_tmp("optimiz.tmp"), pm = job.pass_bytes(1, 1);
  const auto r = job.run("flatlevel");
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("optimiz.tmp"), order);
  EXPECT_EQ(job.pass_bytes(1, 1), pm);
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
}

TEST(FlatlevelStock, AnUnreadableInputStopsBeforeAnyFileChanges) {
  struct Case {
    const char* file;
    const char* text;
  };
  // The broken inputs are of four kinds. niv3.tmp is the telling one: it matters for the
  // renumbering alone, yet its bad record has to be found before pm1.1 is cleared or level 2
  // removed.
  for (const Case& c : {Case{"brutx", "brutx.bin: record 3 cannot be read"},
                        Case{"pm1.2", "pm1.2: record 2 cannot be read"},
                        Case{"niv3.tmp", "niv3.tmp: record 2 cannot be read"},
                        Case{"optimiz.tmp", "optimiz.tmp: record 2: zone 100 out of range"}}) {
    StockPassJob job;
    const std::string broken = testing::framed_file({{1.0f, 2.0f}});
    if (std::string(c.file) == "brutx")
      job.put_zone("brutx.bin", testing::framed_file({{0.0f, 0}, {2.0f}, {1.0f}}));
    else if (std::string(c.file) == "optimiz.tmp")
      job.pass_order({{1, 1, 0}, {1, 100, 1}});
    else
      job.put_tmp(c.file, testing::framed_file({{B, B, B, 999}, {1.0f, 2.0f}}));
    // Each entry joins name and content, so a renamed file is noticed as well as a changed one.
    // The marker is left out because the run deletes it before the inputs are read.
    std::vector<std::string> before;
    for (const std::string& f : job.tmp_files())
      if (f != "stock.tmp") before.push_back(f + job.get_tmp(f));
    const auto r = job.run("flatlevel");
    testing::expect_program_stop(job, r, c.text);
    std::vector<std::string> after;
    // The two names skipped belong to the stop itself. stock.tmp is not skipped, so it must be
    // gone even after a failed run.
    for (const std::string& f : job.tmp_files())
      if (f != "erreur.tmp" && f != "kvlerror.prg") after.push_back(f + job.get_tmp(f));
    EXPECT_EQ(after, before) << c.file;
  }
}

}  // namespace
}  // namespace kvl::flatlevel
