/*
 * Reads a contour file into a ContourSet and decides at each break whether the contour stays, is
 * marked as a hole or shrinks to a residual point. load_contour_file opens the file and hands it
 * to FileReading, which collects points and classifies a contour as soon as it ends. The
 * classification asks StockContacts about nearby stock and near_limits about the level's polygons.
 * The set and marks start afresh with each file that opens, while residual points accumulate in
 * the caller's list. The table check and the short-contour test work on the finished tables.
 */
#include "programs/levrough/run_contours.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "programs/roughing/contour_tests.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/reader.h"

namespace kvl::levrough {

namespace {

constexpr float kCloseEnds = 0.01f;      // ends this near: a closed contour
constexpr float kPenUp = 99990.0f;       // limit points from here on separate polygons
constexpr float kMinCell = 0.01f;        // smallest cell of the stock-point buckets
constexpr float kCellRange = 1e9f;       // coordinates beyond: one far cell
// These texts spell out kMaxContourPoints and kMaxResiduals as numbers, so they must change
// together with those limits.
constexpr const char* kTooManyPoints = "nb > 50000";
constexpr const char* kTooManyResiduals = "nbres > 500 !";

// True when a point of the run comes within `step` of a segment of the
// level limits (segments that touch a separator are pen-up and skipped).
bool near_limits(const ContourSet& set, int first, int last, const LevelLimits& limits, float step) {
  const int n = limits.n();
  if (n < 2) return false;
  float xmin = kEmptyMin, xmax = kEmptyMax, ymin = kEmptyMin, ymax = kEmptyMax;
  for (int i = first; i <= last; ++i) {
    xmin = std::min(xmin, set.x[i - 1]), xmax = std::max(xmax, set.x[i - 1]);
    ymin = std::min(ymin, set.y[i - 1]), ymax = std::max(ymax, set.y[i - 1]);
  }
  // Segments whose box, widened by step, misses the box of the run are skipped before the
  // point-by-point test. The final comparison is strict, so a step of 0 finds nothing near.
  for (int j = 1; j < n; ++j) {
    const float ax = limits.x[j - 1], ay = limits.y[j - 1], bx = limits.x[j], by = limits.y[j];
    if (ax >= kPenUp || bx >= kPenUp) continue;
    if (std::min(ax, bx) > xmax + step || std::max(ax, bx) < xmin - step || std::min(ay, by) > ymax + step ||
        std::max(ay, by) < ymin - step)
      continue;
    for (int i = first; i <= last; ++i) {
      const float px = set.x[i - 1], py = set.y[i - 1];
      float fx, fy, d;
      // Outside the segment the foot is its first point; its last counts too.
      if (!segment_foot(px, py, ax, ay, bx, by, fx, fy, d)) d = std::min(d, plane_distance(px, py, bx, by));
      if (d < step) return true;
    }
  }
  return false;
}

// Holds one read of one file. Points from start_ + 1 to npts belong to the contour still open;
// those up to start_ belong to contours already kept.
class FileReading {
 public:
  FileReading(const ClassifyInput& in, ContourSet& set, int* marks, ResidualPoints& residuals)
      : in_(in), set_(set), marks_(marks), residuals_(residuals) {
    set_.npts = 0;
    set_.ncont = 0;
    std::fill(marks_, marks_ + kMaxContours, 0);
    // The remembered inside flags depend on the limits, which may differ from those of the
    // previous file.
    in_.stock.new_limits();
  }

  workfiles::Outcome read(workfiles::RecordReader& reader) {
    float x = 0.0f, y = 0.0f, w = 0.0f;
    workfiles::Next n;
    while ((n = reader.next_finite(x, y, w)) == workfiles::Next::record) {
      if (workfiles::is_break(x)) {
        if (const auto o = close_contour(reader.file(), w == workfiles::kKeepContour); !o.is_done()) return o;
        continue;
      }
      if (in_.box != nullptr) in_.box->grow(x, y);
      // Comparing only when npts exceeds start_ keeps a contour's first point even if it equals
      // the last point of the contour before.
      if (set_.npts > start_ && set_.x[set_.npts - 1] == x && set_.y[set_.npts - 1] == y) continue;
      if (set_.npts >= kMaxContourPoints) return workfiles::Outcome::fail(kTooManyPoints);
      set_.x[set_.npts] = x;
      set_.y[set_.npts] = y;
      ++set_.npts;
    }
    if (n == workfiles::Next::failed) return reader.outcome();
    return close_contour(reader.file(), false);
  }

 private:
  // The contour from start_ + 1 to npts, at its break.
  workfiles::Outcome close_contour(const std::string& file, bool keep) {
    // Breaks in a row, or a trailing break before the end of the file, leave nothing to close and
    // use up no contour number.
    if (set_.npts == start_) return workfiles::Outcome::ok();
    if (set_.ncont >= kMaxContours) return workfiles::Outcome::fail(workfiles::more_than(file, kMaxContours, "contours"));
    const int first = start_ + 1, last = set_.npts;
    const int c = set_.ncont + 1;
    const ClassifyRules& r = in_.rules;
    // The count is taken after the first point: with a closing count of 3, a triangle that repeats
    // its first point has 4 points and passes, while 3 points stay open.
    const bool closed = std::fabs(set_.x[first - 1] - set_.x[last - 1]) <= kCloseEnds &&
                        std::fabs(set_.y[first - 1] - set_.y[last - 1]) <= kCloseEnds &&
                        last - first >= r.closing_count;
    int kind = 0;
    if (r.stock_kinds && !(r.mode205 && !closed))
      kind = in_.stock.kind(set_.x.data(), set_.y.data(), first, last, in_.limits);
    int mark = 0;
    if (closed && c > 1 && kind == 0) {
      int result = 0;
      float size = 0.0f, bx = 0.0f, by = 0.0f;
      boitctr(set_.npts, set_.x.data(), set_.y.data(), first, last, r.box_difference, result, size, bx, by);
      bool candidate = result == 1 && !keep;
      // The limits are searched only for a contour that is still a candidate, as the search runs
      // over points times segments.
      if (candidate && near_limits(set_, first, last, in_.limits, r.limit_step)) candidate = false;
      if (candidate) {
        float cx = 0.0f, cy = 0.0f, measured = 0.0f;
        petitctr(set_.npts, set_.x.data(), set_.y.data(), first, last, r.small_difference, cx, cy, measured);
        float px = bx, py = by;
        // With a small difference of 1, a measured size of 0.3 takes petitctr's centre, 0.7 the
        // box centre and 0 the last point.
        if (r.small_difference / 2.0f > measured && measured > 0.0f)
          px = cx, py = cy;
        else if (!(measured > 0.0f))
          px = set_.x[last - 1], py = set_.y[last - 1];
        if (!add_residual(residuals_, px, py)) return workfiles::Outcome::fail(kTooManyResiduals);
        // Winding npts back to start_ drops the points; ncont is untouched, so the next contour
        // reuses both the space and the number.
        set_.npts = start_;
        return workfiles::Outcome::ok();
      }
      // With a box difference of 2, an extent of 3 is marked (4 > 3) and one of 5 is not.
      // Candidates cancelled above reach this test too.
      if (2.0f * r.box_difference > size) mark = kContourHole;
    }
    set_.end[c - 1] = last;
    set_.closed[c - 1] = closed ? 1 : 0;
    set_.kind[c - 1] = kind;
    marks_[c - 1] = mark;
    set_.ncont = c;
    start_ = set_.npts;
    return workfiles::Outcome::ok();
  }

  const ClassifyInput& in_;
  ContourSet& set_;
  int* marks_;
  ResidualPoints& residuals_;
  int start_ = 0;  // points before the current contour
};

}  // namespace

void LevelLimits::assign(const std::vector<workfiles::Point2>& points) {
  x.resize(points.size());
  y.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) x[i] = points[i].x, y[i] = points[i].y;
}

void Box::grow(float px, float py) {
  xmin = std::min(xmin, px), xmax = std::max(xmax, px);
  ymin = std::min(ymin, py), ymax = std::max(ymax, py);
}

// Coordinates out of range, and NaN, go to a fixed far cell, because converting such a float to an
// integer is undefined.
long long StockContacts::cell_of(float v) const {
  const float c = std::floor(v / cell_);
  if (!(c > -kCellRange && c < kCellRange)) return c > 0.0f ? 1000000000LL : -1000000000LL;
  return static_cast<long long>(c);
}

void StockContacts::assign(const std::vector<workfiles::Point3>& points, float tolerance) {
  x_.clear();
  y_.clear();
  for (const auto& p : points) {
    if (p.x >= kPenUp) continue;  // the "no stock" point
    x_.push_back(p.x);
    y_.push_back(p.y);
  }
  tolerance_ = tolerance;
  // The cell is at least as wide as the tolerance, so points within tolerance lie in the same or
  // adjoining cells: at 0.5, x = 0.9 and x = 1.3 fall in cells 1 and 2. It must be set before
  // cell_of computes the keys.
  cell_ = std::max(tolerance, kMinCell);
  keys_.resize(x_.size());
  order_.resize(x_.size());
  std::vector<long long> key(x_.size());
  for (std::size_t i = 0; i < x_.size(); ++i) key[i] = cell_key(cell_of(x_[i]), cell_of(y_[i]));
  std::iota(order_.begin(), order_.end(), 0);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return key[a] < key[b]; });
  for (std::size_t i = 0; i < order_.size(); ++i) keys_[i] = key[static_cast<std::size_t>(order_[i])];
  inside_.assign(x_.size(), -1);
}

void StockContacts::new_limits() { std::fill(inside_.begin(), inside_.end(), static_cast<signed char>(-1)); }

// The polygon test runs once per stock point and is then remembered until new_limits. Any answer
// of ptdans other than 1 is taken as outside, so the point counts as stock.
bool StockContacts::counts(int point, const LevelLimits& limits) {
  signed char& s = inside_[static_cast<std::size_t>(point)];
  if (s < 0) {
    int in = 0;
    machining::ptdans(0, x_[static_cast<std::size_t>(point)], y_[static_cast<std::size_t>(point)], in, limits.n(),
                      limits.x.data(), limits.y.data());
    s = static_cast<signed char>(in == 1 ? 1 : 0);
  }
  return s == 0;
}

int StockContacts::kind(const float* x, const float* y, int first, int last, const LevelLimits& limits) {
  if (x_.empty()) return 0;
  for (int i = first; i <= last; ++i) {
    const long long cx = cell_of(x[i - 1]), cy = cell_of(y[i - 1]);
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        const long long k = cell_key(cx + dx, cy + dy);
        // Points of one cell are contiguous in keys_, so the scan stops at the first other key.
        // Different cells can share a key; the distance test rejects strangers, and it comes first
        // to spare polygon tests.
        auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
        for (; it != keys_.end() && *it == k; ++it) {
          const int p = order_[static_cast<std::size_t>(it - keys_.begin())];
          if (plane_distance(x[i - 1], y[i - 1], x_[static_cast<std::size_t>(p)], y_[static_cast<std::size_t>(p)]) <=
                  tolerance_ &&
              counts(p, limits))
            return 1;
        }
      }
    }
  }
  return 0;
}

workfiles::Outcome load_contour_file(std::string_view name, const ClassifyInput& in, ContourSet& set, int* marks,
                                     ResidualPoints& residuals, bool consume) {
  workfiles::RecordReader reader;
  // A file that does not open leaves set and marks as they were, since FileReading's constructor
  // does the clearing.
  if (!reader.open(name)) return workfiles::Outcome::missing();
  const workfiles::Outcome o = FileReading(in, set, marks, residuals).read(reader);
  // Leaving here keeps the file on disk, but set may already hold part of its contours.
  if (!o.is_done()) return o;
  if (consume) (void)reader.close_and_delete();
  return o;
}

bool short_contour(const ContourSet& set, int c, float d) {
  const int first = set.first(c), last = set.last(c);
  // The distance may equal d: for x of 0, 0.4 and 0.9 on a line, d = 0.9 passes and d = 0.8 fails.
  for (int i = first; i <= last; ++i)
    if (plane_distance(set.x[i - 1], set.y[i - 1], set.x[last - 1], set.y[last - 1]) > d) return false;
  return true;
}

bool add_residual(ResidualPoints& residuals, float x, float y) {
  if (residuals.n >= kMaxResiduals) return false;
  residuals.x[residuals.n] = x;
  residuals.y[residuals.n] = y;
  residuals.used[residuals.n] = kResidualFree;
  ++residuals.n;
  return true;
}

// Ends 4, 9 with 9 points pass; 4, 4 fails because the second contour would be empty. Without
// contours the point count must be 0.
bool contour_table_ok(int npts, int ncont, const int* end) {
  if (ncont < 0 || ncont > kMaxContours) return false;
  int previous = 0;
  for (int c = 1; c <= ncont; ++c) {
    if (end[c - 1] <= previous) return false;
    previous = end[c - 1];
  }
  return ncont == 0 ? npts == 0 : previous == npts;
}

void ctlidx(const int& npts, const int& ncont, const int* end) {
  if (!contour_table_ok(npts, ncont, end)) workfiles::stop_run("ctlidx: bad contour end table");
}

}  // namespace kvl::levrough
