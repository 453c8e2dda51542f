// Evaluation of the curves and surfaces of the surface library: points of
// pool curves and surfaces and of the curve tables, frame matrices,
// distances and radius estimates.
//
// Points are three floats passed as pointers to their first coordinate;
// matrices are the 12 words of the typed blocks (srfblall.h), mapping p to
// (m1 px + m4 py + m7 pz + m10, m2 px + m5 py + m8 pz + m11,
// m3 px + m6 py + m9 pz + m12).
//
// Unnamed operations, by their plain names: segment_distance, axis_frames.
#pragma once

namespace kvl::flatlevel::surface {

// Below this squared length a segment counts as its start point.
inline constexpr float kShortSegment2 = 0.0001f;
// Distance given for a point whose foot falls outside the segment.
inline constexpr float kOutsideSegment = 1000.0f;
// A reference point nearer than this to the axis fixes no angle.
inline constexpr float kOnAxis = 1.0e-6f;

// Distance of m to the segment a-b: to the perpendicular foot when it lies
// on the segment, kOutsideSegment when it does not, the distance to a when
// the squared length of a-b is kShortSegment2 or less.
float segment_distance(const float* m, const float* a, const float* b);

// The frames of a surface of revolution from a point a of its axis, the
// unit direction d and a reference point b off the axis: F the foot of b on
// the axis, X = (b - F)/|b - F|, Y = d x X; from_axis has the columns X, Y,
// d and the translation F, to_axis the rows X, Y, d and the translation
// (-X.F, -Y.F, -d.F). False, with nothing written, when |b - F| is below
// kOnAxis.
bool axis_frames(const float* a, const float* d, const float* b, float* to_axis, float* from_axis);

}  // namespace kvl::flatlevel::surface
