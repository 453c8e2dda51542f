// The stops of a program run, seen from outside: the body runs in a child
// process of the trace job with the run's error trace opened (errinit), as
// a program's run has it, and must end as a stop with the text: exit code
// 1, the text alone on the console (with the leading blank of errmsg's
// list-directed line), the text as the one line of the error report, and
// the error marker left behind. What the stop must keep (the files not
// consumed) is the caller's to check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "testing/trace_job.h"

namespace kvl::testing {

inline constexpr const char* kRunStopVersion = "@(#) run stop test";

// Runs the body after errinit; the child ends with 0 when the body returns.
// The marker and the error report of an earlier run in the job go first.
inline ChildResult run_with_trace(const TraceJob& job, const std::function<void()>& body) {
  (void)platform::remove_file(job.path(job.tmp_rel("erreur.tmp")));
  (void)platform::remove_file(job.path(job.tmp_rel("kvlerror.prg")));
  return job.run([&] {
    machining::set_version_text(kRunStopVersion);
    machining::errinit(0);
    body();
    return 0;
  });
}

inline void expect_run_stop(const TraceJob& job, const std::function<void()>& body, std::string_view text) {
  const ChildResult r = run_with_trace(job, body);
  EXPECT_EQ(r.exit_code, 1) << text << "\n" << r.out << r.err;
  EXPECT_EQ(r.out, " " + std::string(text) + "\n");
  EXPECT_TRUE(job.exists(job.tmp_rel("erreur.tmp"))) << text;
  const std::string report = job.exists(job.tmp_rel("kvlerror.prg")) ? job.read(job.tmp_rel("kvlerror.prg")) : "";
  EXPECT_EQ(report, " " + std::string(text) + "\r\n");
}

}  // namespace kvl::testing
