// The curve tables of the surface library and its switches of shared state.
//
// A table curve lives in one of three tables rather than in the block pool:
// polylines (types 2 and 22, the latter kept as type 1), control points
// (Bezier points of types 1 and 6, power-basis coefficients of types 4 and
// 5) and B-splines (type 9). Each table holds one curve at a time: reading
// a curve overwrites the table of its kind. The library's reader fills
// `curve_tables` and its evaluation reads them; the curve discretiser keeps
// tables of its own of the same layout.
#pragma once

namespace kvl::flatlevel::surface {

inline constexpr int kPolylineMax = 15000;
inline constexpr int kControlMax = 441;
inline constexpr int kBsplineMax = 20000;
// n + d + 1 knots with a degree d below n.
inline constexpr int kKnotMax = 2 * kBsplineMax;

struct PolylineTable {
  float x[kPolylineMax];
  float y[kPolylineMax];
  float z[kPolylineMax];
  int n;
};

struct ControlPointTable {
  double p[kControlMax][3];
  int n;
  float u0, u1;  // the range of a type-5 curve (others run over 0 to 1)
};

struct BsplineTable {
  float x[kBsplineMax];
  float y[kBsplineMax];
  float z[kBsplineMax];
  float w[kBsplineMax];  // weights, all 1.0 unless the curve is rational
  int n;                 // control points
  int degree;
  int rational;          // 1: rational
  float u0, u1;          // parameter range
  int knot_count;        // n + degree + 1
  float knots[kKnotMax]; // never decreasing
};

struct CurveTables {
  PolylineTable polyline;
  ControlPointTable control;
  BsplineTable bspline;
};

// The library's tables.
extern CurveTables curve_tables;

// Switches and values shared by the reader, the evaluation and the
// discretiser.
struct SurfaceSwitches {
  int no_clamp = 0;      // 1: B-spline knot vectors are not clamped
  int plain_curve = 0;   // 1: B-spline ranges and knots are not scaled
  int arc_range = 0;     // 1: the last surface of revolution had an arc as its curve
  float arc_start = 0;   // that arc's start angle
  float range_u0 = 0;    // the current range, left by the arc reader
  float range_u1 = 0;
};
extern SurfaceSwitches surface_switches;

}  // namespace kvl::flatlevel::surface
