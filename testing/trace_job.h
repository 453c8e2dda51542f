// A job directory for the tests of the machining library's file modules:
// $TMP names the tree's tmp/run directory and $KVLZONE its zone directory,
// through a name table, and the zone information file lives in the zone.
// `run` runs a body in a fresh child process set up the same way, with the
// local time in UTC, for the stops and the once-per-process state.
#pragma once

#include <time.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/info/zone.h"
#include "testing/child.h"
#include "testing/job_dir.h"
#include "testing/name_table_test.h"

namespace kvl::testing {

// Lines joined as a text file holds them, each ended by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

class TraceJob : public JobDir {
 public:
  TraceJob() { mkdir("tmp/run"); }

  std::string run_tmp() const { return path("tmp/run"); }
  // A name in $TMP and in the zone, as the host writes them (for the tree).
  std::string tmp_rel(std::string_view name) const { return "tmp/run/" + std::string(name); }
  std::string zone_rel(std::string_view name) const { return "zone/" + std::string(name); }

  // Points $TMP and $KVLZONE of the table at this tree and the zone
  // information files at the zone directory.
  void bind(support::NameTable& names) const {
    names.vars["TMP"] = run_tmp();
    names.vars["KVLZONE"] = zone();
    (void)support::setzone(zone().c_str());
  }

  // Runs the body in a child process bound to this tree.
  ChildResult run(const std::function<int()>& body, ChildOptions options = {}) const {
    options.env.emplace_back("TZ", "UTC");
    return run_in_child(
        [&] {
          ::tzset();
          support::NameTable names;
          bind(names);
          return body();
        },
        options);
  }
};

// A name table bound to a fresh tree, for tests in this process.
struct BoundTraceJob {
  TraceJob job;
  support::NameTable names;
  BoundTraceJob() { job.bind(names); }
};

}  // namespace kvl::testing
