// The ramp of a single contour from the current point, and the stop point
// of a narrow entry pass.
#pragma once

#include "platform/text.h"

namespace kvl::levrough {

inline constexpr int kRampMaxLaps = 1000;

// The ramp into $TMP/first.tmp (created anew) along the contour of points
// 1..npts, down `height` to the level Z, from the contour point S nearest
// the current point (the foot on segment k, k + 1 when it lies within it,
// else point k; later wins ties):
// - (S, level Z + height);
// - walking from point k + 1 to npts - 1, then 1 to k, round and round,
//   each point v reached while the walked length a is below the ramp
//   length R at level Z + (R - a) x tan; then the point Q on the last step
//   where a reaches R, at the level Z;
// - the points v to npts, 1 to v - 1 and Q again, at the level (-99999).
// An angle of 80 or more gives tan 100 and R = 0.01; otherwise tan is that
// of the angle and R = height / (tan + 0.00001). The walk is bounded: after
// 1000 laps, or a lap that adds no length (a contour of zero length, or
// steps below the float step of the walked length), the ramp ends at the
// point reached, with Q there at the level Z.
// A height of 0.02 or less writes nothing (the caller enters the contour
// otherwise); so does a contour without points.
void rampcour(const int& npts, const float* x, const float* y, const float& height, const float& angle,
              const float& cx, const float& cy, const float& zlevel);

// The stop point of the entry pass in the named file: the points with x
// below 99990 are kept; 100 of them, a pass that touches itself (ptdouble)
// or one whose interior point lies 0.2 or more from its edges (ptcont)
// give none (99999, 99999); otherwise the kept point, from the second on,
// farthest from the first (later wins ties).
void ptarret(platform::CFText name, float& sx, float& sy);

}  // namespace kvl::levrough
