// levpocket's costly tests and its machining of one level and zone:
// - BM_contbrut_{fast,literal}/N: the stock contact of a contour of N / 4
//   points (a circle of radius 100) against N stock-contact points, mode
//   2, every stock Z below the level so that every contour point is
//   scanned; the stock points uniform over the contour's box or clustered
//   within 1 of the contour. At N = 20000 the contour has 5000 points.
// - BM_distpas_{fast,literal}/N: the residual-zone test of the 30th
//   contour of a store of N points in 30 concentric circles 10 apart, with
//   a step of 4 (no point in the band: every pair is looked at).
// - BM_usiniv: a zone of 200 flag-1 contours of 150 points (a square
//   outline and a grid of circles) entered from a plunge point, with a
//   flat part model behind the part-model seam.
// Goals: the fast forms at least 20 times faster than the plain loops at
// the largest sizes, their cost growing no worse than n log n.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/scratch_tmp.h"
#include "platform/units.h"
#include "programs/levpocket/contour_tests.h"
#include "programs/levpocket/stock_tests.h"
#include "programs/levpocket/usiniv.h"
#include "programs/levpocket/zone_cases.h"
#include "testing/box_part_model.h"
#include "testing/levpocket_literal.h"
#include "testing/name_table_test.h"

namespace {

using kvl::levpocket::cases::Pt;
using kvl::levpocket::cases::ZoneSet;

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

// ---- contbrut ----------------------------------------------------------

constexpr float kLevel = 0.0f;
constexpr float kRadius = 2.0f;
constexpr float kMode = 2.0f;

struct StockCase {
  std::vector<float> x, y;       // the contour store (one contour)
  std::vector<int> end;
  std::vector<float> X, Y, Z;    // stock-contact points
};

StockCase stock_case(int n, bool clustered) {
  StockCase c;
  for (const Pt& p : circle(0, 0, 100, n / 4)) c.x.push_back(p.x), c.y.push_back(p.y);
  c.end = {static_cast<int>(c.x.size())};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int j = 0; j < n; ++j) {
    if (clustered) {
      const float a = kTwoPi * (0.5f + 0.5f * u(rng));
      c.X.push_back(100.0f * std::cos(a) + u(rng));
      c.Y.push_back(100.0f * std::sin(a) + u(rng));
    } else {
      c.X.push_back(105.0f * u(rng));
      c.Y.push_back(105.0f * u(rng));
    }
    c.Z.push_back(kLevel - 1.0f);  // at or below the level: the scan goes on
  }
  return c;
}

void contbrut_fast(benchmark::State& state, bool clustered) {
  const StockCase c = stock_case(static_cast<int>(state.range(0)), clustered);
  const int n = static_cast<int>(c.X.size()), npts = static_cast<int>(c.x.size()), k = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(kvl::levpocket::contbrut(n, c.X.data(), c.Y.data(), c.Z.data(), npts, c.x.data(),
                                                      c.y.data(), c.end.data(), k, kLevel, kRadius, kMode));
}

void contbrut_literal(benchmark::State& state, bool clustered) {
  const StockCase c = stock_case(static_cast<int>(state.range(0)), clustered);
  for (auto _ : state)
    benchmark::DoNotOptimize(kvl::testing::literal::contbrut(static_cast<int>(c.X.size()), c.X.data(), c.Y.data(),
                                                             c.Z.data(), c.x.data(), c.y.data(), c.end.data(), 1,
                                                             kLevel, kRadius, kMode));
}

void BM_contbrut_fast_uniform(benchmark::State& s) { contbrut_fast(s, false); }
void BM_contbrut_fast_clustered(benchmark::State& s) { contbrut_fast(s, true); }
void BM_contbrut_literal_uniform(benchmark::State& s) { contbrut_literal(s, false); }
void BM_contbrut_literal_clustered(benchmark::State& s) { contbrut_literal(s, true); }
BENCHMARK(BM_contbrut_fast_uniform)->Arg(3000)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contbrut_fast_clustered)->Arg(3000)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contbrut_literal_uniform)->Arg(3000)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contbrut_literal_clustered)->Arg(3000)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);

// ---- distpas -----------------------------------------------------------

constexpr float kStep = 4.0f;

ZoneSet store(int n) {
  ZoneSet s;
  for (int k = 0; k < 30; ++k) s.add(circle(0, 0, 10.0f * static_cast<float>(k + 1), n / 30));
  return s;
}

void BM_distpas_fast(benchmark::State& state) {
  const ZoneSet s = store(static_cast<int>(state.range(0)));
  const int npts = static_cast<int>(s.x.size()), c = 30;
  for (auto _ : state)
    benchmark::DoNotOptimize(kvl::levpocket::distpas(npts, s.x.data(), s.y.data(), s.end.data(), c, kStep));
}
BENCHMARK(BM_distpas_fast)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_distpas_literal(benchmark::State& state) {
  const ZoneSet s = store(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(kvl::testing::literal::distpas(s.x.data(), s.y.data(), s.end.data(), 30, kStep));
}
BENCHMARK(BM_distpas_literal)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// ---- usiniv ------------------------------------------------------------

// A square outline of 150 points round a grid of 199 circles of radius 3
// and 150 points, 10 apart.
ZoneSet grid_zone() {
  ZoneSet s;
  std::vector<Pt> outline;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 37; ++i) {
      const float t = 200.0f * static_cast<float>(i) / 37.0f;
      const Pt pts[4] = {{t - 5, -5}, {195, t - 5}, {195 - t, 195}, {-5, 195 - t}};
      outline.push_back(pts[side]);
    }
  outline.push_back(outline.front());
  outline.push_back(outline.front());  // 150 points, the last two equal
  s.add(outline);
  for (int k = 0; k < 199; ++k)
    s.add(circle(10.0f * static_cast<float>(k % 20), 10.0f * static_cast<float>(k / 20), 3.0f, 150));
  s.groups = 1;
  return s;
}

void BM_usiniv(benchmark::State& state) {
  const std::string result = scratch() + "/level.res";
  const ZoneSet s = grid_zone();
  kvl::testing::BoxPartModel floor({{-10000, 10000, -10000, 10000, -10}});
  for (auto _ : state) {
    state.PauseTiming();
    s.reset_state();
    (void)kvl::platform::unit_open(kUnit, result, {kvl::platform::FileStatus::replace});
    state.ResumeTiming();
    kvl::levpocket::PocketZone zone = s.zone(kUnit);
    zone.px = 5.0f, zone.py = 5.0f;
    float cx = 99999.0f, cy = 99999.0f;
    kvl::levpocket::usiniv(zone, cx, cy);
    (void)kvl::platform::unit_close(kUnit);
    benchmark::DoNotOptimize(cx);
  }
  state.counters["contours"] = static_cast<double>(s.end.size());
  state.counters["points"] = static_cast<double>(s.x.size());
}
BENCHMARK(BM_usiniv)->Unit(benchmark::kMillisecond);

}  // namespace
