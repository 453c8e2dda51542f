// The flat pass of flatlevel (run C): the ring offset of a large loop set
// (a loop of 9900 points with 20 islands, offset by 2), the parallel sweep
// of a large area (400 x 400, f = 2), and whole flat areas (wall-free
// squares and walled pockets of side 50, 100 and 200, s = 2, ten areas a
// set as the ten pass files of one level) over a part model of 3200 flat
// faces written by the test part-model writer and loaded as run C loads it
// (libase, inioutb for a flat end mill of radius 2), so that the heights
// come from the real zpoint and projsegb. The counters give the output
// records, the part-height queries, the time spent inside them (height_s,
// per set) and the segment queries that repeat an earlier one of the same
// area (repeated_segments, from one untimed set).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "programs/flatlevel/flatpass/area.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/rings.h"
#include "programs/flatlevel/flatpass/sweep.h"
#include "bench/scratch_dir.h"
#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/partmodel/toolheight.h"
#include "platform/console.h"
#include "testing/part_model.h"

namespace {

using namespace kvl::flatlevel;
namespace km = kvl::machining;

const kvl::bench::ScratchCleanup cleanup;

constexpr float Z = 5.0f;

void add_rect(PointList& l, float x0, float y0, float x1, float y1, bool ccw) {
  const float xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
  for (int i = 0; i < 5; ++i) {
    const int k = ccw ? i : 4 - i;
    l.add(xs[k], ys[k]);
  }
  l.add_break();
}

// Times the queries of the source it wraps.
class TimedHeights final : public PartHeights {
 public:
  explicit TimedHeights(PartHeights& inner) : inner_(inner) {}
  float point(float x, float y) override {
    const auto t0 = std::chrono::steady_clock::now();
    const float z = inner_.point(x, y);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++points;
    return z;
  }
  void segment(float x1, float y1, float x2, float y2, float step, std::vector<Sample>& out) override {
    if (watch_repeats && !seen_.insert({x1, y1, x2, y2, step}).second) ++repeated;
    const auto t0 = std::chrono::steady_clock::now();
    inner_.segment(x1, y1, x2, y2, step, out);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++segments;
  }
  // A new area: the segments seen so far are forgotten.
  void new_area() { seen_.clear(); }
  double seconds = 0.0;
  long long points = 0, segments = 0;
  bool watch_repeats = false;
  long long repeated = 0;

 private:
  PartHeights& inner_;
  std::set<std::tuple<float, float, float, float, float>> seen_;
};

// The model of one size: a floor at Z of 80 x 40 square faces under a
// wall-free square 0 .. side and a walled pocket of the same side beside
// it at x0 = side + 60, whose walls are four blocks at Z + 10, 30 wide.
// The floor spans -10 .. x0 + side + 10 by -10 .. side + 10.
float pocket_x(float side) { return side + 60.0f; }

std::vector<kvl::testing::ModelFace> flat_model(float side) {
  std::vector<kvl::testing::ModelFace> faces;
  const auto block = [&](float x0, float y0, float x1, float y1, float z) {
    kvl::testing::ModelFace f;
    f.loops = {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
    faces.push_back(f);
  };
  const float x0 = pocket_x(side);
  const float fx0 = -10.0f, fy0 = -10.0f, fx1 = x0 + side + 10.0f, fy1 = side + 10.0f;
  const int nx = 80, ny = 40;
  const float tx = (fx1 - fx0) / nx, ty = (fy1 - fy0) / ny;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const float x = fx0 + tx * static_cast<float>(i), y = fy0 + ty * static_cast<float>(j);
      block(x, y, x + tx, y + ty, Z);
    }
  block(x0 - 30, -30, x0 + side + 30, 0, Z + 10);
  block(x0 - 30, side, x0 + side + 30, side + 30, Z + 10);
  block(x0 - 30, 0, x0, side, Z + 10);
  block(x0 + side, 0, x0 + side + 30, side, Z + 10);
  return faces;
}

struct NullConsole : kvl::platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

// Writes the model of the size in its own zone directory and loads it as
// run C does for a flat end mill of radius 2 (r = 0.2, flat 1.8).
void load_flat_model(float side) {
  const std::string zone = kvl::bench::scratch_path("flat-" + std::to_string(static_cast<int>(side)));
  std::filesystem::create_directories(zone);
  kvl::testing::write_part_model(zone, flat_model(side));
  ::setenv("KVLUNITS", "mm", 1);
  ::setenv("KVLZONE", zone.c_str(), 1);
  static NullConsole quiet;
  kvl::platform::set_console_sink(&quiet);
  int flag = 1;
  km::libase(1, 2, flag);
  km::inioutb(0.2f, 1.8f, 1);
  kvl::platform::set_console_sink(nullptr);
  if (flag != 0) std::abort();
}

void BM_DecbclLargeLoopWithIslands(benchmark::State& state) {
  // A loop of 9900 points (a circle of radius 500) and 20 square islands:
  // the offsetting's raw points (two a segment, at most 20000 with the
  // margin it keeps) bound a loop offset unthinned to about 9950 points.
  PointList loops;
  loops.add_break();
  const int n = 9900;
  for (int i = 0; i <= n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i % n) / static_cast<float>(n);
    loops.add(500.0f * std::cos(a), 500.0f * std::sin(a));
  }
  loops.add_break();
  for (int k = 0; k < 20; ++k) {
    const float x = -300.0f + 30.0f * static_cast<float>(k);
    add_rect(loops, x, -10, x + 10, 10, false);
  }
  PointList out;
  int status = 0;
  for (auto _ : state) {
    decbcl(false, 2.0f, loops, out, status);
    benchmark::DoNotOptimize(out.x.data());
  }
  state.counters["points"] = out.size();
  state.counters["failed"] = status;
}
BENCHMARK(BM_DecbclLargeLoopWithIslands)->Unit(benchmark::kMillisecond);

void BM_BalparLargeArea(benchmark::State& state) {
  PointList pass;
  pass.add_break();
  add_rect(pass, 0, 0, 400, 400, true);
  PointList passes;
  int count = 0;
  float spacing = 0;
  for (auto _ : state) {
    balpar(pass, pass, 2.0f, passes, count, spacing);
    benchmark::DoNotOptimize(passes.x.data());
  }
  state.counters["points"] = count;
  state.counters["spacing"] = spacing;
}
BENCHMARK(BM_BalparLargeArea)->Unit(benchmark::kMillisecond);

// The pass file of a square area: a break, the closed square.
std::vector<Record3> square_pass(float x0, float side) {
  std::vector<Record3> input;
  input.push_back({99999.0f, 1.0f, 1.0f});
  for (const auto& p : {std::array<float, 2>{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}})
    input.push_back({x0 + p[0], p[1], 1.0f});
  return input;
}

// Ten areas of one level: five wall-free squares, five walled pockets.
void BM_FlatPassAreas(benchmark::State& state) {
  const float side = static_cast<float>(state.range(0));
  load_flat_model(side);
  const std::vector<Record3> open = square_pass(0.0f, side), walled = square_pass(pocket_x(side), side);
  FlatSettings run;
  run.step = 2.0f;
  run.offset = 2.1f;
  run.flat = 2.0f;
  run.lift = 0.2f;
  std::vector<Record3> output;
  TimedHeights timed(part_heights());
  HeightsScope scope(timed);
  const auto one_set = [&] {
    long long records = 0;
    for (int a = 0; a < 10; ++a) {
      timed.new_area();
      finish_area(run, Z, a < 5 ? open : walled, output);
      records += static_cast<long long>(output.size());
    }
    return records;
  };
  // One untimed set that looks for segments asked twice within an area.
  timed.watch_repeats = true;
  long long out_records = one_set();
  timed.watch_repeats = false;
  const long long repeated = timed.repeated;
  timed.seconds = 0.0;
  timed.points = timed.segments = 0;
  for (auto _ : state) out_records = one_set();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["out_records"] = static_cast<double>(out_records);
  state.counters["height_s"] = timed.seconds / iterations;
  state.counters["point_queries"] = static_cast<double>(timed.points) / iterations;
  state.counters["segment_queries"] = static_cast<double>(timed.segments) / iterations;
  state.counters["repeated_segments"] = static_cast<double>(repeated);
}
BENCHMARK(BM_FlatPassAreas)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
