// Helpers shared by the machining tests.
#pragma once

#include <functional>

#include "testing/child.h"

namespace kvl::machining::test {

// Runs body in a fresh child process that is killed after `seconds`: catches
// endless loops and stops. Returns the child's result.
inline testing::ChildResult run_bounded(const std::function<int()>& body, int seconds = 60) {
  testing::ChildOptions options;
  options.timeout_seconds = seconds;
  return testing::run_in_child(body, options);
}

}  // namespace kvl::machining::test
