// The values that levrough's run derives once at start-up from the tool
// parameters (parameter n is rdata[n - 1]), the step width of opt02 and the
// tool's safety height.
//
//   tool number       integer part of parameter 2 (saturated)
//   tool radius       p3 + p10, at least 0.2
//   outer radius      max(p3, p4) + p10
//   radius difference |p4 - p3|: the box copy halved when p4 is 0 (box and
//                     stock tests), the small copy not (small-contour tests)
//   clearance         max(p18, 2 p3) + the safety Z (the bare part without it)
//   entry angle       p42; below 0.05 (or not a number) 90; above 45 and
//                     below 90 it becomes 45, above 90 it is 90 (90: plunge)
//   step width        opt02's fourth value, at most 1.9 x outer radius; the
//                     outer radius when not positive
//   mode 205          |p28 - 205| < 0.01: parameter 27 is then 3, the small
//                     size, the box copy of the radius difference and p58
//                     are 0.01, and the level-limit step 9999 instead of p7
//   zone mode         on unless p46 is 2, p27 is not 3, mode 205 holds or
//                     p56 is below 0.2
//   closing count     3 (2 in mode 205): a contour is closed when its ends
//                     agree within 0.01 in x and y and it has at least this
//                     many points after the first
#pragma once

namespace kvl::levrough {

inline constexpr int kParameters = 140;

struct RunValues {
  int tool = 0;
  float tool_radius = 0.0f;
  float outer_radius = 0.0f;
  float box_difference = 0.0f;    // radius difference, first copy
  float small_difference = 0.0f;  // radius difference, second copy
  float margin = 0.0f;            // approach margin, p20
  float clearance_bare = 0.0f;
  float clearance = 0.0f;
  float angle = 90.0f;
  float raise = 0.0f;        // p56: raise of lead-in arcs
  float p58 = 0.0f;
  float small = 0.0f;        // half p59, or half p58 when p59 is not positive
  int traversal = 1;         // 1 forward, 2 reverse, other nearest end first
  float step = 0.0f;
  float display = 1.0f;
  bool mode205 = false;
  int closing_count = 3;
  float limit_step = 0.0f;   // step of the level-limit test of residual candidates
  float p19 = 0.0f;
  float p27 = 0.0f;
  float p46 = 0.0f;
  bool zone_mode = false;
};

// The entry angle from parameter 42.
float entry_angle(float p42);
// The step width from opt02's fourth value and the outer radius.
float step_width(float a4, float outer_radius);
bool is_mode205(float p28);
bool zone_mode_on(float p46, float p27, bool mode205, float p56);

// Every value but the step width, the clearance and the display factor,
// which the run adds when it has read them.
RunValues derive_values(const float* rdata);
// The clearance from the bare clearance and the safety Z.
void add_safety_height(RunValues& v, float safety_z);

}  // namespace kvl::levrough
