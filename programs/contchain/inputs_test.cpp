/*
 * Checks the tolerance limits and that a residue file which cannot be written stops the run.
 */
#include "programs/contchain/inputs.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"

namespace kvl::contchain {
namespace {

TEST(ContchainInputs, ToleranceClamp) {
  EXPECT_EQ(clamped_tolerance(0.001f), 0.01f);
  EXPECT_EQ(clamped_tolerance(0.2f), 0.05f);
  EXPECT_EQ(clamped_tolerance(0.03f), 0.03f);
  EXPECT_EQ(clamped_tolerance(-1.0f), 0.01f);
}

TEST(ContchainInputs, AFailedResidueWriteStops) {
  // One pass puts the fault in a write, the other in the close: append and close test separate
  // statuses but must stop with the same text.
  for (const bool at_close : {false, true}) {
    const testing::TraceJob job;
    testing::expect_run_stop(
        job,
        [&] {
          platform::set_write_faults({at_close ? -1 : 1, at_close, "residu.tnp"});
          ResidueFile residue;
          residue.create();
          residue.append({1.0f, 2.0f, 3.0f});
          residue.close();
        },
        "residu.tnp: cannot be written");
  }
}

}  // namespace
}  // namespace kvl::contchain
