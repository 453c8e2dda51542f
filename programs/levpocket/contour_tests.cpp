#include "programs/levpocket/contour_tests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "programs/levpocket/cell_index.h"
#include "programs/roughing/nearest.h"

namespace kvl::levpocket {

namespace {

constexpr float kStepBand = 0.1f;        // distpas: distances within p +- 0.1
constexpr float kSameWord = 0.01f;       // petitzon: z words this close are one
constexpr float kBoxStart = 10000000.0f;
constexpr float kNearZone = 2.0f;        // zonproche
// Below this many pairs of points and segments the plain loop is cheaper
// than filing the segments in cells.
constexpr double kPlainPairs = 16384.0;
// Segments longer than this many cells are tried against every point
// rather than filed along their length.
constexpr double kLongSegmentCells = 64.0;

struct Segment {
  int i;  // its first point (from 1); the second is i + 1
};

struct Window {
  double x0, x1, y0, y1;
  bool holds(double ax, double ay, double bx, double by) const {
    return std::max(ax, bx) >= x0 && std::min(ax, bx) <= x1 && std::max(ay, by) >= y0 && std::min(ay, by) <= y1;
  }
};

class StepBand {
 public:
  StepBand(const float* x, const float* y, float p) : x_(x), y_(y), lo_(p - kStepBand), hi_(p + kStepBand) {}

  float hi() const { return hi_; }
  // Whether point q (from 1) lies within the band of segment s.
  bool hits(int q, const Segment& s) const {
    float fx = 0.0f, fy = 0.0f, d = 0.0f;
    levrough::segment_foot(x_[q - 1], y_[q - 1], x_[s.i - 1], y_[s.i - 1], x_[s.i], y_[s.i], fx, fy, d);
    return d > lo_ && d < hi_;
  }
  bool any(const std::vector<int>& points, const std::vector<Segment>& segments) const {
    for (const Segment& s : segments)
      for (const int q : points)
        if (hits(q, s)) return true;
    return false;
  }

 private:
  const float* x_;
  const float* y_;
  float lo_, hi_;
};

// The earlier segments filed in cells along their length (sampled at half
// a cell, so every point of a segment lies within a quarter cell of a
// sample), searched around each point of the contour.
bool any_in_cells(const StepBand& band, const float* x, const float* y, const std::vector<int>& points,
                  const std::vector<Segment>& segments, double reach) {
  double total = 0.0;
  const auto length = [&](const Segment& s) {
    return std::hypot(static_cast<double>(x[s.i]) - x[s.i - 1], static_cast<double>(y[s.i]) - y[s.i - 1]);
  };
  for (const Segment& s : segments) total += length(s);
  const double size = std::max({reach, total / static_cast<double>(segments.size()), 1.0e-30});
  CellIndex cells(size);
  std::vector<Segment> long_ones;
  for (std::size_t id = 0; id < segments.size(); ++id) {
    const Segment& s = segments[id];
    const double ax = x[s.i - 1], ay = y[s.i - 1], bx = x[s.i], by = y[s.i];
    const double len = length(s);
    if (len > kLongSegmentCells * size) {
      long_ones.push_back(s);
      continue;
    }
    const int m = std::max(1, static_cast<int>(std::ceil(len / (size / 2.0))));
    std::int64_t last_x = 0, last_y = 0;
    for (int k = 0; k <= m; ++k) {
      const double t = static_cast<double>(k) / m;
      const std::int64_t cx = cells.cell(ax + t * (bx - ax)), cy = cells.cell(ay + t * (by - ay));
      if (k > 0 && cx == last_x && cy == last_y) continue;
      cells.add(cx, cy, static_cast<int>(id));
      last_x = cx, last_y = cy;
    }
  }
  cells.build();
  if (band.any(points, long_ones)) return true;

  std::vector<int> seen(segments.size(), 0);
  int stamp = 0;
  const double w = reach + size;
  for (const int q : points) {
    ++stamp;
    const double px = x[q - 1], py = y[q - 1];
    const std::int64_t x0 = cells.cell(px - w), x1 = cells.cell(px + w);
    const std::int64_t y0 = cells.cell(py - w), y1 = cells.cell(py + w);
    for (std::int64_t cx = x0; cx <= x1; ++cx)
      for (std::int64_t cy = y0; cy <= y1; ++cy)
        for (const int id : cells.at(cx, cy)) {
          if (seen[static_cast<std::size_t>(id)] == stamp) continue;
          seen[static_cast<std::size_t>(id)] = stamp;
          if (band.hits(q, segments[static_cast<std::size_t>(id)])) return true;
        }
  }
  return false;
}

}  // namespace

int distpas(const int& npts, const float* x, const float* y, const int* end, const int& c, const float& p) {
  (void)npts;
  const int cc = c;
  if (cc <= 1) return 1;
  const StepBand band(x, y, p);
  // Distances are never negative: with p + 0.1 not above 0 none is in the band.
  if (!(band.hi() > 0.0f)) return 1;

  // The points of contour c that can be in the band (a coordinate that is
  // not finite gives no distance below p + 0.1), their box and the size of
  // the coordinates, on which the rounding of the distances grows.
  std::vector<int> points;
  double bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY, magnitude = 0.0;
  for (int q = end[cc - 2] + 1; q <= end[cc - 1]; ++q) {
    const double px = x[q - 1], py = y[q - 1];
    if (!std::isfinite(px) || !std::isfinite(py)) continue;
    points.push_back(q);
    bx0 = std::min(bx0, px), bx1 = std::max(bx1, px), by0 = std::min(by0, py), by1 = std::max(by1, py);
    magnitude = std::max({magnitude, std::fabs(px), std::fabs(py)});
  }
  if (points.empty()) return 1;

  // The earlier segments: those with a coordinate that is not finite are
  // tried against every point; the others only when they come near the box
  // of the contour.
  std::vector<Segment> near, odd;
  for (int k = 1; k < cc; ++k)
    for (int i = k == 1 ? 1 : end[k - 2] + 1; i < end[k - 1]; ++i) {
      const bool finite = std::isfinite(x[i - 1]) && std::isfinite(y[i - 1]) && std::isfinite(x[i]) &&
                          std::isfinite(y[i]);
      if (!finite) {
        odd.push_back({i});
        continue;
      }
      magnitude = std::max({magnitude, std::fabs(static_cast<double>(x[i - 1])), std::fabs(static_cast<double>(y[i - 1])),
                            std::fabs(static_cast<double>(x[i])), std::fabs(static_cast<double>(y[i]))});
      near.push_back({i});
    }
  const double reach = static_cast<double>(band.hi()) * (1.0 + 1.0e-5) + 1.0e-6 * magnitude + 1.0e-30;
  const Window box{bx0 - reach, bx1 + reach, by0 - reach, by1 + reach};
  std::erase_if(near, [&](const Segment& s) { return !box.holds(x[s.i - 1], y[s.i - 1], x[s.i], y[s.i]); });

  if (band.any(points, odd)) return 0;
  if (near.empty()) return 1;
  if (static_cast<double>(near.size()) * static_cast<double>(points.size()) <= kPlainPairs)
    return band.any(points, near) ? 0 : 1;
  return any_in_cells(band, x, y, points, near, reach) ? 0 : 1;
}

int petitzon(const int& npts, const float* x, const float* y, const float* z, const int& i, const int& j,
             const float& r) {
  (void)npts;
  for (int k = i; k < j; ++k)
    if (std::fabs(z[k - 1] - z[k]) > kSameWord) return 1;
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
  for (int k = i; k <= j; ++k) {
    xmin = std::min(xmin, x[k - 1]);
    xmax = std::max(xmax, x[k - 1]);
    ymin = std::min(ymin, y[k - 1]);
    ymax = std::max(ymax, y[k - 1]);
  }
  const float side = 2.0f * r;
  return xmax - xmin <= side && ymax - ymin <= side ? 0 : 1;
}

int zonproche(const int& n, const float* sx, const float* sy, const float& x, const float& y) {
  for (int k = 0; k < n; ++k)
    if (std::fabs(sx[k] - x) < kNearZone && std::fabs(sy[k] - y) < kNearZone) return 1;
  return 0;
}

}  // namespace kvl::levpocket
