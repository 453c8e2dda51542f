// contprep on generated jobs (testing/circle_job.h): 20 levels of 3 zones,
// every zone file holding K closed circles of 90 points (radius 4) on a
// grid, for K = 10, 40 and 99; d = 1 (a1 = 5/3, step a4 = 8: at a step of
// 4 the passes over the packed layout's one bridged path exceed the
// 250000 points of the pass linking, which stops the run). The far layout
// spaces the circles 20 apart (no pair within 2 d), the packed layout 9
// apart (every circle 1 from its neighbours).
//
// - BM_Run*: the real program as a child process, its wall time: the
//   default branch on both layouts, by the number of levels, and the
//   stock-ring branch with 100,000 stock samples over the same box.
// - BM_Bridging: the bridging of one zone file in this process, every pair
//   scanned (the reference form) or far boxes skipped; the two give the
//   same pl.tmp, checked before timing.
// - BM_OutsideSweep: the default branch in this process on either layout;
//   counters: the time outside the sweep (intbal timed alone on the same
//   input) and that time over a copy loop that reads and writes the
//   records of the zone files as the run leaves them. On the packed layout
//   the bridging of every near pair dominates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "machining/sweeps/intbal.h"
#include "platform/console.h"
#include "programs/contprep/bridging.h"
#include "programs/contprep/ctpinter.h"
#include "programs/contprep/scratch.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/rewrite.h"
#include "testing/circle_job.h"
#include "testing/name_table_test.h"

namespace {

using namespace kvl;
using Clock = std::chrono::steady_clock;

constexpr float kA1 = 5.0f / 3.0f;
constexpr float kStep = 8.0f;
constexpr float kFar = 20.0f;
constexpr float kPacked = 9.0f;

struct Quiet : platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

// The program's path beside this benchmark's build.
void find_program() {
  if (std::getenv("KVL_TEST_BINARY_DIR") != nullptr) return;
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  ::setenv("KVL_TEST_BINARY_DIR", self.parent_path().parent_path().c_str(), 1);
}

testing::CircleLayout layout(int circles, float spacing, int levels = 20) {
  testing::CircleLayout l;
  l.circles = circles;
  l.spacing = spacing;
  l.levels = levels;
  return l;
}

void default_job(const testing::ContprepJob& job) {
  job.tool({{1, 1.0f}, {34, 1.0f}});
  job.opt02(kA1, 1, 4, kStep, 10.0f);
}

void ring_job(const testing::ContprepJob& job) {
  job.tool({{1, 1.0f}, {27, 3.0f}});
  job.opt02(kA1, 1, 4, 1.0f, 10.0f);
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void run_program(benchmark::State& state, const testing::ContprepJob& job, const testing::CircleLayout& l) {
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing::write_circle_zones(job, l);
    state.ResumeTiming();
    const auto t = Clock::now();
    const testing::ChildResult r = job.run_program(600);
    seconds += seconds_since(t);
    if (r.exit_code != 0) {
      state.SkipWithError(("contprep failed: " + r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0)).c_str());
      break;
    }
  }
  const int files = l.levels * l.zones;
  state.counters["zone_files"] = files;
  state.counters["ms_per_zone_file"] = seconds * 1e3 / files / static_cast<double>(std::max<long>(1, state.iterations()));
}

void BM_RunDefault(benchmark::State& state) {
  find_program();
  testing::ContprepJob job;
  default_job(job);
  run_program(state, job, layout(static_cast<int>(state.range(1)), state.range(0) == 0 ? kFar : kPacked));
}
BENCHMARK(BM_RunDefault)
    ->ArgNames({"packed", "K"})
    ->ArgsProduct({{0, 1}, {10, 40, 99}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_RunDefaultLevels(benchmark::State& state) {
  find_program();
  testing::ContprepJob job;
  default_job(job);
  run_program(state, job, layout(40, kFar, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RunDefaultLevels)->ArgName("levels")->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RunRings(benchmark::State& state) {
  find_program();
  testing::ContprepJob job;
  ring_job(job);
  const testing::CircleLayout l = layout(static_cast<int>(state.range(0)), kFar);
  testing::write_stock_over(job, l, 100000);
  run_program(state, job, l);
}
BENCHMARK(BM_RunRings)->ArgName("K")->Arg(10)->Arg(40)->Arg(99)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ---- In this process --------------------------------------------------------

struct BoundJob {
  testing::ContprepJob job;
  support::NameTable names;
  Quiet quiet;
  BoundJob() {
    job.bind(names);
    platform::set_console_sink(&quiet);
  }
  ~BoundJob() { platform::set_console_sink(nullptr); }
};

std::string bridged(const testing::CircleLayout& l, contprep::PairScan scan, const BoundJob& b) {
  b.job.zone(1, 1, testing::circle_zone(l));
  contprep::ContourStore store;
  contprep::bridge_contours("$TMP/pm1.1", 0.6f * std::min(kA1, kStep), store, scan);
  return b.job.get_tmp("pl.tmp");
}

void BM_Bridging(benchmark::State& state) {
  BoundJob b;
  const auto scan = state.range(0) == 0 ? contprep::PairScan::all : contprep::PairScan::near_boxes;
  const testing::CircleLayout l = layout(static_cast<int>(state.range(2)), state.range(1) == 0 ? kFar : kPacked, 1);
  if (bridged(l, contprep::PairScan::all, b) != bridged(l, contprep::PairScan::near_boxes, b))
    state.SkipWithError("the two forms differ");
  for (auto _ : state) benchmark::DoNotOptimize(bridged(l, scan, b));
}
BENCHMARK(BM_Bridging)
    ->ArgNames({"skip", "packed", "K"})
    ->ArgsProduct({{0, 1}, {0, 1}, {10, 40, 99}})
    ->Unit(benchmark::kMillisecond);

// The sweep alone on one zone's contours, as the run hands them over.
double sweep_seconds(const contprep::ContourStore& store) {
  {
    contprep::ScratchFile pk;
    pk.create(contprep::kSweepInput);
    const float zero = 0.0f, brk = 99999.0f;
    for (int k = 0; k < store.count(); ++k) {
      pk.record(brk, brk, zero);
      for (int p = store.first(k); p <= store.last(k); ++p)
        pk.record(store.x[static_cast<std::size_t>(p)], store.y[static_cast<std::size_t>(p)], zero);
      pk.record(brk, brk, zero);
    }
    pk.close();
  }
  int flag = 0, direction = 1;
  const int family = 1, mode = 4;  // as default_job's opt02
  const float a1 = kA1, step = kStep, limit = 10.0f;
  const auto t = Clock::now();
  machining::intbal(flag, a1, family, mode, step, limit, direction, step);
  const double s = seconds_since(t);
  (void)contprep::delete_tmp_file(contprep::kPassFile);
  return s;
}

// Reads every record of every zone file and writes it to a new file that
// replaces the old one.
void copy_zone_files(const testing::CircleLayout& l) {
  for (int level = 1; level <= l.levels; ++level)
    for (int zone = 1; zone <= l.zones; ++zone) {
      const std::string name = contprep::zone_file(level, zone);
      workfiles::RecordReader in;
      workfiles::Rewrite out;
      if (!in.open(name) || !out.begin(name, platform::RecordForm::unformatted)) throw std::runtime_error(name);
      float x = 0, y = 0, w = 0;
      while (in.next(x, y, w) == workfiles::Next::record) (void)out.wrote(platform::write_unformatted(out.unit(), x, y, w));
      (void)in.close();
      if (!out.commit()) throw std::runtime_error(name);
    }
}

void BM_OutsideSweep(benchmark::State& state) {
  BoundJob b;
  const testing::CircleLayout l = layout(static_cast<int>(state.range(1)), state.range(0) == 0 ? kFar : kPacked);
  workfiles::Opt02 v;
  v.a1 = kA1;
  v.i2 = 1;
  v.i3 = 4;
  v.a4 = kStep;
  v.a5 = 10.0f;
  workfiles::LevelTable levels;
  levels.count = l.levels;
  double total = 0, sweep = 0, copy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing::write_circle_zones(b.job, l);
    // The sweep's input: the contours as the bridging leaves them.
    contprep::ContourStore store;
    contprep::bridge_contours("$TMP/pm1.1", 0.6f * std::min(kA1, kStep), store);
    state.ResumeTiming();
    auto t = Clock::now();
    contprep::bridge_zones(v, 1, levels);
    total += seconds_since(t);
    state.PauseTiming();
    for (int i = 0; i < l.levels * l.zones; ++i) sweep += sweep_seconds(store);
    t = Clock::now();
    copy_zone_files(l);
    copy += seconds_since(t);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["outside_sweep_ms"] = (total - sweep) / n * 1e3;
  state.counters["sweep_ms"] = sweep / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["outside_over_copy"] = (total - sweep) / copy;
}
BENCHMARK(BM_OutsideSweep)
    ->ArgNames({"packed", "K"})
    ->ArgsProduct({{0, 1}, {10, 40, 99}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
