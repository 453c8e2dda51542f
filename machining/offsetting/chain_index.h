// A box hierarchy over one chain of points, so that the contour offset and
// its clean-up do not scan every segment of a contour for every point they
// test. Each query gives exactly what the plain scan of the library routine
// gives (same routines, same order, same first hit): nodes are skipped only
// where no segment or point below them can pass the routine's own tests,
// with margins wider than any rounding of those tests.
//
// Segment i joins points i and i+1. A segment with an end whose x is above
// kAbsent (a separator) or that is not a number is left out, as the
// routines leave it out. The index keeps pointers to the caller's arrays:
// they must outlive it and stay unchanged until the next build.
#pragma once

#include <vector>

namespace kvl::machining {

struct SegmentBox {
  float xmin, xmax, ymin, ymax;
};

class ChainIndex {
 public:
  // Indexes the n points and their n - 1 segments.
  void build(int n, const float* x, const float* y);

  int size() const { return n_; }

  // ptdans(mode, px, py, flag, n, x, y) on the indexed points.
  int ptdans(int mode, float px, float py) const;

  // ptpres on the indexed points: true and the near point in (xn, yn), or
  // false and (10000000, 10000000).
  bool ptpres(float tol, float px, float py, float s, float& xn, float& yn) const;

  // The first segment (in order) that the band qx, qy (5 points, closed)
  // blocks as passlib tests it: a crossing with the band's side 1-2 or 3-4,
  // or its first point inside the band. -1 when none.
  int first_blocking(const float* qx, const float* qy) const;

  // Calls f(j) for the segments j in [lo, hi] whose box lies within 0.00001
  // of `box` (every segment that intseg can find crossing a segment of that
  // box), ascending or descending.
  template <typename F>
  void for_overlapping(const SegmentBox& box, int lo, int hi, bool descending, F f) const;

 private:
  // Level 0 holds one box per element; level k + 1 one box per kFan boxes of
  // level k, up to a single root.
  struct Tree {
    std::vector<std::vector<SegmentBox>> levels;
    int depth = 0;  // levels in use (their storage is kept between builds)
    // Level 0 is filled by the caller with n boxes; builds the rest.
    std::vector<SegmentBox>& leaves(int n);
    void build();
    // Visits the elements of [lo, hi] under boxes that `skip` lets pass, in
    // order; stops when `visit` returns true. Returns whether it stopped.
    template <bool kDescending, typename Skip, typename Visit>
    bool walk(int lo, int hi, const Skip& skip, const Visit& visit) const;
    template <bool kDescending, typename Skip, typename Visit>
    bool walk_node(int level, int node, int lo, int hi, const Skip& skip,
                   const Visit& visit) const;
  };
  static constexpr int kFanBits = 3;
  static constexpr int kFan = 1 << kFanBits;

  int n_ = 0;
  const float* x_ = nullptr;
  const float* y_ = nullptr;
  SegmentBox points_box_{};  // ptdans's box of the points
  Tree points_, segments_;
};

// One segment's test of ptpres: p near segment i (foot or first point) by
// threshold thr; the near point in (xn, yn).
bool ptpres_segment(const float* x, const float* y, int i, float px, float py, float s, float thr,
                    float& xn, float& yn);

// ---------------------------------------------------------------------------

template <bool kDescending, typename Skip, typename Visit>
bool ChainIndex::Tree::walk_node(int level, int node, int lo, int hi, const Skip& skip,
                                 const Visit& visit) const {
  const std::vector<SegmentBox>& below = levels[static_cast<std::size_t>(level - 1)];
  const int shift = kFanBits * (level - 1);  // a box of `below` covers 2^shift elements
  int first = node * kFan;
  int last = first + kFan - 1;
  if (last > static_cast<int>(below.size()) - 1) last = static_cast<int>(below.size()) - 1;
  if (first < (lo >> shift)) first = lo >> shift;
  if (last > (hi >> shift)) last = hi >> shift;
  for (int k = 0; k <= last - first; ++k) {
    const int c = kDescending ? last - k : first + k;
    if (skip(below[static_cast<std::size_t>(c)])) continue;
    if (level == 1) {
      if (visit(c)) return true;
    } else if (walk_node<kDescending>(level - 1, c, lo, hi, skip, visit)) {
      return true;
    }
  }
  return false;
}

template <bool kDescending, typename Skip, typename Visit>
bool ChainIndex::Tree::walk(int lo, int hi, const Skip& skip, const Visit& visit) const {
  if (depth == 0 || levels[0].empty() || lo > hi) return false;
  const int top = depth - 1;
  if (skip(levels[static_cast<std::size_t>(top)][0])) return false;
  if (top == 0) return visit(0);
  return walk_node<kDescending>(top, 0, lo, hi, skip, visit);
}

template <typename F>
void ChainIndex::for_overlapping(const SegmentBox& box, int lo, int hi, bool descending,
                                 F f) const {
  // intseg rejects boxes apart by more than 0.0000001: 0.00001 more covers
  // its rounding at every magnitude of coordinates up to 10^5.
  const float m = 0.00001f;
  const float xmin = box.xmin - m, xmax = box.xmax + m, ymin = box.ymin - m, ymax = box.ymax + m;
  const auto skip = [&](const SegmentBox& b) {
    return !(b.xmin <= xmax && b.xmax >= xmin && b.ymin <= ymax && b.ymax >= ymin);
  };
  const auto visit = [&](int j) {
    f(j);
    return false;
  };
  if (descending) {
    segments_.walk<true>(lo, hi, skip, visit);
  } else {
    segments_.walk<false>(lo, hi, skip, visit);
  }
}

}  // namespace kvl::machining
