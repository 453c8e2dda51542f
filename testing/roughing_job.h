// A job for the tests of the roughing routines: $TMP names the tree's
// tmp/run directory (so first.tmp lands there) and a result file is open on
// a unit for the moves. Stops are run with testing/run_stop.h on job().
//
// Header only: the user links kvl_roughing (or a program library on it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::testing {

class RoughingJob {
 public:
  static constexpr int kUnit = 20;
  static constexpr const char* kResult = "result.res";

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

 private:
  BoundTraceJob bound_;
};

}  // namespace kvl::testing
