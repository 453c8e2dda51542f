// The z-map engine on levrough-like jobs: the stock map of a 400 x 300 part
// raised along stock sections, then cut by a torus cutter (a = 2, b = 8,
// chord tolerance 0.7) along a million moves of 2 to 20 units on falling Z
// levels, with a corridor query per pass hop. Each case runs the engine and
// the literal reference (testing/zmap_reference.h) on the same moves and
// checks that both leave the same heights and tags bit for bit.
//
// Counters: moves/s, node visits/s (visits counted by the reference's span
// operation, for both: the engine makes the same cut, passing over the
// triangles that provably lower nothing), engine_MB (the engine's
// peak allocations during the case: cells, node arrays, meshes, scratch,
// counted by the allocator below) and its ratio to 8 nx ny bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench/scratch_dir.h"
#include "testing/zmap_reference.h"
#include "zmap/tool.h"
#include "zmap/zbuf3.h"
#include "zmap/zmap.h"

// ---- counting allocator ----
namespace {
std::atomic<std::int64_t> g_current{0}, g_peak{0};
constexpr std::size_t kHeader = 16;

void* counted_alloc(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (raw == nullptr) return nullptr;
  *static_cast<std::size_t*>(raw) = n;
  const std::int64_t now = g_current.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n);
  std::int64_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(raw) + kHeader;
}
void counted_free(void* p) {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  g_current.fetch_sub(static_cast<std::int64_t>(*static_cast<std::size_t*>(raw)));
  std::free(raw);
}
// Peak bytes above what was allocated when the measure started.
struct MemoryMeasure {
  std::int64_t base;
  MemoryMeasure() : base(g_current.load()) { g_peak.store(base); }
  double peak_mb() const { return static_cast<double>(g_peak.load() - base) / 1e6; }
};
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace {

using kvl::zmap::Tool;
using kvl::zmap::ZMap;
using kvl::zmap::reference::RefGrid;

kvl::bench::ScratchCleanup cleanup;

constexpr float kPartX = 400, kPartY = 300;
constexpr float kReduced = 0.75f * 8;  // levrough widens the box by ten reduced radii
constexpr int kMoves = 1000000;

struct Move {
  float x, y, z;
  bool hop;  // a pass starts here: a corridor query from the previous point
};

float stock_height(float x, float y) { return 20 + 10 * std::sin(x / 40) * std::cos(y / 30); }

// Levels 1 unit apart from the stock top down; on each, concentric rounded
// loops 5 units apart around the part, points 2 to 20 units apart, then a
// zig-zag over the middle.
const std::vector<Move>& job_moves() {
  static const std::vector<Move> moves = [] {
    std::vector<Move> m;
    m.reserve(kMoves + 1);
    std::uint32_t seed = 7;
    auto spacing = [&] {
      seed = seed * 1664525u + 1013904223u;
      return 2.0f + 18.0f * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (float z = 30; static_cast<int>(m.size()) <= kMoves; z -= 1.0f) {
      for (float inset = 5; inset < 140 && static_cast<int>(m.size()) <= kMoves; inset += 5) {
        const float cx = kPartX / 2, cy = kPartY / 2;
        const float ax = kPartX / 2 - inset, ay = kPartY / 2 - inset;
        if (ax <= 0 || ay <= 0) break;
        const float perimeter = 2 * 3.14159265f * std::sqrt((ax * ax + ay * ay) / 2);
        bool first = true;
        for (float s = 0; s < perimeter && static_cast<int>(m.size()) <= kMoves; s += spacing()) {
          const float t = 2 * 3.14159265f * s / perimeter;
          const float c = std::cos(t), sn = std::sin(t);
          // A squarish loop: |cos|^0.5 shaping.
          const float px = cx + ax * std::copysign(std::sqrt(std::fabs(c)), c);
          const float py = cy + ay * std::copysign(std::sqrt(std::fabs(sn)), sn);
          m.push_back({px, py, z, first});
          first = false;
        }
      }
      bool first = true;
      for (float y = 40; y < kPartY - 40 && static_cast<int>(m.size()) <= kMoves; y += 10) {
        const bool right = static_cast<int>(y / 10) % 2 == 0;
        for (float x = 60; x < kPartX - 60 && static_cast<int>(m.size()) <= kMoves; x += spacing())
          m.push_back({right ? x : kPartX - x, y, z, first}), first = false;
      }
    }
    m.resize(kMoves + 1);
    return m;
  }();
  return moves;
}

// The stock map: sections every 10 units in x and in y from the surface,
// as brutx.bin and bruty.bin give them.
void raise_stock(ZMap& g) {
  for (float c = 0; c <= kPartX; c += 10)
    for (float u = 0; u < kPartY; u += 2) g.raise_segment(c, u, stock_height(c, u), c, u + 2, stock_height(c, u + 2));
  for (float c = 0; c <= kPartY; c += 10)
    for (float u = 0; u < kPartX; u += 2) g.raise_segment(u, c, stock_height(u, c), u + 2, c, stock_height(u + 2, c));
}

void make_job(ZMap& g, Tool& t, float step) {
  g.create(-10 * kReduced, -10 * kReduced, kPartX + 10 * kReduced, kPartY + 10 * kReduced, step, -10, 0);
  raise_stock(g);
  t.build(2, 8, 0.7f);
  g.set_tool(&t);
}

std::uint64_t hash_cells(const ZMap& g) {
  std::uint64_t h = 1469598103934665603ull;
  for (int ix = 0; ix < g.nx(); ++ix)
    for (int iy = 0; iy < g.ny(); ++iy) {
      const float v = g.height(ix, iy);
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      h = (h ^ bits) * 1099511628211ull;
      h = (h ^ g.tag(ix, iy)) * 1099511628211ull;
    }
  return h;
}
std::uint64_t hash_cells(const RefGrid& g) {
  std::uint64_t h = 1469598103934665603ull;
  for (int ix = 0; ix < g.nx; ++ix)
    for (int iy = 0; iy < g.ny; ++iy) {
      const auto& c = g.cells[g.index(ix, iy)];
      std::uint32_t bits;
      std::memcpy(&bits, &c.height, 4);
      h = (h ^ bits) * 1099511628211ull;
      h = (h ^ c.tag) * 1099511628211ull;
    }
  return h;
}

struct CaseResult {
  std::uint64_t hash = 0;
  std::uint64_t visits = 0;
  double seconds = 0;
};
CaseResult g_reference[2], g_engine[2];  // per step: 2.0, 0.5

void report(benchmark::State& state, double seconds, std::uint64_t visits) {
  state.counters["moves/s"] = static_cast<double>(kMoves) / seconds;
  state.counters["visits/s"] = static_cast<double>(visits) / seconds;
}

// Cases A (step 2) and B (step 0.5): the reference.
void BM_Reference(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const float step = which == 0 ? 2.0f : 0.5f;
  const std::vector<Move>& moves = job_moves();
  for (auto _ : state) {
    state.PauseTiming();
    ZMap g;
    Tool t;
    make_job(g, t, step);
    RefGrid ref(g);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kMoves; ++i)
      ref.tool_segment(moves[i - 1].x, moves[i - 1].y, moves[i - 1].z, moves[i].x, moves[i].y, moves[i].z);
    g_reference[which].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    g_reference[which].hash = hash_cells(ref);
    g_reference[which].visits = ref.visits;
    state.ResumeTiming();
  }
  report(state, g_reference[which].seconds, g_reference[which].visits);
}

// Cases A and B: the engine through levrough's entries (kf3_tool_segment per
// move, kf3_zmax_corridor per hop).
void BM_Engine(benchmark::State& state) {
  using namespace kvl::zmap;
  const int which = static_cast<int>(state.range(0));
  const float step = which == 0 ? 2.0f : 0.5f;
  const std::vector<Move>& moves = job_moves();
  double engine_mb = 0, ratio = 0, hops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MemoryMeasure memory;
    int ierr = 0, tool = 0;
    kf3_create_grid(-10 * kReduced, -10 * kReduced, kPartX + 10 * kReduced, kPartY + 10 * kReduced, step, -10, ierr);
    for (float c = 0; c <= kPartX; c += 10)
      for (float u = 0; u < kPartY; u += 2) zb3_raise_segment(c, u, stock_height(c, u), c, u + 2, stock_height(c, u + 2));
    for (float c = 0; c <= kPartY; c += 10)
      for (float u = 0; u < kPartX; u += 2) zb3_raise_segment(u, c, stock_height(u, c), u + 2, c, stock_height(u + 2, c));
    kf3_create_tool(2.0f, 8.0f, 0.7f, tool);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    float zmax = 0, radius = 8;
    hops = 0;
    for (int i = 1; i <= kMoves; ++i) {
      const Move& a = moves[i - 1];
      const Move& b = moves[i];
      if (b.hop) {
        kf3_zmax_corridor(a.x, a.y, b.x, b.y, radius, zmax);
        benchmark::DoNotOptimize(zmax);
        ++hops;
      }
      kf3_tool_segment(a.x, a.y, a.z, b.x, b.y, b.z, tool);
    }
    g_engine[which].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    float x0, y0, x1, y1;
    zb3_grid_window(x0, y0, x1, y1);
    ZMap copy;  // the hash reads the grid through a saved copy
    const std::string path = kvl::bench::scratch_path("grid" + std::to_string(which) + ".bin");
    zb3_save_grid(path.c_str());
    engine_mb = memory.peak_mb();
    copy.load(path);
    std::remove(path.c_str());
    g_engine[which].hash = hash_cells(copy);
    ratio = engine_mb * 1e6 / (8.0 * copy.nx() * copy.ny());
    kf3_delete_tool(tool);
    kf3_delete_grid();
    state.ResumeTiming();
  }
  report(state, g_engine[which].seconds, g_reference[which].visits);
  state.counters["engine_MB"] = engine_mb;
  state.counters["MB_per_8nxny"] = ratio;
  state.counters["hops"] = hops;
  state.counters["speedup"] = g_reference[which].seconds / g_engine[which].seconds;
  state.counters["identical"] = g_engine[which].hash == g_reference[which].hash ? 1 : 0;
  if (g_engine[which].hash != g_reference[which].hash) state.SkipWithError("engine and reference differ");
}

// Case C: the same path cut as one polyline and as separate segments.
void BM_Polyline(benchmark::State& state) {
  const bool as_polyline = state.range(0) == 1;
  const std::vector<Move>& moves = job_moves();
  double seconds = 0;
  float max_difference = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZMap g, other;
    Tool t, t2;
    make_job(g, t, 2.0f);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (as_polyline) {
      g.tool_start(moves[0].x, moves[0].y, moves[0].z);
      for (int i = 1; i <= kMoves; ++i) g.tool_next(moves[i].x, moves[i].y, moves[i].z);
      g.tool_end();
    } else {
      for (int i = 1; i <= kMoves; ++i)
        g.tool_segment(moves[i - 1].x, moves[i - 1].y, moves[i - 1].z, moves[i].x, moves[i].y, moves[i].z);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (as_polyline) {  // against the segment cut of the same path
      make_job(other, t2, 2.0f);
      for (int i = 1; i <= kMoves; ++i)
        other.tool_segment(moves[i - 1].x, moves[i - 1].y, moves[i - 1].z, moves[i].x, moves[i].y, moves[i].z);
      for (int iy = 0; iy < g.ny(); ++iy)
        for (int ix = 0; ix < g.nx(); ++ix)
          max_difference = std::fmax(max_difference, std::fabs(g.height(ix, iy) - other.height(ix, iy)));
    }
    state.ResumeTiming();
  }
  state.counters["moves/s"] = static_cast<double>(kMoves) / seconds;
  if (as_polyline) state.counters["max_diff_to_segments"] = max_difference;
}

// Case D: create, save and load of a grid of 2000 x 2000 nodes (window
// 3590 at step 2), and the degenerate box of a part without surfaces.
void BM_GridFile(benchmark::State& state) {
  const std::string path = kvl::bench::scratch_path("grid.bin");
  double create_s = 0, save_s = 0, load_s = 0, engine_mb = 0, ratio = 0;
  double degenerate_us = 0;
  for (auto _ : state) {
    MemoryMeasure memory;
    auto t0 = std::chrono::steady_clock::now();
    ZMap g;
    g.create(0, 0, 3590, 3590, 2, -10, 0);
    auto t1 = std::chrono::steady_clock::now();
    raise_stock(g);
    auto t2 = std::chrono::steady_clock::now();
    g.save(path);
    auto t3 = std::chrono::steady_clock::now();
    ZMap back;
    back.load(path);
    auto t4 = std::chrono::steady_clock::now();
    ZMap degenerate;
    const int code = degenerate.create(-9999999, -9999999, 9999999, 9999999, 2, 0, 0);
    auto t5 = std::chrono::steady_clock::now();
    if (code != kvl::zmap::kNoMemory || g.nx() != 2000 || back.height(1000, 1000) != g.height(1000, 1000))
      state.SkipWithError("grid file case went wrong");
    create_s = std::chrono::duration<double>(t1 - t0).count();
    save_s = std::chrono::duration<double>(t3 - t2).count();
    load_s = std::chrono::duration<double>(t4 - t3).count();
    degenerate_us = std::chrono::duration<double>(t5 - t4).count() * 1e6;
    engine_mb = memory.peak_mb();
    ratio = engine_mb * 1e6 / (2 * 8.0 * g.nx() * g.ny());  // two grids live
  }
  std::remove(path.c_str());
  const double file_mb = (49 + 8.0 * 2000 * 2000) / 1e6;
  state.counters["create_ms"] = create_s * 1e3;
  state.counters["save_MB/s"] = file_mb / save_s;
  state.counters["load_MB/s"] = file_mb / load_s;
  state.counters["degenerate_us"] = degenerate_us;
  state.counters["engine_MB"] = engine_mb;
  state.counters["MB_per_8nxny"] = ratio;
}

BENCHMARK(BM_Reference)->Arg(0)->Name("A_reference_step2")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)->Arg(0)->Name("A_engine_step2")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(1)->Name("B_reference_step0.5")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)->Arg(1)->Name("B_engine_step0.5")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polyline)->Arg(0)->Name("C_segments")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polyline)->Arg(1)->Name("C_polyline")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFile)->Name("D_create_save_load_2000x2000")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
