// levpocket's whole run on generated jobs (job directories written by the
// testing/ helpers, the program run as a child process), in both modes:
// pockets of one outer contour (a circle) and 5 round islands per (level,
// zone), over a part model of a few flat faces.
// - BM_Records: 100, 1000, 3000 and 10000 records of optimiz.tmp, zones of
//   300 points (goal: linear in the records);
// - BM_ZonePoints: one zone of 3000, 10000 and 30000 points (goal: no worse
//   than n log n);
// - BM_Reordering: 500 zones of one group each in scan-line mode (about
//   90,000 result records), with and without the reordering, and the
//   reordering alone in this process on the first run's result file
//   (counter reorder_share; goal: under 10% of the run);
// - the counter "copy" of each run: a copy-through baseline in the same
//   process (every contour file read, as many result records written as
//   the run wrote); goal: the run within 20 times it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/levpocket/reorder.h"
#include "programs/workfiles/reader.h"
#include "testing/levrough_job.h"
#include "testing/name_table_test.h"

namespace {

using kvl::testing::LevroughJob;
using kvl::testing::LevroughJobTables;
using kvl::testing::Record;

constexpr float kTwoPi = 6.28318531f;
constexpr float kLevelStep = 1.0f;

void circle(std::vector<Record>& f, float y_break, float cx, float cy, float r, int points, float tag) {
  f.push_back({99999.0f, y_break, 1.0f});
  for (int i = 0; i < points - 1; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(points - 1);
    f.push_back({cx + r * std::cos(a), cy + r * std::sin(a), tag});
  }
  f.push_back({cx + r, cy, tag});
}

// One outer circle of radius 50 and 5 islands of radius 6 inside it, with
// `points` points in all (the outer contour takes the points the islands
// do not; no contour above 5000 points).
std::vector<Record> pocket(int points) {
  std::vector<Record> f;
  const int island = std::min(5000, points / 6);
  circle(f, 1, 0, 0, 50, points - 5 * island, 1);
  for (int k = 0; k < 5; ++k) {
    const float a = kTwoPi * static_cast<float>(k) / 5.0f;
    circle(f, 0, 28 * std::cos(a), 28 * std::sin(a), 6, island, 0);
  }
  return f;
}

// A few flat faces: the pocket floor and five island tops.
std::vector<kvl::testing::ModelFace> faces(float floor) {
  std::vector<kvl::testing::ModelFace> out;
  const auto square = [](float x, float y, float h, float z) {
    return kvl::testing::ModelLoop{{x - h, y - h, z}, {x + h, y - h, z}, {x + h, y + h, z}, {x - h, y + h, z}};
  };
  kvl::testing::ModelFace f;
  f.loops = {square(0, 0, 60, floor)};
  out.push_back(f);
  for (int k = 0; k < 5; ++k) {
    const float a = kTwoPi * static_cast<float>(k) / 5.0f;
    f.loops = {square(28 * std::cos(a), 28 * std::sin(a), 5, 0)};
    out.push_back(f);
  }
  return out;
}

// records (level, zone) pairs over levels of 100 zones; each its own group
// when `groups`, else one group per level.
LevroughJobTables job_tables(int records, int points, bool scan, bool reorder, bool groups) {
  LevroughJobTables t;
  for (int n : {29, 30, 31, 32, 33, 34, 35, 66, 69, 70, 71}) t.catalogue[n] = "t" + std::to_string(n);
  t.parameters = {{1, 1}, {2, 3}, {3, 1}, {4, 6}, {10, 0.3f}, {18, 5}, {20, 3}, {34, 1}, {42, 0}, {58, 4}};
  if (scan) t.parameters[22] = 2;
  if (reorder) t.parameters[46] = 1;
  t.opt02 = "7.2 2 0 7.2 0.0";
  const int levels = (records + 99) / 100;
  std::vector<float> z;
  for (int l = 1; l <= levels; ++l) z.push_back(-kLevelStep * static_cast<float>(l));
  t.levels = z;
  t.faces = faces(-kLevelStep * static_cast<float>(levels) - 1.0f);
  t.plunge_points = std::vector<kvl::testing::PlungeRecord>{{1, 0.0f, 40.0f, 0.0f}};
  std::vector<kvl::testing::PassOrderRecord> order;
  const std::vector<Record> file = pocket(points);
  for (int r = 0; r < records; ++r) {
    const int level = r / 100 + 1, zone = r % 100;
    order.push_back({level, zone, groups ? r % 2000 : 1});
    if (groups || zone == 99 || r == records - 1) order.push_back({9999, 9999, 9999});
    t.contour_files[{level, zone}] = file;
  }
  t.pass_order = order;
  return t;
}

std::vector<std::string> contour_paths(const LevroughJob& job) {
  std::vector<std::string> out;
  for (const std::string& name : job.list(job.tmp_rel("")))
    if (name.rfind("pm", 0) == 0) out.push_back(job.path(job.tmp_rel(name)));
  return out;
}

// The baseline: read every contour file, write `records` result lines.
double copy_through(const std::vector<std::string>& files, long long records, const std::string& out) {
  const auto t0 = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (const std::string& name : files) {
    kvl::workfiles::RecordReader reader;
    if (!reader.open(name)) continue;
    float x = 0, y = 0, z = 0;
    while (reader.next_finite(x, y, z) == kvl::workfiles::Next::record) sum += x;
    (void)reader.close();
  }
  const int unit = kvl::platform::free_unit();
  kvl::platform::OpenOptions o;
  o.status = kvl::platform::FileStatus::replace;
  if (kvl::platform::unit_open(unit, out, o) == kvl::platform::kOk) {
    for (long long i = 0; i < records; ++i)
      (void)kvl::platform::write_formatted(unit, "(3F10.3,I6)", static_cast<float>(i % 100), static_cast<float>(sum > 0 ? 1 : 0),
                                           -1.0f, -1003);
    (void)kvl::platform::unit_close(unit);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long long result_records(const LevroughJob& job) {
  std::ifstream in(job.path(job.zone_rel("outil3.res")), std::ios::binary);
  long long n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n > 0 ? n - 1 : 0;
}

// The program: KVL_TEST_BINARY_DIR names the build (default: the build
// the benchmark binary lies in, build/release).
std::string program() {
  if (std::getenv("KVL_TEST_BINARY_DIR") != nullptr) return kvl::testing::program_path("levpocket");
  return std::string(KVL_BINARY_DIR) + "/programs/levpocket/levpocket";
}

// The reordering alone, in this process, on the result file of a run:
// zone starts every records / 1000 records (a thousand groups).
double reorder_alone(const LevroughJob& job, long long records) {
  std::vector<long long> starts;
  for (long long k = 0; k < 1000; ++k) starts.push_back(k * (records / 1000));
  const auto t0 = std::chrono::steady_clock::now();
  (void)kvl::levpocket::reorder_passes(job.path(job.zone_rel("outil3.res")), 25.0f, starts);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run_job(benchmark::State& state, const LevroughJobTables& t, bool time_reordering = false) {
  double run = 0.0, copy = 0.0;
  long long records = 0;
  for (auto _ : state) {
    LevroughJob job;
    job.build(t);
    const auto t0 = std::chrono::steady_clock::now();
    kvl::testing::ChildOptions options;
    options.env = kvl::testing::levrough_env(job.root());
    options.unset = kvl::testing::levrough_env_unset();
    options.timeout_seconds = 3600;
    const auto r = kvl::testing::run_program({program()}, options);
    run = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(run);
    if (r.exit_code != 0) {
      std::string tail = r.out.size() > 300 ? r.out.substr(r.out.size() - 300) : r.out;
      for (char& c : tail)
        if (c == '\n') c = '|';
      state.SkipWithError(("levpocket failed: " + tail).c_str());
      break;
    }
    records = result_records(job);
    if (time_reordering) {
      const double reorder = reorder_alone(job, records);
      state.counters["reorder_s"] = reorder;
      state.counters["reorder_share"] = reorder / run;
    }
    job.build(t);  // the contour files again, for the baseline
    copy = copy_through(contour_paths(job), records, job.path("zone/copy.res"));
  }
  state.counters["records_out"] = static_cast<double>(records);
  state.counters["run_s"] = run;
  state.counters["copy_s"] = copy;
  state.counters["run/copy"] = copy > 0 ? run / copy : 0.0;
}

void BM_Records(benchmark::State& state) {
  run_job(state, job_tables(static_cast<int>(state.range(0)), 300, state.range(1) != 0, false, false));
}
BENCHMARK(BM_Records)
    ->ArgsProduct({{100, 1000, 3000, 10000}, {0, 1}})
    ->ArgNames({"records", "scan"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_ZonePoints(benchmark::State& state) {
  run_job(state, job_tables(1, static_cast<int>(state.range(0)), state.range(1) != 0, false, false));
}
BENCHMARK(BM_ZonePoints)
    ->ArgsProduct({{3000, 10000, 30000}, {0, 1}})
    ->ArgNames({"points", "scan"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_Reordering(benchmark::State& state) {
  run_job(state, job_tables(500, 300, true, state.range(0) != 0, true), state.range(0) == 0);
}
BENCHMARK(BM_Reordering)->ArgNames({"reorder"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
