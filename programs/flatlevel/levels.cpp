/*
 * Turns the point table into contours, reduces their heights to distinct levels and hands each
 * level its contours. split_contours yields index ranges into the table, level_heights picks the
 * heights from them, and LevelCollector copies the points of the matching ranges. The collector
 * remembers across collect calls which contours are used, so the order in which levels are
 * collected decides which level gets a contour that two could reach.
 */
#include "programs/flatlevel/levels.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "machining/geometry/inside.h"

namespace kvl::flatlevel {

namespace {

constexpr int kOutsideMode = 1;  // ptdans: 1 for a point outside
// The height range searched around a level holds every height within the
// reach, whatever the rounding of the exact test.
constexpr float kSearchMargin = 0.01f;

}  // namespace

bool split_contours(const FlatContours& table, std::vector<Contour>& contours) {
  contours.clear();
  const int n = static_cast<int>(table.points.size());
  float entity = 0.0f;
  int first = -1;
  // `end` is one past the last point. Two separators in a row give an empty range, which is
  // accepted without making a contour.
  auto close = [&](int end) {
    if (first < 0 || end <= first) return true;
    if (static_cast<int>(contours.size()) >= kMaxContours) return false;
    const TablePoint& p = table.points[static_cast<std::size_t>(first)];
    contours.push_back({first, end - 1, p.z, entity});
    return true;
  };
  for (int i = 0; i < n; ++i) {
    if (!table.is_separator(static_cast<std::size_t>(i))) {
      if (first < 0) first = i;
      continue;
    }
    // The contour is closed before `entity` changes, because it belongs to the separator in front
    // of it.
    if (!close(i)) return false;
    first = -1;
    entity = table.points[static_cast<std::size_t>(i)].w;
  }
  // No separator follows the last contour, so it is closed here.
  return close(n);
}

std::vector<float> level_heights(const std::vector<Contour>& contours) {
  std::set<float> taken;
  for (const Contour& c : contours) {
    const float h = c.height;
    // Only the nearest heights below and above can lie within the gap.
    const auto above = taken.lower_bound(h);
    // With -3 and 5 taken, 5.049 finds nothing above; the one below is 5, only 0.049 away, so no
    // new level arises.
    if (above != taken.end() && std::abs(*above - h) < kLevelGap) continue;
    if (above != taken.begin() && std::abs(*std::prev(above) - h) < kLevelGap) continue;
    taken.insert(h);
  }
  return {taken.begin(), taken.end()};
}

// Table and contours are held by reference, so both must outlive the collector and stay unchanged.
// Sorting once by height lets collect find its range by binary search.
LevelCollector::LevelCollector(const FlatContours& table, const std::vector<Contour>& contours)
    : table_(table), contours_(contours), used_(contours.size(), 0), passed_(contours.size(), 0) {
  by_height_.resize(contours.size());
  for (std::size_t i = 0; i < contours.size(); ++i) by_height_[i] = static_cast<int>(i);
  std::stable_sort(by_height_.begin(), by_height_.end(),
                   [&](int a, int b) { return contours_[static_cast<std::size_t>(a)].height <
                                              contours_[static_cast<std::size_t>(b)].height; });
}

void LevelCollector::collect(float z, const LoopList& boundary, LevelSet& set) {
  set.clear();
  // The unused contours within reach, in table order.
  candidates_.clear();
  // For z = 1 the search runs from about 0.94 to 1.06; a height of 1.055 is found but then refused
  // by the exact test.
  const float lo = z - kLevelReach - kSearchMargin;
  const float hi = z + kLevelReach + kSearchMargin;
  auto at = std::lower_bound(by_height_.begin(), by_height_.end(), lo, [&](int c, float v) {
    return contours_[static_cast<std::size_t>(c)].height < v;
  });
  for (; at != by_height_.end(); ++at) {
    const Contour& c = contours_[static_cast<std::size_t>(*at)];
    if (c.height > hi) break;
    if (!used_[static_cast<std::size_t>(*at)] && std::abs(c.height - z) <= kLevelReach) candidates_.push_back(*at);
  }
  // Back from height order to table order, which decides who gets the room when the level fills
  // up.
  std::sort(candidates_.begin(), candidates_.end());

  const int nb = boundary.count();
  bool full = false;
  for (const int ci : candidates_) {
    const Contour& c = contours_[static_cast<std::size_t>(ci)];
    // Once one contour does not fit, smaller ones after it are passed over too. They are marked
    // passed but not used, so a later level can still take them.
    if (full || set.contour_count() >= kLevelContours || set.point_count() + c.size() > kLevelPoints) {
      full = true;
      passed_[static_cast<std::size_t>(ci)] = 1;
      continue;
    }
    // Marked before the boundary test, so a contour found outside is not tried again at another
    // level.
    used_[static_cast<std::size_t>(ci)] = 1;
    bool outside = false;
    for (int i = c.first; i <= c.last && !outside; ++i) {
      const TablePoint& p = table_.points[static_cast<std::size_t>(i)];
      int flag = 0;
      machining::ptdans(kOutsideMode, p.x, p.y, flag, nb, boundary.x.data(), boundary.y.data());
      outside = flag == 1;
    }
    if (outside) continue;
    for (int i = c.first; i <= c.last; ++i) {
      const TablePoint& p = table_.points[static_cast<std::size_t>(i)];
      set.x.push_back(p.x);
      set.y.push_back(p.y);
    }
    set.ends.push_back(set.point_count());
    set.entity.push_back(c.entity);
  }
}

// Worked out afresh from the flags, so the count falls again when a later level takes a contour
// that was passed over.
int LevelCollector::left_out() const {
  int n = 0;
  for (std::size_t i = 0; i < used_.size(); ++i)
    if (passed_[i] && !used_[i]) ++n;
  return n;
}

}  // namespace kvl::flatlevel
