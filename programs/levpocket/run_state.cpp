/*
 * Holds the run's single state object and turns raw tool parameters into the values the other
 * steps use. derive_values takes its angle from ramp_angle.
 */
#include "programs/levpocket/run_state.h"

#include <algorithm>
#include <cmath>

#include "platform/saturate.h"

namespace kvl::levpocket {

namespace {

constexpr float kVertical = 90.0f;
constexpr float kSmallestAngle = 0.05f;
constexpr float kSteepestRamp = 45.0f;

float p(const float* rdata, int n) { return rdata[n - 1]; }

}  // namespace

RunState& run_state() {
  static RunState* state = new RunState;
  return *state;
}

float ramp_angle(float p42) {
  float a = p42;
  // The negated comparison catches NaN too. The result must be exactly 90, because callers test A
  // for equality.
  if (!(a >= kSmallestAngle)) a = kVertical;
  if (a > kSteepestRamp && a < kVertical) a = kSteepestRamp;
  if (a > kVertical) a = kVertical;
  return a;
}

Values derive_values(const float* rdata) {
  Values v;
  v.tool = platform::saturating_int(p(rdata, 2));
  v.R = p(rdata, 3) + p(rdata, 10);
  v.Rmax = p(rdata, 10) + std::max(p(rdata, 3), p(rdata, 4));
  v.W = std::fabs(p(rdata, 4) - p(rdata, 3));
  v.F = v.Fh = v.Fs = v.W;
  // A tool with parameter 3 of 6 and parameter 4 of 0 gets W = F = 6, Fh = 3 and Fs = 0.2.
  if (p(rdata, 4) == 0.0f) {
    v.Fh = v.W / 2.0f;
    v.Fs = 0.2f;
  }
  v.S = std::max(1.0f, p(rdata, 11));
  v.p18 = p(rdata, 18);
  v.p19 = p(rdata, 19);
  v.C = p(rdata, 20);
  v.p22 = p(rdata, 22);
  v.p27 = p(rdata, 27);
  v.s = p(rdata, 34) == 2.0f ? -1 : 1;
  v.A = ramp_angle(p(rdata, 42));
  v.p46 = p(rdata, 46);
  v.D = p(rdata, 58);
  v.H = p(rdata, 59) > 0.0f ? p(rdata, 59) / 2.0f : v.D / 2.0f;
  return v;
}

}  // namespace kvl::levpocket
