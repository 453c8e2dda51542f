/*
 * Rebuilds zone files as their cleaned contours followed by inward offset rings, with the stock
 * samples deciding how deep the rings go. ctpbrut checks the step and loads the stock once, then
 * ring_zone handles one file at a time: read and clean, copy the records to the rewrite, add
 * rings, commit. Each ring is offset from the file's contours, not from the ring before it; the
 * previous ring serves only the stock test. The loaders report an Outcome, and their callers turn
 * a failure into a stop, which must come before the commit if the old file is to survive.
 */
#include "programs/contprep/ctpbrut.h"

#include <algorithm>
#include <string>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "machining/geometry/thinning.h"
#include "machining/offsetting/offset.h"
#include "platform/saturate.h"
#include "programs/contprep/contours.h"
#include "programs/contprep/scratch.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"

namespace kvl::contprep {

using workfiles::Next;
using workfiles::Outcome;

namespace {

constexpr float kProfileEnd = 90000.0f;     // c or u above: no profile, end of a profile
constexpr float kStraightAngle = 0.002f;    // a turn below this drops the point
constexpr float kRetryGrowth = 1.0f;        // a failed offset is tried again this much farther
constexpr float kRingChord = 0.05f;         // thinning of a ring
constexpr float kRingPenUpX = 90000.0f;     // ctpferme: ring points above are pen-up
constexpr float kKeep = workfiles::kKeepContour;
constexpr float kBreak = workfiles::kBreakValue;
constexpr int kInside = 0;   // ptdans modes
constexpr int kOutside = 1;

bool is_point(float x) { return !workfiles::is_break(x); }

// The clean-up of the record just appended.
void clean_last(RingContours& c) {
  std::size_t n = c.x.size();
  if (n > 2 && is_point(c.x[n - 3]) && is_point(c.x[n - 2]) && is_point(c.x[n - 1])) {
    const float zero = 0.0f;
    float angle = 0.0f;
    // Compares the direction of the last two segments: (0, 0), (5, 0), (10, 0) gives an angle of
    // 0, and (10, 0) takes the place of (5, 0).
    machining::angvec(c.x[n - 3], c.y[n - 3], zero, c.x[n - 2], c.y[n - 2], zero, c.x[n - 2], c.y[n - 2], zero,
                      c.x[n - 1], c.y[n - 1], zero, angle);
    if (angle < kStraightAngle) {
      c.x[n - 2] = c.x[n - 1];
      c.y[n - 2] = c.y[n - 1];
      c.w[n - 2] = c.w[n - 1];
      c.x.pop_back();
      c.y.pop_back();
      c.w.pop_back();
      // The crossing test below must see the shortened tail.
      --n;
    }
  }
  if (n > 3 && is_point(c.x[n - 4]) && is_point(c.x[n - 3]) && is_point(c.x[n - 2]) && is_point(c.x[n - 1])) {
    int crosses = 0;
    float xi = 0.0f, yi = 0.0f;
    // After (0, 0), (10, 0), (10, 5), the point (5, -5) makes the last segment cross the first at
    // (7.5, 0), so (5, -5) replaces (10, 5). The crossing point itself is not used.
    machining::intseg(crosses, c.x[n - 1], c.y[n - 1], c.x[n - 2], c.y[n - 2], c.x[n - 3], c.y[n - 3], c.x[n - 4],
                      c.y[n - 4], xi, yi);
    if (crosses == 1) {
      c.x[n - 2] = c.x[n - 1];
      c.y[n - 2] = c.y[n - 1];
      c.x.pop_back();
      c.y.pop_back();
      c.w.pop_back();
    }
  }
}

// Some sample keeps the rings going: in the box, above the level, inside
// the polygon set.
bool stock_stands(const StockSamples& stock, const RingContours& c, float level_z,
                  const machining::ChainIndex& polygons) {
  for (std::size_t i = 0; i < stock.x.size(); ++i) {
    const float sx = stock.x[i], sy = stock.y[i];
    // The comparison is strict: stock exactly at the level does not keep the rings going. The
    // cheap tests come first, so the polygon test runs only for samples in the box.
    if (sx > workfiles::kBreakX || !(stock.z[i] > level_z)) continue;
    if (sx < c.min_x || sx > c.max_x || sy < c.min_y || sy > c.max_y) continue;
    if (polygons.ptdans(kInside, sx, sy) == 1) return true;
  }
  return false;
}

// ctpferme over a test of a midpoint being outside the file's contours.
template <typename Outside>
int ring_leaves(const int ring_count, const float* ring_x, const float* ring_y, const Outside& outside) {
  int outside_count = 0;
  for (int i = 0; i + 1 < ring_count; ++i) {
    // Skipping a pair with a pen-up point avoids a midpoint between two separate loops. A single
    // midpoint outside is tolerated; the second rejects the ring at once.
    if (ring_x[i] > kRingPenUpX || ring_x[i + 1] > kRingPenUpX) continue;
    const float mx = (ring_x[i] + ring_x[i + 1]) / 2.0f, my = (ring_y[i] + ring_y[i + 1]) / 2.0f;
    if (outside(mx, my) && ++outside_count == 2) return 1;
  }
  return 0;
}

// The offset of the file's contours; a failure is tried once more farther
// out, then stops the run.
void offset_contours(const std::vector<float>& in_x, const std::vector<float>& in_y, float off, int& count,
                     std::vector<float>& out_x, std::vector<float>& out_y) {
  const int n = static_cast<int>(in_x.size());
  int error = 0;
  machining::cur11s(off, n, in_x.data(), in_y.data(), count, out_x.data(), out_y.data(), error);
  if (error == 0) return;
  // The extra distance applies to this ring only: with a4 = 2 a failed second ring is tried at 5,
  // and the third is still taken at 6.
  const float farther = off + kRetryGrowth;
  machining::cur11s(farther, n, in_x.data(), in_y.data(), count, out_x.data(), out_y.data(), error);
  if (error != 0) workfiles::stop_run(kNoClosingContour);
}

void ring_zone(const StockSamples& stock, float level_z, float a4, const std::string& name) {
  RingContours c;
  const Outcome read = load_ring_contours(name, c);
  // The walk has already found this file, so failing to open it is an error here, not the end of
  // the zones.
  if (read.kind == Outcome::absent) workfiles::stop_run(workfiles::cannot_be_read(name, 1));
  (void)workfiles::settle(read);

  ZoneRewrite out;
  out.begin(name);
  for (int i = 0; i < c.count(); ++i)
    out.record(c.x[static_cast<std::size_t>(i)], c.y[static_cast<std::size_t>(i)], c.w[static_cast<std::size_t>(i)]);

  // The offset's input: the records, with a closing break after a last
  // contour that has none (cur11s would drop it).
  std::vector<float> in_x = c.x, in_y = c.y;
  if (!in_x.empty() && is_point(in_x.back())) {
    in_x.push_back(kBreak);
    in_y.push_back(kBreak);
  }
  std::vector<float> off_x(machining::kOffsetCapacity), off_y(machining::kOffsetCapacity);
  machining::ChainIndex contours;
  contours.build(c.count(), c.x.data(), c.y.data());
  // The polygons of the stock test: the last ring written, the file's
  // contours before the first.
  std::vector<float> ring_x, ring_y;
  machining::ChainIndex last_ring;
  const machining::ChainIndex* polygons = &contours;
  std::vector<float> zeros, thin_x, thin_y, thin_z;

  // A 10 by 10 box with a4 = 2 gives a reach of 7 and int(3.5) = 3 tries, the last one past the
  // centre. Without any point the box is still inverted, the reach is negative and the loop is not
  // entered.
  const float reach = 0.5f * std::min(c.max_x - c.min_x, c.max_y - c.min_y) + a4;
  const int rings = platform::saturating_int(reach / a4);
  for (int k = 1; k <= rings; ++k) {
    const float off = static_cast<float>(k) * a4;
    // Tested before the offset, so the sample must lie inside the previous ring, not the one about
    // to be made.
    if (stock.on() && !stock_stands(stock, c, level_z, *polygons)) break;
    if (c.count() < 4) break;
    int count = 0;
    offset_contours(in_x, in_y, off, count, off_x, off_y);
    if (count > 0) {
      int rejected = 0;
      ctpferme(contours, count, off_x.data(), off_y.data(), rejected);
      // A rejected ring is treated like a vanished one and ends the rings; deeper offsets are not
      // tried.
      if (rejected == 1) count = 0;
    }
    if (count == 0) break;

    const std::size_t room = static_cast<std::size_t>(count) + 1;
    zeros.assign(room, 0.0f);
    thin_x.resize(room);
    thin_y.resize(room);
    thin_z.resize(room);
    int kept = 0;
    machining::filtpts(kRingChord, count, off_x.data(), off_y.data(), zeros.data(), kept, thin_x.data(),
                       thin_y.data(), thin_z.data());
    out.record(kBreak, kBreak, kKeep);
    // The thinning buffers are longer than the result, so just the first kept points are taken.
    // This thinned ring, as written, is also the polygon of the next stock test.
    ring_x.assign(thin_x.begin(), thin_x.begin() + kept);
    ring_y.assign(thin_y.begin(), thin_y.begin() + kept);
    last_ring.build(kept, ring_x.data(), ring_y.data());
    polygons = &last_ring;
    for (int i = 0; i < kept; ++i) {
      const float x = ring_x[static_cast<std::size_t>(i)];
      out.record(x, ring_y[static_cast<std::size_t>(i)], x > workfiles::kBreakX ? kKeep : level_z);
    }
  }
  out.record(kBreak, kBreak, kKeep);
  out.commit();
}

}  // namespace

Outcome load_stock(StockSamples& stock) {
  stock = StockSamples{};
  workfiles::RecordReader reader;
  if (!reader.open(workfiles::tmp_path(kStockFile))) return Outcome::missing();
  int header_a = 0, header_b = 0;  // not used
  Next n = reader.next(header_a, header_b);
  while (n == Next::record) {
    float c = 0.0f;
    if ((n = reader.next_finite(c)) != Next::record) break;
    // A skipped profile must still be read up to its end, or its pairs would be taken for the next
    // profile's opening record.
    const bool skipped = c > kProfileEnd;
    for (int i = 0;; ++i) {
      float u = 0.0f, z = 0.0f;
      // The two breaks differ: this one leaves n at end or failure, which ends the outer loop too,
      // while the next leaves it at record and goes on to another profile.
      if ((n = reader.next_finite(u, z)) != Next::record) break;
      if (u > kProfileEnd) break;
      if (skipped || i % 2 != 0) continue;
      stock.x.push_back(c);
      stock.y.push_back(u);
      stock.z.push_back(z);
      if (static_cast<int>(stock.x.size()) == kMaxStockSamples) return Outcome::ok();
    }
  }
  if (n == Next::failed) {
    // Samples read before the failure are dropped, so a caller is not left with half a stock.
    stock = StockSamples{};
    return reader.outcome();
  }
  return Outcome::ok();
}

Outcome load_ring_contours(std::string_view name, RingContours& c) {
  c = RingContours{};
  workfiles::RecordReader reader;
  if (!reader.open(name)) return Outcome::missing();
  float x = 0.0f, y = 0.0f, w = 0.0f;
  Next n;
  while ((n = reader.next_finite(x, y, w)) == Next::record) {
    if (w == kBreak) w = kKeep;
    c.x.push_back(x);
    c.y.push_back(y);
    c.w.push_back(w);
    // The box grows before the clean-up, so a point that is dropped later still counts in it.
    if (is_point(x)) {
      c.min_x = std::min(c.min_x, x);
      c.min_y = std::min(c.min_y, y);
      c.max_x = std::max(c.max_x, x);
      c.max_y = std::max(c.max_y, y);
    }
    clean_last(c);
    // Checked after the clean-up, so dropped records do not use up the limit.
    if (c.count() > kMaxRingRecords) return Outcome::fail(kTooManyRecords);
  }
  if (n == Next::failed) return reader.outcome();
  return Outcome::ok();
}

void ctpferme(const int& n, const float* x, const float* y, const int& ring_count, const float* ring_x,
              const float* ring_y, int& result) {
  result = ring_leaves(ring_count, ring_x, ring_y, [&](float mx, float my) {
    int outside = 0;
    machining::ptdans(kOutside, mx, my, outside, n, x, y);
    return outside == 1;
  });
}

void ctpferme(const machining::ChainIndex& contours, const int& ring_count, const float* ring_x,
              const float* ring_y, int& result) {
  result = ring_leaves(ring_count, ring_x, ring_y,
                       [&](float mx, float my) { return contours.ptdans(kOutside, mx, my) == 1; });
}

void ctpbrut(const workfiles::LevelTable& levels, const float& a4) {
  // Written as a negation so that a NaN step stops the run too. Later code divides by a4.
  if (!(a4 > 0.0f)) workfiles::stop_run(kBadStep);
  // Loaded ahead of the walk, so a damaged stock file stops the run while the zone files are
  // untouched. A missing one leaves the samples empty and the stock test off.
  StockSamples stock;
  (void)workfiles::settle(load_stock(stock));
  walk_zone_files(levels, [&](int level, int, const std::string& name) {
    ring_zone(stock, levels.at(level), a4, name);
  });
}

}  // namespace kvl::contprep
