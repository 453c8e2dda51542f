// levrough's zone-mode merge on generated zone files and stock sections.
//
// Case A, a levrough-like zone job: a stock block of 400 x 300 at height 0
// with sections every 2.0 in x and in y; 100 zones (a 10 x 10 layout of
// 40 x 30) of 20 open passes of 200 points each, one per level at falling
// levels -1 to -20, each pass running round its zone 0.25 further in than
// the one above (400,000 moves); a ball cutter of radius 5, step width 4.
//   A/merge           the whole merge with the stock map (the map built
//                     first, not timed)
//   A/merge_no_stock  the same merge without stock files: reading,
//                     ordering and writing, no z-map call
//   A/zmap_calls      the z-map cuts and corridor queries that the merge
//                     made, replayed alone on a fresh map
//   A/read            reading the 100 zone files into their passes
//   A/write           writing as many result lines as the merge writes
// Ordering = merge_no_stock - read - write; the merge's own work is
// merge_no_stock, to be set against zmap_calls.
//
// Case B, the ordering of one zone of 500, 1000 and 2000 open passes of 50
// points (fixed seed) spread over 400 x 300 at five levels, without stock:
//   B/merge/N         the whole merge of the zone
//   B/read/N          reading its zone file
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/console.h"
#include "platform/units.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/zonemerge/fuszones.h"
#include "programs/levrough/zonemerge/stockmap.h"
#include "programs/levrough/zonemerge/zonefile.h"
#include "support/info/zone.h"
#include "testing/job_dir.h"
#include "testing/name_table_test.h"
#include "testing/stock_sections.h"
#include "zmap/zbuf3.h"

namespace {

namespace fs = std::filesystem;
using namespace kvl;

constexpr int kTool = 7;
constexpr int kRapid = -1001, kPlunge = -1002, kCut = -1003, kBlock = -1004;
constexpr float kClearance = 30.0f;
constexpr float kStep = 4.0f;
constexpr float kCorner = 5.0f;  // parameter 3: a ball of radius 5
constexpr float kReduced = 0.75f * kCorner;

std::string line(double x, double y, double z, int code) {
  char s[64];
  if (code == kBlock)
    std::snprintf(s, sizeof s, "  99999.00  99999.00  99999.00 -1004\r\n");
  else
    std::snprintf(s, sizeof s, "%10.3f%10.3f%10.3f%6d\r\n", x, y, z, code);
  return s;
}
std::string header() {
  char s[64];
  std::snprintf(s, sizeof s, "%10.3f%10d%10d%6d\r\n", 5.0, 0, 0, 0);
  return s;
}

struct Pt {
  double x, y;
};

// The records of one pass as the run writes them.
void put_pass(std::string& out, const std::vector<Pt>& pts, double z) {
  out += line(pts[0].x, pts[0].y, kClearance, kRapid);
  out += line(pts[0].x, pts[0].y, z + 1, kRapid);
  for (std::size_t i = 0; i < pts.size(); ++i) out += line(pts[i].x, pts[i].y, z, i == 0 ? kPlunge : kCut);
  out += line(pts.back().x, pts.back().y, kClearance, kRapid);
}

// n points round the rectangle, equally spaced, the last one short of the
// first (an open pass).
std::vector<Pt> round_rectangle(double x0, double y0, double x1, double y1, int n) {
  const double w = x1 - x0, h = y1 - y0, per = 2 * (w + h);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double s = per * i / n;
    if (s < w) pts.push_back({x0 + s, y0});
    else if ((s -= w) < h) pts.push_back({x1, y0 + s});
    else if ((s -= h) < w) pts.push_back({x1 - s, y1});
    else pts.push_back({x0, y1 - (s - w)});
  }
  return pts;
}

struct Groups {
  std::vector<float> xmin, xmax, ymin, ymax, ztop;
  std::vector<std::string> files;  // zone<k>.tmp bytes, group k
  std::vector<float> levels;
  std::size_t records = 0;
};

Groups case_a() {
  Groups g;
  for (int k = 1; k <= 20; ++k) g.levels.push_back(static_cast<float>(-k));
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      const double x0 = 40.0 * i, y0 = 30.0 * j;
      std::string f = header();
      for (int k = 1; k <= 20; ++k) {
        const double in = 2 + 0.25 * k;
        put_pass(f, round_rectangle(x0 + in, y0 + in, x0 + 40 - in, y0 + 30 - in, 200), -k);
      }
      f += line(0, 0, 0, kBlock);
      g.files.push_back(f);
      g.xmin.push_back(static_cast<float>(x0));
      g.xmax.push_back(static_cast<float>(x0 + 40));
      g.ymin.push_back(static_cast<float>(y0));
      g.ymax.push_back(static_cast<float>(y0 + 30));
      g.ztop.push_back(-1.0f);
    }
  return g;
}

Groups case_b(int passes) {
  Groups g;
  for (int k = 1; k <= 5; ++k) g.levels.push_back(static_cast<float>(-2 * k));
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> px(0, 400), py(0, 300), turn(-0.6, 0.6);
  std::uniform_int_distribution<int> level(1, 5);
  std::string f = header();
  for (int p = 0; p < passes; ++p) {
    std::vector<Pt> pts{{px(rng), py(rng)}};
    double a = turn(rng) * 5;
    for (int i = 1; i < 50; ++i) {
      a += turn(rng);
      pts.push_back({pts.back().x + 0.5 * std::cos(a), pts.back().y + 0.5 * std::sin(a)});
    }
    put_pass(f, pts, -2 * level(rng));
  }
  f += line(0, 0, 0, kBlock);
  g.files.push_back(f);
  g.xmin = {0};
  g.xmax = {400};
  g.ymin = {0};
  g.ymax = {300};
  g.ztop = {-2};
  return g;
}

// The job tree: $TMP and $KVLZONE (through a name table), the tool's parameter and frame files,
// the stock sections kept aside until a case puts them in place.
class Job {
 public:
  Job() : root_(dir_.root()) {
    dir_.mkdir("tmp/run");
    names_.vars["TMP"] = dir_.path("tmp/run");
    names_.vars["KVLZONE"] = dir_.zone();
    (void)support::setzone(dir_.zone().c_str());
    std::string par;
    for (int i = 1; i <= 140; ++i) {
      char s[32];
      std::snprintf(s, sizeof s, "%14.5f\r\n", i == 1 ? 1.0 : i == 3 ? static_cast<double>(kCorner) : 0.0);
      par += s;
    }
    dir_.write("tmp/run/outil.par", par);
    dir_.write("zone/outil7.mul",
               "identity\r\n1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n0 0 0 1\r\n1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n0 0 0 1\r\n");
    testing::write_stock_sections(root_ + "/brutx.bin", testing::stock_block(0, 400, 0, 300, 2, 0));
    testing::write_stock_sections(root_ + "/bruty.bin", testing::stock_block(0, 300, 0, 400, 2, 0));
  }

  void stock(bool on) const {
    for (const char* f : {"brutx.bin", "bruty.bin"}) {
      const std::string in_zone = root_ + "/zone/" + f;
      fs::remove(in_zone);
      if (on) fs::copy_file(root_ + "/" + f, in_zone);
    }
  }
  void put_zones(const Groups& g) const {
    for (std::size_t k = 0; k < g.files.size(); ++k)
      dir_.write("tmp/run/zone" + std::to_string(k) + ".tmp", g.files[k]);
  }
  std::string result_path() const { return root_ + "/zone/outil7.res"; }

 private:
  testing::JobDir dir_;
  std::string root_;
  support::NameTable names_;  // $TMP and $KVLZONE, no environment files
};

const Job& job() {
  static const Job j;  // its tree goes when the benchmark ends
  return j;
}

// Console output of the merge (progress, texts) is not part of the measure.
struct Quiet : platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

workfiles::Outcome run_merge(const Groups& g, std::vector<levrough::ZmapCall>* log) {
  levrough::lrrdr.tool_radius = kCorner;
  levrough::lrrdr.link = {};
  levrough::lrrdr.link.zone_mode = 1;
  levrough::lrrdr.link.clearance_bare = 10.0f;
  levrough::MergeInput in;
  in.nlevels = static_cast<int>(g.levels.size());
  in.zlevels = g.levels.data();
  in.tool = kTool;
  in.clearance = kClearance;
  in.margin = 1.0f;
  in.clearance_end = kClearance;
  in.step = kStep;
  in.reduced_radius = kReduced;
  in.angle = 45.0f;
  in.nz = static_cast<int>(g.files.size()) - 1;
  in.gxmin = g.xmin.data();
  in.gxmax = g.xmax.data();
  in.gymin = g.ymin.data();
  in.gymax = g.ymax.data();
  in.gztop = g.ztop.data();
  in.traversal = 3;
  return levrough::merge_zones(in, log);
}

const Groups& groups_a() {
  static const Groups* g = new Groups(case_a());
  return *g;
}

std::size_t result_lines() {
  std::ifstream in(job().result_path(), std::ios::binary);
  std::size_t n = 0;
  std::string s;
  while (std::getline(in, s)) ++n;
  return n;
}

void merge_case(benchmark::State& state, const Groups& g, bool stock) {
  Quiet quiet;
  platform::set_console_sink(&quiet);
  job().stock(stock);
  for (auto _ : state) {
    state.PauseTiming();
    zmap::kf3_delete_grid();
    job().put_zones(g);
    state.ResumeTiming();
    const workfiles::Outcome o = run_merge(g, nullptr);
    if (!o.is_done()) state.SkipWithError(o.failure.c_str());
  }
  platform::set_console_sink(nullptr);
  state.counters["result_lines"] = static_cast<double>(result_lines());
}

void BM_A_merge(benchmark::State& state) { merge_case(state, groups_a(), true); }
void BM_A_merge_no_stock(benchmark::State& state) { merge_case(state, groups_a(), false); }

void BM_A_zmap_calls(benchmark::State& state) {
  Quiet quiet;
  platform::set_console_sink(&quiet);
  job().stock(true);
  zmap::kf3_delete_grid();
  job().put_zones(groups_a());
  std::vector<levrough::ZmapCall> calls;
  if (!run_merge(groups_a(), &calls).is_done()) state.SkipWithError("merge failed");
  std::size_t cuts = 0;
  for (const auto& c : calls) cuts += c.cut ? 1 : 0;
  for (auto _ : state) {
    state.PauseTiming();
    zmap::kf3_delete_grid();
    levrough::StockMap map;
    if (!levrough::build_stock_map({kTool, kCorner, 0.0f, kReduced}, map).is_done()) state.SkipWithError("map");
    state.ResumeTiming();
    for (const auto& c : calls) {
      if (c.cut) {
        zmap::kf3_tool_segment(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, map.tool);
      } else {
        float z = 0.0f;
        zmap::kf3_zmax_corridor(c.x1, c.y1, c.x2, c.y2, map.radius, z);
        benchmark::DoNotOptimize(z);
      }
    }
  }
  platform::set_console_sink(nullptr);
  state.counters["cuts"] = static_cast<double>(cuts);
  state.counters["queries"] = static_cast<double>(calls.size() - cuts);
}

void read_case(benchmark::State& state, const Groups& g) {
  job().put_zones(g);
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (std::size_t k = 0; k < g.files.size(); ++k) {
      levrough::ZoneFileReader r;
      levrough::ZonePasses zp;
      if (!r.open("$TMP/zone" + std::to_string(k) + ".tmp") || r.header() != workfiles::Next::record ||
          levrough::load_zone(r, kRapid, zp) != levrough::ZoneLoad::loaded)
        state.SkipWithError("read failed");
      points += static_cast<std::size_t>(zp.points());
    }
  }
  state.counters["points"] = static_cast<double>(points);
}

void BM_A_read(benchmark::State& state) { read_case(state, groups_a()); }

void BM_A_write(benchmark::State& state) {
  Quiet quiet;
  platform::set_console_sink(&quiet);
  job().stock(false);
  zmap::kf3_delete_grid();
  job().put_zones(groups_a());
  (void)run_merge(groups_a(), nullptr);
  const std::size_t n = result_lines();
  const std::string path = job().result_path() + ".bench";
  for (auto _ : state) {
    const int unit = machining::iulibre();
    (void)platform::unit_open(unit, path, {platform::FileStatus::replace});
    for (std::size_t i = 0; i < n; ++i)
      machining::ecores(unit, static_cast<float>(i % 400), static_cast<float>(i % 300), -static_cast<float>(i % 20),
                        kCut);
    (void)platform::unit_close(unit);
  }
  platform::set_console_sink(nullptr);
  state.counters["lines"] = static_cast<double>(n);
}

void BM_B_merge(benchmark::State& state) {
  const Groups g = case_b(static_cast<int>(state.range(0)));
  merge_case(state, g, false);
}

void BM_B_read(benchmark::State& state) {
  const Groups g = case_b(static_cast<int>(state.range(0)));
  read_case(state, g);
}

}  // namespace

BENCHMARK(BM_A_merge)->Name("A/merge")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_A_merge_no_stock)->Name("A/merge_no_stock")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_A_zmap_calls)->Name("A/zmap_calls")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_A_read)->Name("A/read")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_A_write)->Name("A/write")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_B_merge)->Name("B/merge")->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_B_read)->Name("B/read")->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
