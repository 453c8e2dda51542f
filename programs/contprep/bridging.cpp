/*
 * Bridges the contours of a zone file and rewrites the file with them and the passes computed
 * inside them. bridge_zones walks the files and hands each to bridge_zone, which fills a store
 * through bridge_contours, writes it to both the new zone file and the sweep's input, runs intbal
 * and appends its passes. The steps pass their data on through scratch files, so the sweep's input
 * is closed before intbal runs.
 */
#include "programs/contprep/bridging.h"

#include <algorithm>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/sweeps/intbal.h"
#include "programs/contprep/ctpinter.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"

namespace kvl::contprep {

namespace {

constexpr float kBreak = workfiles::kBreakValue;

// The contours as the zone file and the sweep's input hold them.
void write_contours(const ContourStore& store, int level, int zone, ZoneRewrite& out) {
  ScratchFile sweep;
  sweep.create(kSweepInput);
  const float zero = 0.0f;
  for (int k = 0; k < store.count(); ++k) {
    out.record(kBreak, static_cast<float>(level), static_cast<float>(zone));
    sweep.record(kBreak, kBreak, zero);
    for (int p = store.first(k); p <= store.last(k); ++p) {
      const float x = store.x[static_cast<std::size_t>(p)], y = store.y[static_cast<std::size_t>(p)];
      out.record(x, y, static_cast<float>(k + 1));
      sweep.record(x, y, zero);
    }
    sweep.record(kBreak, kBreak, zero);
  }
  sweep.close();
}

}  // namespace

// With a1 = 5 and a4 = 3 the distance is 0.6 x 3 = 1.8.
float bridge_distance(const workfiles::Opt02& opt02) { return kBridgeFactor * std::min(opt02.a1, opt02.a4); }

void bridge_contours(const std::string& name, float d, ContourStore& store, PairScan scan) {
  read_contours(name, store);
  if (store.count() == 0) return;
  int merged = 0;
  for (;;) {
    // When merged comes back as 1 the contours have changed, so the store is filled again before
    // the next try; with any other value the store is the result.
    ctpinter(store, d, merged, scan);
    if (merged != 1) return;
    read_contours(workfiles::tmp_path(kPolylineFile), store);
  }
}

void append_passes(ZoneRewrite& zone, PassJoint& joint) {
  workfiles::RecordReader passes;
  // Without a pass file the zone does not even get the final break, while an empty one adds that
  // break alone.
  if (!passes.open(workfiles::tmp_path(kPassFile))) return;
  std::vector<float> px, py;
  std::vector<int> tags;
  const float zero = 0.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int tag = 0;
  workfiles::Next n;
  // Points gather until a break ends the pass; points with no break after them are not written.
  while ((n = passes.next_finite(x, y, z, tag)) == workfiles::Next::record) {
    if (!workfiles::is_break(x)) {
      px.push_back(x);
      py.push_back(y);
      tags.push_back(tag);
      continue;
    }
    // Two breaks in a row leave nothing gathered, and front() on an empty vector is undefined.
    if (px.empty()) continue;
    float gap = 0.0f;
    machining::dist3(px.front(), py.front(), zero, joint.x, joint.y, zero, gap);
    if (gap > kPassJoint) zone.record(kBreak, zero, zero);
    for (std::size_t i = 0; i < px.size(); ++i) zone.record(px[i], py[i], static_cast<float>(tags[i]));
    // The joint moves on even when no break was written, since the next gap is measured from the
    // end of this pass.
    joint = {px.back(), py.back()};
    px.clear();
    py.clear();
    tags.clear();
  }
  (void)workfiles::settle(passes.outcome());
  (void)passes.close_and_delete();
  zone.record(kBreak, zero, zero);
}

void bridge_zone(const workfiles::Opt02& opt02, int direction, int level, int zone, const std::string& name) {
  ContourStore store;
  bridge_contours(name, bridge_distance(opt02), store);
  if (store.count() == 0) return;

  ZoneRewrite out;
  out.begin(name);
  write_contours(store, level, zone, out);

  if (!delete_tmp_file(kPassFile)) workfiles::stop_run(cannot_be_written(kPassFile));
  int flag = 0;
  int sense = direction;
  machining::intbal(flag, opt02.a1, opt02.i2, opt02.i3, opt02.a4, opt02.a5, sense, opt02.a4);
  if (flag == 1) {
    PassJoint joint;
    append_passes(out, joint);
  }
  // A stop while the passes are read comes before this line, so the old zone file stays.
  out.commit();
}

void bridge_zones(const workfiles::Opt02& opt02, int direction, const workfiles::LevelTable& levels) {
  walk_zone_files(levels, [&](int level, int zone, const std::string& name) {
    bridge_zone(opt02, direction, level, zone, name);
  });
}

}  // namespace kvl::contprep
