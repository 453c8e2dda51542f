// The example job written for a test: in a child process with the job's
// environment, since the generator's sweep works in the job's $TMP.
#pragma once

#include <gtest/gtest.h>

#include "examples/pocket/pocket_finish.h"
#include "examples/pocket/pocket_job.h"
#include "testing/child.h"
#include "testing/levrough_job.h"

namespace kvl::examples {

enum class PocketJobKind {
  roughing,       // contour files with their passes
  contours_only,  // contour files as the module before contprep leaves them
  finishing,      // with the inputs of contchain and bandsweep too
  flat_levels,    // flatlevel's copy for its level pass
  flat_stock,     // added to flatlevel's copy after its level pass
};

inline void build_pocket_job(const testing::LevroughJob& job, const PocketTables& tables,
                             PocketJobKind kind = PocketJobKind::roughing) {
  testing::ChildOptions options;
  options.env = testing::levrough_env(job.root());
  options.unset = testing::levrough_env_unset();
  const testing::ChildResult built = testing::run_in_child(
      [&] {
        if (kind == PocketJobKind::flat_levels) {
          write_flat_job(job.root(), tables);
        } else if (kind == PocketJobKind::flat_stock) {
          write_flat_between(job.root(), tables);
        } else {
          write_pocket_job(job.root(), tables, kind == PocketJobKind::contours_only);
          if (kind == PocketJobKind::finishing) write_finishing_inputs(job.root(), tables);
        }
        return 0;
      },
      options);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
}

}  // namespace kvl::examples
