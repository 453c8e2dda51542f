// The curve discretiser: a curve of a curve file (read on unit 15 into the
// discretiser's own tables) turned into points whose chords keep within
// the chordal tolerance, appended to the output list; calpoc gives the
// points of the current curve.
//
// Pieces: a polyline (type 1 or 2) gives one piece per segment, each as the
// two-point Bezier curve of its ends (put into the control-point table)
// over [0, 1] with 4 trial intervals; a B-spline one piece per knot span
// clipped to its range; the other curves (4 and 5 power basis, 6 Bezier,
// 14 arc) one piece over their range. A piece is sampled with N trial
// intervals (10 at first, kept from piece to piece) until the criterion
// needs no more than N or N passes 94 (N grows to at most 98); then it
// gets M points (at most 500) evenly in its parameter. Pieces of a
// polyline or a B-spline share their joining point and end with one
// marker; every other curve ends with its own (kPieceEnd in x, y and z).
// Pieces shorter than 0.003 (a first polyline or B-spline piece always
// counts) add nothing.
//
// Criterion over trial points P0..PN: the three-point radius r of each
// interior point; the step for r is 20 when r > 90000, otherwise, with r
// kept within 0.3 and 9000 and tau' = tau/4 when r > 50 else tau, capped
// at r: 2 sqrt(r^2 - (r - tau')^2), at least 0.02. M = int(L / step of the
// smallest r with tau itself) + 2, at least 2 and at least the largest
// local need (|Pi - Pi-1| + |Pi+1 - Pi|) / step(ri) / 2 N; L the trial
// length. When L/2 exceeds |P0 PN|, M is 2 and L > 0.01, L becomes 0.01.
//
// The output list grows as needed. Every point that calpoc gives is
// checked to be a number; a curve whose points overflow the floats stops
// the run. Not built: the surface mode (no caller reaches it; a call with
// a surface mode stops) and the echo of the trial points on unit 25.
//
// Unnamed operations, by their plain names: discretise_curve (the
// discretiser), set_curve_scale (the scale setter), point_on_surface and
// uv_transform (the two routines whose bodies are empty).
#pragma once

#include <vector>

#include "programs/flatlevel/surface/curve_tables.h"

namespace kvl::flatlevel::surface {

inline constexpr float kPieceEnd = 100000.0f;        // the marker that ends a piece
inline constexpr float kStartTolerance = 0.005f;     // the chordal tolerance at start
inline constexpr int kFirstTrial = 10;               // trial intervals at first
inline constexpr int kPolylineTrial = 4;             // trial intervals of a polyline piece
inline constexpr int kTrialEnough = 94;              // a trial of more intervals ends the trials
inline constexpr int kTrialMax = 98;
inline constexpr int kPiecePointsMax = 500;
inline constexpr float kShortPiece = 0.003f;

// Shared state of the discretiser.
struct DiscretiserState {
  float scale = 1.0f;                 // calpoc multiplies every point by it
  float tolerance = kStartTolerance;  // chordal tolerance
  int arc = 0;                        // the block of the current arc
  long long evaluations = 0;          // calpoc calls, for measurements
  std::vector<float> x, y, z;         // the output list
};
extern DiscretiserState discretiser_state;
// The discretiser's own curve tables.
extern CurveTables discretiser_tables;

void set_curve_scale(const float& value);
// Point of the current curve at t, multiplied by the scale factor: 9
// B-spline, 4 power basis, 14 the current arc, 1, 2 and 6 Bezier.
void calpoc(const int& type, const float& t, float* point);
// Reads the body of a curve whose header was read and appends its points.
void discretise_curve(const int& n, const int& type, const int& surface_mode, const int& surface_type);
// Empty bodies (after the module's version check): the point is left as it is.
void point_on_surface(const int& surface_type, const float& u, const float& v, float* point);
void uv_transform(float& u, float& v);

}  // namespace kvl::flatlevel::surface
