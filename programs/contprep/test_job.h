// Shared by the tests of contprep: a job whose names are bound in this
// process, builders of contour records, and the checks of rewritten files
// and of stops.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/contprep_job.h"
#include "testing/framed_file.h"
#include "testing/name_table_test.h"

namespace kvl::contprep {

using testing::Record;

// A test with a job whose $TMP and $KVLZONE the file code of this process
// sees.
class ContprepTest : public ::testing::Test {
 protected:
  ContprepTest() { job.bind(names); }

  testing::ContprepJob job;
  support::NameTable names;
};

// The break record of contour files with its third word.
inline Record brk(float third = 99999.0f) { return {99999.0f, 99999.0f, third}; }

// The closed square from (x, y) of the side, counter-clockwise, each point
// with the third word.
inline std::vector<Record> square(float x, float y, float side, float third = 0.0f) {
  return {{x, y, third}, {x + side, y, third}, {x + side, y + side, third}, {x, y + side, third}, {x, y, third}};
}

// Records joined.
inline std::vector<Record> join(std::initializer_list<std::vector<Record>> parts) {
  std::vector<Record> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline std::string record_text(const std::vector<std::uint32_t>& words) {
  std::ostringstream s;
  s << "(";
  for (std::size_t i = 0; i < words.size(); ++i) {
    float f;
    std::memcpy(&f, &words[i], 4);
    s << (i ? ", " : "") << f;
  }
  s << ")";
  return s.str();
}

// The framed file holds exactly these records, word by word.
inline void expect_records(std::string_view bytes, const std::vector<Record>& expected, std::string_view what = "") {
  const auto got = testing::read_framed_words(bytes);
  EXPECT_EQ(bytes, testing::framed_file(expected)) << what << ": framing";
  const std::size_t n = std::max(got.size(), expected.size());
  int shown = 0;
  for (std::size_t i = 0; i < n && shown < 8; ++i) {
    std::vector<std::uint32_t> want;
    if (i < expected.size())
      for (const auto& w : expected[i]) want.push_back(w.bits);
    const std::vector<std::uint32_t> have = i < got.size() ? got[i] : std::vector<std::uint32_t>{};
    if (want != have) {
      ADD_FAILURE() << what << ": record " << i + 1 << " is " << (i < got.size() ? record_text(have) : "missing")
                    << ", expected " << (i < expected.size() ? record_text(want) : "none");
      ++shown;
    }
  }
}

// A stop of a run: exit code 1, the text on the console as errmsg shows it,
// the text as the last line of the error report, the marker left behind.
inline void expect_stop(const testing::ContprepJob& job, const testing::ChildResult& r, std::string_view text) {
  const std::string line = " " + std::string(text) + "\n";
  EXPECT_EQ(r.exit_code, 1) << text << "\n" << r.out << r.err;
  EXPECT_NE(r.out.find(line), std::string::npos) << "console: " << r.out << r.err;
  EXPECT_TRUE(job.has_tmp("erreur.tmp")) << text;
  const std::string report = job.has_tmp("kvlerror.prg") ? job.get_tmp("kvlerror.prg") : "";
  const std::string report_line = " " + std::string(text) + "\r\n";
  EXPECT_TRUE(report.size() >= report_line.size() &&
              report.compare(report.size() - report_line.size(), report_line.size(), report_line) == 0)
      << "error report: " << report;
}

// A snapshot without the files of the error trace.
inline std::map<std::string, std::string> without_trace(std::map<std::string, std::string> files) {
  files.erase("erreur.tmp");
  files.erase("kvlerror.prg");
  return files;
}

// The files of $TMP that differ between two snapshots (changed, added or
// gone), by name.
inline std::vector<std::string> changed_files(const std::map<std::string, std::string>& before_run,
                                              const std::map<std::string, std::string>& after_run) {
  const auto before = without_trace(before_run), after = without_trace(after_run);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : after)
    if (before.find(name) == before.end()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kvl::contprep
