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

double abs_max(const Box& b) {
  return std::max({std::fabs(double(b.min_x)), std::fabs(double(b.max_x)), std::fabs(double(b.min_y)),
                   std::fabs(double(b.max_y))});
}

// The distance between two boxes (0 when they overlap), exact in double.
double box_gap(const Box& a, const Box& b) {
  const double gx = std::max({0.0, double(b.min_x) - a.max_x, double(a.min_x) - b.max_x});
  const double gy = std::max({0.0, double(b.min_y) - a.max_y, double(a.min_y) - b.max_y});
  return std::sqrt(gx * gx + gy * gy);
}

// How far below an exact distance between points of the two boxes the
// distance that the scan computes in single precision can come.
double rounding_margin(const Box& a, const Box& b) {
  return kSkipMargin + kSkipRelative * (1.0 + std::max(abs_max(a), abs_max(b)));
}

// True when no distance of the pair's scan can come within 2 d.
bool boxes_apart(const Box& a, const Box& b, float d) {
  const double reach = 2.0 * double(d);
  return box_gap(a, b) > reach + kSkipRelative * std::fabs(reach) + rounding_margin(a, b);
}

// The distance of point g to segment (m, m + 1) as the scan takes it, and
// the running minimum's update.
inline void measure(const ContourStore& s, float gx, float gy, int g, int m, float& minimum, Approach& a) {
  const float zero = 0.0f;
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

// The scan of one pair: every point of j against every segment of i.
void scan_pair(const ContourStore& s, int i, int j, Approach& a) {
  a = Approach{};
  float minimum = kStartMinimum;
  for (int g = s.first(j); g <= s.last(j); ++g) {
    const float gx = s.x[static_cast<std::size_t>(g)], gy = s.y[static_cast<std::size_t>(g)];
    for (int m = s.first(i); m < s.last(i); ++m) measure(s, gx, gy, g, m, minimum, a);
  }
  a.distance = minimum;
}

// The segments of a contour in runs of kChunk, each with the box of its
// points.
constexpr int kChunk = 16;
struct Chunks {
  std::vector<Box> boxes;  // run r holds segments first + r kChunk ...
};

Chunks segment_chunks(const ContourStore& s, int k) {
  Chunks c;
  for (int m = s.first(k); m < s.last(k); m += kChunk) {
    const int end = std::min(m + kChunk, s.last(k));  // the last point of the run's last segment
    Box b{s.x[static_cast<std::size_t>(m)], s.y[static_cast<std::size_t>(m)], s.x[static_cast<std::size_t>(m)],
          s.y[static_cast<std::size_t>(m)]};
    for (int p = m + 1; p <= end; ++p) {
      b.min_x = std::min(b.min_x, s.x[static_cast<std::size_t>(p)]);
      b.max_x = std::max(b.max_x, s.x[static_cast<std::size_t>(p)]);
      b.min_y = std::min(b.min_y, s.y[static_cast<std::size_t>(p)]);
      b.max_y = std::max(b.max_y, s.y[static_cast<std::size_t>(p)]);
    }
    c.boxes.push_back(b);
  }
  return c;
}

// The same scan, passing over the runs of segments that lie farther from g
// than the running minimum: each of their distances would exceed it, which
// changes neither the minimum nor the approach, so the result is the plain
// scan's to the bit.
void scan_pair_pruned(const ContourStore& s, int i, int j, const Chunks& chunks, const Box& box_i,
                      const Box& box_j, Approach& a) {
  a = Approach{};
  float minimum = kStartMinimum;
  const double margin = rounding_margin(box_i, box_j);
  for (int g = s.first(j); g <= s.last(j); ++g) {
    const float gx = s.x[static_cast<std::size_t>(g)], gy = s.y[static_cast<std::size_t>(g)];
    const Box point{gx, gy, gx, gy};
    int m = s.first(i);
    for (const Box& run : chunks.boxes) {
      const int end = std::min(m + kChunk, s.last(i));
      if (box_gap(point, run) > double(minimum) * (1.0 + kSkipRelative) + margin) {
        m = end;
        continue;
      }
      for (; m < end; ++m) measure(s, gx, gy, g, m, minimum, a);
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
  std::vector<Chunks> chunks;
  if (scan == PairScan::near_boxes)
    for (int k = 0; k < n; ++k) {
      boxes.push_back(contour_box(store, k));
      chunks.push_back(segment_chunks(store, k));
    }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      Approach& a = table.at(i, j);
      if (scan == PairScan::all) {
        scan_pair(store, i, j, a);
      } else {
        const Box& bi = boxes[static_cast<std::size_t>(i)];
        const Box& bj = boxes[static_cast<std::size_t>(j)];
        if (boxes_apart(bi, bj, d)) {
          a = Approach{};
          continue;
        }
        scan_pair_pruned(store, i, j, chunks[static_cast<std::size_t>(i)], bi, bj, a);
      }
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
