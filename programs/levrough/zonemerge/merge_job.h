// Test fixture of the zone-mode merge: a job tree whose tmp/run directory is
// $TMP and zone directory $KVLZONE, with the tool parameter file, the
// tool's frame file, zone files and stock section files written from
// readable tables, and the merge run in a child process as the run calls
// it at its end (shared state filled, zone mode on).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/zonemerge/fuszones.h"
#include "testing/box_part_model.h"
#include "testing/child.h"
#include "testing/result_lines.h"
#include "testing/stock_sections.h"
#include "testing/trace_job.h"

namespace kvl::levrough {

using testing::Move;
using testing::kBlock;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;

// A zone group: its box and top Z as the run collected them, and the
// records of its zone file (none: no file).
struct ZoneGroup {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, ztop = 0;
  std::optional<std::vector<Move>> records;
};

// The header line of a zone file: "(f10.3,2i10,i6)", the radius and zeros.
inline std::string zone_header(double radius) {
  char line[64];
  std::snprintf(line, sizeof line, "%10.3f%10d%10d%6d\r\n", radius, 0, 0, 0);
  return line;
}

// The header line of a result file: "(F10.2,2I10,I6)" of the radius and 0.
inline std::string result_header(double radius) {
  char line[64];
  std::snprintf(line, sizeof line, "%10.2f%10d\r\n", radius, 0);
  return line;
}

struct MergeRun {
  int tool = 7;
  float corner = 2.0f;  // parameter 3
  float outer = 0.0f;   // parameter 4
  float tool_radius = 2.0f;  // of the shared state: the result header
  float clearance_bare = 10.0f;
  std::vector<float> levels = {-2.0f, -4.0f};
  float clearance = 20.0f;
  float margin = 1.0f;
  float step = 4.0f;
  float reduced_radius = 1.5f;
  float angle = 90.0f;
  int traversal = 1;
  std::vector<ZoneGroup> groups;     // groups 0 to nz
  std::vector<testing::PartBox> part;  // part-model heights of the links (none: the library's)
};

class MergeJob {
 public:
  static constexpr const char* kVersion = "@(#) levrough zone merge test";

  MergeJob() {
    // The tool's frame: identity.
    job().write(job().zone_rel("outil7.mul"),
                testing::crlf_lines({"identity", "1 0 0 0", "0 1 0 0", "0 0 1 0", "0 0 0 1", "1 0 0 0", "0 1 0 0",
                                     "0 0 1 0", "0 0 0 1"}));
  }

  const testing::TraceJob& job() const { return bound_.job; }

  // The tool parameter file $TMP/outil.par: parameter 1 is 1, 3 and 4 as
  // given, the others 0.
  void put_parameters(const MergeRun& run) const {
    std::vector<std::string> lines;
    for (int i = 1; i <= 140; ++i) {
      const float v = i == 1 ? 1.0f : i == 3 ? run.corner : i == 4 ? run.outer : 0.0f;
      char line[32];
      std::snprintf(line, sizeof line, "%14.5f", static_cast<double>(v));
      lines.push_back(line);
    }
    job().write(job().tmp_rel("outil.par"), testing::crlf_lines(lines));
  }

  void put_zone_file(int group, const std::vector<Move>& records, double radius = 2.0) const {
    job().write(job().tmp_rel(zone_name(group)), zone_header(radius) + testing::result_lines(records));
  }
  void put_stock(const char* file, const std::vector<testing::StockSection>& sections) const {
    testing::write_stock_sections(job().path(job().zone_rel(file)), sections);
  }

  static std::string zone_name(int group) { return "zone" + std::to_string(group) + ".tmp"; }
  bool has_zone_file(int group) const { return job().exists(job().tmp_rel(zone_name(group))); }
  bool has_result() const { return job().exists(job().zone_rel("outil7.res")); }
  std::string result() const { return job().read(job().zone_rel("outil7.res")); }
  bool marker_left() const { return job().exists(job().tmp_rel("erreur.tmp")); }
  std::string report() const {
    return job().exists(job().tmp_rel("kvlerror.prg")) ? job().read(job().tmp_rel("kvlerror.prg")) : "";
  }

  // Writes the inputs and runs the merge in a child after the run's error
  // trace was opened and the shared state set; `before` runs in the child
  // just before the merge (seams, changes).
  // The marker and the error report of an earlier run go first.
  testing::ChildResult run(const MergeRun& r, const std::function<void()>& before = {}) const {
    (void)platform::remove_file(job().path(job().tmp_rel("erreur.tmp")));
    (void)platform::remove_file(job().path(job().tmp_rel("kvlerror.prg")));
    put_parameters(r);
    for (std::size_t k = 0; k < r.groups.size(); ++k)
      if (r.groups[k].records) put_zone_file(static_cast<int>(k), *r.groups[k].records);
    return job().run([&] {
      machining::set_version_text(kVersion);
      machining::errinit(0);
      std::optional<testing::BoxPartModel> part;
      if (!r.part.empty()) part.emplace(r.part);
      lrrdr.tool_radius = r.tool_radius;
      lrrdr.link.zone_mode = 1;
      lrrdr.link.clearance_bare = r.clearance_bare;
      lrrdr.link.level_start = 0;
      lrrdr.link.pass_count = 5;
      if (before) before();
      std::vector<float> xmin, xmax, ymin, ymax, ztop;
      for (const ZoneGroup& g : r.groups) {
        xmin.push_back(g.xmin);
        xmax.push_back(g.xmax);
        ymin.push_back(g.ymin);
        ymax.push_back(g.ymax);
        ztop.push_back(g.ztop);
      }
      const int nlevels = static_cast<int>(r.levels.size());
      const int nz = static_cast<int>(r.groups.size()) - 1;
      fuszones(nlevels, r.levels.data(), kCut, kPlunge, kRapid, r.tool, r.clearance, r.margin, r.clearance, r.step,
               r.reduced_radius, r.angle, nz, xmin.data(), xmax.data(), ymin.data(), ymax.data(), ztop.data(),
               r.traversal);
      machining::errfin();
      return 0;
    });
  }

 private:
  testing::BoundTraceJob bound_;
};

// Expects a stop of the merge with the text: exit code 1, the text on the
// console and in the error report, the marker left, the zone files of the
// groups still there.
inline void expect_merge_stop(const MergeJob& job, const testing::ChildResult& r, const std::string& text,
                              const std::vector<int>& kept) {
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(" " + text + "\n"), std::string::npos) << r.out;
  EXPECT_NE(job.report().find(" " + text + "\r\n"), std::string::npos) << job.report();
  EXPECT_TRUE(job.marker_left());
  for (int k : kept) EXPECT_TRUE(job.has_zone_file(k)) << k;
}

}  // namespace kvl::levrough
