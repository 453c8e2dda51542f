// Contour offsetting on real-looking pockets: a boundary with 20 round
// islands, smooth stars of growing size, and a pocketing loop of 20 offsets.
// Each input is built by its own case, at the origin and moved far out
// (coordinates in the thousands and tens of thousands lose float digits).
#include <benchmark/benchmark.h>

#include <vector>

#include "machining/offsetting/offset.h"
#include "machining/offsetting/test_contours.h"

namespace {

using kvl::machining::cur11s;
using kvl::machining::kOffsetCapacity;
using kvl::machining::test::Contours;

// Origins of the inputs, by the benchmark's second argument.
constexpr float kOrigins[][2] = {{0, 0}, {1200, -3400}, {48000, 31000}};

int offset_once(const Contours& c, float d, std::vector<float>& xo, std::vector<float>& yo) {
  int nout = 0, ierr = 0;
  cur11s(d, c.n(), c.x.data(), c.y.data(), nout, xo.data(), yo.data(), ierr);
  return ierr == 0 ? nout : -1;
}

void report(benchmark::State& state, int nout, int points) {
  if (nout < 0) state.SkipWithError("the offset failed");
  state.counters["input_points"] = points;
  state.counters["output_points"] = nout;
}

// 200 x 100 boundary, 20 islands of 360 points, offset inward by 5.
void BM_PocketWithIslands(benchmark::State& state) {
  const float* o = kOrigins[state.range(0)];
  const Contours c = kvl::machining::test::pocket_with_islands(o[0], o[1]);
  std::vector<float> xo(kOffsetCapacity), yo(kOffsetCapacity);
  int nout = 0;
  for (auto _ : state) {
    nout = offset_once(c, 5.0f, xo, yo);
    benchmark::DoNotOptimize(xo.data());
  }
  report(state, nout, c.n());
}
BENCHMARK(BM_PocketWithIslands)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A smooth 12-lobed star of n points, radius 100, offset by 0.5.
void BM_Star(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float* o = kOrigins[state.range(1)];
  Contours c;
  c.star(o[0], o[1], 100.0f, 12, n);
  std::vector<float> xo(kOffsetCapacity), yo(kOffsetCapacity);
  int nout = 0;
  for (auto _ : state) {
    nout = offset_once(c, 0.5f, xo, yo);
    benchmark::DoNotOptimize(xo.data());
  }
  report(state, nout, c.n());
  state.SetComplexityN(n);
}
BENCHMARK(BM_Star)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0}})
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Star)->ArgsProduct({{8000}, {1, 2}})->Unit(benchmark::kMillisecond);

// The pocket offset 20 times at 1.5, 3, ..., 30, as a pocketing loop does.
void BM_PocketLoop(benchmark::State& state) {
  const float* o = kOrigins[state.range(0)];
  const Contours c = kvl::machining::test::pocket_with_islands(o[0], o[1]);
  std::vector<float> xo(kOffsetCapacity), yo(kOffsetCapacity);
  int total = 0;
  for (auto _ : state) {
    total = 0;
    for (int k = 1; k <= 20; ++k) {
      const int nout = offset_once(c, 1.5f * static_cast<float>(k), xo, yo);
      if (nout < 0) {
        total = -1;
        break;
      }
      total += nout;
    }
    benchmark::DoNotOptimize(xo.data());
  }
  report(state, total, c.n());
}
BENCHMARK(BM_PocketLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
