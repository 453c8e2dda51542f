/*
 * Checks the boundary reader, the piece selection and the whole step against small framed files in
 * the job's $TMP. load_boundary and select_pieces are called in this process, since they return
 * their failures. ctppmm runs in a child process, because a failure there ends the process with
 * exit code 1. The selection tests share one boundary of two squares, so a point can lie in either
 * square, between them or outside both.
 */
#include "programs/contprep/ctppmm.h"

#include <gtest/gtest.h>

#include "programs/contprep/test_job.h"
#include "testing/run_stop.h"

namespace kvl::contprep {
namespace {

using workfiles::Outcome;

Record r(float x, float y, float z) { return {x, y, z}; }
Record opening() { return {99999.0f, 99999.0f, 99999.0f}; }
// Differs from an end record by y alone: 90000 keeps the record in the boundary.
Record pen_up() { return {99999.0f, 90000.0f, 0.0f}; }

// The squares 0..10 and 20..30 as one boundary, a pen-up marker between.
std::vector<Record> two_squares() {
  // Twelve records: five points, the marker at index 5, five points at 6 to 10, and the end
  // record, which is not stored.
  return join({square(0, 0, 10), {pen_up()}, square(20, 20, 10), {r(99999, 99999, 99999)}});
}

class BoundaryTest : public ContprepTest {};

TEST_F(BoundaryTest, ReadsUpToTheFirstBreakThatIsNoPenUpMarker) {
  // The third square follows the end record, so a count above 11 would mean that reading went on
  // too far.
  job.boundary(join({two_squares(), square(50, 50, 1)}));
  Boundary b;
  ASSERT_TRUE(load_boundary(b).is_done());
  ASSERT_EQ(b.count(), 11);
  EXPECT_EQ(b.x[5], 99999.0f);
  EXPECT_EQ(b.y[5], 90000.0f);
  EXPECT_EQ(b.x[10], 20.0f);
  // A break at exactly 99990 is not beyond 99990: it stays a point.
  job.boundary({r(0, 0, 0), r(99990, 5, 0), r(1, 1, 0)});
  ASSERT_TRUE(load_boundary(b).is_done());
  EXPECT_EQ(b.count(), 3);
}

TEST_F(BoundaryTest, LimitAndBrokenFiles) {
  std::vector<Record> many;
  for (int i = 0; i < kMaxBoundaryRecords; ++i) many.push_back(r(static_cast<float>(i), 0, 0));
  Boundary b;
  job.boundary(many);
  EXPECT_TRUE(load_boundary(b).is_done());
  // The marker is stored like a point and so counts towards the limit, here as record 10001.
  many.push_back(pen_up());
  job.boundary(many);
  EXPECT_EQ(load_boundary(b).failure, kTooManyBoundaryRecords);
  many.back() = opening();
  job.boundary(many);
  EXPECT_TRUE(load_boundary(b).is_done()) << "the end record is not held";

  // The second record has two words where three are read. The first point was already held by
  // then, so the count of 0 shows that it was dropped.
  job.put_tmp("pmm.tmp", testing::framed_file({r(0, 0, 0), {1.0f, 2.0f}}));
  EXPECT_EQ(load_boundary(b).failure, "pmm.tmp: record 2 cannot be read");
  EXPECT_EQ(b.count(), 0);
  job.put_tmp("pmm.tmp", "");
  EXPECT_TRUE(load_boundary(b).is_done());
  EXPECT_EQ(b.count(), 0);
}

class SelectionTest : public ContprepTest {
 protected:
  // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and cannot stand in a function
  // that returns a Boundary.
  Boundary boundary() {
    job.boundary(two_squares());
    Boundary b;
    EXPECT_TRUE(load_boundary(b).is_done());
    return b;
  }
};

TEST_F(SelectionTest, APieceIsTakenWholeByItsFirstPoint) {
  const Boundary b = boundary();
  job.pieces({r(5, 5, 1), r(50, 5, 2), opening(),        // starts inside, leaves: copied whole
              r(50, 50, 3), r(5, 5, 4), opening(),       // starts outside, enters: dropped
              r(25, 25, 5), r(26, 26, 6), r(27, 27, 7),  // inside the second square, past the pen-up
              opening(), opening(), r(15, 15, 8)});      // between the squares
  bool selected = false;
  ASSERT_TRUE(select_pieces(b, selected).is_done());
  EXPECT_TRUE(selected);
  // Two pieces are kept, with 2 and 3 points: with an opening record each and the final one, that
  // makes 8 records. The doubled break in the input adds none.
  expect_records(job.get_tmp("inter.tmp"),
                 {opening(), r(5, 5, 1), r(50, 5, 2), opening(), r(25, 25, 5), r(26, 26, 6), r(27, 27, 7), opening()},
                 "inter.tmp");
}

TEST_F(SelectionTest, NothingSelectedLeavesNoSelectionFile) {
  const Boundary b = boundary();
  job.put_tmp("inter.tmp", "old");
  // The first round must remove the old file; the second starts without one and must accept that
  // there is nothing to delete. selected starts as true, so the check also proves that it is
  // reset.
  for (const std::vector<Record>& pieces : {std::vector<Record>{r(50, 50, 0), r(5, 5, 0)}, std::vector<Record>{}}) {
    job.pieces(pieces);
    bool selected = true;
    ASSERT_TRUE(select_pieces(b, selected).is_done());
    EXPECT_FALSE(selected);
    EXPECT_FALSE(job.has_tmp("inter.tmp"));
  }
  job.put_tmp("c0", "");
  bool selected = true;
  ASSERT_TRUE(select_pieces(b, selected).is_done()) << "an empty c0 has no piece";
  EXPECT_FALSE(selected);
}

TEST_F(SelectionTest, ABrokenPieceFileKeepsTheOldSelection) {
  const Boundary b = boundary();
  job.put_tmp("inter.tmp", "old");
  // The header counts as record 1, so the short record is number 4. Two inside points have been
  // written to the new file before it fails, yet the old selection must stay.
  job.put_tmp("c0", testing::framed_file({{0.0f, 0}, r(5, 5, 0), r(6, 6, 0), {7.0f}}));
  bool selected = false;
  EXPECT_EQ(select_pieces(b, selected).failure, "c0: record 4 cannot be read");
  EXPECT_EQ(job.get_tmp("inter.tmp"), "old");
  job.put_tmp("c0", testing::framed_file({{0.0f}}));
  EXPECT_EQ(select_pieces(b, selected).failure, "c0: record 1 cannot be read");
  EXPECT_EQ(job.list("tmp/run"), (std::vector<std::string>{"c0", "inter.tmp", "pmm.tmp"})) << "no scratch left";
}

TEST_F(SelectionTest, TheStepConsumesThePieceFileOnlyOnceTheSelectionIsComplete) {
  job.boundary(two_squares());
  job.pieces({r(5, 5, 1)});
  const testing::ChildResult ok = testing::run_with_trace(job, [] { ctppmm(); });
  EXPECT_EQ(ok.exit_code, 0) << ok.out;
  EXPECT_FALSE(job.has_tmp("c0"));
  EXPECT_TRUE(job.has_tmp("pmm.tmp")) << "the host's boundary stays";
  expect_records(job.get_tmp("inter.tmp"), {opening(), r(5, 5, 1), opening()}, "inter.tmp");

  // Twenty bytes hold the whole header but cut the record after it, so the step fails once the
  // selection has begun.
  job.put_tmp("c0", testing::framed_file({{0.0f, 0}, r(5, 5, 1)}).substr(0, 20));
  const std::string c0 = job.get_tmp("c0");
  const testing::ChildResult stop = testing::run_with_trace(job, [] { ctppmm(); });
  expect_stop(job, stop, "c0: record 2 cannot be read");
  EXPECT_EQ(job.get_tmp("c0"), c0);
}

TEST_F(SelectionTest, NoPieceFileOrAnEmptyBoundaryDoesNothing) {
  job.boundary(two_squares());
  testing::ChildResult run = testing::run_with_trace(job, [] { ctppmm(); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(job.has_tmp("inter.tmp"));
  // The end record comes first, so the boundary is empty and the point after it is not read.
  job.boundary({opening(), r(0, 0, 0)});
  job.pieces({r(5, 5, 1)});
  run = testing::run_with_trace(job, [] { ctppmm(); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(job.has_tmp("c0"));
  EXPECT_FALSE(job.has_tmp("inter.tmp"));
}

}  // namespace
}  // namespace kvl::contprep
