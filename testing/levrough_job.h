// A complete levrough job written from readable tables: the installation
// ($KVLHOME: config/environ.cfg naming the config, catalogue and option
// directories, the general catalogue text/textg.en), the job directory
// ($KVLZONE: workzone.num holding 00000001, zone.inf with its unit scale,
// the tool's information file with its safety height, its identity frame
// file outil<N>.mul, the part model bases, and optionally the tool's .per
// plunge points and stock.opt) and $TMP ($KVLTMP/00000001: outil.par, opt02,
// level.tmp, percage.tmp, optimiz.tmp, the niv<L>.tmp and pm<L>.<Z> files,
// usict.tmp).
//
// zone.inf, outil<N>.inf and outil.par are written by the library's own
// writers, which name the job through the environment: write_levrough_job
// must run in a process whose environment is levrough_env(root) and that
// has not looked up a name before (a fresh child, or a program of its own).
// The other files are built here from the tables.
//
// Header only: the user links kvl_machining (and kvl_testing).
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "machining/toolfiles/outildat.h"
#include "machining/toolfiles/zsecu.h"
#include "support/info/zone.h"
#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/job_dir.h"
#include "testing/part_model.h"

namespace kvl::testing {

inline constexpr const char* kJobZoneNumber = "00000001";

struct Xyz {
  float x = 0, y = 0, z = 0;
};
using XyLoop = std::vector<std::array<float, 2>>;

// A record of percage.tmp: the plunge point of zone group `group`.
struct PlungeRecord {
  int group = 0;
  float x = 0, y = 0, z = 0;
};
// A record of optimiz.tmp.
struct PassOrderRecord {
  int level = 0, zone = 0, group = 0;
};

struct LevroughJobTables {
  int tool = 3;
  // Installation: the general catalogue's texts by line number.
  std::map<int, std::string> catalogue;
  // Job directory.
  float unit_scale = 1.0f;
  std::optional<float> safety_z = 20.0f;  // item 41 of outil<N>.inf; none: no item
  bool frame_file = true;                 // outil<N>.mul, the identity frame
  std::vector<ModelFace> faces;           // the part model bases (none: no bases)
  std::optional<std::vector<Xyz>> user_points;  // outil<N>.per, one "x y z" line each
  std::optional<std::string> user_points_text;  // or its raw text
  bool stock_opt = false;
  // $TMP: the parameters by number (the others 0), and the work files;
  // a missing optional is a missing file.
  std::map<int, float> parameters;
  std::optional<std::string> opt02 = std::string("7.2 2 1 7.2 0.0");
  std::optional<std::vector<float>> levels = std::vector<float>{};  // level.tmp: level L at index L - 1
  std::optional<std::string> levels_text;                           // or its raw text
  std::optional<std::vector<PlungeRecord>> plunge_points = std::vector<PlungeRecord>{};
  std::optional<std::vector<PassOrderRecord>> pass_order = std::vector<PassOrderRecord>{};
  std::map<int, std::vector<Record>> level_limits;                 // niv<L>.tmp
  std::map<std::pair<int, int>, std::vector<Record>> contour_files;  // pm<L>.<Z>
  std::optional<std::vector<Xyz>> contact_points;                  // usict.tmp
  std::map<std::string, std::string> raw_tmp_files;               // any other bytes in $TMP
};

// The records of a level-limit file: the opening break, then per loop a
// break and its points at Z, each tagged with the level.
inline std::vector<Record> level_limit_records(int level, float z, const std::vector<XyLoop>& loops) {
  const Record brk{99999.0f, 99999.0f, 99999.0f, 999};
  std::vector<Record> out{brk};
  for (const XyLoop& loop : loops) {
    out.push_back(brk);
    for (const auto& p : loop) out.push_back({p[0], p[1], z, level});
  }
  return out;
}

// One contour as contprep writes it: (99999, L, Z), then its points with
// the contour number as third word.
inline void add_contour(std::vector<Record>& file, int level, int zone, int number, const XyLoop& points) {
  file.push_back({99999.0f, static_cast<float>(level), static_cast<float>(zone)});
  for (const auto& p : points) file.push_back({p[0], p[1], static_cast<float>(number)});
}

// One pass as contprep appends it: a break (99999, 0, 0), then its points
// with their tags.
inline void add_pass(std::vector<Record>& file, const XyLoop& points, const std::vector<int>& tags) {
  file.push_back({99999.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < points.size(); ++i)
    file.push_back({points[i][0], points[i][1], static_cast<float>(i < tags.size() ? tags[i] : 0)});
}

inline std::string job_home(const std::string& root) { return root + "/home"; }
inline std::string job_zone(const std::string& root) { return root + "/zone"; }
inline std::string job_tmp(const std::string& root) { return root + "/tmp/" + kJobZoneNumber; }

// The environment of a run on the job.
inline EnvList levrough_env(const std::string& root) {
  return {{"KVLHOME", job_home(root)}, {"KVLZONE", job_zone(root)}, {"KVLTMP", root + "/tmp"},
          {"KVLLANG", "en"},           {"KVLUNITS", "mm"}};
}
// Variables of the caller's environment that would change a run.
inline std::vector<std::string> levrough_env_unset() {
  return {"KVLTMPDIR", "KVLCONF", "KVLNULL", "KVLDATA", "TMP", "ENVPATH", "TXTPATH", "CFGPATH"};
}

namespace levrough_job_detail {

inline void put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A real as C's %g gives it with 9 significant digits (reads back the same).
inline std::string real(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}

inline std::string catalogue_text(const std::map<int, std::string>& texts) {
  std::vector<std::string> lines;
  const int last = texts.empty() ? 0 : texts.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    const auto it = texts.find(n);
    lines.push_back(it == texts.end() ? std::string() : it->second);
  }
  return crlf(lines);
}

inline std::string identity_frame() {
  std::vector<std::string> lines{"identity"};
  for (int m = 0; m < 2; ++m)
    for (int c = 0; c < 4; ++c) {
      std::string l;
      for (int r = 0; r < 4; ++r) l += std::string(r > 0 ? " " : "") + (r == c ? "1.000000" : "0.000000");
      lines.push_back(l);
    }
  return crlf(lines);
}

}  // namespace levrough_job_detail

// Writes the job under `root` (see the header comment for the process it
// needs). Throws when a file cannot be written.
inline void write_levrough_job(const std::string& root, const LevroughJobTables& t) {
  using namespace levrough_job_detail;
  namespace fs = std::filesystem;
  const std::string home = job_home(root), zone = job_zone(root), tmp = job_tmp(root);
  for (const std::string& d : {home + "/config", home + "/text", zone, tmp}) fs::create_directories(d);

  put(home + "/config/environ.cfg",
      crlf({"[path]", "ENV = $KVLHOME/config", "TXT = $KVLHOME/text", "CFG = $KVLHOME/config"}));
  put(home + "/text/textg.en", catalogue_text(t.catalogue));

  put(zone + "/workzone.num", std::string(kJobZoneNumber) + "\n");
  int n = 0;
  support::zputec(n, t.unit_scale);
  if (n <= 0) throw std::runtime_error("cannot write zone.inf");
  const std::string tool = std::to_string(t.tool);
  if (t.safety_z) {
    int iconf = 0;
    machining::eczsecu(t.tool, *t.safety_z, iconf);
    if (iconf != 1) throw std::runtime_error("cannot write the safety height");
    fs::remove(zone + "/outil" + tool + ".zma");
  }
  if (t.frame_file) put(zone + "/outil" + tool + ".mul", identity_frame());
  if (!t.faces.empty()) write_part_model(zone, t.faces);
  if (t.user_points_text) {
    put(zone + "/outil" + tool + ".per", *t.user_points_text);
  } else if (t.user_points) {
    std::vector<std::string> lines;
    for (const Xyz& p : *t.user_points) lines.push_back(real(p.x) + " " + real(p.y) + " " + real(p.z));
    put(zone + "/outil" + tool + ".per", crlf(lines));
  }
  if (t.stock_opt) put(zone + "/stock.opt", "");

  float rdata[machining::kToolParameters] = {};
  static char texts[machining::kToolParameters][80];
  for (auto& e : texts) std::fill(std::begin(e), std::end(e), ' ');
  for (const auto& [k, v] : t.parameters)
    if (k >= 1 && k <= machining::kToolParameters) rdata[k - 1] = v;
  if (machining::ecoutil_c(rdata, &texts[0][0], 80) != 0) throw std::runtime_error("cannot write outil.par");

  if (t.opt02) put(tmp + "/opt02", crlf({*t.opt02}));
  if (t.levels_text) {
    put(tmp + "/level.tmp", *t.levels_text);
  } else if (t.levels) {
    std::vector<std::string> lines;
    for (std::size_t l = 0; l < t.levels->size(); ++l) lines.push_back(std::to_string(l + 1) + " " + real((*t.levels)[l]));
    put(tmp + "/level.tmp", crlf(lines));
  }
  if (t.plunge_points) {
    std::vector<Record> recs;
    for (const PlungeRecord& p : *t.plunge_points) recs.push_back({p.group, 0, 0, p.x, p.y, p.z});
    write_framed_file(tmp + "/percage.tmp", recs);
  }
  if (t.pass_order) {
    std::vector<Record> recs;
    for (const PassOrderRecord& r : *t.pass_order) recs.push_back({r.level, r.zone, r.group});
    write_framed_file(tmp + "/optimiz.tmp", recs);
  }
  for (const auto& [level, recs] : t.level_limits) write_framed_file(tmp + "/niv" + std::to_string(level) + ".tmp", recs);
  for (const auto& [lz, recs] : t.contour_files)
    write_framed_file(tmp + "/pm" + std::to_string(lz.first) + "." + std::to_string(lz.second), recs);
  if (t.contact_points) {
    std::vector<Record> recs;
    for (const Xyz& p : *t.contact_points) recs.push_back({p.x, p.y, p.z});
    write_framed_file(tmp + "/usict.tmp", recs);
  }
  for (const auto& [name, bytes] : t.raw_tmp_files) put(tmp + "/" + name, bytes);
}

// A levrough job in a fresh temporary tree (a JobDir): built in a child
// process with the job's environment, run with the levrough program.
class LevroughJob : public JobDir {
 public:
  // Writes the tables into the tree; throws when the child fails.
  void build(const LevroughJobTables& tables) const {
    ChildOptions options;
    options.env = levrough_env(root());
    options.unset = levrough_env_unset();
    const ChildResult r = run_in_child(
        [&] {
          try {
            write_levrough_job(root(), tables);
          } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
          }
          return 0;
        },
        options);
    if (r.exit_code != 0) throw std::runtime_error("the job could not be built: " + r.out + r.err);
  }

  // Runs the program on the job.
  ChildResult run(const std::string& program = program_path("levrough")) const {
    ChildOptions options;
    options.env = levrough_env(root());
    options.unset = levrough_env_unset();
    return run_program({program}, options);
  }

  std::string tmp_dir() const { return job_tmp(root()); }
  // Names in $TMP and in the job directory.
  std::string tmp_rel(const std::string& name) const { return std::string("tmp/") + kJobZoneNumber + "/" + name; }
  std::string zone_rel(const std::string& name) const { return "zone/" + name; }
  bool has_tmp(const std::string& name) const { return exists(tmp_rel(name)); }
  std::string tmp_file(const std::string& name) const { return read(tmp_rel(name)); }
  std::string zone_file(const std::string& name) const { return read(zone_rel(name)); }
};

}  // namespace kvl::testing
