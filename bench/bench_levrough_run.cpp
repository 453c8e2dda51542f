// levrough on generated jobs: the example's generator (examples/pocket/) on
// a pocket of 600 x 400 with an array of square and round bosses (all boss
// tops above the first level) and the example's tool. Every run starts from
// a fresh copy of the job, since the run consumes its contour files.
// - BM_Levels: 6 x 4 bosses, the same depth (15) cut in 10, 20 and 30
//   levels, the levrough program run as a child process; goal: the time
//   per level (ms_per_level) within 20 % over the three;
// - BM_OneLevel: one level with 2 x 2, 4 x 4 and 8 x 8 bosses, the program
//   as a child process; the level's own time (level_ms: the walk of the
//   pass order in the timed run below) beside it; goal: no worse than
//   quadratic in the contours (16 times from 4 x 4 to 8 x 8);
// - BM_Split: 6 x 4 bosses in 10 levels, the run's steps in a forked child
//   of this binary with the part-model queries timed through their seam,
//   against what this binary takes, on a second copy of the job, to read
//   the run's input files (the tool parameters, opt02, level.tmp,
//   percage.tmp, optimiz.tmp, every niv<L>.tmp and pm<L>.1 read to its end,
//   and the part model bases loaded), to write the run's result lines again
//   (crfres and ecores) and to replay the first.tmp cycle of every closed
//   contour (its points and three more written, read back and removed).
//   Counters in ms: the run (run_ms, and program_ms of the program as a
//   child process), its split (read_ms: the start-up steps but the bases
//   load, startup_ms, the bases load, bases_ms, and the replayed reads of
//   the contour and level-limit files, walk_read_ms; query_ms; write_ms:
//   the replayed writes; first_ms: the replayed cycles; rest_ms: the rest),
//   and
//   the goal: ratio = (run - queries - first.tmp) / (read + write) at most
//   10 (ratio_no_bases without the bases load in the divisor).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "examples/pocket/pocket_job.h"
#include "examples/pocket/pocket_tables.h"
#include "machining/partmodel/dimbase.h"
#include "machining/toolfiles/outildat.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levrough/run.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/part_queries.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/readers.h"
#include "testing/child.h"
#include "testing/job_dir.h"
#include "testing/levrough_job.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvl::examples::PocketTables;
using kvl::testing::ChildOptions;
using kvl::testing::ChildResult;
using kvl::testing::JobDir;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

ChildOptions job_options(const std::string& root) {
  ChildOptions o;
  o.env = kvl::testing::levrough_env(root);
  o.unset = kvl::testing::levrough_env_unset();
  o.timeout_seconds = 900;
  return o;
}

std::string levrough_program() {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "programs/levrough/levrough").string();
}

// A job written once from its tables; every run takes a fresh copy. The
// forked children end through exit, which destroys the statics they share
// with this process: only this process removes the tree.
class JobTemplate {
 public:
  explicit JobTemplate(const PocketTables& t) : tables_(t), owner_(::getpid()), dir_(std::make_unique<JobDir>()) {
    const ChildResult r = kvl::testing::run_in_child(
        [&] {
          kvl::examples::write_pocket_job(dir_->root(), tables_);
          return 0;
        },
        job_options(dir_->root()));
    if (r.exit_code != 0) throw std::runtime_error("the job could not be written: " + r.out + r.err);
  }
  ~JobTemplate() {
    if (::getpid() != owner_) (void)dir_.release();
  }
  JobTemplate(const JobTemplate&) = delete;
  JobTemplate& operator=(const JobTemplate&) = delete;
  // A fresh copy of the job in `to`.
  void copy_to(const JobDir& to) const {
    fs::copy(dir_->root(), to.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

 private:
  PocketTables tables_;
  pid_t owner_;
  std::unique_ptr<JobDir> dir_;
};

const JobTemplate& job(int nx, int ny, int levels) {
  static std::map<std::array<int, 3>, std::unique_ptr<JobTemplate>> jobs;
  auto& slot = jobs[{nx, ny, levels}];
  if (!slot) slot = std::make_unique<JobTemplate>(kvl::examples::pocket_grid(nx, ny, levels));
  return *slot;
}

std::string result_path(const JobDir& d) { return kvl::testing::job_zone(d.root()) + "/outil3.res"; }

int count_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// The levrough program on a fresh copy of the job: its wall time in ms, or
// a negative value (and the error set) when it fails.
double run_program_once(benchmark::State& state, const JobTemplate& t, int* lines = nullptr) {
  JobDir run;
  t.copy_to(run);
  const auto t0 = Clock::now();
  const ChildResult r = kvl::testing::run_program({levrough_program()}, job_options(run.root()));
  const double ms = ms_since(t0);
  if (r.exit_code != 0) {
    state.SkipWithError(("levrough failed: " + r.out + r.err).c_str());
    return -1.0;
  }
  if (lines != nullptr) *lines = count_lines(result_path(run));
  return ms;
}

// ---- The timed run: the run's steps, the part-model queries timed -----------

struct RunSplit {
  double startup_ms = 0, bases_ms = 0, walk_ms = 0, end_ms = 0, query_ms = 0;
  long queries = 0;
  // Per kind: zpoint, projsegb, projpts.
  std::array<double, 3> kind_ms{};
  std::array<long, 3> kind_count{};
  double total() const { return startup_ms + bases_ms + walk_ms + end_ms; }
};

// Runs levrough's steps in a forked child of this binary on `d` (a fresh
// copy of a job); the split is read back from a file of the child's.
RunSplit timed_run(const JobDir& d) {
  const std::string out = d.root() + "/split.txt";
  const ChildResult r = kvl::testing::run_in_child(
      [&] {
        using namespace kvl::levrough;
        static std::array<double, 3> kind_ms{};
        static std::array<long, 3> kind_count{};
        static PartQueries lib = library_part_queries();
        PartQueries q;
        q.zpoint = [](float x, float y, float e, float& z, int& flag) {
          const auto t0 = Clock::now();
          lib.zpoint(x, y, e, z, flag);
          kind_ms[0] += ms_since(t0), ++kind_count[0];
        };
        q.projsegb = [](float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz) {
          const auto t0 = Clock::now();
          lib.projsegb(x1, y1, x2, y2, e, step, xyz);
          kind_ms[1] += ms_since(t0), ++kind_count[1];
        };
        q.projpts = [](float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step) {
          const auto t0 = Clock::now();
          lib.projpts(x1, y1, x2, y2, zmax, zdef, e, step);
          kind_ms[2] += ms_since(t0), ++kind_count[2];
        };
        set_part_queries(std::move(q));

        RunSplit s;
        auto t0 = Clock::now();
        open_trace(kVersion);
        read_tool_parameters();
        read_contact_points();
        s.startup_ms += ms_since(t0);
        t0 = Clock::now();
        load_part_model();
        s.bases_ms = ms_since(t0);
        t0 = Clock::now();
        read_step_width();
        read_user_points();
        read_levels_and_plunge_points();
        prepare_pass_order();
        s.startup_ms += ms_since(t0);
        t0 = Clock::now();
        walk_pass_order();
        s.walk_ms = ms_since(t0);
        t0 = Clock::now();
        finish_toolpath();
        write_journal();
        s.end_ms = ms_since(t0);
        std::ofstream f(out);
        f.precision(17);
        f << s.startup_ms << ' ' << s.bases_ms << ' ' << s.walk_ms << ' ' << s.end_ms;
        for (int i = 0; i < 3; ++i) f << ' ' << kind_ms[i] << ' ' << kind_count[i];
        f << '\n';
        f.close();
        end_run();
        return 0;
      },
      job_options(d.root()));
  if (r.exit_code != 0) throw std::runtime_error("the timed run failed: " + r.out + r.err);
  RunSplit s;
  std::ifstream in(out);
  in >> s.startup_ms >> s.bases_ms >> s.walk_ms >> s.end_ms;
  for (int i = 0; i < 3; ++i) {
    in >> s.kind_ms[i] >> s.kind_count[i];
    s.query_ms += s.kind_ms[i], s.queries += s.kind_count[i];
  }
  if (!in) throw std::runtime_error("the timed run left no split");
  return s;
}

// ---- The same reads and writes alone ------------------------------------------

struct ResultLine {
  float x, y, z;
  int code;
};

// The point lines of a result file ((3F10.x,I6) after the 20-character
// header).
std::vector<ResultLine> result_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<ResultLine> lines;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.size() < 36) continue;
    lines.push_back({std::strtof(line.substr(0, 10).c_str(), nullptr), std::strtof(line.substr(10, 10).c_str(), nullptr),
                     std::strtof(line.substr(20, 10).c_str(), nullptr),
                     static_cast<int>(std::strtol(line.substr(30, 6).c_str(), nullptr, 10))});
  }
  return lines;
}

struct Baseline {
  double read_ms = 0, bases_ms = 0, workfile_ms = 0, write_ms = 0, first_ms = 0;
  long first_cycles = 0;
};

// In a forked child on `d` (another fresh copy of the job): every input
// file of the run read as the run's readers read it, the part model bases
// loaded, the result lines written anew, and the first.tmp cycles of the
// closed contours.
Baseline baseline(const JobDir& d, const std::vector<ResultLine>& lines, int levels) {
  const std::string out = d.root() + "/baseline.txt";
  const ChildResult r = kvl::testing::run_in_child(
      [&] {
        namespace wf = kvl::workfiles;
        Baseline b;
        kvl::machining::errinit(0);
        // The start-up files.
        auto t0 = Clock::now();
        static float rdata[140];
        static char texts[140][80];
        kvl::machining::lioutil(rdata, &texts[0][0], 80);
        wf::Opt02 opt;
        (void)wf::load_opt02(opt, 4);
        wf::LevelTable table;
        (void)wf::load_levels(table);
        std::vector<wf::Point2> plunge(1000);
        (void)wf::load_percage(plunge, "nb > 1000");
        {
          wf::RecordReader order;
          int l = 0, z = 0, k = 0;
          if (order.open(wf::kPassOrderFile))
            while (order.next(l, z, k) == wf::Next::record) benchmark::DoNotOptimize(l);
          (void)order.close();
        }
        b.read_ms = ms_since(t0);
        // The files the walk reads.
        t0 = Clock::now();
        std::vector<wf::Point2> limits;
        std::vector<std::vector<int>> closed_sizes;  // per contour file, the closed contours' points
        for (int level = 1; level <= levels; ++level) {
          (void)wf::load_level_limits(level, limits);
          wf::RecordReader pm;
          float x = 0, y = 0, z = 0;
          if (pm.open(wf::tmp_path("pm" + std::to_string(level) + ".1")))
            while (pm.next(x, y, z) == wf::Next::record) benchmark::DoNotOptimize(x);
          (void)pm.close();
        }
        b.workfile_ms = ms_since(t0);
        b.read_ms += b.workfile_ms;
        // The bases.
        t0 = Clock::now();
        const int unit = kvl::machining::iulibre();
        int flag = 0;
        kvl::machining::libase(unit, unit + 1, flag);
        b.bases_ms = ms_since(t0);
        b.read_ms += b.bases_ms;

        // The result lines, written anew beside the result.
        t0 = Clock::now();
        const int res = kvl::machining::iulibre();
        kvl::machining::crfres(res, kvl::platform::ftext("$KVLZONE/bench3.res"), 0, 6.0f);
        for (const ResultLine& l : lines) kvl::machining::ecores(res, l.x, l.y, l.z, l.code);
        (void)kvl::platform::unit_close(res);
        b.write_ms = ms_since(t0);

        // The closed contours (those after a (99999, L, Z) header) and their
        // first.tmp cycles.
        for (int level = 1; level <= levels; ++level) {
          wf::RecordReader pm;
          float x = 0, y = 0, z = 0;
          std::vector<int> sizes;
          bool closed = false;
          if (pm.open(wf::tmp_path("pm" + std::to_string(level) + ".1")))
            while (pm.next(x, y, z) == wf::Next::record) {
              if (x >= 99990.0f) {
                closed = y >= 1.0f;
                if (closed) sizes.push_back(0);
              } else if (closed) {
                ++sizes.back();
              }
            }
          (void)pm.close();
          closed_sizes.push_back(sizes);
        }
        t0 = Clock::now();
        for (const auto& sizes : closed_sizes)
          for (int n : sizes) {
            {
              kvl::levrough::EntryWriter w;
              for (int i = 0; i < n + 3; ++i) w.put(static_cast<float>(i), 0.0f, kvl::levrough::kAtLevel);
              w.close();
            }
            kvl::levrough::EntryReader rd;
            kvl::levrough::EntryRecord rec;
            while (rd.next(rec)) benchmark::DoNotOptimize(rec);
            rd.close(true);
            ++b.first_cycles;
          }
        b.first_ms = ms_since(t0);

        std::ofstream f(out);
        f.precision(17);
        f << b.read_ms << ' ' << b.bases_ms << ' ' << b.workfile_ms << ' ' << b.write_ms << ' ' << b.first_ms << ' '
          << b.first_cycles << '\n';
        return 0;
      },
      job_options(d.root()));
  if (r.exit_code != 0) throw std::runtime_error("the baseline failed: " + r.out + r.err);
  Baseline b;
  std::ifstream in(out);
  in >> b.read_ms >> b.bases_ms >> b.workfile_ms >> b.write_ms >> b.first_ms >> b.first_cycles;
  if (!in) throw std::runtime_error("the baseline left no figures");
  return b;
}

// ---- The benchmarks -------------------------------------------------------------

void BM_Levels(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const JobTemplate& t = job(6, 4, levels);
  int lines = 0;
  double total = 0;
  for (auto _ : state) {
    const double ms = run_program_once(state, t, &lines);
    if (ms < 0) return;
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["levels"] = levels;
  state.counters["ms_per_level"] = mean / levels;
  state.counters["result_lines"] = lines;
}
BENCHMARK(BM_Levels)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_OneLevel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const JobTemplate& t = job(n, n, 1);
  int lines = 0;
  double total = 0;
  for (auto _ : state) {
    const double ms = run_program_once(state, t, &lines);
    if (ms < 0) return;
    total += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  double walk = 0;
  constexpr int kTimedRuns = 3;
  for (int i = 0; i < kTimedRuns; ++i) {
    JobDir d;
    t.copy_to(d);
    walk += timed_run(d).walk_ms;
  }
  state.counters["contours"] = 1 + n * n;
  state.counters["level_ms"] = walk / kTimedRuns;
  state.counters["program_ms"] = total / static_cast<double>(state.iterations());
  state.counters["result_lines"] = lines;
}
BENCHMARK(BM_OneLevel)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Split(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const JobTemplate& t = job(6, 4, levels);
  RunSplit run;
  Baseline base;
  double program = 0;
  int n = 0;
  for (auto _ : state) {
    JobDir d;
    t.copy_to(d);
    const RunSplit s = timed_run(d);
    const std::vector<ResultLine> lines = result_lines(result_path(d));
    JobDir e;
    t.copy_to(e);
    const Baseline b = baseline(e, lines, levels);
    const double p = run_program_once(state, t);
    if (p < 0) return;
    run.startup_ms += s.startup_ms, run.bases_ms += s.bases_ms, run.walk_ms += s.walk_ms, run.end_ms += s.end_ms;
    run.query_ms += s.query_ms, run.queries = s.queries;
    for (int i = 0; i < 3; ++i) run.kind_ms[i] += s.kind_ms[i], run.kind_count[i] = s.kind_count[i];
    base.read_ms += b.read_ms, base.bases_ms += b.bases_ms, base.workfile_ms += b.workfile_ms;
    base.write_ms += b.write_ms, base.first_ms += b.first_ms, base.first_cycles = b.first_cycles;
    program += p;
    ++n;
    state.SetIterationTime(s.total() / 1000.0);
  }
  const double k = 1.0 / n;
  const double total = run.total() * k, query = run.query_ms * k, first = base.first_ms * k;
  const double read = (run.startup_ms + run.bases_ms) * k + base.workfile_ms * k;
  const double write = base.write_ms * k;
  state.counters["run_ms"] = total;
  state.counters["program_ms"] = program * k;
  state.counters["walk_ms"] = run.walk_ms * k;
  state.counters["read_ms"] = read;
  state.counters["startup_ms"] = run.startup_ms * k;
  state.counters["bases_ms"] = run.bases_ms * k;
  state.counters["walk_read_ms"] = base.workfile_ms * k;
  state.counters["query_ms"] = query;
  state.counters["queries"] = static_cast<double>(run.queries);
  const char* kinds[3] = {"zpoint", "projsegb", "projpts"};
  for (int i = 0; i < 3; ++i) {
    state.counters[std::string(kinds[i]) + "_ms"] = run.kind_ms[i] * k;
    state.counters[std::string(kinds[i]) + "_calls"] = static_cast<double>(run.kind_count[i]);
  }
  state.counters["write_ms"] = write;
  state.counters["first_ms"] = first;
  state.counters["first_cycles"] = static_cast<double>(base.first_cycles);
  state.counters["first_share_pc"] = 100.0 * first / total;
  state.counters["rest_ms"] = total - read - query - write - first;
  state.counters["base_read_ms"] = base.read_ms * k;
  state.counters["base_write_ms"] = write;
  state.counters["ratio"] = (total - query - first) / ((base.read_ms + base.write_ms) * k);
  state.counters["ratio_no_bases"] = (total - query - first) / ((base.read_ms - base.bases_ms + base.write_ms) * k);
}
BENCHMARK(BM_Split)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
