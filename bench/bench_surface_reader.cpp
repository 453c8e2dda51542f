// Surface file reader throughput: a generated surface file of 1,000
// entities (composites of arcs and segments, ruled surfaces over table
// curves, 3D polylines of 15,000 points reduced as they are read, B-splines
// of 20,000 control points with generated knots) read through litete,
// lisrfa and the curve dispatch into a fresh pool and tables, each entity's
// blocks released after it is read; beside it a baseline reading the same
// numbers line by line with the platform's list-directed reader alone. Both
// report numbers per second. The polyline reduction is timed alone at
// 1,500, 5,000 and 15,000 points to show that it stays linear.
#include <benchmark/benchmark.h>

#include "bench/scratch_dir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srflire.h"

namespace {

using namespace kvl::platform;
using namespace kvl::flatlevel::surface;

constexpr int kEntities = 1000;
constexpr int kBigEvery = 50;  // one polyline and one B-spline in every 50 entities
constexpr int kUnit = kTableUnit;

std::string path(const std::string& name) { return kvl::bench::scratch_path(name); }

kvl::bench::ScratchCleanup cleanup;

// The file's text and, per line, how many values it holds (0: a line the
// reader passes over).
struct Generated {
  std::string text;
  std::vector<int> shape;
  long numbers = 0;

  void line(std::initializer_list<double> values) {
    char buf[40];
    bool first = true;
    for (double v : values) {
      std::snprintf(buf, sizeof buf, first ? "%.7g" : " %.7g", v);
      text += buf;
      first = false;
    }
    text += "\r\n";
    shape.push_back(static_cast<int>(values.size()));
    numbers += static_cast<long>(values.size());
  }
  void skipped() {
    text += "--\r\n";
    shape.push_back(0);
  }
  void segment(double x) {
    line({1, 1, 27, 0});
    line({0, 1});
    line({x, 0, 0});
    line({x + 1, 0, 0});
  }
  void arc(double x) {
    line({1, 1, 14, 0});
    line({0, 1.5});
    line({2});
    line({x, 0, 0});
    line({1, 0, 0});
    line({0, 1, 0});
    line({0, 0, 1});
    line({0, 0, 0.5});
  }
  void composite(int i) {
    line({4, 1, 15, 0});
    arc(i);
    segment(i + 1);
    arc(i + 2);
    segment(i + 3);
  }
  void ruled(int i) {
    line({1, 1, 13, 0});
    line({3});
    line({4});
    line({0, 1});
    line({4, 1, 6, 0});
    for (int k = 0; k < 4; ++k) line({double(k), double(i % 7), 0});
    line({0, 1});
    line({4, 1, 22, 0});
    for (int k = 0; k < 4; ++k) line({double(k), double(i % 7), 5 + 0.5 * k * k});
  }
  void polyline(int n) {
    line({double(n), 1, 22, 0});
    for (int k = 0; k < n; ++k) {
      const double a = k * 0.002;
      line({50 * std::cos(a), 50 * std::sin(a), 0.01 * k});
    }
  }
  void bspline(int n) {
    line({double(n), 1, 9, 0});
    for (int k = 0; k < n; ++k) line({k * 0.1, std::sin(k * 0.01), 0.0, 1.0});
    line({3});
    line({0});
    line({0, 1000});
    skipped();
    line({0});
    skipped();
  }
};

const Generated& surface_file() {
  static const Generated g = [] {
    Generated s;
    for (int i = 0; i < kEntities; ++i) {
      if (i % kBigEvery == 0)
        s.polyline(kPolylineMax);
      else if (i % kBigEvery == 1)
        s.bspline(kBsplineMax);
      else if (i % 2 == 0)
        s.composite(i);
      else
        s.ruled(i);
    }
    Stream out;
    if (!out.open(path("surface.dat"), OpenMode::write_truncate) || !out.write_all(s.text) || !out.close())
      std::abort();
    return s;
  }();
  return g;
}

void read_entities() {
  for (;;) {
    int n = 0, m = 0, t = 0, eof = 0;
    float r = 0.0f;
    litete(kUnit, n, m, t, r, eof);
    if (eof == 1) return;
    int result = 0;
    if (t == kRevolution || t == kRuled)
      lisrfa(kUnit, t, r, result);
    else
      read_curve(kUnit, n, m, t, r, result);
    if (result > 0) libblc(result);
  }
}

void BM_SurfaceReader(benchmark::State& state) {
  const Generated& g = surface_file();
  for (auto _ : state) {
    srfrtab = Srfrtab{};
    if (unit_open(kUnit, path("surface.dat"), {FileStatus::old_file}) != kOk) std::abort();
    read_entities();
    if (unit_close(kUnit) != kOk) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * g.numbers);
  state.counters["numbers"] = static_cast<double>(g.numbers);
}
BENCHMARK(BM_SurfaceReader)->Unit(benchmark::kMillisecond);

void BM_ListDirectedBaseline(benchmark::State& state) {
  const Generated& g = surface_file();
  float values[4];
  for (auto _ : state) {
    if (unit_open(kUnit, path("surface.dat"), {FileStatus::old_file}) != kOk) std::abort();
    for (const int count : g.shape) {
      if (count == 0) {
        std::string_view record;
        if (read_record(kUnit, record) != kOk) std::abort();
      } else if (read_list(kUnit, std::span<float>(values, static_cast<std::size_t>(count))) != kOk) {
        std::abort();
      }
    }
    benchmark::DoNotOptimize(values);
    if (unit_close(kUnit) != kOk) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * g.numbers);
}
BENCHMARK(BM_ListDirectedBaseline)->Unit(benchmark::kMillisecond);

// A helix sampled finely: the reduction keeps about one point in 20.
void BM_PolylineReduction(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  static PolylineTable source, work;
  for (int k = 0; k < n; ++k) {
    const float a = static_cast<float>(k) * 0.002f;
    source.x[k] = 50.0f * std::cos(a);
    source.y[k] = 50.0f * std::sin(a);
    source.z[k] = 0.01f * static_cast<float>(k);
  }
  source.n = n;
  int kept = 0;
  for (auto _ : state) {
    work.n = n;
    std::copy_n(source.x, n, work.x);
    std::copy_n(source.y, n, work.y);
    std::copy_n(source.z, n, work.z);
    reduce_polyline(work, kPolylineTolerance3D);
    kept = work.n;
    benchmark::DoNotOptimize(work.x);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["kept"] = kept;
}
BENCHMARK(BM_PolylineReduction)->Arg(1500)->Arg(5000)->Arg(15000)->Unit(benchmark::kMicrosecond);

}  // namespace
