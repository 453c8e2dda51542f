// Child processes for tests: a program run with its own environment and
// standard streams, or a piece of this test binary run in a fresh fork (for
// stops and for process-wide state that the product never resets).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/job_dir.h"

namespace kvl::testing {

struct ChildResult {
  int exit_code = -1;   // 0-255 when the child exited, -1 otherwise
  int signal = 0;       // the signal that ended it, 0 when it exited
  bool timed_out = false;
  std::string out;      // standard output
  std::string err;      // standard error
};

struct ChildOptions {
  EnvList env;               // set (or replaced) in the child's environment
  std::vector<std::string> unset;  // removed from the child's environment
  std::string input;         // written to its standard input, then closed
  std::string cwd;           // working directory ("" = unchanged)
  int timeout_seconds = 120;
};

// Runs argv[0] with arguments.
ChildResult run_program(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Forks, runs body in the child with its standard streams captured, and ends
// the child through the ordered shutdown with body's result as exit code.
ChildResult run_in_child(const std::function<int()>& body, const ChildOptions& options = {});

// Forks `count` children that start at one moment (a gate opens once all
// are forked), each running body(index) and ending with _exit (0 when body
// gives true); waits for them all. Returns how many failed or did not exit
// normally. For races between processes; run it inside run_in_child when the
// body touches process-wide state.
int run_side_by_side(int count, const std::function<bool(int index)>& body);

// Path of a program built in this tree (programs/<name>/<name>).
std::string program_path(std::string_view name);

}  // namespace kvl::testing
