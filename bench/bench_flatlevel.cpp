// flatlevel on generated jobs, each run as a child process.
//   Run A (the level pass): F rectangular flat faces of 200 points (an outer
//     loop and a hole of 100 points each) on a grid, at H distinct heights
//     (face i at height i mod H), and for every tenth face an undercut face
//     under it (its outline, 2.0 below the lowest height); F = 40, 80, 160,
//     H = 4, 20, 100. Counter: boundary points per second.
//   Run B (the stock pass): 100 levels of 10 pass files (ten strips side by
//     side over 1000 x 1000) against S stock sections of 2000 points (S =
//     200, 1000, 5000) at a height above half of the levels' faces: those
//     areas are kept, the others cleared and their levels made surplus.
//     Counter: stock points x levels per second.
// Each case also times, in a child of its own, reading what the run reads
// from outside: the model bases record by record (run A) or every point of
// the stock sections (run B). The counter "read share" is that time over
// the whole run's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "machining/partmodel/pointbases.h"
#include "programs/workfiles/stocksections.h"
#include "testing/flatlevel_job.h"

namespace {

using kvl::testing::FlatEntity;
using kvl::testing::FlatJob;
using kvl::testing::ModelLoop;
using Clock = std::chrono::steady_clock;

constexpr float kPitch = 12.0f;      // grid step of the faces
constexpr float kSide = 10.0f;       // a face's side
constexpr float kHole = 4.0f;        // its hole's side
constexpr int kPerSide = 25;         // points per side of each loop
constexpr float kHeightStep = 1.5f;  // between distinct heights

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Runs flatlevel on the job; the run's time in seconds, or a negative value.
double run_flatlevel(benchmark::State& state, const FlatJob& job) {
  const Clock::time_point t0 = Clock::now();
  const auto r = job.run("flatlevel", 900);
  const double s = seconds_since(t0);
  if (r.exit_code != 0) {
    state.SkipWithError(("flatlevel failed: " + r.out + r.err).c_str());
    return -1.0;
  }
  return s;
}

// Times `body` in a child on the job's environment: it writes its seconds to
// a file of the job, which the parent reads back.
double time_in_child(const FlatJob& job, const std::function<void()>& body) {
  kvl::testing::ChildOptions options;
  options.env = job.program_env();
  const std::string out = job.path("read_seconds");
  const auto r = kvl::testing::run_in_child(
      [&] {
        const Clock::time_point t0 = Clock::now();
        body();
        std::ofstream(out) << seconds_since(t0);
        return 0;
      },
      options);
  if (r.exit_code != 0) return -1.0;
  double s = -1.0;
  std::ifstream(out) >> s;
  return s;
}

void read_model_bases() {
  using namespace kvl::machining;
  int status = 0;
  ouvusib(status);
  ouvvisu(status);
  float rec[kPartBaseValues] = {};
  lirbase(1, rec, status);
  for (int k = 2; k <= gbpiece_cmn.last; ++k) lirbase(k, rec, status);
  const BaseFile* visu = base_file(8);
  const int count = visu != nullptr && visu->open ? visu->count : 0;
  for (int k = 1; k <= count; ++k) {
    float x, y, z;
    lipvisu(k, x, y, z, status);
  }
  ferbases();
}

void BM_LevelPass(benchmark::State& state) {
  const int faces = static_cast<int>(state.range(0));
  const int heights = static_cast<int>(state.range(1));
  FlatJob job;
  const int columns = 20;
  const float extent = kPitch * static_cast<float>(columns) + kPitch;
  job.put_zone("outil3.mul", kvl::testing::mul_file(0, extent, 0, extent));
  std::vector<FlatEntity> model;
  long points = 0;
  const auto face_at = [&](int i, float z) {
    const float x0 = kPitch * static_cast<float>(i % columns) + 1.0f, y0 = kPitch * static_cast<float>(i / columns) + 1.0f;
    const float h0 = (kSide - kHole) / 2.0f;
    std::vector<ModelLoop> loops = {kvl::testing::rectangle(x0, y0, x0 + kSide, y0 + kSide, z, kPerSide),
                                    kvl::testing::rectangle_cw(x0 + h0, y0 + h0, x0 + h0 + kHole, y0 + h0 + kHole, z, kPerSide)};
    for (const ModelLoop& l : loops) points += static_cast<long>(l.size());
    return kvl::testing::flat_face(loops);
  };
  for (int i = 0; i < faces; ++i) model.push_back(face_at(i, kHeightStep * static_cast<float>(i % heights)));
  for (int i = 0; i < faces; i += 10) model.push_back(face_at(i, -2.0f));
  job.model(model);

  double run = 0.0;
  for (auto _ : state) run = run_flatlevel(state, job);
  if (run < 0.0) return;
  const double read = time_in_child(job, read_model_bases);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points) / run);
  state.counters["read share"] = read / run;
}
BENCHMARK(BM_LevelPass)
    ->ArgsProduct({{40, 80, 160}, {4, 20, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

constexpr int kLevels = 100;
constexpr int kFilesPerLevel = 10;
constexpr int kSectionPoints = 2000;
constexpr float kStockExtent = 1000.0f;

void BM_StockPass(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  FlatJob job;
  job.put_zone("outil3.mul", kvl::testing::mul_file(0, kStockExtent, 0, kStockExtent));
  job.params({{3, 0.0f}, {11, 0.0f}});
  // Level L at Z = 100 - L; the stock at 49.5 stands above the faces of
  // levels 51 and below.
  std::string levels;
  for (int l = 1; l <= kLevels; ++l) levels += " " + std::to_string(l) + " " + std::to_string(100 - l) + ".0\r\n";
  const float strip = kStockExtent / kFilesPerLevel;
  std::vector<kvl::testing::StockSection> stock;
  for (int s = 0; s < sections; ++s) {
    kvl::testing::StockSection sec;
    sec.c = (static_cast<float>(s) + 0.5f) * kStockExtent / static_cast<float>(sections);
    for (int p = 0; p < kSectionPoints; ++p)
      sec.points.push_back({(static_cast<float>(p) + 0.5f) * kStockExtent / kSectionPoints, 49.5f});
    stock.push_back(std::move(sec));
  }
  job.stock(stock);
  {
    job.put_tmp("level.tmp", levels);
    std::vector<std::vector<int>> order;
    for (int l = 1; l <= kLevels; ++l) {
      for (int z = 1; z <= kFilesPerLevel; ++z) {
        const float x0 = strip * static_cast<float>(z - 1) + 1.0f, x1 = strip * static_cast<float>(z) - 1.0f;
        job.pass_file(l, z, {{{x0, 1, 0}, {x1, 1, 0}, {x1, kStockExtent - 1, 0}, {x0, kStockExtent - 1, 0}}});
        order.push_back({l, z, 1});
      }
    }
    order.push_back({9999, 9999, 9999});
    job.pass_order(order);
    job.put_tmp("stock.tmp", " 1.00000000\r\n");
  }
  double run = 0.0;
  for (auto _ : state) run = run_flatlevel(state, job);
  if (run < 0.0) return;
  const double read = time_in_child(job, [] {
    (void)kvl::workfiles::for_each_stock_point(kvl::workfiles::kStockSectionsX, kvl::workfiles::SectionAxis::x,
                                               [](const kvl::workfiles::StockPoint&, bool) {});
  });
  const double work = static_cast<double>(sections) * kSectionPoints * kLevels;
  state.counters["points x levels/s"] = benchmark::Counter(work / run);
  state.counters["read share"] = read / run;
}
BENCHMARK(BM_StockPass)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
