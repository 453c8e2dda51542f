/*
 * Checks the names of plan files and what ecrplan writes, with trace jobs that hold the files. One
 * test covers the split of a long chain into chunks and a chain made of nothing but breaks. The
 * last one covers the stops: a plan number that is too large, and a file whose writing fails.
 */
#include "programs/contchain/plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "testing/expect_in_child.h"
#include "testing/framed_file.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"

namespace kvl::contchain {
namespace {

TEST(ContchainPlan, NamesWithoutLeadingZeros) {
  EXPECT_EQ(plan_name(1), "plan1.tmp");
  EXPECT_EQ(plan_name(7), "plan7.tmp");
  EXPECT_EQ(plan_name(12), "plan12.tmp");
  EXPECT_EQ(plan_name(123), "plan123.tmp");
  EXPECT_EQ(plan_name(999), "plan999.tmp");
}

TEST(ContchainPlan, ChunksOf500AndAnEmptyChainGivesAnEmptyFile) {
  const testing::TraceJob job;
  testing::expect_in_child([&] {
    support::NameTable names;
    job.bind(names);
    // 1001 collinear points: chunks of 500, 500 and 1, each as first point,
    // the two ends that thinning keeps (one for a single point), last point.
    std::vector<float> x, y(1001, 0.0f), z(1001, 0.0f);
    for (int i = 0; i < 1001; ++i) x.push_back(static_cast<float>(i));
    ecrplan(0, 0.02f, 3, 1001, x.data(), y.data(), z.data());
    const auto records = testing::read_framed_words(job.read(job.tmp_rel("plan3.tmp")));
    // One record stands before the chunks and one after them, so the chunks take records 1 to 4, 5
    // to 8 and 9 to 11. On a wrong count the assertion leaves the lambda before the indexing below
    // could run past the end.
    ASSERT_EQ(records.size(), 2u + 4u + 4u + 3u);
    EXPECT_EQ(records[4][0], testing::float_bits(499.0f));
    EXPECT_EQ(records[5][0], testing::float_bits(500.0f));
    EXPECT_EQ(records[9][0], testing::float_bits(1000.0f));
    EXPECT_EQ(records[11][0], testing::float_bits(1000.0f));
    EXPECT_EQ(records[10][3], 3u);

    // Only breaks: no polyline, no marker.
    const float b = 99999.0f;
    const std::vector<float> br = {b, b};
    ecrplan(5, 0.02f, 4, 2, br.data(), br.data(), br.data());
    EXPECT_EQ(job.read(job.tmp_rel("plan4.tmp")), "\x4b\x82");
  });
}

TEST(ContchainPlan, StopsAndWriteFaults) {
  const testing::TraceJob job;
  const float p[2] = {0.0f, 1.0f};
  // Number 1000 is refused before a file of that name appears; 999 is the largest number named
  // above.
  testing::expect_run_stop(job, [&] { ecrplan(0, 0.02f, 1000, 2, p, p, p); }, "num >1000");
  EXPECT_FALSE(job.exists(job.tmp_rel("plan1000.tmp")));
  for (const bool at_close : {false, true}) {
    // A fresh job for each round keeps a file left by the first from deciding the second.
    const testing::TraceJob faulty;
    testing::expect_run_stop(
        faulty,
        [&] {
          platform::set_write_faults({at_close ? -1 : 20, at_close, "plan2.tmp"});
          ecrplan(0, 0.02f, 2, 2, p, p, p);
        },
        "plan2.tmp: cannot be written");
    // A plan file that could not be written whole does not stay.
    EXPECT_FALSE(faulty.exists(faulty.tmp_rel("plan2.tmp"))) << at_close;
  }
}

}  // namespace
}  // namespace kvl::contchain
