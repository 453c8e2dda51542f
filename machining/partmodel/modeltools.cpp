/*
 * Finds the model point nearest to a given point, tests and lifts height profiles, and dumps the
 * offset model as text. The search and the dump walk the bases alike: items 2 to
 * basecmn_cmn.count, skipping those whose first record is 0, then the lists read by lipoints,
 * which advances position until it reaches the item's end. A model must therefore be loaded with
 * libase first; with count 0 neither loop visits an item. The profile adjusters use no model data.
 * The search keeps its lists in static buffers, so two searches must not run at once.
 */
#include "machining/partmodel/modeltools.h"

#include <algorithm>
#include <cmath>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/partmodel/toolheight.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr float kPenUpMark = kListPenUp;
constexpr float kSearchMargin = 10.0f;
constexpr float kFarAway = 999999.0f;
constexpr float kPenUpOut = 99999.0f;
constexpr int kPenUpCode = 9999;
constexpr int kPointCode = -2;
constexpr float kMaxStep = 2.0f;
constexpr float kMaxRise = 5.0f;
constexpr float kEndLift = 0.1f;
constexpr float kInnerLift = 0.2f;

// Testing x alone is enough, because a separator has every coordinate above the mark.
bool pen_up(const float* p) { return p[0] > kPenUpMark; }

struct Vec {
  double x, y, z;
};
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec scale(const Vec& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec at(const float* p) { return {p[0], p[1], p[2]}; }

// Keeps the closest offer. The comparison is strict, so of two equal distances the first offered
// stays, and nothing at kFarAway or beyond is taken.
struct Nearest {
  double distance = kFarAway;
  int record = 0;
  Vec point{};
  void offer(double d, const Vec& p, int entity) {
    if (d < distance) {
      distance = d;
      point = p;
      record = entity;
    }
  }
};

// The nearest point of the segments that meet the search box.
void nearest_on_segments(const float* pts, int n, const Vec& p, const float* search, int entity, Nearest& best) {
  for (int i = 0; i + 1 < n; ++i) {
    const float* a = pts + 3 * i;
    const float* b = a + 3;
    // A pen-up at either end means a and b belong to different loops, so no segment joins them.
    if (pen_up(a) || pen_up(b)) continue;
    if (std::max(a[0], b[0]) < search[0] || std::min(a[0], b[0]) > search[1] || std::max(a[1], b[1]) < search[2] ||
        std::min(a[1], b[1]) > search[3])
      continue;
    const Vec va = at(a), ab = sub(at(b), va);
    const double len2 = dot(ab, ab);
    // The parameter is clamped so that q stays on the segment. With a = (0,0,0), b = (10,0,0) and
    // p = (3,4,0), t is 30 / 100 = 0.3, q is (3,0,0) and the distance 4. Coinciding ends take t =
    // 0, which avoids dividing by zero.
    const double t = len2 > 0 ? std::clamp(dot(sub(p, va), ab) / len2, 0.0, 1.0) : 0.0;
    const Vec q = {va.x + t * ab.x, va.y + t * ab.y, va.z + t * ab.z};
    const Vec d = sub(p, q);
    best.offer(std::sqrt(dot(d, d)), q, entity);
  }
}

// The foot of P on the list's plane, when the plane's section through the
// foot has a chord over it.
void foot_on_plane(const float* pts, int n, const float* header, const Vec& p, int entity, Nearest& best) {
  // The header holds only the normal, so the first real point fixes where the plane lies.
  const float* q = nullptr;
  for (int i = 0; i < n && q == nullptr; ++i)
    if (!pen_up(pts + 3 * i)) q = pts + 3 * i;
  const Vec normal = at(header);
  const double nn = dot(normal, normal);
  if (q == nullptr || !(nn > 0)) return;
  const Vec w = scale(normal, 1.0 / std::sqrt(nn));
  const Vec foot = sub(p, scale(w, dot(sub(p, at(q)), w)));
  // The plane's frame: u and v in the plane, w along the normal.
  const Vec helper = std::fabs(w.z) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0};
  // The helper axis is never nearly parallel to w, so this cross product has a length well above
  // zero to divide by. For w = (0,0,1), u becomes (0,-1,0) and v (1,0,0).
  Vec u = cross(helper, w);
  u = scale(u, 1.0 / std::sqrt(dot(u, u)));
  const Vec v = cross(w, u);
  static float plane[3 * kMaxListPoints];
  for (int i = 0; i < n; ++i) {
    const float* s = pts + 3 * i;
    float* o = plane + 3 * i;
    // Separators are rewritten, not projected: their dot products with u could fall below the
    // pen-up mark and join the loops.
    if (pen_up(s)) {
      o[0] = o[1] = o[2] = kPenUpOut;
      continue;
    }
    const Vec r = at(s);
    o[0] = static_cast<float>(dot(r, u));
    o[1] = static_cast<float>(dot(r, v));
    o[2] = static_cast<float>(dot(r, w));
  }
  static float chords[4 * kMaxChords];
  int count = 0, status = 0;
  const float fu = static_cast<float>(dot(foot, u)), fv = static_cast<float>(dot(foot, v));
  sectbase(plane, n, fu, chords, count, status);
  for (int c = 0; c < count; ++c) {
    // Entries 0 and 2 of a chord bound it along v; a foot exactly on an end counts. One match is
    // enough, since every chord would offer the same foot.
    if (fv >= chords[4 * c] && fv <= chords[4 * c + 2]) {
      const Vec d = sub(p, foot);
      best.offer(std::sqrt(dot(d, d)), foot, entity);
      return;
    }
  }
}

// Heights below -90000 become zdef; true when zdef lies above every height.
bool fill_missing(float zdef, float* pts, int n) {
  // The loop runs on after above turns false, so that every missing height is filled. A filled
  // height equals zdef and thus gives false: zdef 50 with heights 10 and -99999 leaves 10 and 50
  // and returns false.
  bool above = true;
  for (int i = 0; i < n; ++i) {
    float& z = pts[3 * i + 2];
    if (z < kMissingHeight) z = zdef;
    if (!(zdef > z)) above = false;
  }
  return above;
}

// No step between neighbours above 2 and no height more than 5 above the
// higher end.
bool gentle(const float* pts, int n) {
  // Needs n of at least 1; both callers return earlier for n below 2. With ends 10 and 12, a
  // height of 17 passes and 17.5 does not.
  const float top = std::max(pts[2], pts[3 * (n - 1) + 2]);
  for (int i = 0; i < n; ++i) {
    const float z = pts[3 * i + 2];
    if (z - top > kMaxRise) return false;
    if (i > 0 && std::fabs(z - pts[3 * (i - 1) + 2]) > kMaxStep) return false;
  }
  return true;
}

void set_flag(float* pts, int n, int& flag, int swap) {
  flag = 1;
  if (swap != 1) return;
  for (int i = 0; i < n; ++i) std::swap(pts[3 * i], pts[3 * i + 1]);
}

}  // namespace

void procbase(const float& x, const float& y, const float& z, const float& radius, float& distance, int& record,
              float* point) {
  const float r = radius;
  const Vec p = {x, y, z};
  const float search[4] = {x - (r + kSearchMargin), x + (r + kSearchMargin), y - (r + kSearchMargin),
                           y + (r + kSearchMargin)};
  static float pts[3 * kMaxListPoints];
  Nearest best;
  for (int k = 2; k <= basecmn_cmn.count; ++k) {
    int first, end, v10, entity;
    float b[6], a;
    lidim(k, first, end, b[0], b[1], b[2], b[3], b[4], b[5], a, v10, entity);
    // The box is widened by r only, while the segment search reaches kSearchMargin further, so an
    // accepted item may offer points outside its widened box.
    if (first == 0 || !(x >= b[0] - r && x <= b[1] + r && y >= b[2] - r && y <= b[3] + r)) continue;
    int position = first;
    while (position < end) {
      int n = 0;
      float header[3];
      lipoints(pts, kMaxListPoints, n, position, header);
      // After a refused list, position no longer points into the item, so its remaining lists are
      // given up and the search goes on with the next item.
      if (n < 0) break;
      nearest_on_segments(pts, n, p, search, entity, best);
      foot_on_plane(pts, n, header, p, entity, best);
    }
  }
  distance = static_cast<float>(best.distance);
  if (best.distance < kFarAway) {
    record = best.record;
    point[0] = static_cast<float>(best.point.x);
    point[1] = static_cast<float>(best.point.y);
    point[2] = static_cast<float>(best.point.z);
  } else {
    record = 0;
  }
}

// Raising comes before the gentle test, so a dip below the last point cannot fail it. With zdef
// 100, heights 10, 3, 9 become 10, 9, 9, pass, and end as 10.1, 9.2, 9.1. The filling and raising
// remain in points even when flag stays 0.
void hausprof(const float& zdef, float* points, const int& n, int& flag, const int& swap) {
  flag = 0;
  if (n < 2 || !fill_missing(zdef, points, n)) return;
  const float last = points[3 * (n - 1) + 2];
  for (int i = 0; i < n; ++i) points[3 * i + 2] = std::max(points[3 * i + 2], last);
  if (!gentle(points, n)) return;
  for (int i = 0; i < n; ++i) points[3 * i + 2] += (i == 0 || i == n - 1) ? kEndLift : kInnerLift;
  set_flag(points, n, flag, swap);
}

// Here the test sees the dips: 10, 3, 9 fails on its step of 7, while 10, 8.5, 9 passes and
// becomes 10, 9.1, 9. The ends keep their heights.
void hausint(const float& zdef, float* points, const int& n, int& flag, const int& swap) {
  flag = 0;
  if (n < 2 || !fill_missing(zdef, points, n) || !gentle(points, n)) return;
  const float low = std::min(points[2], points[3 * (n - 1) + 2]);
  for (int i = 1; i + 1 < n; ++i) points[3 * i + 2] = std::max(points[3 * i + 2], low) + kEndLift;
  set_flag(points, n, flag, swap);
}

void dumpbase(const int& unit, float* work, const float& rho, const float& flat) {
  platform::OpenOptions options;
  options.status = platform::FileStatus::unknown;
  if (platform::unit_open(unit, "outil900.res", options) != platform::kOk) return;
  platform::write_formatted(unit, "(f10.3,2i10,i6)", 2.0f, 0, 0, 0);
  const float no_rotation[9] = {kNoRotation};
  const float pen[3] = {kPenUpOut, kPenUpOut, kPenUpOut};
  for (int k = 2; k <= basecmn_cmn.count; ++k) {
    int first, end, v10, entity;
    float b[6], a;
    lidim(k, first, end, b[0], b[1], b[2], b[3], b[4], b[5], a, v10, entity);
    if (first == 0) continue;
    platform::write_list(platform::kConsoleUnit, b[0], b[1], b[2], b[3], first, end, entity, k);
    int position = first;
    while (position < end) {
      int n = 0;
      float header[3], normal[3];
      lipoints(work, kMaxListPoints, n, position, header);
      if (n < 0) break;
      for (int i = 0; i < n; ++i) {
        float* p = work + 3 * i;
        // Separators stay unmapped so that pen_up still recognises them in the output loop.
        if (!pen_up(p)) repbase(p[0], p[1], p[2], p[0], p[1], p[2], no_rotation);
      }
      repbasei(header[0], header[1], header[2], normal[0], normal[1], normal[2], no_rotation);
      // Points and normal must both be mapped by now, as the offset combines them. lidim has
      // already multiplied a by the scale factor; rho is added as passed.
      offset_point_list(work, n, normal, a + rho, flat);
      for (int i = 0; i < n; ++i) {
        const float* p = pen_up(work + 3 * i) ? pen : work + 3 * i;
        platform::write_formatted(unit, "(3F10.3,I6)", p[0], p[1], p[2], pen_up(work + 3 * i) ? kPenUpCode : kPointCode);
      }
      platform::write_formatted(unit, "(3F10.3,I6)", kPenUpOut, kPenUpOut, kPenUpOut, kPenUpCode);
    }
  }
  platform::unit_close(unit);
}

}  // namespace kvl::machining
