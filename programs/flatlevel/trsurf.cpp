/*
 * Turns the contours of one level into closed, oriented loops, one entity at a time. trsurf
 * gathers an entity's contours, join_curves chains them into rings, and tstcdp tests all those
 * rings together before any of them is given out. Rings that remain are compared with the loops
 * already written, turned to the wanted sense and appended. Rings leave out their closing point
 * inside this code; append_ring and sense_of add it where a closed polygon is needed.
 */
#include "programs/flatlevel/trsurf.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machining/geometry/inside.h"
#include "platform/saturate.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/info/outil.h"

namespace kvl::flatlevel {

namespace {

constexpr int kInsideMode = 0;  // ptdans: 1 for a point inside
constexpr int kAppend = 0;      // jecrit: a new record
constexpr int kTextKey = 0;     // jecrit: a generic text record
// A reference whose x is above this counts as absent; the break value 99999 in x is therefore
// skipped by tstcdp.
constexpr float kNoReferenceX = 99990.0f;
constexpr std::string_view kUndercutText = "Undercut surface found #num ";
constexpr std::string_view kNoToolpathText = "No toolpath on the surface #num ";

float distance(const Point2& a, const Point2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Exact equality on purpose of the join: ends at (2, 0) and (2, 0.02) are joined, yet both points
// stay in the ring.
bool same(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }

// Appends the curve to the chain, reversed or not, without repeating a
// point the chain already ends with.
void extend(Ring& chain, const Curve& curve, bool reversed) {
  const std::size_t n = curve.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point2& p = curve[reversed ? n - 1 - i : i];
    // Only the joint is checked, so repeated points within a curve are kept.
    if (i == 0 && !chain.empty() && same(chain.back(), p)) continue;
    chain.push_back(p);
  }
}

Box2 ring_box(const Ring& ring) {
  Box2 b;
  for (const Point2& p : ring) b.grow(p.x, p.y);
  return b;
}

float box_difference(const Box2& a, const Box2& b) {
  return std::abs(a.xmin - b.xmin) + std::abs(a.xmax - b.xmax) + std::abs(a.ymin - b.ymin) +
         std::abs(a.ymax - b.ymax);
}

bool duplicate(const Box2& b, const std::vector<Box2>& written) {
  // Only boxes are compared, not points, so two loops of different shape but equal box count as
  // one.
  for (const Box2& w : written)
    if (std::abs(b.xmin - w.xmin) <= kDuplicateBox && std::abs(b.xmax - w.xmax) <= kDuplicateBox &&
        std::abs(b.ymin - w.ymin) <= kDuplicateBox && std::abs(b.ymax - w.ymax) <= kDuplicateBox)
      return true;
  return false;
}

// The turning sense of the ring as senscon gives it.
int sense_of(const Ring& ring) {
  // senscon is given the polygon with its first point repeated at the end; the ring must not be
  // empty, because front() is read.
  std::vector<float> x, y;
  x.reserve(ring.size() + 1);
  y.reserve(ring.size() + 1);
  for (const Point2& p : ring) x.push_back(p.x), y.push_back(p.y);
  x.push_back(ring.front().x);
  y.push_back(ring.front().y);
  float tol = kSenseOffset;
  int sense = 1;
  machining::senscon(static_cast<int>(x.size()), x.data(), y.data(), tol, sense);
  return sense;
}

bool inside(const LoopList& loops, float px, float py) {
  int flag = 0;
  machining::ptdans(kInsideMode, px, py, flag, loops.count(), loops.x.data(), loops.y.data());
  return flag == 1;
}

}  // namespace

std::vector<Ring> join_curves(const std::vector<Curve>& curves) {
  std::vector<Ring> rings;
  std::vector<char> free(curves.size(), 1);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!free[i] || curves[i].empty()) continue;
    free[i] = 0;
    Ring chain;
    extend(chain, curves[i], false);
    for (;;) {
      // Without the three-point minimum, a chain of one point would be at distance 0 from its own
      // start and close at once. An end that equals the start exactly is removed to keep the Ring
      // rule; one 0.04 away stays as a point of its own.
      if (chain.size() >= 3 && distance(chain.back(), chain.front()) <= kJoinReach) {
        if (same(chain.back(), chain.front())) chain.pop_back();
        break;
      }
      std::size_t best = curves.size();
      bool reversed = false;
      // Starting at the reach lets a first candidate at exactly 0.05 join. After that only a
      // strictly smaller distance wins, so on a tie the earlier curve is kept, and a curve with
      // both ends equally near is taken forward.
      float best_d = kJoinReach;
      for (std::size_t j = 0; j < curves.size(); ++j) {
        if (!free[j] || curves[j].empty()) continue;
        const float d_first = distance(chain.back(), curves[j].front());
        const float d_last = distance(chain.back(), curves[j].back());
        if (d_first <= best_d && (best == curves.size() || d_first < best_d)) {
          best = j, reversed = false, best_d = d_first;
        }
        if (d_last < best_d || (best == curves.size() && d_last <= best_d)) {
          best = j, reversed = true, best_d = d_last;
        }
      }
      if (best == curves.size()) break;  // closed by its closing segment
      // Each pass either leaves the loop or uses up one free curve, so the chaining must end.
      free[best] = 0;
      extend(chain, curves[best], reversed);
    }
    rings.push_back(std::move(chain));
  }
  return rings;
}

void append_ring(const Ring& ring, LoopList& list) {
  if (ring.empty()) return;
  for (const Point2& p : ring) list.push(p.x, p.y);
  list.push(ring.front().x, ring.front().y);
}

int tstcdp(const LoopList& loops, float level_z, const FlatContours& model) {
  Box2 box;
  // Break entries carry 99999 in x and would stretch the box far beyond the loops.
  for (std::size_t i = 0; i < loops.size(); ++i)
    if (!is_break(loops.x[i])) box.grow(loops.x[i], loops.y[i]);
  if (box.empty()) return 0;
  for (const int e : model.referenced) {
    if (e > model.last_entity) continue;
    const Reference& pending = model.references[static_cast<std::size_t>(e)];
    // Height and box are tested on the stored entry first, since model.reference works out a
    // pending point and keeps it. With the level at 0, a z of 1.0 passes and 0.99 does not; the
    // negated comparison also skips a z that is not a number.
    if (!(pending.z >= level_z + kUndercutHeight) || model.reference_outside(e, box)) continue;
    const Reference& r = model.reference(e);
    if (!(r.x <= kNoReferenceX)) continue;
    if (!box.holds(r.x, r.y)) continue;
    // In a square from 0 to 10, a reference at (1.5, 5) passes because its left probe is at 0.5;
    // one at (0.5, 5) fails with its probe at -0.5. One passing reference settles the result.
    if (inside(loops, r.x, r.y) && inside(loops, r.x + kUndercutProbe, r.y) &&
        inside(loops, r.x - kUndercutProbe, r.y) && inside(loops, r.x, r.y + kUndercutProbe) &&
        inside(loops, r.x, r.y - kUndercutProbe))
      return 1;
  }
  return 0;
}

std::vector<std::string> undercut_texts(int surface) {
  std::vector<std::string> out;
  // The first text has 28 characters, so a30 puts two blanks before it; the second fills its 32
  // exactly. With the five-digit field they take 35 and 37 of the 40 characters, and the rest
  // stays blank.
  for (const auto& [text, width] : {std::pair{kUndercutText, 30}, std::pair{kNoToolpathText, 32}}) {
    char record[kInfoTextLength];
    platform::pad(platform::FText(record));
    (void)platform::write_internal(platform::FText(record), "(a" + std::to_string(width) + ",i5)", text, surface);
    out.emplace_back(record, sizeof record);
  }
  return out;
}

void trsurf(const int& tool, const LevelSet& set, const float& level_z, const FlatContours& model, LoopList& loops) {
  loops.clear();
  const int contours = set.contour_count();
  std::vector<char> used(static_cast<std::size_t>(contours), 0);
  std::vector<Box2> written;
  std::vector<Curve> curves;
  LoopList work;
  for (int c = 0; c < contours; ++c) {
    if (used[static_cast<std::size_t>(c)]) continue;
    const float s = set.entity[static_cast<std::size_t>(c)];
    // The work set: every contour of the entity, with its box.
    curves.clear();
    Box2 surface;
    for (int k = c; k < contours; ++k) {
      // Numbers are compared with that of the first contour in the set, so 12.004 joins 12.
      // Contour c matches itself and is marked here too.
      if (used[static_cast<std::size_t>(k)] || std::abs(set.entity[static_cast<std::size_t>(k)] - s) > kSameEntity)
        continue;
      used[static_cast<std::size_t>(k)] = 1;
      Curve curve;
      for (int i = set.begin(k); i < set.ends[static_cast<std::size_t>(k)]; ++i) {
        curve.push_back({set.x[static_cast<std::size_t>(i)], set.y[static_cast<std::size_t>(i)]});
        surface.grow(curve.back().x, curve.back().y);
      }
      curves.push_back(std::move(curve));
    }
    const std::vector<Ring> rings = join_curves(curves);

    work.clear();
    for (const Ring& ring : rings) {
      work.push_break(s);
      append_ring(ring, work);
    }
    const int number = platform::saturating_int(s);
    // The test sees the outer loop and holes together, before duplicates are removed. An undercut
    // surface leaves nothing in written, so it cannot make a later surface's loop a duplicate.
    if (tstcdp(work, level_z, model) != 0) {
      for (const std::string& text : undercut_texts(number)) {
        int status = kAppend;
        support::jecrit(tool, status, kTextKey, platform::ftext(text));
      }
      continue;
    }
    for (const Ring& ring : rings) {
      const Box2 box = ring_box(ring);
      // The empty check also protects sense_of and the begin() + 1 below, which need at least one
      // point.
      if (ring.empty() || duplicate(box, written)) continue;
      written.push_back(box);
      // For a surface box from 0 to 10 both ways, the outer ring differs by 0 and gets sense 1; a
      // hole from 2 to 4 differs by 2 + 6 + 2 + 6 = 16 and gets -1.
      const int wanted = box_difference(box, surface) < kOuterBox ? 1 : -1;
      Ring oriented = ring;
      // Turned about its first point, so that the loop starts where it did.
      if (sense_of(ring) != wanted) std::reverse(oriented.begin() + 1, oriented.end());
      loops.push_break(s);
      append_ring(oriented, loops);
    }
  }
  if (!loops.empty()) loops.push(kBreak, kBreak);
}

}  // namespace kvl::flatlevel
