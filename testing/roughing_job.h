// A job for the tests of the roughing routines: $TMP names the tree's
// tmp/run directory (so first.tmp lands there), a result file is open on a
// unit for the moves, and stops run in a child process bound to the same
// tree with the run's error marker in place.
//
// Header only: the user links kvl_roughing (or a program library on it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::testing {

class RoughingJob {
 public:
  static constexpr int kUnit = 20;
  static constexpr const char* kResult = "result.res";
  static constexpr const char* kVersion = "@(#) levrough test";

  RoughingJob() { open_result(); }
  ~RoughingJob() {
    platform::close_all_units();
    platform::clear_write_faults();
  }
  RoughingJob(const RoughingJob&) = delete;
  RoughingJob& operator=(const RoughingJob&) = delete;

  // (Re)creates the result file on kUnit.
  void open_result() const {
    const platform::OpenOptions fresh{platform::FileStatus::replace};
    ASSERT_EQ(platform::unit_open(kUnit, job().path(job().tmp_rel(kResult)), fresh), platform::kOk);
  }
  // Closes the result file and gives its bytes.
  std::string result() const {
    (void)platform::unit_close(kUnit);
    return job().read(job().tmp_rel(kResult));
  }

  const TraceJob& job() const { return bound_.job; }
  bool has_tmp(const std::string& name) const { return job().exists(job().tmp_rel(name)); }
  std::string tmp_bytes(const std::string& name) const { return job().read(job().tmp_rel(name)); }
  void put_tmp(const std::string& name, const std::vector<Record>& records, bool end_byte = true) const {
    write_framed_file(job().path(job().tmp_rel(name)), records, end_byte);
  }
  // The records of a work file as floats.
  std::vector<std::vector<float>> tmp_floats(const std::string& name) const {
    std::vector<std::vector<float>> out;
    for (const auto& rec : read_framed_words(tmp_bytes(name))) {
      std::vector<float> f(rec.size());
      for (std::size_t i = 0; i < rec.size(); ++i) std::memcpy(&f[i], &rec[i], 4);
      out.push_back(f);
    }
    return out;
  }

  // Runs the body in a child bound to the tree, after the run's error trace
  // was opened (the marker $TMP/erreur.tmp exists).
  ChildResult run_stopping(const std::function<void()>& body) const {
    return job().run([&] {
      machining::set_version_text(kVersion);
      machining::errinit(0);
      open_result();
      body();
      return 0;
    });
  }
  bool marker_left() const { return has_tmp("erreur.tmp"); }

 private:
  BoundTraceJob bound_;
};

// Expects a stop with the text through errmsg: on the console and in the
// error report, the marker left, exit code 1.
inline void expect_stop(const RoughingJob& job, const ChildResult& r, const std::string& text) {
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(" " + text + "\n"), std::string::npos) << r.out;
  EXPECT_TRUE(job.marker_left());
  ASSERT_TRUE(job.has_tmp("kvlerror.prg"));
  EXPECT_NE(job.tmp_bytes("kvlerror.prg").find(" " + text + "\r\n"), std::string::npos);
}

}  // namespace kvl::testing
