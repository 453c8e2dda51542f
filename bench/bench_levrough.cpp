// The machining of one level and zone (usiniv) on generated levels, with
// its moves written to a scratch result file and a flat part model behind
// the part-model seam:
// - BM_grid: a grid of small closed contours (circles of 48 points, 1.5
//   step widths apart) of 250, 500 and 1000 contours; goals: no worse than
//   quadratic (at most 18 times from 250 to 1000) and 1000 contours under
//   1 s on one core;
// - BM_rings: concentric rectangular rings (the outer one of 900 points)
//   and rings round four round islands; goal: under 0.5 s;
// - BM_*_entry_file: the cycle of $TMP/first.tmp alone that the same
//   levels need (created, written with each contour's entry pass, read back
//   and removed), to give its share of the time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/scratch_tmp.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/levrough/level_cases.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/usiniv.h"
#include "programs/roughing/entry_file.h"
#include "testing/box_part_model.h"
#include "testing/name_table_test.h"

namespace {

using kvl::levrough::cases::LevelSet;
using kvl::levrough::cases::Pt;

constexpr float kStep = 4.0f;
constexpr float kTwoPi = 6.28318531f;
constexpr int kUnit = 30;

// $TMP for the benchmarks: a fresh folder, bound for the whole process and
// removed at its end.
kvl::bench::ScratchCleanup cleanup;
const std::string& scratch() { return kvl::bench::scratch_tmp(); }

std::vector<Pt> circle(float cx, float cy, float r, int points) {
  std::vector<Pt> c;
  for (int i = 0; i < points - 1; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(points - 1);
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  c.push_back(c.front());
  return c;
}

// Circles of radius 3 (48 points), 1.5 step widths apart, row by row.
LevelSet grid(int count) {
  LevelSet set;
  const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float pitch = 6.0f + 1.5f * kStep;
  for (int k = 0; k < count; ++k)
    set.add(circle(pitch * static_cast<float>(k % cols), pitch * static_cast<float>(k / cols), 3.0f, 48));
  return set;
}

// A closed rectangle with points about `spacing` apart along its sides.
std::vector<Pt> rectangle_ring(float x0, float y0, float x1, float y1, float spacing) {
  std::vector<Pt> r;
  const Pt corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (int s = 0; s < 4; ++s) {
    const Pt a = corners[s], b = corners[s + 1];
    const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / spacing));
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      r.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  r.push_back(r.front());
  return r;
}

// Rings of a 400 x 200 pocket every step width inward (the outer one of 900
// points) down to the islands' band, and 5 rings round each of four round
// islands of radius 10.
LevelSet rings() {
  LevelSet set;
  constexpr float kSpacing = 1200.0f / 899.0f;
  for (int k = 0; 4.0f * static_cast<float>(k) < 68.0f; ++k) {
    const float in = kStep * static_cast<float>(k);
    set.add(rectangle_ring(in, in, 400.0f - in, 200.0f - in, kSpacing));
  }
  for (int island = 0; island < 4; ++island)
    for (int j = 1; j <= 5; ++j) {
      const float r = 10.0f + kStep * static_cast<float>(j);
      const int points = static_cast<int>(kTwoPi * r / kSpacing) + 1;
      set.add(circle(80.0f + 80.0f * static_cast<float>(island), 100.0f, r, points));
    }
  return set;
}

void machine(benchmark::State& state, const LevelSet& set) {
  const std::string result = scratch() + "/level.res";
  kvl::testing::BoxPartModel floor({{-10000, 10000, -10000, 10000, -10}});
  for (auto _ : state) {
    state.PauseTiming();
    set.reset_state();
    (void)kvl::platform::unit_open(kUnit, result, {kvl::platform::FileStatus::replace});
    state.ResumeTiming();
    kvl::levrough::LevelZone zone = set.zone(kUnit);
    zone.small = 1.0f;
    float cx = 99999.0f, cy = 99999.0f;
    int found = 0;
    kvl::levrough::usiniv(zone, cx, cy, found);
    (void)kvl::platform::unit_close(kUnit);
    benchmark::DoNotOptimize(cx);
  }
  state.counters["contours"] = static_cast<double>(set.end.size());
  state.counters["points"] = static_cast<double>(set.x.size());
}

// first.tmp for every contour of the set: the entry pass (its points and
// three more) written anew, read back and removed.
void entry_file_cycles(benchmark::State& state, const LevelSet& set) {
  scratch();
  for (auto _ : state) {
    int first = 1;
    for (int last : set.end) {
      {
        kvl::levrough::EntryWriter out;
        for (int i = first; i <= last + 3; ++i)
          out.put(set.x[static_cast<std::size_t>(std::min(i, last) - 1)], 0.0f, -99999.0f);
        out.close();
      }
      kvl::levrough::EntryReader in;
      kvl::levrough::EntryRecord r;
      while (in.next(r)) benchmark::DoNotOptimize(r);
      in.close(true);
      first = last + 1;
    }
  }
}

void BM_grid(benchmark::State& state) { machine(state, grid(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_grid)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_grid_entry_file(benchmark::State& state) { entry_file_cycles(state, grid(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_grid_entry_file)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_rings(benchmark::State& state) { machine(state, rings()); }
BENCHMARK(BM_rings)->Unit(benchmark::kMillisecond);

void BM_rings_entry_file(benchmark::State& state) { entry_file_cycles(state, rings()); }
BENCHMARK(BM_rings_entry_file)->Unit(benchmark::kMillisecond);

}  // namespace
