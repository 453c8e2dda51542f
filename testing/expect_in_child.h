// Expectations run in a fresh child process, for code whose process-wide
// state the product never resets: the expectations that fail in the child
// fail the calling test, with the child's output in the report.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "testing/child.h"

namespace kvl::testing {

inline void expect_in_child(const std::function<void()>& body, const ChildOptions& options = {}) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const int parts_before = info != nullptr ? info->result()->total_part_count() : 0;
  const ChildResult result = run_in_child(
      [&] {
        body();
        const auto* now = ::testing::UnitTest::GetInstance()->current_test_info();
        if (now == nullptr) return 0;
        for (int i = parts_before; i < now->result()->total_part_count(); ++i)
          if (now->result()->GetTestPartResult(i).failed()) return 1;
        return 0;
      },
      options);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

// The same with the job directory's environment and `extra` variables.
inline void expect_in_child(const JobDir& dir, const std::function<void()>& body, const EnvList& extra = {}) {
  ChildOptions options;
  options.env = dir.env();
  options.env.insert(options.env.end(), extra.begin(), extra.end());
  expect_in_child(body, options);
}

}  // namespace kvl::testing
