// The zone-mode merge without stock on arbitrary bytes taken as a zone file
// (zone1.tmp): read by its columns, its passes ordered and written into the
// tool's result file. The merge must end as done (the zone file then gone)
// or as the stop of a zone file that cannot be read or of a pass on no level
// (the zone file then kept as it was), and give back every unit it took.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "platform/files.h"
#include "platform/units.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/zonemerge/fuszones.h"
#include "support/info/zone.h"

namespace {

using namespace kvl;

constexpr std::size_t kMaxInput = 16384;  // larger inputs add passes, not paths

// $TMP and $KVLZONE in one scratch folder, the tool parameter file in it.
struct Job {
  Job() : dir("zone-merge", {"zone1.tmp", "outil.par", "outil7.res", "erreur.tmp", "kvlerror.prg"}) {
    names.vars["TMP"] = dir.path();
    names.vars["KVLZONE"] = dir.path();
    (void)support::setzone(dir.path().c_str());
    std::string par;
    for (int i = 1; i <= 140; ++i)
      par += i == 1 ? "       1.00000\r\n" : i == 3 ? "       2.00000\r\n" : "       0.00000\r\n";
    (void)dir.write("outil.par", reinterpret_cast<const std::uint8_t*>(par.data()), par.size());
  }
  fuzz::ScratchDir dir;
  support::NameTable names;
  fuzz::NullConsole quiet;
};

std::string file_bytes(const std::string& path) {
  std::string out;
  platform::Stream in;
  if (!in.open(path, platform::OpenMode::read)) return out;
  char buf[4096];
  std::size_t n;
  while ((n = in.read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

bool zone_stop(const std::string& text) {
  const std::string head = "zone1.tmp: record ";
  const std::string tail = " cannot be read";
  return text.rfind(head, 0) == 0 && text.size() > head.size() + tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Job job;
  if (size > kMaxInput) return 0;
  if (!job.dir.write("zone1.tmp", data, size)) return 0;

  levrough::lrrdr.tool_radius = 2.0f;
  levrough::lrrdr.link = {};
  levrough::lrrdr.link.zone_mode = 1;
  levrough::lrrdr.link.clearance_bare = 10.0f;
  static const float levels[] = {-2.0f, -4.0f, -6.0f};
  static const float xmin[] = {0, 0}, xmax[] = {50, 100}, ymin[] = {0, 0}, ymax[] = {50, 100}, ztop[] = {0, -2};
  levrough::MergeInput in;
  in.nlevels = 3;
  in.zlevels = levels;
  in.tool = 7;
  in.clearance = 20.0f;
  in.margin = 1.0f;
  in.clearance_end = 20.0f;
  in.step = 4.0f;
  in.reduced_radius = 1.5f;
  in.angle = 45.0f;
  in.nz = 1;  // group 0 has no file
  in.gxmin = xmin;
  in.gxmax = xmax;
  in.gymin = ymin;
  in.gymax = ymax;
  in.gztop = ztop;
  in.traversal = 3;
  const workfiles::Outcome o = levrough::merge_zones(in);

  if (platform::free_unit(3) != 3) __builtin_trap();  // every unit given back
  const bool kept = platform::file_exists(job.dir.path("zone1.tmp"));
  if (o.is_done()) {
    if (kept || !o.failure.empty()) __builtin_trap();
  } else {
    if (o.kind != workfiles::Outcome::failed) __builtin_trap();
    if (o.failure != "i0 = 0" && !zone_stop(o.failure)) __builtin_trap();
    if (!kept || file_bytes(job.dir.path("zone1.tmp")) != std::string(reinterpret_cast<const char*>(data), size))
      __builtin_trap();
  }
  return 0;
}
