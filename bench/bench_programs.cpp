// contchain and bandsweep on generated jobs, each run as a child process.
//   contchain: kvlcon.res of 1,000,000 points, 50 levels of P pieces of 10
//              points (P = 500, 2000, 8000).
//   bandsweep: 400 sections over 200 x 150 of z = 20 + 10 sin(x/15)
//              cos(y/20) with 250, 750 and 2500 points per section, level
//              step 2, zigzag and one way; and level step 20 (one band of
//              most of the points: the point store's scratch files are used
//              from 1,000,000 points on).
// Counters: pieces or points per second of the whole run.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "testing/program_inputs.h"

namespace {

using kvl::testing::ProgramJob;

void run_or_fail(benchmark::State& state, const ProgramJob& job, const char* program) {
  const auto r = job.run(program, 600);
  if (r.exit_code != 0) state.SkipWithError((std::string(program) + " failed: " + r.out + r.err).c_str());
}

void BM_Contchain(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  ProgramJob job;
  kvl::testing::write_contchain_inputs(job, 1000000, 50, pieces);
  for (auto _ : state) run_or_fail(state, job, "contchain");
  state.counters["pieces/s"] =
      benchmark::Counter(static_cast<double>(50 * pieces) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Contchain)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Bandsweep(benchmark::State& state) {
  const int per_section = static_cast<int>(state.range(0));
  const bool zigzag = state.range(1) != 0;
  const float step = static_cast<float>(state.range(2));
  ProgramJob job;
  kvl::testing::write_bandsweep_inputs(job, 400, per_section, step, zigzag);
  for (auto _ : state) run_or_fail(state, job, "bandsweep");
  state.counters["points/s"] = benchmark::Counter(400.0 * per_section * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Bandsweep)
    ->ArgsProduct({{250, 750, 2500}, {1, 0}, {2}})
    ->Args({750, 1, 20})
    ->Args({2500, 1, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
