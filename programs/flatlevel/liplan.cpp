/*
 * Reads the entities of the part base into one point table, with a separator before each curve,
 * and keeps those that are selected or flat enough, levelled to their highest Z. For each entity
 * in use, walk_points appends its transformed points to the table, and end_entity then keeps them
 * or cuts the table back to where the entity began. Reference points are only prepared during this
 * pass: the contours are stored as a source, and FlatContours::reference computes the point on
 * first request. The bases are opened at the start of liplan and closed on both ways out.
 */
#include "programs/flatlevel/liplan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machining/geometry/inside.h"
#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "machining/partmodel/pointbases.h"
#include "machining/partmodel/transform.h"
#include "platform/saturate.h"
#include "platform/units.h"
#include "programs/flatlevel/loops.h"

namespace kvl::flatlevel {

namespace {

constexpr float kEndOfEntity = 99998.0f;  // x of the separator that starts the next entity
constexpr float kEndOfCurve = 90000.0f;   // x above it: a pen-up point
constexpr float kCountLimit = 80000.0f;   // x and z below it count for the heights
constexpr int kSkippedState = 3;          // value 6 of an entity left out
constexpr int kStateInUse = 1;            // value 3
constexpr int kPtcontPoints = 5000;
constexpr float kNoInterior = -10000.0f;
constexpr int kVisuBase = 8;

void say(const std::string& text) { (void)platform::write_list(platform::kConsoleUnit, text); }

int nearest(float v) { return platform::saturating_nearest(v); }

bool finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// The entity being read: where its records start and its Z range.
struct EntityWalk {
  int k = 0;
  // Table size when the entity starts. All records from here on belong to it, so dropping it means
  // resizing back to this value.
  std::size_t begin = 0;
  // The range starts inverted, so the first point that counts sets both ends.
  float lowest = 1.0e7f;
  float highest = -1.0e7f;
  bool counted = false;  // a point counted for the heights
};

// The points the entity's reference is found from: its curves taken as
// closed contours, without the points that do not count.
ReferenceSource source_of(const FlatContours& out, const EntityWalk& e) {
  ReferenceSource src;
  std::vector<float>& x = src.x;
  std::vector<float>& y = src.y;
  std::size_t first = 0;
  // Repeats the first point if the curve is open: (0,0), (4,0), (4,4) gets a fourth point (0,0)
  // and the end 4. A curve with no points left adds no end.
  auto close_curve = [&] {
    if (x.size() == first) return;
    if (x.back() != x[first] || y.back() != y[first]) {
      x.push_back(x[first]);
      y.push_back(y[first]);
    }
    src.ends.push_back(static_cast<int>(x.size()));
    first = x.size();
  };
  for (std::size_t i = e.begin; i < out.points.size(); ++i) {
    const TablePoint& p = out.points[i];
    if (out.is_separator(i)) {
      close_curve();
      continue;
    }
    if (!(p.x < kCountLimit && p.z < kCountLimit)) continue;
    x.push_back(p.x);
    y.push_back(p.y);
    src.box.grow(p.x, p.y);
  }
  close_curve();
  return src;
}

// Ends the entity: its reference, then the selection and the flatness.
void end_entity(FlatContours& out, const EntityWalk& e, const float tolerance, const SurfaceSelection& selection) {
  const std::size_t added = out.points.size() - e.begin;
  // Without a counted point the Z range is still inverted and would mean nothing in the flatness
  // test below.
  if (added < 2 || !e.counted) {
    out.points.resize(e.begin);
    return;
  }
  // Done before the selection, so an entity that is left out of the table still has its reference.
  if (e.k < kReferenceEntities) {
    Reference& ref = out.references[static_cast<std::size_t>(e.k)];
    if (!ref.known()) {
      ReferenceSource src = source_of(out, e);
      if (!src.box.empty()) {
        ref.z = e.highest;
        // The index is taken before the push, when the size is the position the new source will
        // get.
        ref.source = static_cast<int>(out.sources.size());
        out.sources.push_back(std::move(src));
        out.referenced.push_back(e.k);
      }
    }
  }
  // A negative sign drops the entity, a positive one keeps it however uneven, and zero leaves it
  // to the flatness. With tolerance 0.01, Z from 5 to 5.005 is kept and raised to 5.005.
  const int sign = selection.sign(e.k);
  if (sign < 0 || (sign == 0 && !(e.highest - e.lowest <= tolerance))) {
    out.points.resize(e.begin);
    return;
  }
  for (std::size_t i = e.begin; i < out.points.size(); ++i)
    if (!out.is_separator(i)) out.points[i].z = e.highest;
}

// The record of basevisu.bas where the entity's points start; 0 for none.
int point_start(const float* rec) {
  // A stored 0 becomes type 1 and a stored 1 type 2; each keeps its start record in a different
  // value.
  const int type = platform::saturating_int(rec[0] + 1.0f);
  if (type == 1) return platform::saturating_int(rec[8]);
  if (type == 2) return platform::saturating_int(rec[7]);
  return 0;
}

enum class Walk { ended, failed, full };

// Reads the entity's points from record `start` of basevisu.bas on.
Walk walk_points(FlatContours& out, EntityWalk& e, int start, int visu_count, float value7, int& failed_record) {
  bool curve_start = true;
  for (int r = start;; ++r) {
    // Running off the end of the base closes an entity normally, but a start record already past
    // the end is a failure.
    if (r > visu_count) {
      if (r == start) {
        failed_record = r;
        return Walk::failed;
      }
      return Walk::ended;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int status = 0;
    machining::lipvisu(r, x, y, z, status);
    if (status != 0 || !finite3(x, y, z)) {
      failed_record = r;
      return Walk::failed;
    }
    // Must be tested before the pen-up limit, which 99998 exceeds as well.
    if (nearest(x) == nearest(kEndOfEntity)) return Walk::ended;
    if (x > kEndOfCurve) {
      // Only noted here; the separator is written when the next point arrives, so repeated or
      // trailing pen-ups leave no empty curves.
      curve_start = true;
      continue;
    }
    float xo = 0.0f, yo = 0.0f, zo = 0.0f;
    machining::reploc(x, y, z, xo, yo, zo, 1);
    zo += value7;
    // Points beyond the limit still enter the table, but do not affect the heights. highest_z also
    // covers entities that are dropped later.
    if (xo < kCountLimit && zo < kCountLimit) {
      out.highest_z = std::max(out.highest_z, zo);
      e.lowest = std::min(e.lowest, zo);
      e.highest = std::max(e.highest, zo);
      e.counted = true;
    }
    const float w = static_cast<float>(e.k);
    if (curve_start) {
      out.points.push_back({kBreak, kBreak, kBreak, w});
      curve_start = false;
    }
    out.points.push_back({xo, yo, zo, w});
    // Tested after the push, so the table may hold exactly kTableFull records and the next one
    // stops the reading.
    if (static_cast<int>(out.points.size()) > kTableFull) return Walk::full;
  }
}

}  // namespace

void liplan(const float& tolerance, const SurfaceSelection& selection, FlatContours& out) {
  const float tol = tolerance;
  out = FlatContours{};
  out.references.assign(kReferenceEntities, Reference{});
  int status = 0;
  machining::ouvusib(status);
  machining::ouvvisu(status);
  const machining::BaseFile* visu = machining::base_file(kVisuBase);
  // With the base not open the count is 0, and each entity that has a start record is then
  // reported and dropped.
  const int visu_count = visu != nullptr && visu->open ? visu->count : 0;

  float rec[machining::kPartBaseValues] = {};
  machining::lirbase(1, rec, status);
  if (status != 0) {
    say("basepart.bas: record 1 cannot be read");
    machining::ferbases();
    return;
  }
  // Never past the records the base holds.
  const int last = std::min(platform::saturating_int(rec[0]), machining::gbpiece_cmn.last);
  for (int k = kFirstEntityRecord; k <= last; ++k) {
    // Set before the read, so records that cannot be read are covered too.
    out.last_entity = k;
    machining::lirbase(k, rec, status);
    if (status != 0) {
      say("basepart.bas: record " + std::to_string(k) + " cannot be read, entity dropped");
      ++out.entities_dropped;
      continue;
    }
    if (nearest(rec[5]) == kSkippedState || nearest(rec[2]) != kStateInUse) continue;
    const int start = point_start(rec);
    if (start <= 0) continue;
    EntityWalk e;
    e.k = k;
    e.begin = out.points.size();
    int failed_record = 0;
    const Walk w = walk_points(out, e, start, visu_count, rec[6], failed_record);
    if (w == Walk::failed) {
      out.points.resize(e.begin);
      say("basevisu.bas: record " + std::to_string(failed_record) + " cannot be read, entity " + std::to_string(k) +
          " dropped");
      ++out.entities_dropped;
      continue;
    }
    if (w == Walk::full) {
      out.points.resize(e.begin);
      // Counts record numbers and includes the entity just taken back: stopping at the last but
      // one gives 2.
      out.entities_not_read = last - k + 1;
      say("more than " + std::to_string(kTableFull) + " contour points: " + std::to_string(out.entities_not_read) +
          " entities not read");
      break;
    }
    end_entity(out, e, tol, selection);
  }
  machining::ferbases();
}

// Changes the stored reference and its source although it is const, so calls from several threads
// need a lock. The entity number is not checked and must lie within `references`.
const Reference& FlatContours::reference(int entity) const {
  Reference& r = references[static_cast<std::size_t>(entity)];
  if (r.source < 0) return r;
  ReferenceSource& src = sources[static_cast<std::size_t>(r.source)];
  const int n = static_cast<int>(src.x.size());
  float xp = 0.0f, yp = 0.0f, d = kNoInterior;
  // A single contour of up to 5000 points goes to ptcont; several contours, or a longer one, go to
  // ptcontm with their ends.
  if (src.ends.size() == 1 && n <= kPtcontPoints) {
    machining::ptcont(n, src.x.data(), src.y.data(), xp, yp, d);
  } else {
    const int nc = static_cast<int>(src.ends.size());
    machining::ptcontm(n, src.x.data(), src.y.data(), nc, src.ends.data(), xp, yp, d);
  }
  // No interior point was found, so the centre of the box stands in: 0 to 10 by 0 to 4 gives (5,
  // 2).
  if (d == kNoInterior) {
    xp = 0.5f * (src.box.xmin + src.box.xmax);
    yp = 0.5f * (src.box.ymin + src.box.ymax);
  }
  r.x = xp;
  r.y = yp;
  r.source = -1;
  // Releases the point lists, but the entry stays in place because other references hold indices
  // into `sources`.
  src = ReferenceSource{src.box, {}, {}, {}};
  return r;
}

// Compares boxes only, which avoids computing the reference. False also means undecided: there is
// no source, the point is already computed, or the boxes overlap or merely touch.
bool FlatContours::reference_outside(int entity, const Box2& box) const {
  const Reference& r = references[static_cast<std::size_t>(entity)];
  if (r.source < 0) return false;
  const Box2& b = sources[static_cast<std::size_t>(r.source)].box;
  return b.xmax < box.xmin || b.xmin > box.xmax || b.ymax < box.ymin || b.ymin > box.ymax;
}

}  // namespace kvl::flatlevel
