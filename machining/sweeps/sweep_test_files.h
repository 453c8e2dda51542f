// Test helpers of the sweep routines: a job directory whose $TMP is its tmp
// directory, work files built from readable tables, and runs in a child
// process (the routines stop the run on overflow, and the environment is
// loaded once per process).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/units.h"
#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/job_dir.h"

namespace kvl::machining::test {

using testing::Record;
using Records = std::vector<Record>;

struct Pt {
  float x, y;
};
using Profile = std::vector<Pt>;

// pk.tmp as the contour preparation writes it: each profile between two
// separators (99999, 99999, 0), its points with z.
inline Records profile_records(const std::vector<Profile>& profiles, float z = 0.0f) {
  Records r;
  for (const Profile& p : profiles) {
    r.push_back({99999.0f, 99999.0f, 0.0f});
    for (const Pt& q : p) r.push_back({q.x, q.y, z});
    r.push_back({99999.0f, 99999.0f, 0.0f});
  }
  return r;
}

class SweepJob : public testing::JobDir {
 public:
  std::string tmp_file(const std::string& name) const { return tmp() + "/" + name; }
  void put(const std::string& name, const Records& records) const {
    testing::write_framed_file(tmp_file(name), records);
  }
  bool has(const std::string& name) const { return exists("tmp/" + name); }
  std::string bytes(const std::string& name) const { return read("tmp/" + name); }

  // Runs the body in a child process whose $TMP is tmp().
  testing::ChildResult run(const std::function<int()>& body, int timeout_seconds = 60) const {
    testing::ChildOptions options;
    options.env = env();
    options.env.push_back({"KVLTMPDIR", tmp()});
    options.timeout_seconds = timeout_seconds;
    return testing::run_in_child(body, options);
  }
};

// Expects the file to hold exactly these records.
inline void expect_records(const SweepJob& job, const std::string& name, const Records& want) {
  ASSERT_TRUE(job.has(name)) << name;
  const auto got = testing::read_framed_words(job.bytes(name));
  const auto expected = testing::read_framed_words(testing::framed_file(want));
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << name << " record " << i + 1;
  EXPECT_EQ(job.bytes(name), testing::framed_file(want)) << name;
}

// The decoded records of a file, as floats (word by word).
inline std::vector<std::vector<float>> float_records(const std::string& bytes) {
  std::vector<std::vector<float>> out;
  for (const auto& rec : testing::read_framed_words(bytes)) {
    std::vector<float> f(rec.size());
    for (std::size_t i = 0; i < rec.size(); ++i) std::memcpy(&f[i], &rec[i], 4);
    out.push_back(f);
  }
  return out;
}

}  // namespace kvl::machining::test
