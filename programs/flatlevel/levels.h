// The levels of the level pass: the point table split into contours, the
// distinct contour heights, and the contours collected for each level.
//
// Contours: the points between two separators of the point table (liplan.h),
// each with its entity number (the w of the separator before it) and its
// height (the z of its first point). More than 10000 contours is refused
// ("m=10000").
//
// Level heights: in table order, a contour's height is a new level height
// unless one already taken lies within less than 0.05 of it; so heights
// 0, 0.04 give one level and 0, 0.06 two, and a chain 0, 0.04, 0.08 gives
// 0 and 0.08. Levels are handled from the highest down.
//
// Collecting a level Z: every contour not yet used whose height lies within
// 0.05 of Z (inclusive), in table order. A contour with a point outside the
// boundary polygon (ptdans, mode 1) is taken back out; either way it is
// used. A level holds at most 999 contours and 10000 points: a contour that
// would pass either is not taken (and none after it): it stays unused for
// the levels below, and is counted as left out while no level takes it.
#pragma once

#include <vector>

#include "programs/flatlevel/liplan.h"
#include "programs/flatlevel/loops.h"

namespace kvl::flatlevel {

inline constexpr int kMaxContours = 10000;
inline constexpr float kLevelGap = 0.05f;  // heights closer than this share a level
inline constexpr float kLevelReach = 0.05f;  // contours within this of a level (inclusive) join it
inline constexpr int kLevelContours = 999;
inline constexpr int kLevelPoints = 10000;

struct Contour {
  int first = 0;  // index of its first point in the table
  int last = 0;   // index of its last point
  float height = 0.0f;
  float entity = 0.0f;
  int size() const { return last - first + 1; }
};

// The contours of the table; false (and the first 10000) when there are more.
bool split_contours(const FlatContours& table, std::vector<Contour>& contours);

// The distinct heights of the contours, ascending.
std::vector<float> level_heights(const std::vector<Contour>& contours);

// The contours collected for one level: their points one after another,
// the end of each (one past its last point) and its entity number.
struct LevelSet {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<int> ends;
  std::vector<float> entity;

  int contour_count() const { return static_cast<int>(ends.size()); }
  int point_count() const { return static_cast<int>(x.size()); }
  int begin(int c) const { return c == 0 ? 0 : ends[static_cast<std::size_t>(c - 1)]; }
  void clear() {
    x.clear();
    y.clear();
    ends.clear();
    entity.clear();
  }
};

class LevelCollector {
 public:
  LevelCollector(const FlatContours& table, const std::vector<Contour>& contours);

  // Collects the contours of level Z inside the boundary (fewer than three
  // points: no boundary) into `set`.
  void collect(float z, const LoopList& boundary, LevelSet& set);

  // Contours left out by a full level that no level took since.
  int left_out() const;

 private:
  const FlatContours& table_;
  const std::vector<Contour>& contours_;
  std::vector<int> by_height_;  // contour indices by height
  std::vector<char> used_;
  std::vector<char> passed_;    // left out by a full level
  std::vector<int> candidates_;
};

}  // namespace kvl::flatlevel
