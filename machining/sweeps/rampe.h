// Ramp entry along a closed profile: instead of plunging at the entry point
// the tool descends along the profile at a given angle, reaching the level
// at the entry point, then runs once around the profile at the level.
//
// $TMP/first.tmp (created anew; unformatted records x, y, z of 4-byte
// REALs), in cutting order:
// 1. the ramp points from the top z down to the entry point at the level z;
// 2. the profile's vertices from the entry vertex once around in the
//    direction of travel, back to the entry vertex, each with z = -99999
//    (at the level);
// 3. the entry point with z = -99999.
//
// The angle is held within 0.05 to 89 degrees and turned into radians by
// the factor 0.01745. A ramp holds at most 5000 points: a build that needs
// more prints " kb > 5000 !" and builds again at 1.5 times the angle, held
// at 89 degrees; when a build at 89 degrees needs more too (a profile of
// zero length, or a height out of reach), the run stops with
// "kb > 5000 !" (exit code 1).
//
// The z of the ramp runs from the level z to the top z, climbing when the
// top lies above the level and going down otherwise, so that it reaches
// the top z exactly.
#pragma once

namespace kvl::machining {

// direction: 1 travel by increasing index, -1 by decreasing (any other
// value is taken as 1); angle: ramp angle in degrees; dim: dimension of x
// and y; first, last: index range of the profile in them (from 1; outside
// 1..dim, or first > last, stops the run with "rampe: bad index range");
// ex, ey: the requested entry point; ztop: z at the top of the ramp;
// zlevel: z of the level at the entry point.
void rampe(const int& direction, const float& angle, const int& dim, const float* x, const float* y,
           const int& first, const int& last, const float& ex, const float& ey, const float& ztop,
           const float& zlevel);

// ---- Parts of the ramp, also used by tests -------------------------------

inline constexpr int kRampMaxPoints = 5000;

// The angle used for a requested angle, in degrees.
float ramp_angle(float degrees);
// The entry vertex (index from 1) of the point on the profile.
int ramp_entry_vertex(int direction, const float* x, const float* y, int first, int last, float ex,
                      float ey);

}  // namespace kvl::machining
