#include "programs/levpocket/stock_tests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "machining/geometry/geometry.h"
#include "programs/levpocket/cell_index.h"
#include "programs/roughing/nearest.h"

namespace kvl::levpocket {

namespace {

constexpr float kFiller = 99990.0f;       // stock points with X above this are fillers
constexpr float kUndefined = 99990.0f;    // a drilled coordinate from here on is undefined
constexpr float kNoLeadingPoint = 99999.0f;
constexpr float kBoxStart = 10000000.0f;  // ptattaq's box
constexpr float kModeLimit = 1.2f;        // contbrut's mode threshold
constexpr float kNearFactor = 1.5f;       // near: distance below 1.5 r
constexpr float kTouch = 0.4f;            // toucheb's tolerance
// Below this many pairs of contour and stock points the plain loop is
// cheaper than an index of the cloud.
constexpr double kPlainPairs = 4096.0;
// A window of r + 1 widened by this share takes in every point whose float
// difference is within r + 1.
constexpr double kWindowShare = 1.0e-6;
// Share of the squared near distance around it within which dist3 decides.
constexpr double kClearShare = 1.0e-4;

struct Run {
  int first, last;
};
Run run_of(const int* end, int k) { return {k == 1 ? 1 : end[k - 2] + 1, end[k - 1]}; }

// The near test of contbrut and entv97, on stock point j (from 0) and a
// contour point.
struct NearTest {
  const float* X;
  const float* Y;
  float q, limit;
  bool operator()(int j, float xi, float yi) const {
    if (!(std::fabs(X[j] - xi) <= q && std::fabs(Y[j] - yi) <= q)) return false;
    // Clear cases by the squared distance in double, with a margin far
    // above the rounding of the float distance; only the band near the
    // limit asks dist3, whose value decides.
    const double dx = static_cast<double>(X[j]) - xi, dy = static_cast<double>(Y[j]) - yi;
    const double d2 = dx * dx + dy * dy, l = static_cast<double>(limit);
    if (d2 > l * l * (1.0 + kClearShare)) return false;
    if (d2 < l * l * (1.0 - kClearShare)) return true;
    float d = 0.0f;
    machining::dist3(X[j], Y[j], 0.0f, xi, yi, 0.0f, d);
    return d < limit;
  }
};

// The stock cloud filed in cells of r + 1, kept while the cloud and the
// radius stay the same (the run passes one cloud and one radius).
struct CloudIndex {
  int n = -1;
  float q = 0.0f;
  std::vector<float> xs, ys;
  std::unique_ptr<CellIndex> cells;

  bool same(int count, const float* X, const float* Y, float qq) const {
    return cells && count == n && qq == q &&
           std::memcmp(xs.data(), X, sizeof(float) * static_cast<std::size_t>(count)) == 0 &&
           std::memcmp(ys.data(), Y, sizeof(float) * static_cast<std::size_t>(count)) == 0;
  }
  void build(int count, const float* X, const float* Y, float qq) {
    n = count, q = qq;
    xs.assign(X, X + count);
    ys.assign(Y, Y + count);
    cells = std::make_unique<CellIndex>(static_cast<double>(qq));
    for (int j = 0; j < count; ++j)
      // A point with a coordinate that is not finite is never near.
      if (std::isfinite(X[j]) && std::isfinite(Y[j])) cells->add(cells->cell(X[j]), cells->cell(Y[j]), j);
    cells->build();
  }
};

CloudIndex& cloud_index() {
  static CloudIndex* index = new CloudIndex;  // process lifetime, never destroyed
  return *index;
}

// First near stock points of contour points, by index: the index of the
// cloud when it pays, else the plain loop.
class NearSearch {
 public:
  NearSearch(int n, const float* X, const float* Y, float r, int points)
      : n_(n), test_{X, Y, r + 1.0f, kNearFactor * r} {
    // Without a positive near distance no point is ever near.
    never_ = !(test_.limit > 0.0f);
    if (never_ || n <= 0 || !std::isfinite(test_.q) || !std::isfinite(test_.limit)) return;
    if (static_cast<double>(n) * static_cast<double>(points) <= kPlainPairs) return;
    CloudIndex& cloud = cloud_index();
    if (!cloud.same(n, X, Y, test_.q)) cloud.build(n, X, Y, test_.q);
    cells_ = cloud.cells.get();
  }

  // The first near stock point (from 0) of (xi, yi), -1 for none.
  int first(float xi, float yi) const {
    if (never_) return -1;
    if (cells_ == nullptr) {
      for (int j = 0; j < n_; ++j)
        if (test_(j, xi, yi)) return j;
      return -1;
    }
    const double w = static_cast<double>(test_.q) * (1.0 + kWindowShare);
    const std::int64_t x0 = cells_->cell(xi - w), x1 = cells_->cell(xi + w);
    const std::int64_t y0 = cells_->cell(yi - w), y1 = cells_->cell(yi + w);
    int best = n_;
    for (std::int64_t cx = x0; cx <= x1; ++cx)
      for (std::int64_t cy = y0; cy <= y1; ++cy)
        for (const int j : cells_->at(cx, cy)) {
          if (j >= best) break;
          if (test_(j, xi, yi)) {
            best = j;
            break;
          }
        }
    return best < n_ ? best : -1;
  }

 private:
  int n_;
  NearTest test_;
  bool never_ = false;
  const CellIndex* cells_ = nullptr;
};

}  // namespace

void ptattaq(const float& d, const int& n, const float* X, const float* Y, const float& ux, const float& uy,
             const float& px, const float& py, float& x, float& y) {
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
  for (int j = 0; j < n; ++j) {
    if (X[j] > kFiller) continue;
    xmin = std::min(xmin, X[j]);
    xmax = std::max(xmax, X[j]);
    ymin = std::min(ymin, Y[j]);
    ymax = std::max(ymax, Y[j]);
  }
  const float dd = d, u = ux, v = uy, a = px, b = py;
  float lx = kNoLeadingPoint, ly = kNoLeadingPoint;
  if (a < kUndefined && b < kUndefined) {
    const bool within_x = xmin < u && u < xmax, within_y = ymin < v && v < ymax;
    if (within_x && v < ymin) lx = a, ly = ymin - dd;
    if (within_x && v > ymax) lx = a, ly = ymax + dd;
    if (within_y && u < xmin) lx = xmin - dd, ly = b;
    if (within_y && u > xmax) lx = xmax + dd, ly = b;
  }
  x = lx;
  y = ly;
}

int contbrut(const int& n, const float* X, const float* Y, const float* Z, const int& npts, const float* x,
             const float* y, const int* end, const int& k, const float& h, const float& r, const float& mode) {
  (void)npts;
  // Below 1.2 neither a near point nor a far one gives 1.
  if (mode < kModeLimit) return 0;
  const Run run = run_of(end, k);
  const NearSearch search(n, X, Y, r, std::max(run.last - run.first + 1, 0));
  for (int i = run.first; i <= run.last; ++i) {
    const int j = search.first(x[i - 1], y[i - 1]);
    if (j >= 0) {
      if (Z[j] > h) return 1;
    } else if (mode > kModeLimit) {
      return 1;
    }
  }
  return 0;
}

void entv97(const int& n, const float* X, const float* Y, const int& npts, const float* x, const float* y,
            const int* end, const float& r, int& near, int& far) {
  (void)npts;
  const Run run = run_of(end, 1);
  const NearSearch search(n, X, Y, r, std::max(run.last - run.first + 1, 0));
  int some_near = 0, some_far = 0;
  for (int i = run.first; i <= run.last; ++i) {
    if (search.first(x[i - 1], y[i - 1]) >= 0) {
      some_near = 1;
    } else {
      some_far = 1;
      break;
    }
  }
  near = some_near;
  far = some_far;
}

int toucheb(const int& n, const float* X, const float* Y, const float* Z, const int& npts, const float* x,
            const float* y, const int* end, const float& zlevel, const float& r) {
  (void)npts;
  const Run run = run_of(end, 1);
  const float top = zlevel + kTouch, radius = r;
  // A stock point farther from the contour's box than the radius + 0.4 can
  // touch no segment (its distances only grow from there); the margin
  // covers the rounding of the distances, which grows with the
  // coordinates.
  double bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY, magnitude = 0.0;
  for (int i = run.first; i <= run.last; ++i) {
    bx0 = std::min(bx0, static_cast<double>(x[i - 1])), bx1 = std::max(bx1, static_cast<double>(x[i - 1]));
    by0 = std::min(by0, static_cast<double>(y[i - 1])), by1 = std::max(by1, static_cast<double>(y[i - 1]));
  }
  const bool boxed = std::isfinite(bx0) && std::isfinite(bx1) && std::isfinite(by0) && std::isfinite(by1);
  if (boxed) magnitude = std::max({std::fabs(bx0), std::fabs(bx1), std::fabs(by0), std::fabs(by1)});
  const double reach = (radius > 0.0f ? static_cast<double>(radius) : 0.0) + kTouch + 0.001;
  for (int j = 0; j < n; ++j) {
    if (X[j] > kFiller || !(Z[j] <= top)) continue;
    if (boxed) {
      const double px = X[j], py = Y[j];
      const double dx = std::max({bx0 - px, 0.0, px - bx1}), dy = std::max({by0 - py, 0.0, py - by1});
      const double margin = 1.0e-5 * (magnitude + std::fabs(px) + std::fabs(py));
      if (std::sqrt(dx * dx + dy * dy) > reach + margin) continue;
    }
    for (int i = run.first; i < run.last; ++i) {
      float fx = 0.0f, fy = 0.0f, d = 0.0f;
      levrough::segment_foot(X[j], Y[j], x[i - 1], y[i - 1], x[i], y[i], fx, fy, d);
      if (std::fabs(d - radius) < kTouch || d < kTouch) return 1;
    }
  }
  return 0;
}

}  // namespace kvl::levpocket
