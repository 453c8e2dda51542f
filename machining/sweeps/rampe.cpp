/*
 * Turns a closed profile into a cutting path that descends along it to the entry point and then
 * goes round once at the level. rampe checks the index range before touching the arrays, picks the
 * entry vertex, and has build_ramp lay out the ramp in memory from the bottom up, steeper each
 * time it gets too long. Only a finished ramp is written, in reverse, so that cutting starts at
 * the top. ramp_entry_vertex counts vertices from 1, build_ramp from 0.
 */
#include "machining/sweeps/rampe.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/sweeps/work_file.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr std::string_view kRampFile = "first.tmp";
constexpr float kMinAngle = 0.05f;
constexpr float kMaxAngle = 89.0f;
constexpr float kDegree = 0.01745f;  // the factor of the ramp's trigonometry, not pi/180
constexpr float kRebuildFactor = 1.5f;
constexpr float kSegmentBoxGrowth = 0.01f;
constexpr float kFarDistance = 1.0e7f;
constexpr float kAtLevel = -99999.0f;
constexpr const char* kTooLong = "kb > 5000 !";

struct RampPoint {
  float x, y, z;
};

// Builds the ramp from the entry point at the level upwards, walking the
// profile against the direction of travel from the entry vertex (indexes
// from 0). False when it needs more than kRampMaxPoints points.
bool build_ramp(const float* x, const float* y, int first, int last, int direction, int entry,
                float ex, float ey, float ztop, float zlevel, float rise_per_length,
                std::vector<RampPoint>& ramp) {
  ramp.clear();
  ramp.push_back({ex, ey, zlevel});
  const float sign = ztop >= zlevel ? 1.0f : -1.0f;
  float left = std::fabs(ztop - zlevel);
  int v = entry;
  while (static_cast<int>(ramp.size()) < kRampMaxPoints) {
    // This refers into the vector, so it must not be used after a push_back, which may move the
    // points.
    const RampPoint& at = ramp.back();
    float d;
    dist3(at.x, at.y, 0.0f, x[v], y[v], 0.0f, d);
    const float rise = rise_per_length * d;
    if (rise <= left) {
      ramp.push_back({x[v], y[v], at.z + sign * rise});
      left -= rise;
    } else {
      // The top lies on the way to this vertex, at the fraction left / rise.
      float px, py;
      // The argument is the part before the top divided by the part after it: with left 2 and rise
      // 5 it is 2 / 3, not 2 / 5. Here rise exceeds left, so the divisor is above 0.
      ptrapp(at.x, at.y, x[v], y[v], left / (rise - left), px, py);
      ramp.push_back({px, py, ztop});
      return true;
    }
    v -= direction;
    if (v < first) v = last;
    if (v > last) v = first;
  }
  return false;
}

}  // namespace

float ramp_angle(float degrees) {
  // The negated test also sends NaN to the lower bound.
  if (!(degrees > kMinAngle)) return kMinAngle;
  if (degrees >= kMaxAngle) return kMaxAngle;
  return degrees;
}

int ramp_entry_vertex(int direction, const float* x, const float* y, int first, int last, float ex,
                      float ey) {
  int entry = first;
  float best = kFarDistance;
  for (int i = first; i <= last - 1; ++i) {
    const float ax = x[i - 1], ay = y[i - 1], bx = x[i], by = y[i];
    if (!(std::fmin(ax, bx) - kSegmentBoxGrowth <= ex && ex <= std::fmax(ax, bx) + kSegmentBoxGrowth &&
          std::fmin(ay, by) - kSegmentBoxGrowth <= ey && ey <= std::fmax(ay, by) + kSegmentBoxGrowth))
      continue;
    const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
    int on;
    float fx, fy, fz;
    projseg(on, ex, ey, 0.0f, a, b, fx, fy, fz);
    if (on != 1) fx = ax, fy = ay;
    float d;
    dist3(ex, ey, 0.0f, fx, fy, 0.0f, d);
    // Segment i joins vertices i and i + 1; the one chosen lies behind the point as seen in the
    // direction of travel. On equal distances the later segment wins.
    if (d <= best) best = d, entry = direction == 1 ? i : i + 1;
    // Without this stop, a point on the first vertex of a closed profile would tie with the
    // closing segment and take its vertex instead.
    if (ax == ex && ay == ey) break;
  }
  if (direction == 1 && entry == last) entry = first;
  return entry;
}

void rampe(const int& direction, const float& angle, const int& dim, const float* x, const float* y,
           const int& first, const int& last, const float& ex, const float& ey, const float& ztop,
           const float& zlevel) {
  const int dir = direction == -1 ? -1 : 1;
  const int i0 = first, i1 = last;
  if (!(1 <= i0 && i0 <= i1 && i1 <= dim)) sweep_stop("rampe: bad index range");
  const float px = ex, py = ey, top = ztop, level = zlevel;
  const int entry = ramp_entry_vertex(dir, x, y, i0, i1, px, py) - 1;

  std::vector<RampPoint> ramp;
  float a = ramp_angle(angle);
  // The angle grows by half until it is held at 89, so the loop ends: 45 goes to 67.5 and then 89,
  // and even 0.05 gets there in 19 rebuilds.
  while (!build_ramp(x, y, i0 - 1, i1 - 1, dir, entry, px, py, top, level, std::tan(a * kDegree), ramp)) {
    if (a >= kMaxAngle) sweep_stop(kTooLong);
    (void)platform::write_list(platform::kConsoleUnit, kTooLong);
    a = ramp_angle(a * kRebuildFactor);
  }

  // Created after the build, so that a stop on a bad range or an overlong ramp comes before any
  // file exists.
  WorkFile out = create_work_file(kRampFile);
  for (auto it = ramp.rbegin(); it != ramp.rend(); ++it) write_work_record(out, it->x, it->y, it->z);
  const int n = i1 - i0 + 1;
  int v = entry;
  // One record more than there are vertices, to return to the start: 5 points from vertex 2
  // backwards give 2, 1, 5, 4, 3, 2.
  for (int k = 0; k <= n; ++k) {
    write_work_record(out, x[v], y[v], kAtLevel);
    v += dir;
    if (v > i1 - 1) v = i0 - 1;
    if (v < i0 - 1) v = i1 - 1;
  }
  write_work_record(out, px, py, kAtLevel);
  close_work_file(out);
}

}  // namespace kvl::machining
