/*
 * Finds the shortest usable straight way from a plunge point to contour 1 and writes the entry and
 * the lap that follows it. find_ray casts rays around the point, takes each one's nearest crossing
 * with contour 1, and drops those that an island cuts or whose hop over the part model has no
 * landing. entrayon then turns the winning crossing and its segment number into the point order of
 * the lap. Point indices count from 1 throughout, hence the - 1 at each array access.
 */
#include "programs/levpocket/entrayon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/inside.h"
#include "programs/roughing/part_queries.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"

namespace kvl::levpocket {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kSenseTolerance = 0.2f;
constexpr float kHopShare = 0.3f;
constexpr float kHopFine = 0.002f;
// Larger than any real crossing distance, so a miss loses each "less than" comparison without a
// separate flag.
constexpr float kNoCrossing = 1e30f;

// Ray P + t (dx, dy) against segment A-B: t of the crossing (t > 0) or
// kNoCrossing.
float ray_cut(float px, float py, float dx, float dy, float ax, float ay, float bx, float by) {
  const double ex = bx - ax, ey = by - ay;
  // Zero when the ray and the segment are parallel or the segment has no length. Otherwise t runs
  // along the ray and u along the segment: from (0, 0) along (1, 0) against (5, -5)-(5, 5), den is
  // 10, t is 5 and u is 0.5. Both ends of u count, so a ray through a vertex can't slip between
  // two segments.
  const double den = static_cast<double>(dx) * ey - static_cast<double>(dy) * ex;
  if (den == 0.0) return kNoCrossing;
  const double wx = ax - px, wy = ay - py;
  const double t = (wx * ey - wy * ex) / den;
  const double u = (wx * dy - wy * dx) / den;
  if (t <= 0.0 || u < 0.0 || u > 1.0) return kNoCrossing;
  return static_cast<float>(t);
}

// Segments of contour c taken closed: calls f(i, j) for point indices from 1.
template <typename F>
void for_segments(const Store& st, int c, F&& f) {
  const int first = st.first(c), last = st.last(c);
  if (last <= first) return;
  for (int i = first; i < last; ++i) f(i, i + 1);
  const auto a = static_cast<std::size_t>(first - 1), b = static_cast<std::size_t>(last - 1);
  // Closes the contour only when its end points differ; the closing segment is reported as (last,
  // first), so a caller may see i = last.
  if (st.x[a] != st.x[b] || st.y[a] != st.y[b]) f(last, first);
}

int turning_sense(const Store& st) {
  const int first = st.first(1), last = st.last(1);
  float tol = kSenseTolerance;
  int sense = 1;
  machining::senscon(last - first + 1, st.x.data() + first - 1, st.y.data() + first - 1, tol, sense);
  if (levrough::ptdouble(st.npts, st.x.data(), st.y.data(), first, last) == 1) sense = -sense;
  return sense;
}

}  // namespace

bool inside_contour(const Store& st, int c, float px, float py) {
  const int first = st.first(c), last = st.last(c);
  int flag = 0;
  machining::ptdans(0, px, py, flag, last - first + 1, st.x.data() + first - 1, st.y.data() + first - 1);
  return flag == 1;
}

// With least = 2, a length of 100 gives 2, a length of 5 gives 1.5 (the 0.3 share caps it), and a
// length of 2000 gives 4.
float hop_step(float length, float least) { return std::min(kHopShare * length, std::max(kHopFine * length, least)); }

int landing_index(float x1, float y1, float x2, float y2, float step, float z, float& lx, float& ly) {
  std::vector<float> points;
  float e = 0.0f;
  levrough::part_projsegb(x1, y1, x2, y2, e, step, points);
  const int n = static_cast<int>(points.size() / 3);
  // A point above z throws away the landing found so far. With z = -5, heights 2, -8, 2, -8, -8
  // set 1, reset it, then settle on 3. lx and ly are left as they were when the result is -1.
  int found = -1;
  for (int i = 0; i < n; ++i) {
    const float h = points[static_cast<std::size_t>(3 * i + 2)];
    if (h > z) {
      found = -1;
    } else if (found < 0) {
      found = i;
    }
  }
  if (found >= 0) {
    lx = points[static_cast<std::size_t>(3 * found)];
    ly = points[static_cast<std::size_t>(3 * found + 1)];
  }
  return found;
}

bool find_ray(const Store& st, float px, float py, float zlevel, RayEntry& ray) {
  if (st.ncont < 1 || !inside_contour(st, 1, px, py)) return false;
  for (int c = 2; c <= st.ncont; ++c)
    if (inside_contour(st, c, px, py)) return false;
  bool found = false;
  // Gives 73 rays, k = 0 to 72, the last at 6.264 rad.
  for (int k = 0; static_cast<float>(k) * kRayStep < kTwoPi; ++k) {
    const float a = static_cast<float>(k) * kRayStep;
    const float dx = std::cos(a), dy = std::sin(a);
    float best = kNoCrossing;
    int seg = 0;
    for_segments(st, 1, [&](int i, int j) {
      const float t = ray_cut(px, py, dx, dy, st.x[static_cast<std::size_t>(i - 1)], st.y[static_cast<std::size_t>(i - 1)],
                              st.x[static_cast<std::size_t>(j - 1)], st.y[static_cast<std::size_t>(j - 1)]);
      if (t < best) best = t, seg = i;
    });
    // Skips rays that can't win before the island and part-model tests; >= keeps the earlier,
    // smaller angle on a tie.
    if (best == kNoCrossing || (found && best >= ray.length)) continue;
    bool blocked = false;
    for (int c = 2; c <= st.ncont && !blocked; ++c)
      for_segments(st, c, [&](int i, int j) {
        if (ray_cut(px, py, dx, dy, st.x[static_cast<std::size_t>(i - 1)], st.y[static_cast<std::size_t>(i - 1)],
                    st.x[static_cast<std::size_t>(j - 1)], st.y[static_cast<std::size_t>(j - 1)]) < best)
          blocked = true;
      });
    if (blocked) continue;
    const float cx = px + best * dx, cy = py + best * dy;
    float lx = 0.0f, ly = 0.0f;
    if (landing_index(cx, cy, px, py, hop_step(best), zlevel, lx, ly) < 0) continue;
    ray = {cx, cy, seg, best};
    found = true;
  }
  return found;
}

bool entrayon(const Store& st, const float& px, const float& py, const int& sense, const float& zlevel) {
  RayEntry ray;
  if (!find_ray(st, px, py, zlevel, ray)) return false;
  const int way = turning_sense(st) * (sense == 0 ? 1 : sense);
  const int first = st.first(1), last = st.last(1);
  levrough::EntryWriter w;
  const float z = levrough::kAtLevel;
  w.put(ray.cx, ray.cy, z);
  w.put(px, py, z);
  w.put(ray.cx, ray.cy, z);
  const auto put = [&](int i) { w.put(st.x[static_cast<std::size_t>(i - 1)], st.y[static_cast<std::size_t>(i - 1)], z); };
  // With points 1 to 5 and C on segment 2, the rising lap is 3, 4, 5, 1, 2 and the falling one 2,
  // 1, 5, 4, 3. When C lies on the closing segment, one of the two loops is empty.
  if (way == 1) {
    for (int i = ray.segment + 1; i <= last; ++i) put(i);
    for (int i = first; i <= ray.segment; ++i) put(i);
  } else {
    for (int i = ray.segment; i >= first; --i) put(i);
    for (int i = last; i > ray.segment; --i) put(i);
  }
  w.put(ray.cx, ray.cy, z);
  w.close();
  return true;
}

}  // namespace kvl::levpocket
