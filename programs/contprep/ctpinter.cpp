#include "programs/contprep/ctpinter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machining/geometry/geometry.h"
#include "programs/contprep/scratch.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::contprep {

namespace {

constexpr float kStartMinimum = 1000000.0f;  // running minimum of a pair's scan
constexpr float kPenUp = workfiles::kBreakValue;
// A pair is skipped when its boxes lie farther apart than 2 d plus this
// margin: 0.001, widened with the size of the numbers so that the rounding
// of a foot and a distance in single precision never brings a skipped pair
// within 2 d.
constexpr double kSkipMargin = 0.001;
constexpr double kSkipRelative = 0.00001;

struct Box {
  float min_x, min_y, max_x, max_y;
};

Box contour_box(const ContourStore& s, int k) {
  Box b{s.x[static_cast<std::size_t>(s.first(k))], s.y[static_cast<std::size_t>(s.first(k))],
        s.x[static_cast<std::size_t>(s.first(k))], s.y[static_cast<std::size_t>(s.first(k))]};
  for (int p = s.first(k); p <= s.last(k); ++p) {
    const float x = s.x[static_cast<std::size_t>(p)], y = s.y[static_cast<std::size_t>(p)];
    b.min_x = std::min(b.min_x, x);
    b.max_x = std::max(b.max_x, x);
    b.min_y = std::min(b.min_y, y);
    b.max_y = std::max(b.max_y, y);
  }
  return b;
}

// True when no distance of the pair's scan can come within 2 d.
bool boxes_apart(const Box& a, const Box& b, float d) {
  const double gx = std::max({0.0, double(b.min_x) - a.max_x, double(a.min_x) - b.max_x});
  const double gy = std::max({0.0, double(b.min_y) - a.max_y, double(a.min_y) - b.max_y});
  const double size = std::max({std::fabs(double(a.min_x)), std::fabs(double(a.max_x)), std::fabs(double(a.min_y)),
                                std::fabs(double(a.max_y)), std::fabs(double(b.min_x)), std::fabs(double(b.max_x)),
                                std::fabs(double(b.min_y)), std::fabs(double(b.max_y))});
  const double limit = 2.0 * double(d) + kSkipMargin + kSkipRelative * (1.0 + size + 2.0 * std::fabs(double(d)));
  return std::sqrt(gx * gx + gy * gy) > limit;
}

// The scan of one pair: every point of j against every segment of i.
void scan_pair(const ContourStore& s, int i, int j, Approach& a) {
  a = Approach{};
  float minimum = kStartMinimum;
  const float zero = 0.0f;
  for (int g = s.first(j); g <= s.last(j); ++g) {
    const float gx = s.x[static_cast<std::size_t>(g)], gy = s.y[static_cast<std::size_t>(g)];
    for (int m = s.first(i); m < s.last(i); ++m) {
      const float from[3] = {s.x[static_cast<std::size_t>(m)], s.y[static_cast<std::size_t>(m)], 0.0f};
      const float to[3] = {s.x[static_cast<std::size_t>(m + 1)], s.y[static_cast<std::size_t>(m + 1)], 0.0f};
      int within = 0;
      float fx = 0.0f, fy = 0.0f, fz = 0.0f;
      machining::projseg(within, gx, gy, zero, from, to, fx, fy, fz);
      float distance = 0.0f;
      if (within == 1)
        machining::dist3(gx, gy, zero, fx, fy, zero, distance);
      else
        machining::dist3(gx, gy, zero, from[0], from[1], zero, distance);
      minimum = std::min(minimum, distance);
      if (distance == minimum) {
        a.found = true;
        a.g = g;
        a.m = m;
        a.foot = within == 1;
        if (a.foot) {
          a.fx = fx;
          a.fy = fy;
        }
      }
    }
  }
  a.distance = minimum;
}

void write_points(ScratchFile& out, const ContourStore& s, int from, int to) {
  const float zero = 0.0f;
  for (int p = from; p <= to; ++p) out.record(s.x[static_cast<std::size_t>(p)], s.y[static_cast<std::size_t>(p)], zero);
}

}  // namespace

bool FootLookup::find(int s, int b, float& fx, float& fy) {
  for (int pass = 0; pass < 2; ++pass) {
    if (!reader_.is_open() || behind(s, b) || pass == 1) {
      if (!reader_.open(workfiles::tmp_path(kFootFile))) return false;
      last_i_ = last_j_ = 0;
    }
    int i = 0, j = 0;
    float x = 0.0f, y = 0.0f;
    while (reader_.next_finite(i, j, x, y) == workfiles::Next::record) {
      last_i_ = i;
      last_j_ = j;
      if (i == s && j == b) {
        fx = x;
        fy = y;
        return true;
      }
    }
  }
  return false;
}

void FootLookup::close() { (void)reader_.close(); }

bool FootLookup::behind(int s, int b) const { return last_i_ > s || (last_i_ == s && last_j_ >= b); }

void ApproachTable::reset(int contours) {
  n_ = contours;
  pairs_.assign(static_cast<std::size_t>(contours) * static_cast<std::size_t>(contours), Approach{});
}

void nearest_approaches(const ContourStore& store, float d, PairScan scan, ApproachTable& table,
                        const std::function<void(int i, int j, float fx, float fy)>& foot) {
  const int n = store.count();
  table.reset(n);
  std::vector<Box> boxes;
  if (scan == PairScan::near_boxes)
    for (int k = 0; k < n; ++k) boxes.push_back(contour_box(store, k));
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      Approach& a = table.at(i, j);
      if (scan == PairScan::near_boxes &&
          boxes_apart(boxes[static_cast<std::size_t>(i)], boxes[static_cast<std::size_t>(j)], d)) {
        a = Approach{};
        continue;
      }
      scan_pair(store, i, j, a);
      if (a.found && a.foot) foot(i + 1, j + 1, a.fx, a.fy);
    }
  }
}

void ctpinter(const ContourStore& store, const float& d, int& merged, PairScan scan) {
  merged = 0;
  const int n = store.count();
  const float zero = 0.0f;
  const float reach = 2.0f * d;

  ApproachTable table;
  {
    ScratchFile feet;
    feet.create(kFootFile);
    nearest_approaches(store, d, scan, table, [&](int i, int j, float fx, float fy) { feet.record(i, j, fx, fy); });
    feet.close();
  }

  ScratchFile out;
  out.create(kPolylineFile);
  FootLookup lookup;
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  for (int s = 0; s < n; ++s) {
    if (used[static_cast<std::size_t>(s)]) continue;
    used[static_cast<std::size_t>(s)] = true;
    out.record(kPenUp, kPenUp, zero);

    int b = s;
    float best = 0.0f;
    for (int c = s + 1; c < n; ++c) {
      const Approach& a = table.at(s, c);
      if (used[static_cast<std::size_t>(c)] || !a.found) continue;
      if (b == s || a.distance <= best) {
        best = a.distance;
        b = c;
      }
    }
    if (b != s && !(best <= reach)) b = s;
    if (b == s) {
      write_points(out, store, store.first(s), store.last(s));
      continue;
    }
    used[static_cast<std::size_t>(b)] = true;

    const Approach& a = table.at(s, b);
    float fx = 0.0f, fy = 0.0f;
    if (a.foot && !lookup.find(s + 1, b + 1, fx, fy))
      workfiles::stop_run(std::string(kFootFile) + ": foot of contours " + std::to_string(s + 1) + " and " +
                          std::to_string(b + 1) + " missing");
    merged = 1;
    write_points(out, store, store.first(s), a.m);
    if (a.foot) out.record(fx, fy, zero);
    write_points(out, store, a.g, store.last(b));
    write_points(out, store, store.first(b), a.g);
    if (a.foot) out.record(fx, fy, zero);
    write_points(out, store, a.foot ? a.m + 1 : a.m, store.last(s));
  }
  out.record(kPenUp, kPenUp, zero);
  out.close();
  lookup.close();
  (void)delete_tmp_file(kFootFile);
}

}  // namespace kvl::contprep
