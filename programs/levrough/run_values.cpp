/*
 * Turns the raw parameter table into the settings that a run reads. The small functions each hold
 * one rule, and derive_values applies them in a fixed order: plain values first, then what mode
 * 205 replaces, then the zone decision. The safety Z is added afterwards by a separate call.
 */
#include "programs/levrough/run_values.h"

#include <algorithm>
#include <cmath>

#include "platform/saturate.h"

namespace kvl::levrough {

namespace {

constexpr float kVertical = 90.0f;
constexpr float kSmallestAngle = 0.05f;
constexpr float kSteepestRamp = 45.0f;
constexpr float kStepShare = 1.9f;          // step width at most this many outer radii
constexpr float kMinToolRadius = 0.2f;
constexpr float kMode205 = 205.0f;
constexpr float kMode205Tolerance = 0.01f;
constexpr float kMode205Value = 0.01f;      // the sizes mode 205 sets
constexpr float kMode205LimitStep = 9999.0f;
constexpr float kZoneRaise = 0.2f;          // zone mode wants p56 at least this

// There is no bounds check: derive_values reads up to parameter 59, so the table needs at least 59
// floats.
float p(const float* rdata, int n) { return rdata[n - 1]; }

}  // namespace

float entry_angle(float p42) {
  float a = p42;
  if (!(a >= kSmallestAngle)) a = kVertical;  // below 0.05, or not a number
  a = std::max(a, kSmallestAngle);
  // 60 and 89.9 both become 45, while exactly 90 passes through as a plunge.
  if (a > kSteepestRamp && a < kVertical) a = kSteepestRamp;
  if (a > kVertical) a = kVertical;
  return a;
}

float step_width(float a4, float outer_radius) {
  // The negated test also sends a NaN to the outer radius. With an outer radius of 6.3 the cap
  // below is 11.97, so 20 is cut to that and 7.2 stays.
  if (!(a4 > 0.0f)) return outer_radius;
  return std::min(a4, kStepShare * outer_radius);
}

bool is_mode205(float p28) { return std::fabs(p28 - kMode205) < kMode205Tolerance; }

bool zone_mode_on(float p46, float p27, bool mode205, float p56) {
  return !(p46 == 2.0f || p27 != 3.0f || mode205 || p56 < kZoneRaise);
}

RunValues derive_values(const float* rdata) {
  RunValues v;
  v.mode205 = is_mode205(p(rdata, 28));
  v.closing_count = v.mode205 ? 2 : 3;
  v.tool = platform::saturating_int(p(rdata, 2));
  v.tool_radius = std::max(p(rdata, 3) + p(rdata, 10), kMinToolRadius);
  v.outer_radius = std::max(p(rdata, 3), p(rdata, 4)) + p(rdata, 10);
  const float difference = std::fabs(p(rdata, 4) - p(rdata, 3));
  v.box_difference = p(rdata, 4) == 0.0f ? difference / 2.0f : difference;
  v.small_difference = difference;
  v.margin = p(rdata, 20);
  v.clearance_bare = std::max(p(rdata, 18), 2.0f * p(rdata, 3));
  v.clearance = v.clearance_bare;
  v.angle = entry_angle(p(rdata, 42));
  v.raise = p(rdata, 56);
  v.p58 = p(rdata, 58);
  v.small = p(rdata, 59) > 0.0f ? p(rdata, 59) / 2.0f : p(rdata, 58) / 2.0f;
  v.traversal = platform::saturating_int(std::fabs(p(rdata, 34)));
  v.limit_step = p(rdata, 7);
  v.p19 = p(rdata, 19);
  v.p27 = p(rdata, 27);
  v.p46 = p(rdata, 46);
  // These replacements must follow the plain assignments, which would otherwise overwrite them.
  // small_difference keeps its derived value.
  if (v.mode205) {
    v.p27 = 3.0f;
    v.small = kMode205Value;
    v.box_difference = kMode205Value;
    v.p58 = kMode205Value;
    v.limit_step = kMode205LimitStep;
  }
  v.zone_mode = zone_mode_on(v.p46, v.p27, v.mode205, v.raise);
  return v;
}

// Starts from the bare clearance, so a second call replaces the earlier safety Z instead of adding
// to it.
void add_safety_height(RunValues& v, float safety_z) { v.clearance = v.clearance_bare + safety_z; }

}  // namespace kvl::levrough
