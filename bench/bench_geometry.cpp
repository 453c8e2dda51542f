// Point-in-polygon over a contour set and chain thinning.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/test_points.h"
#include "machining/geometry/thinning.h"

namespace {

using kvl::machining::filtpts;
using kvl::machining::kNoPoint;
using kvl::machining::ptdans;

using Points = kvl::machining::test::PointList;

constexpr float kTwoPi = 6.28318531f;

// A wavy outer boundary of 4999 points and 50 round islands of 99 points,
// each closed and followed by a separator: 10,000 points.
Points contour_set() {
  Points p;
  const int outer = 4999;
  // The modulo takes the last index back to angle 0: at i = 4998, 4998 % 4998 = 0, so the closing
  // point equals the first bit for bit, with no rounding gap. The islands close the same way at i
  // = 98.
  for (int i = 0; i <= outer - 1; ++i) {
    const float a = kTwoPi * static_cast<float>(i % (outer - 1)) / static_cast<float>(outer - 1);
    // Forty waves round the loop keep the radius between 95 and 105.
    const float r = 100.0f + 5.0f * std::sin(40.0f * a);
    p.add(r * std::cos(a), r * std::sin(a));
  }
  p.add(kNoPoint, kNoPoint);
  for (int k = 0; k < 50; ++k) {
    // Nine islands a row, 15 apart, so circles of radius 4 never touch. The farthest centre, (-60,
    // -60), lies about 84.9 from the origin; its island reaches about 88.9, still inside the outer
    // boundary's smallest radius of 95.
    const float cx = -60.0f + 15.0f * static_cast<float>(k % 9);
    const float cy = -60.0f + 15.0f * static_cast<float>(k / 9);
    for (int i = 0; i < 99; ++i) {
      const float a = kTwoPi * static_cast<float>(i % 98) / 98.0f;
      p.add(cx + 4.0f * std::cos(a), cy + 4.0f * std::sin(a));
    }
    p.add(kNoPoint, kNoPoint);
  }
  return p;
}

std::vector<float> queries(int n, float lo, float hi, unsigned seed) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& q : v) {
    // The unsigned product wraps modulo 2^32, so a given seed repeats the same values on every
    // run. The upper 24 bits, which a float holds exactly, are divided by 2^24 to give a fraction
    // in [0, 1).
    seed = seed * 1664525u + 1013904223u;
    q = lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  }
  return v;
}

void BM_ptdans(benchmark::State& state) {
  const Points p = contour_set();
  const int mode = static_cast<int>(state.range(0));
  constexpr int kQueries = 100000;
  // The box reaches past the boundary's largest radius of 105, so the queries fall outside the
  // outline as well as within it.
  const std::vector<float> qx = queries(kQueries, -110.0f, 110.0f, 1u);
  const std::vector<float> qy = queries(kQueries, -110.0f, 110.0f, 2u);
  int inside = 0;
  for (auto _ : state) {
    // Restarted for each pass, so the flag1 counter covers one pass of queries however many
    // iterations run.
    inside = 0;
    for (int i = 0; i < kQueries; ++i) {
      int flag;
      ptdans(mode, qx[i], qy[i], flag, p.n(), p.x.data(), p.y.data());
      inside += flag;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.counters["points"] = p.n();
  state.counters["flag1"] = inside;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_ptdans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 100,000-point 3D chain: a slowly rising spiral with waves (smooth), or
// the same with a small jitter that the pre-merge cannot take away at once.
Points chain(bool jitter) {
  Points p;
  const std::vector<float> noise = queries(100000, -0.02f, 0.02f, 3u);
  for (int i = 0; i < 100000; ++i) {
    // t runs to about 100 radians, nearly 16 turns, while z climbs to about 5.
    const float t = 0.001f * static_cast<float>(i);
    const float r = 50.0f + 2.0f * std::sin(7.0f * t);
    // The jitter moves a point along the x = -y diagonal by up to about 0.028, more than the 0.01
    // handed to filtpts.
    const float j = jitter ? noise[static_cast<std::size_t>(i)] : 0.0f;
    p.add(r * std::cos(t) + j, r * std::sin(t) - j, 0.05f * t);
  }
  return p;
}

void BM_filtpts(benchmark::State& state) {
  const Points p = chain(state.range(0) != 0);
  // Sized for a result that keeps every point, and allocated outside the timed loop.
  std::vector<float> ox(p.x.size() + 1), oy(p.x.size() + 1), oz(p.x.size() + 1);
  int m = 0;
  for (auto _ : state) {
    filtpts(0.01f, p.n(), p.x.data(), p.y.data(), p.z.data(), m, ox.data(), oy.data(), oz.data());
    benchmark::DoNotOptimize(m);
  }
  state.counters["points_out"] = m;
  // Counts input points, so the rates of both chains compare however many points each keeps.
  state.SetItemsProcessed(state.iterations() * p.n());
}
BENCHMARK(BM_filtpts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
