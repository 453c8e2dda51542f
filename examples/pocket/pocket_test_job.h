// The example job written for a test: in a child process with the job's
// environment, since the generator's sweep works in the job's $TMP.
#pragma once

#include <gtest/gtest.h>

#include "examples/pocket/pocket_finish.h"
#include "examples/pocket/pocket_job.h"
#include "testing/child.h"
#include "testing/levrough_job.h"

namespace kvl::examples {

// With `finishing`, the inputs of contchain and bandsweep too.
inline void build_pocket_job(const testing::LevroughJob& job, const PocketTables& tables, bool finishing = false) {
  testing::ChildOptions options;
  options.env = testing::levrough_env(job.root());
  options.unset = testing::levrough_env_unset();
  const testing::ChildResult built = testing::run_in_child(
      [&] {
        write_pocket_job(job.root(), tables);
        if (finishing) write_finishing_inputs(job.root(), tables);
        return 0;
      },
      options);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
}

}  // namespace kvl::examples
