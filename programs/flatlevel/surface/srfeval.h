// Evaluation of the curves and surfaces of the surface library: points of
// pool curves and surfaces (srfblall.h) and of the curve tables
// (curve_tables.h), frame matrices, distances and radius estimates.
//
// Points are three floats passed as pointers to their first coordinate;
// matrices are the 12 words of the typed blocks, mapping p to
// (m1 px + m4 py + m7 pz + m10, m2 px + m5 py + m8 pz + m11,
// m3 px + m6 py + m9 pz + m12). Outputs may not alias inputs unless said.
// Sums of table curves are formed in doubles and stored as floats (a sum
// beyond the float range becomes an infinity, never undefined behaviour).
//
// Every block evaluation first checks the block's type (chktpb). Curves of
// a surface or a composite are pool blocks when their reference is above
// 0 and table curves otherwise (type = -reference for a ruled surface and a
// composite, -word 40 for a surface of revolution). The tables hold one
// curve per kind, the last read: two table curves of one kind in one
// surface or composite evaluate the same curve, and a table curve of the
// polyline kind (type 1 or 2) evaluates the control-point table as a
// Bezier curve, since those types name Bezier curves there.
//
// A composite evaluates component k (end parameter e1, previous end e0)
// at the fraction f = (t - e0)/(e1 - e0) of its own range: an arc at the
// angle w2 + f (w3 - w2), a composite at w2 + f (w3 - w2), a type-5 table
// curve at u0 + f (u1 - u0), a segment and the other table curves at f; a
// component of zero span at its start.
//
// The surface of revolution keeps its last curve point (in the axis frame)
// and its rotation, with the surface they belong to: the force switch (set
// at start, cleared by every evaluation) or another surface recomputes both.
//
// B-spline points: the parameter is brought into the knot vector (lowered
// below the last knot by an epsilon from 1.0e-7 doubling, raised to the
// first), its span found by binary search, and only the degree + 1 basis
// functions that can be non-zero are formed, in the recurrence's order, so
// that the points equal those of the whole Cox-de Boor triangle bit for
// bit. A parameter that is not finite stops the run; the knots and control
// points were checked when the reader stored them. A rational curve whose
// weighted basis sums to 0 gives the unweighted sum.
//
// Unnamed operations, by their plain names: evaluate_current_surface (the
// checked surface evaluation), curve_range, table_range, frame_transform,
// matrix_transform, matrix_product, axis_frames, segment_distance,
// three_point_radius, distance3, distance3_squared, line_distance,
// cross_product, print_matrix, plane_of_points, plane_of_points_upward,
// plane_through_point, circle_in_plane, interpolate_on_segment,
// offset_point, reduce_polyline_by_angle, marker_split, knot_search; and the
// table-curve evaluators bezier_point, power_point, bspline_point.
#pragma once

#include "platform/text.h"
#include "programs/flatlevel/surface/curve_tables.h"

namespace kvl::flatlevel::surface {

// Below this squared length a segment counts as its start point.
inline constexpr float kShortSegment2 = 0.0001f;
// Distance given for a point whose foot falls outside the segment.
inline constexpr float kOutsideSegment = 1000.0f;
// A reference point nearer than this to the axis fixes no angle.
inline constexpr float kOnAxis = 1.0e-6f;
// A composite component ends this far past its end parameter.
inline constexpr float kComponentSlack = 0.0002f;
// The radius of three points that fix no circle.
inline constexpr float kNoRadius = 999999.0f;
inline constexpr float kShortHalfChord = 0.002f;
inline constexpr float kFlatSagitta = 0.0001f;
// Marker coordinates: a coordinate above this is a break.
inline constexpr float kMarkerAbove = 90000.0f;
inline constexpr int kAngleReductionMax = 30000;

// Shared state of the evaluation.
struct SrfevalState {
  int current_surface = 0;  // address for the checked evaluation (0: none)
  int force = 1;            // 1: the next revolution evaluation recomputes all
  int kept_surface = 0;     // the surface whose point and rotation are kept
  float kept_point[3] = {0, 0, 0};
  float rotation[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};
extern SrfevalState srfeval_state;

// Point of a surface (type 13 or 11) at (u, v); the flags say which of u
// and v changed since the last call.
void evsurf(const int& block, const float& u, const float& v, const int& u_changed, const int& v_changed,
            float* point);
// chktpb on the current surface, then evsurf on it.
void evaluate_current_surface(const int& expected, const float& u, const float& v, const int& u_changed,
                              const int& v_changed, float* point);
// Point of a pool curve (types 14, 27, 15).
void evcrb(const int& block, const float& t, float* point);
// Point of a table curve of the library's tables: 4 and 5 power basis, 1,
// 2 and 6 Bezier, 9 B-spline.
void crbxyz(const int& type, const float& t, float* point);
void evccmp(const int& block, const float& t, float* point);
// Words 2 and 3 of a pool curve.
void curve_range(const int& block, float& t0, float& t1);
// u0 and u1 of the control-point table for type 5, else 0 and 1.
void table_range(const int& type, float& t0, float& t1);
// The point mapped in place by a type-40 block / by a 12-word matrix.
void frame_transform(const int& frame, float* point);
void matrix_transform(const float* m, float* point);
// c = b after a: c maps a point as a, then b, would (c may alias a or b).
void matrix_product(const float* a, const float* b, float* c);
// The frames of a surface of revolution from a point a of its axis, the
// unit direction d and a reference point b off the axis: F the foot of b on
// the axis, X = (b - F)/|b - F|, Y = d x X; from_axis has the columns X, Y,
// d and the translation F, to_axis the rows X, Y, d and the translation
// (-X.F, -Y.F, -d.F). False, with nothing written, when |b - F| is below
// kOnAxis.
bool axis_frames(const float* a, const float* d, const float* b, float* to_axis, float* from_axis);
// Rotation by the angle about the line through the centre with the unit
// axis; the axis length must be 1 within 1.0e-6 ("vector non-unitaire").
void crtmax(const float* centre, const float* axis, const float& angle, float* m);

// Table-curve points on a given table.
void bezier_point(const ControlPointTable& table, float t, float* point);
void power_point(const ControlPointTable& table, float t, float* point);
void bspline_point(const BsplineTable& table, float t, float* point);

// Distance of m to the segment a-b: to the perpendicular foot when it lies
// on the segment, kOutsideSegment when it does not, the distance to a when
// the squared length of a-b is kShortSegment2 or less.
float segment_distance(const float* m, const float* a, const float* b);
// Radius of the circle through three points from the half chord and the
// sagitta; kNoRadius when either is too small.
float three_point_radius(const float* p1, const float* p2, const float* p3);
float distance3(const float* a, const float* b);
float distance3_squared(const float* a, const float* b);
// Distance of p to the line through o with the unit direction d.
float line_distance(const float* p, const float* o, const float* d);
void cross_product(const float* a, const float* b, float* c);
// The title and ":", then the four columns of the matrix in (3f10.6).
void print_matrix(platform::CFText title, const float* m);
// Unit normal of (p2 - p1) x (p3 - p1): 1, or -1 when it was turned to
// have z >= 0; 0 when an edge is shorter than 0.02 or the normal vanishes
// (the upward variant also when the normal's z is below 0.0001).
int plane_of_points(const float* p1, const float* p2, const float* p3, float* normal);
int plane_of_points_upward(const float* p1, const float* p2, const float* p3, float* normal);
// The unit direction and -(n.p); false, with zeros, for a null direction.
bool plane_through_point(const float* p, const float* direction, float* normal, float& offset);
// Circle through three points (x, y): its centre and radius; radius
// 9999900 when the first chord is shorter than 0.02 or the second is below
// 0.4 of it, 9999999 when the points are nearly aligned.
float circle_in_plane(const float* p1, const float* p2, const float* p3, float* centre);
// The second coordinate at `value` of the first along the segment; flag 1
// when the value lies between the ends and their span is at least `minimum`.
void interpolate_on_segment(const float* a, const float* b, const float& value, const float& minimum, float& result,
                            int& flag);
// The surface point moved by the offset along the normal of two neighbour
// points (the point-on-surface routine's, whose body is empty); when no
// normal can be built, "Software error offset surface" and the points go
// to standard output and standard error and the point stays.
void offset_point(const int& surface_type, const float& u, const float& v, const float* u_range,
                  const float* v_range, const float& offset, float* point);
// The reader's reduction on arrays of up to 30000 points with markers kept
// as breaks and a break forced where neighbouring segments turn by a cosine
// below 0.9.
void reduce_polyline_by_angle(int& n, float* x, float* y, float* z, const float& tolerance);
// Where the runs between markers start (positions from 0, at most n of
// them); the last slot of each array of `capacity` floats is set to 99999.
void marker_split(const int& n, float* x, float* y, float* z, const int& capacity, int* starts, int& runs);
// The library's B-spline parameter brought into its knots, the knot at the
// start of its span and the next one.
void knot_search(const float& t, float& k0, float& k1);

}  // namespace kvl::flatlevel::surface
