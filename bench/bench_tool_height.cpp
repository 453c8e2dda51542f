// Tool height on a part model of about 20,000 triangles: the height field
// z = 10 sin(x/15) cos(y/20) over 200 x 150 on a grid of 100 x 100 cells, two
// triangles a cell, the grid points moved by up to 0.2 in x and y (fixed
// seed). Packaged as one dimension item per row of cells (100 items of 200
// triangles, all held in memory), and as one item per triangle (20,000
// items: those past 10000 are read from base.dim at each use).
//
// zpoint on a regular grid of 100,000 points for a flat, a ball and a torus
// tool of radius 5 (corner radius 2), and projsegb on 10,000 segments of 50
// length units at step 0.5 for the ball tool.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/partmodel/toolheight.h"
#include "platform/console.h"
#include "testing/part_model.h"

namespace {

namespace km = kvl::machining;
using kvl::testing::ModelFace;
using kvl::testing::ModelPoint;

constexpr int kCells = 100;
constexpr float kWidth = 200.0f, kDepth = 150.0f;

float surface(float x, float y) { return 10.0f * std::sin(x / 15.0f) * std::cos(y / 20.0f); }

// Two triangles a cell, row after row.
std::vector<ModelFace> height_field() {
  std::mt19937 rng(20240611u);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
  std::vector<ModelPoint> grid;
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      const float x = kWidth * static_cast<float>(i) / kCells + jitter(rng);
      const float y = kDepth * static_cast<float>(j) / kCells + jitter(rng);
      grid.push_back({x, y, surface(x, y)});
    }
  }
  auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (kCells + 1) + i)]; };
  std::vector<ModelFace> faces;
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      ModelFace a, b;
      a.loops = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)}};
      b.loops = {{at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
      faces.push_back(a);
      faces.push_back(b);
    }
  }
  return faces;
}

struct NullConsole : kvl::platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

// The two packagings in their own zone directories.
struct Models {
  std::string root;
  Models() {
    root = (std::filesystem::temp_directory_path() / ("kvl-bench-height-" + std::to_string(::getpid()))).string();
    const std::vector<ModelFace> faces = height_field();
    kvl::testing::PartModelOptions rows;
    rows.faces_per_item = 2 * kCells;
    std::filesystem::create_directories(root + "/rows");
    std::filesystem::create_directories(root + "/triangles");
    kvl::testing::write_part_model(root + "/rows", faces, rows);
    kvl::testing::write_part_model(root + "/triangles", faces);
    ::setenv("KVLUNITS", "mm", 1);
  }
  ~Models() { std::filesystem::remove_all(root); }
};

const Models& models() {
  static const Models m;
  return m;
}

// Loads one packaging and sets the tool.
void load(const char* packaging, float rho0, float flat) {
  ::setenv("KVLZONE", (models().root + "/" + packaging).c_str(), 1);
  static NullConsole quiet;
  kvl::platform::set_console_sink(&quiet);
  int flag = 1;
  km::libase(1, 2, flag);
  km::inioutb(rho0, flat, 1);
  kvl::platform::set_console_sink(nullptr);
  if (flag != 0 || km::basecmn_cmn.count < 2) std::abort();
}

// zpoint over a regular grid of nx x ny points.
void run_points(benchmark::State& state, const char* packaging, float rho0, float flat, int nx, int ny) {
  load(packaging, rho0, flat);
  double sum = 0;
  for (auto _ : state) {
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const float x = kWidth * (static_cast<float>(i) + 0.5f) / static_cast<float>(nx);
        const float y = kDepth * (static_cast<float>(j) + 0.5f) / static_cast<float>(ny);
        float z = 0;
        int flag = 0;
        km::zpoint(x, y, 0.0f, z, flag);
        sum += z;
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * nx * ny);
}

void BM_ZpointRows(benchmark::State& state, float rho0, float flat) {
  run_points(state, "rows", rho0, flat, 400, 250);
}
void BM_ZpointTriangles(benchmark::State& state, float rho0, float flat) {
  run_points(state, "triangles", rho0, flat, 50, 40);
}

// projsegb on 10,000 segments of 50 units in turning directions.
void run_segments(benchmark::State& state, const char* packaging, int segments) {
  load(packaging, 5.0f, 0.0f);
  std::vector<float> pts(3 * 200);
  std::mt19937 rng(7u);
  std::uniform_real_distribution<float> cx(25.0f, 175.0f), cy(25.0f, 125.0f), turn(0.0f, 6.2831853f);
  std::vector<float> ends;
  for (int s = 0; s < segments; ++s) {
    const float x = cx(rng), y = cy(rng), a = turn(rng);
    ends.insert(ends.end(), {x - 25 * std::cos(a), y - 25 * std::sin(a), x + 25 * std::cos(a), y + 25 * std::sin(a)});
  }
  std::int64_t points = 0;
  for (auto _ : state) {
    for (int s = 0; s < segments; ++s) {
      const float* e = &ends[static_cast<std::size_t>(4 * s)];
      float step = 0.5f;
      int n = 0;
      km::projsegb(e[0], e[1], e[2], e[3], 0.0f, step, pts.data(), 200, n);
      points += n;
    }
  }
  benchmark::DoNotOptimize(points);
  state.SetItemsProcessed(state.iterations() * segments);
}

void BM_ProjsegbRows(benchmark::State& state) { run_segments(state, "rows", 10000); }
void BM_ProjsegbTriangles(benchmark::State& state) { run_segments(state, "triangles", 100); }

BENCHMARK_CAPTURE(BM_ZpointRows, flat, 0.0f, 5.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZpointRows, ball, 5.0f, 0.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZpointRows, torus, 2.0f, 3.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProjsegbRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZpointTriangles, flat, 0.0f, 5.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZpointTriangles, ball, 5.0f, 0.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ZpointTriangles, torus, 2.0f, 3.0f)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProjsegbTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
