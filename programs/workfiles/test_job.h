// Test fixture of the work-file tests: a trace job whose run directory is
// $TMP, with helpers to put files there and read them back.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"
#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::workfiles {

class WorkFilesTest : public ::testing::Test {
 protected:
  void put(std::string_view name, std::string_view bytes) const { job().write(job().tmp_rel(name), bytes); }
  void put_records(std::string_view name, const std::vector<testing::Record>& records, bool end_byte = true) const {
    put(name, testing::framed_file(records, end_byte));
  }
  std::string get(std::string_view name) const { return job().read(job().tmp_rel(name)); }
  bool has(std::string_view name) const { return job().exists(job().tmp_rel(name)); }
  // The names in $TMP.
  std::vector<std::string> files() const { return job().list("tmp/run"); }
  const testing::TraceJob& job() const { return bound.job; }

  testing::BoundTraceJob bound;
};

// Levels 1 to `count` one step of 1.0 apart: level L at Z = -L.
inline LevelTable levels_down_to(int count) {
  LevelTable t;
  t.count = count;
  for (int l = 1; l <= count; ++l) t.z[static_cast<std::size_t>(l - 1)] = static_cast<float>(-l);
  return t;
}

// Records of a pass order file.
inline std::vector<testing::Record> pass_records(std::initializer_list<PassRecord> records) {
  std::vector<testing::Record> out;
  for (const PassRecord& r : records) out.push_back({r.level, r.zone, r.group});
  return out;
}

// Lines joined with CR LF.
inline std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) (s += l) += "\r\n";
  return s;
}

}  // namespace kvl::workfiles
