#include "programs/flatlevel/flatpass/approach.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "machining/geometry/geometry.h"
#include "programs/flatlevel/flatpass/heights.h"

namespace kvl::flatlevel {

namespace {

constexpr float kTie = 0.00001f;
constexpr float kFar = 1.0e7f;
constexpr float kSideStep = 0.01f;       // entrext: 1% of a side, of the line
constexpr float kFirstWidening = 2.0f;   // g of round 1
constexpr float kPartFrom = -9990.0f;    // round 1 takes samples over part only
constexpr float kNoPartSide = -1000000.0f;
constexpr float kLowBelow = 1.0f;        // the low point lies below Z - 1
constexpr float kWalkTop = 0.5f;         // no sample above Z + 0.5 on the way
constexpr float kWalkReach = 0.5f;       // the approach point lies r + 0.5 out
constexpr float kLinkApart = 0.01f;
constexpr float kLinkStep = 0.02f;       // lienpt samples at 2% of a line
constexpr float kLinkBelow = 0.2f;       // a link point lies 0.2 below h
constexpr float kNoPartBelow = -90000.0f;
constexpr float kCircleGrowth = 1.2f;
constexpr float kCircleMore = 3.0f;
constexpr int kCirclePoints = 19;        // 0, 20, ..., 360 degrees
constexpr float kPi = 3.14159265f;

float length(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// The boundary point nearest to P: a perpendicular foot or a vertex.
void nearest_boundary(const PointList& boundary, float px, float py, float& bx, float& by) {
  float best = kFar;
  bx = by = kBreak;
  for (int i = 0; i < boundary.size(); ++i) {
    if (!boundary.is_point(i)) continue;
    const float vx = boundary.px(i), vy = boundary.py(i);
    const float dv = length(px, py, vx, vy);
    if (dv <= best + kTie) best = dv, bx = vx, by = vy;
    if (i + 1 >= boundary.size() || !boundary.is_point(i + 1)) continue;
    const float a[3] = {vx, vy, 0.0f}, b[3] = {boundary.px(i + 1), boundary.py(i + 1), 0.0f};
    int flag = 0;
    float fx = 0.0f, fy = 0.0f, fz = 0.0f;
    machining::projseg(flag, px, py, 0.0f, a, b, fx, fy, fz);
    if (flag != 1) continue;
    const float df = length(px, py, fx, fy);
    if (df <= best + kTie) best = df, bx = fx, by = fy;
  }
}

enum class Round { found, nothing, stopped };  // stopped: a high sample on the way

// The rows of samples one entrext call has asked for, so that each segment
// is asked of the model once a call: round 2 looks at the same box sides as
// round 1 when its widening is the same (r up to 4), and may walk the same
// line.
class CallSamples {
 public:
  const std::vector<Sample>& along(float x1, float y1, float x2, float y2, float step) {
    const std::array<float, 5> key{x1, y1, x2, y2, step};
    for (const Row& row : rows_)
      if (row.key == key) return row.samples;
    rows_.push_back({key, {}});
    projsegb_along(x1, y1, x2, y2, step, rows_.back().samples);
    return rows_.back().samples;
  }

 private:
  struct Row {
    std::array<float, 5> key;
    std::vector<Sample> samples;
  };
  std::deque<Row> rows_;  // a deque: the rows handed out stay in place
};

// One round of entrext.
Round entrext_round(const float* box, float r, float z, float g, bool every_sample, const PointList& boundary,
                    CallSamples& rows, Sample& approach, float& bx, float& by) {
  const float w = r + g;
  const float x0 = box[0] - w, x1 = box[1] + w, y0 = box[2] - w, y1 = box[3] + w;
  const float corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  Sample low{kBreak, kBreak, kFar};
  for (int side = 0; side < 4; ++side) {
    const float* a = corners[side];
    const float* b = corners[side + 1];
    const std::vector<Sample>& samples =
        rows.along(a[0], a[1], b[0], b[1], kSideStep * length(a[0], a[1], b[0], b[1]));
    bool any = false;
    for (const Sample& s : samples) {
      if (!every_sample && !(s.z >= kPartFrom)) continue;
      any = true;
      if (s.z < low.z) low = s;
    }
    if (!any && !samples.empty() && kNoPartSide < low.z) low = {samples.front().x, samples.front().y, kNoPartSide};
  }
  if (!(low.z < z - kLowBelow)) return Round::nothing;

  nearest_boundary(boundary, low.x, low.y, bx, by);
  if (is_break(bx)) return Round::nothing;
  const std::vector<Sample>& samples = rows.along(bx, by, low.x, low.y, kSideStep * length(bx, by, low.x, low.y));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    if (length(bx, by, s.x, s.y) > r + kWalkReach) {
      if (i == 0) return Round::nothing;
      approach = samples[i - 1];
      return Round::found;
    }
    if (s.z > z + kWalkTop) return Round::stopped;
  }
  return Round::nothing;
}

}  // namespace

void perproche(const PointList& boundary, const std::vector<PlungePoint>& plunges, int& index, float& bx,
               float& by, float& distance) {
  index = -1;
  bx = by = kBreak;
  distance = kFar;
  for (std::size_t p = 0; p < plunges.size(); ++p) {
    const float px = plunges[p].x, py = plunges[p].y;
    for (int i = 0; i + 1 < boundary.size(); ++i) {
      if (!boundary.is_point(i) || !boundary.is_point(i + 1)) continue;
      const float a[3] = {boundary.px(i), boundary.py(i), 0.0f};
      const float b[3] = {boundary.px(i + 1), boundary.py(i + 1), 0.0f};
      int flag = 0;
      float fx = 0.0f, fy = 0.0f, fz = 0.0f;
      machining::projseg(flag, px, py, 0.0f, a, b, fx, fy, fz);
      if (flag != 1) fx = a[0], fy = a[1];
      const float d = length(px, py, fx, fy);
      if (d <= distance + kTie) index = static_cast<int>(p), bx = fx, by = fy, distance = d;
    }
  }
}

void entrext(const float* box, float r, float z, const PointList& boundary, float& ax, float& ay, float& bx,
             float& by) {
  ax = ay = bx = by = kBreak;
  CallSamples rows;
  for (int round = 1; round <= 2; ++round) {
    const float g = round == 1 ? kFirstWidening : std::max(kFirstWidening, 0.5f * r);
    float fx = kBreak, fy = kBreak;
    Sample a;
    const Round found = entrext_round(box, r, z, g, round == 2, boundary, rows, a, fx, fy);
    if (found == Round::stopped) return;
    if (found == Round::nothing || a.z > z) continue;
    ax = a.x, ay = a.y, bx = fx, by = fy;
    return;
  }
}

void lienpt(float x1, float y1, float x2, float y2, float h, float r, float& lx, float& ly) {
  lx = ly = kBreak;
  if (std::fabs(x2 - x1) <= kLinkApart && std::fabs(y2 - y1) <= kLinkApart) return;
  const float low = h - kLinkBelow;
  std::vector<Sample> samples;
  // The candidate's own height when it qualifies, else kBlockedHeight.
  auto qualify = [&](float cx, float cy) {
    projsegb_along(cx, cy, x1, y1, kLinkStep * length(cx, cy, x1, y1), samples);
    if (samples.empty()) return kBlockedHeight;
    const float own = samples.front().z;
    if (!(own < low || own <= kNoPartBelow)) return kBlockedHeight;
    if (zhaut(samples) > h) return kBlockedHeight;
    return own;
  };
  float xa, ya, xb, yb;
  machining::decal2(1, x1, y1, x2, y2, r, xa, ya, xb, yb);
  if (!is_break(xa) && qualify(xa, ya) < kBlockedHeight) {
    lx = xa, ly = ya;
    return;
  }
  const float radius = std::min(kCircleGrowth * r, r + kCircleMore);
  float best = kBlockedHeight;
  for (int k = 0; k < kCirclePoints; ++k) {
    const float ang = static_cast<float>(20 * k) * kPi / 180.0f;
    const float cx = x1 + radius * std::cos(ang), cy = y1 + radius * std::sin(ang);
    const float own = qualify(cx, cy);
    if (own < best) best = own, lx = cx, ly = cy;
  }
}

}  // namespace kvl::flatlevel
