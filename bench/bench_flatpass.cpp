// The flat pass of flatlevel (run C): the ring offset of a large loop set
// (a loop of 9900 points with 20 islands, offset by 2), the parallel sweep
// of a large area (400 x 400, f = 2), and whole flat areas (wall-free
// squares and walled pockets of side 50, 100 and 200, s = 2, ten areas a
// set as the ten pass files of one level) over a height field of about two
// thousand faces behind the pass's seam for part heights. The counters give
// the output records, the part-height queries and the time spent inside
// them (height_s, per set).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "programs/flatlevel/flatpass/area.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/rings.h"
#include "programs/flatlevel/flatpass/sweep.h"
#include "testing/flat_heights.h"

namespace {

using namespace kvl::flatlevel;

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
    const auto t0 = std::chrono::steady_clock::now();
    inner_.segment(x1, y1, x2, y2, step, out);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++segments;
  }
  double seconds = 0.0;
  long long points = 0, segments = 0;

 private:
  PartHeights& inner_;
};

// A face of tiles at Z over the square -10 .. side + 10 (45 x 45 tiles),
// with walls round 0 .. side when `walled`.
kvl::testing::FlatHeights tiled_field(float side, bool walled) {
  kvl::testing::FlatHeights f;
  f.reach = 2.0f;
  const int n = 45;
  const float t = (side + 20.0f) / static_cast<float>(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x = -10.0f + t * static_cast<float>(i), y = -10.0f + t * static_cast<float>(j);
      f.rectangle(x, y, x + t, y + t, Z);
    }
  if (walled) {
    f.rectangle(-30, -30, side + 30, 0, Z + 10);
    f.rectangle(-30, side, side + 30, side + 30, Z + 10);
    f.rectangle(-30, 0, 0, side, Z + 10);
    f.rectangle(side, 0, side + 30, side, Z + 10);
  }
  return f;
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

// Ten areas of one level: five wall-free squares, five walled pockets.
void BM_FlatPassAreas(benchmark::State& state) {
  const float side = static_cast<float>(state.range(0));
  kvl::testing::FlatHeights open = tiled_field(side, false), walled = tiled_field(side, true);
  std::vector<Record3> input;
  input.push_back({99999.0f, 1.0f, 1.0f});
  for (const auto& p : {std::array<float, 2>{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}})
    input.push_back({p[0], p[1], 1.0f});
  FlatSettings run;
  run.step = 2.0f;
  run.offset = 2.1f;
  run.flat = 2.0f;
  run.lift = 0.2f;
  std::vector<Record3> output;
  TimedHeights timed_open(open), timed_walled(walled);
  long long out_points = 0;
  for (auto _ : state) {
    out_points = 0;
    for (int a = 0; a < 10; ++a) {
      TimedHeights& source = a < 5 ? timed_open : timed_walled;
      HeightsScope scope(source);
      finish_area(run, Z + 0.2f, input, output);
      out_points += static_cast<long long>(output.size());
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["out_records"] = static_cast<double>(out_points);
  state.counters["height_s"] =
      benchmark::Counter((timed_open.seconds + timed_walled.seconds) / iterations, benchmark::Counter::kDefaults);
  state.counters["point_queries"] = static_cast<double>(timed_open.points + timed_walled.points) / iterations;
  state.counters["segment_queries"] = static_cast<double>(timed_open.segments + timed_walled.segments) / iterations;
}
BENCHMARK(BM_FlatPassAreas)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
