/*
 * Turns curve and surface blocks of the pool, and the shared curve tables, into points in space,
 * and supplies the matrix, distance, plane and polyline arithmetic around them. A surface request
 * goes from evsurf to the ruled or revolution evaluator, which asks for points of its boundary
 * curves. Those come from evcrb when the reference is above 0 and from crbxyz otherwise, and a
 * composite can lead back into evcrb for its components. Evaluation of surfaces of revolution
 * carries state from call to call in srfeval_state, so the result depends on the change flags, the
 * force switch and the surface used last. Invalid types and parameters that are not numbers end in
 * stop_fatal, while the geometric helpers report degenerate input through flags, zeros or special
 * values.
 */
#include "programs/flatlevel/surface/srfeval.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/list_directed.h"
#include "platform/saturate.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/discretiser.h"
#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

// One instance serves the whole program. Code that alters a surface of revolution, or its table
// curve, while its address stays the same must set force to 1, because the kept point and rotation
// are matched by address and not by content.
SrfevalState srfeval_state;

namespace {

using platform::kConsoleUnit;

ModuleVersion g_version("@(#) srfeval 2.6 evaluation of curves and surfaces");

constexpr double kUnitAxisTolerance = 1.0e-6;  // |axis| must be 1 within this
constexpr float kAxisAlongZ = 1.0e-8f;         // ax^2 + ay^2 at or below: the z axis
constexpr float kFirstEpsilon = 1.0e-7f;       // the parameter is first lowered by this
constexpr float kShortEdge = 0.02f;            // plane and circle helpers
constexpr float kUpward = 0.0001f;
constexpr float kShortChord = 0.02f;
// A ratio and not a length: the second chord is compared with this many times the first.
constexpr float kNeighbourChord = 0.4f;
constexpr float kNearlyAlignedSine = 1.0e-4f;
// This value and the next stand in the place of a radius, so a caller has to test for them before
// using the result as a length. The centre is left unwritten in both cases.
constexpr float kCircleRefused = 9999900.0f;
constexpr float kCircleAligned = 9999999.0f;
constexpr float kOffsetStep = 0.1f;   // neighbours one tenth of the span away
constexpr float kOffsetNear = 0.1f;   // the step is halved while a neighbour is nearer than this
constexpr float kOffsetFloor = 0.01f; // and not nearer than this
constexpr int kOffsetHalvings = 30;
constexpr float kSharpTurn = 0.9f;    // a turn whose cosine is below this is a break
constexpr float kMarkerValue = 99999.0f;

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Only large positive values count, and one coordinate is enough. The 99999 written by
// marker_split lies above the 90000 limit and is therefore recognised here.
bool is_marker(const float* x, const float* y, const float* z, int i) {
  return x[i] > kMarkerAbove || y[i] > kMarkerAbove || z[i] > kMarkerAbove;
}

void pool_words(int h, int from, int count, float* out) {
  for (int k = 0; k < count; ++k) out[k] = block_word(h, from + k, "srfeval");
}

// Word 4 is the radius, words 5 and 6 the centre, word 7 the height, and t is in radians. The arc
// is built parallel to the xy plane and then carried into space by the frame named in word 8; a 0
// there means it already stands in place.
void arc_point(int h, float t, float* p) {
  float w[7];
  pool_words(h, 2, 7, w);  // words 2 to 8
  p[0] = w[2] * std::cos(t) + w[3];
  p[1] = w[2] * std::sin(t) + w[4];
  p[2] = w[5];
  const int frame = platform::saturating_int(w[6]);
  if (frame != 0) frame_transform(referenced_block(h, frame, "evcrb"), p);
}

void segment_point(int h, float t, float* p) {
  float w[6];
  pool_words(h, 4, 6, w);
  for (int i = 0; i < 3; ++i) p[i] = w[i] + (w[3 + i] - w[i]) * t;
}

// A curve of a surface: a pool block above 0, else a table curve.
void surface_curve(int h, int reference, int table_type, float t, float* p) {
  if (reference > 0)
    evcrb(referenced_block(h, reference, "evsurf"), t, p);
  else
    crbxyz(table_type, t, p);
}

// u is a fraction that is stretched onto a separate parameter range for each boundary curve: with
// words 3 and 4 equal to 0 and 2, u = 0.5 evaluates the first curve at 1. v then blends linearly
// from the first curve at 0 to the second at 1.
void ruled_point(int h, float u, float v, float* p) {
  float w[6];
  pool_words(h, 3, 6, w);  // words 3 to 8
  const float t1 = w[0] + (w[1] - w[0]) * u;
  const float t2 = w[2] + (w[3] - w[2]) * u;
  const int r1 = platform::saturating_int(w[4]);
  const int r2 = platform::saturating_int(w[5]);
  float p1[3], p2[3];
  surface_curve(h, r1, -r1, t1, p1);
  surface_curve(h, r2, -r2, t2, p2);
  for (int i = 0; i < 3; ++i) p[i] = (1.0f - v) * p1[i] + v * p2[i];
}

void revolution_point(int h, float u, float v, int u_changed, int v_changed, float* p) {
  SrfevalState& s = srfeval_state;
  // Read once, before either half runs, because both halves must see the same answer. Force and
  // the kept address are updated only after the point is done; clearing them earlier would leave
  // the rotation of the previous surface in use.
  const bool recompute = s.force != 0 || s.kept_surface != h;
  // The kept point is already in the axis frame, so a sweep over v at constant u costs no curve
  // evaluation. A caller that passes 0 although u did change gets the point of the old u.
  if (u_changed != 0 || recompute) {
    float c[3];
    surface_curve(h, block_int(h, 41, "evsurf"), -block_int(h, 40, "evsurf"), u, c);
    float to_axis[12];
    pool_words(h, 16, 12, to_axis);
    matrix_transform(to_axis, c);
    std::copy_n(c, 3, s.kept_point);
  }
  if (v_changed != 0 || recompute) {
    const float cv = std::cos(v), sv = std::sin(v);
    // Only the four words of the turn about the local z axis are written. The rest of the matrix
    // keeps the identity values from the initialisation of the state, so nothing else may store
    // into it.
    s.rotation[0] = cv;
    s.rotation[1] = sv;
    s.rotation[3] = -sv;
    s.rotation[4] = cv;
  }
  std::copy_n(s.kept_point, 3, p);
  matrix_transform(s.rotation, p);
  float from_axis[12];
  pool_words(h, 28, 12, from_axis);
  matrix_transform(from_axis, p);
  s.force = 0;
  s.kept_surface = h;
}

// The parameter brought below the last knot and to at least the first.
float into_knots(const BsplineTable& b, float t, const char* routine) {
  if (!std::isfinite(t)) stop_fatal(routine, "B-spline parameter is not a number");
  const float last = b.knots[b.knot_count - 1];
  // Close to a large knot a small step is lost in float rounding, hence the doubling. With a last
  // knot of 100, steps from 1.0e-7 to 3.2e-6 still round back to 100, and 6.4e-6 is the first that
  // gets below it.
  for (float eps = kFirstEpsilon; !(t < last); eps *= 2.0f) t = last - eps;
  if (t < b.knots[0]) t = b.knots[0];
  return t;
}

// The span s (from 0) with knots[s] <= t < knots[s + 1]; -1 when none.
int find_span(const BsplineTable& b, float t) {
  const float* k = b.knots;
  const int m = b.knot_count;
  // upper_bound finds the first knot above t, so the one before it is the last of any repeated
  // knots and the span has a positive length. For knots 0 0 0 1 2 2 2 and t = 0 it points at index
  // 3, giving s = 2, the span from 0 to 1.
  const int s = static_cast<int>(std::upper_bound(k, k + m, t) - k) - 1;
  if (s < 0 || s > m - 2 || !(k[s] <= t && t < k[s + 1])) return -1;
  return s;
}

// Has to hold before into_knots or find_span is called, since both index the knots without a test
// of the count.
bool has_knots(const BsplineTable& b) { return b.n >= 1 && b.knot_count >= 2 && b.knot_count <= kKnotMax; }

}  // namespace

void evsurf(const int& block, const float& u, const float& v, const int& u_changed, const int& v_changed,
            float* point) {
  g_version.check();
  const int type = btbtyp(block);
  if (type == kRuled)
    ruled_point(block, u, v, point);
  else if (type == kRevolution)
    revolution_point(block, u, v, u_changed, v_changed, point);
  else
    stop_fatal("evsurf", "type % unknown", {type});
}

void evaluate_current_surface(const int& expected, const float& u, const float& v, const int& u_changed,
                              const int& v_changed, float* point) {
  // The type check comes first, so a current surface of another type than the caller expects is
  // not evaluated under the caller's assumptions.
  chktpb(srfeval_state.current_surface, expected);
  evsurf(srfeval_state.current_surface, u, v, u_changed, v_changed, point);
}

void evcrb(const int& block, const float& t, float* point) {
  const int type = btbtyp(block);
  switch (type) {
    case kArc: arc_point(block, t, point); return;
    case kSegment: segment_point(block, t, point); return;
    case kComposite: evccmp(block, t, point); return;
    default: stop_fatal("evcrb", "Unknown curve type : %", {type});
  }
}

// Component ends are read as a rising sequence, and the first end not below t, within the slack,
// selects the component. A t under the first start therefore extrapolates the first component, and
// a t that is not a number matches none and reaches the stop.
void evccmp(const int& block, const float& t, float* point) {
  chktpb(block, kComposite);
  const int n = block_int(block, 4, "evccmp");
  float e0 = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int at = 5 + 3 * k;
    const float e1 = block_word(block, at + 2, "evccmp");
    // With an end at 0.5 and a start at 0, t = 0.5001 still belongs to this component and gives f
    // = 1.0002. Without the slack, rounding in t could push the last point of the curve past all
    // components.
    if (!(e1 + kComponentSlack >= t)) {
      e0 = e1;
      continue;
    }
    // The test avoids a division by zero for a component of no length. With ends 0.25 and 0.75, t
    // = 0.5 gives f = 0.5.
    const float f = e1 != e0 ? (t - e0) / (e1 - e0) : 0.0f;
    const int reference = block_int(block, at, "evccmp");
    if (reference > 0) {
      const int c = referenced_block(block, reference, "evccmp");
      const int type = btbtyp(c);
      float w = f;
      // Arcs and composites are evaluated in their own parameter, held in words 2 and 3, whereas a
      // segment takes the fraction directly. An arc from 1 to 3 radians with f = 0.5 is evaluated
      // at 2.
      if (type == kArc || type == kComposite) {
        float t0, t1;
        curve_range(c, t0, t1);
        w = t0 + f * (t1 - t0);
      }
      evcrb(c, w, point);
    } else {
      const int type = -reference;
      float w = f;
      if (type == 5) {
        float t0, t1;
        table_range(type, t0, t1);
        w = t0 + f * (t1 - t0);
      }
      crbxyz(type, w, point);
    }
    return;
  }
  stop_fatal("evccmp", "Component curve not found,u*100=%", {platform::saturating_int(t * 100.0f)});
}

void crbxyz(const int& type, const float& t, float* point) {
  switch (type) {
    case 4:
    case 5: power_point(curve_tables.control, t, point); return;
    case 1:
    case 2:
    case 6: bezier_point(curve_tables.control, t, point); return;
    case 9: bspline_point(curve_tables.bspline, t, point); return;
    default: stop_fatal("srfeval crbxyz", "unknown type %", {type});
  }
}

void curve_range(const int& block, float& t0, float& t1) {
  t0 = block_word(block, 2, "curve_range");
  t1 = block_word(block, 3, "curve_range");
}

void table_range(const int& type, float& t0, float& t1) {
  if (type == 5) {
    t0 = curve_tables.control.u0;
    t1 = curve_tables.control.u1;
  } else {
    t0 = 0.0f;
    t1 = 1.0f;
  }
}

void frame_transform(const int& frame, float* point) {
  chktpb(frame, kFrame);
  float m[12];
  pool_words(frame, 2, 12, m);
  matrix_transform(m, point);
}

void matrix_transform(const float* m, float* point) {
  // The coordinates are copied first because the result overwrites the input point.
  const float x = point[0], y = point[1], z = point[2];
  point[0] = m[0] * x + m[3] * y + m[6] * z + m[9];
  point[1] = m[1] * x + m[4] * y + m[7] * z + m[10];
  point[2] = m[2] * x + m[5] * y + m[8] * z + m[11];
}

void matrix_product(const float* a, const float* b, float* c) {
  float r[12];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 3; ++row) {
      float v = b[row] * a[3 * col] + b[3 + row] * a[3 * col + 1] + b[6 + row] * a[3 * col + 2];
      // The first three columns are directions and take only the linear part of b; the fourth is a
      // position and also receives the translation of b. If a shifts by (1, 0, 0) and b is a
      // quarter turn about z, the product's translation is (0, 1, 0).
      if (col == 3) v += b[9 + row];
      r[3 * col + row] = v;
    }
  }
  std::copy_n(r, 12, c);
}

// For a at the origin, d = (0, 0, 1) and b = (3, 0, 5), along is -5, the foot f is (0, 0, 5) and
// the radius 3, so X is (1, 0, 0) and Y is (0, 1, 0). The projection relies on d having length 1.
bool axis_frames(const float* a, const float* d, const float* b, float* to_axis, float* from_axis) {
  const float ab[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const float along = dot(d, ab);
  const float f[3] = {a[0] - along * d[0], a[1] - along * d[1], a[2] - along * d[2]};
  const float radius = distance3(b, f);
  // Written as a negated comparison so that a radius that is not a number is rejected as well.
  if (!(radius >= kOnAxis)) return false;
  const float x[3] = {(b[0] - f[0]) / radius, (b[1] - f[1]) / radius, (b[2] - f[2]) / radius};
  float y[3];
  cross_product(d, x, y);
  for (int i = 0; i < 3; ++i) {
    from_axis[i] = x[i];
    from_axis[3 + i] = y[i];
    from_axis[6 + i] = d[i];
    from_axis[9 + i] = f[i];
    // Rows X, Y, d: column i of the transpose holds the i-th coordinates.
    to_axis[3 * i] = x[i];
    to_axis[3 * i + 1] = y[i];
    to_axis[3 * i + 2] = d[i];
  }
  to_axis[9] = -dot(x, f);
  to_axis[10] = -dot(y, f);
  to_axis[11] = -dot(d, f);
  return true;
}

void crtmax(const float* centre, const float* axis, const float& angle, float* m) {
  g_version.check();
  const double ax = axis[0], ay = axis[1], az = axis[2];
  const double length = std::sqrt(ax * ax + ay * ay + az * az);
  if (!(std::fabs(length - 1.0) <= kUnitAxisTolerance)) stop_fatal("crtmax", "vector non-unitaire");
  const float nxy = axis[0] * axis[0] + axis[1] * axis[1];
  if (angle == 0.0f) (void)platform::write_list(kConsoleUnit, "CRTMAX - n=", nxy);
  double r[3][3];
  // For an axis this close to z the tilt is dropped and the turn is taken exactly about z. A
  // downward axis reverses the sense of rotation, hence the change of sign of the angle.
  if (nxy <= kAxisAlongZ) {
    // About z through the centre, turning the way the axis points.
    const double phi = az < 0.0 ? -static_cast<double>(angle) : static_cast<double>(angle);
    const double c = std::cos(phi), s = std::sin(phi);
    const double rz[3][3] = {{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
    std::copy(&rz[0][0], &rz[0][0] + 9, &r[0][0]);
  } else {
    const double u[3] = {ax / length, ay / length, az / length};
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    const double k = 1.0 - c;
    r[0][0] = c + k * u[0] * u[0];
    r[0][1] = k * u[0] * u[1] - s * u[2];
    r[0][2] = k * u[0] * u[2] + s * u[1];
    r[1][0] = k * u[1] * u[0] + s * u[2];
    r[1][1] = c + k * u[1] * u[1];
    r[1][2] = k * u[1] * u[2] - s * u[0];
    r[2][0] = k * u[2] * u[0] - s * u[1];
    r[2][1] = k * u[2] * u[1] + s * u[0];
    r[2][2] = c + k * u[2] * u[2];
  }
  for (int row = 0; row < 3; ++row) {
    double moved = 0.0;
    for (int col = 0; col < 3; ++col) {
      m[3 * col + row] = static_cast<float>(r[row][col]);
      moved += r[row][col] * static_cast<double>(centre[col]);
    }
    // The translation is the centre minus its rotated image, which keeps the centre fixed. For a
    // quarter turn about z through (1, 0, 0) the image is (0, 1, 0) and the translation (1, -1,
    // 0).
    m[9 + row] = static_cast<float>(static_cast<double>(centre[row]) - moved);
  }
}

void power_point(const ControlPointTable& table, float t, float* point) {
  double sum[3] = {0.0, 0.0, 0.0};
  double power = 1.0;  // t^0 is 1, also for a small t
  const double td = t;
  for (int j = 0; j < table.n; ++j) {
    for (int i = 0; i < 3; ++i) sum[i] += table.p[j][i] * power;
    power *= td;
  }
  for (int i = 0; i < 3; ++i) point[i] = static_cast<float>(sum[i]);
}

void bezier_point(const ControlPointTable& table, float t, float* point) {
  const int n = table.n;
  double sum[3] = {0.0, 0.0, 0.0};
  if (n >= 1) {
    const int degree = n - 1;
    const double td = t, sd = 1.0 - td;
    // Powers of (1 - t) from the highest: (1 - t)^(degree - j) for j = 0..degree.
    double rest[kControlMax];
    rest[degree] = 1.0;
    for (int j = degree - 1; j >= 0; --j) rest[j] = rest[j + 1] * sd;
    double binomial = 1.0, power = 1.0;
    for (int j = 0; j <= degree; ++j) {
      const double b = binomial * power * rest[j];
      for (int i = 0; i < 3; ++i) sum[i] += b * table.p[j][i];
      // Steps from one binomial coefficient to the next without factorials: for degree 3 the
      // values run 1, 3, 3, 1. The product is formed before the division, so the quotient comes
      // out whole.
      binomial = binomial * static_cast<double>(degree - j) / static_cast<double>(j + 1);
      power *= td;
    }
  }
  for (int i = 0; i < 3; ++i) point[i] = static_cast<float>(sum[i]);
}

void bspline_point(const BsplineTable& table, float t, float* point) {
  point[0] = point[1] = point[2] = 0.0f;
  if (!has_knots(table)) return;
  const float tc = into_knots(table, t, "srfeval crbxyz");
  const int s = find_span(table, tc);
  if (s < 0) return;  // no span: every basis function is 0
  const int d = table.degree;
  const int m = table.knot_count;
  const int i = s + 1;  // the span's knot number, from 1
  const double td = tc;
  auto knot = [&](int j) { return static_cast<double>(table.knots[j - 1]); };
  // N[r] holds the basis function of number j = i - p + r at degree p; the
  // numbers outside 1 .. m - 1 - p do not exist and count 0.
  static double a[kBsplineMax + 1], b[kBsplineMax + 1];
  double* prev = a;
  double* cur = b;
  prev[0] = 1.0;
  for (int p = 1; p <= d; ++p) {
    for (int r = 0; r <= p; ++r) {
      const int j = i - p + r;
      double v = 0.0;
      if (j >= 1 && j <= m - 1 - p) {
        // prev is still at degree p - 1, where the same r names the function one number higher. So
        // prev[r - 1] belongs to function j and prev[r] to function j + 1. For degree 1, knots 0 0
        // 1 1 and t = 0.25, the row becomes 0.75, 0.25.
        const double lower = r >= 1 ? prev[r - 1] : 0.0;
        const double upper = r <= p - 1 ? prev[r] : 0.0;
        if (lower != 0.0) {
          const double dk = knot(j + p) - knot(j);
          // A zero knot difference comes from repeated knots, and its term counts as 0 instead of
          // being divided.
          if (dk > 0.0) v += (td - knot(j)) / dk * lower;
        }
        if (upper != 0.0) {
          const double dk = knot(j + p + 1) - knot(j + 1);
          if (dk > 0.0) v += (knot(j + p + 1) - td) / dk * upper;
        }
      }
      cur[r] = v;
    }
    std::swap(prev, cur);
  }
  double sum[3] = {0.0, 0.0, 0.0}, weight = 0.0;
  for (int r = 0; r <= d; ++r) {
    const int j = i - d + r;
    const double nj = prev[r];
    if (j < 1 || j > table.n || nj == 0.0) continue;
    // The weights multiply the points whether or not the curve is rational; only the division by
    // their sum depends on that flag.
    const double nw = nj * static_cast<double>(table.w[j - 1]);
    sum[0] += nw * static_cast<double>(table.x[j - 1]);
    sum[1] += nw * static_cast<double>(table.y[j - 1]);
    sum[2] += nw * static_cast<double>(table.z[j - 1]);
    weight += nw;
  }
  if (table.rational == 1 && weight != 0.0)
    for (double& v : sum) v /= weight;
  for (int k = 0; k < 3; ++k) point[k] = static_cast<float>(sum[k]);
}

float segment_distance(const float* m, const float* a, const float* b) {
  const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float length2 = dot(ab, ab);
  if (length2 <= kShortSegment2) return distance3(m, a);
  const float am[3] = {m[0] - a[0], m[1] - a[1], m[2] - a[2]};
  const float t = dot(am, ab) / length2;
  // The value is a signal and no real distance. For a segment from 0 to 10 on the x axis, a point
  // at x = 12 has t = 1.2 and gives 1000 however near it lies.
  if (t < 0.0f || t > 1.0f) return kOutsideSegment;
  const float foot[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return distance3(m, foot);
}

float three_point_radius(const float* p1, const float* p2, const float* p3) {
  const float h = 0.5f * distance3(p1, p3);
  if (h < kShortHalfChord) return kNoRadius;
  const float s = segment_distance(p2, p1, p3);
  if (s < kFlatSagitta) return kNoRadius;
  // Takes s as the height of the arc over the middle of the chord. A half chord of 3 and a height
  // of 1 give (1 + 9) / 2 = 5.
  return (s * s + h * h) / (2.0f * s);
}

float distance3_squared(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

float distance3(const float* a, const float* b) { return std::sqrt(distance3_squared(a, b)); }

float line_distance(const float* p, const float* o, const float* d) {
  const float op[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  float c[3];
  cross_product(op, d, c);
  // The cross product equals the distance only for a d of length 1; a d of length 2 would double
  // the result.
  return std::sqrt(dot(c, c));
}

void cross_product(const float* a, const float* b, float* c) {
  const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  std::copy_n(r, 3, c);
}

void print_matrix(platform::CFText title, const float* m) {
  static const platform::Format kColumn("(3f10.6)");
  (void)platform::write_list(kConsoleUnit, title, ":");
  for (int col = 0; col < 4; ++col)
    (void)platform::write_formatted(kConsoleUnit, kColumn, m[3 * col], m[3 * col + 1], m[3 * col + 2]);
}

int plane_of_points(const float* p1, const float* p2, const float* p3, float* normal) {
  normal[0] = normal[1] = normal[2] = 0.0f;
  if (distance3(p1, p2) < kShortEdge || distance3(p1, p3) < kShortEdge || distance3(p2, p3) < kShortEdge) return 0;
  const float e1[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float e2[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  float n[3];
  cross_product(e1, e2, n);
  const float length = std::sqrt(dot(n, n));
  if (!(length > 0.0f)) return 0;
  int sign = 1;
  for (float& v : n) v /= length;
  // Folds the normal to the upper side and records the turn in the sign. For (0,0,0), (0,1,0),
  // (1,0,0) the product points along -z, so the normal returned is +z and the result -1.
  if (n[2] < 0.0f) {
    for (float& v : n) v = -v;
    sign = -1;
  }
  std::copy_n(n, 3, normal);
  return sign;
}

int plane_of_points_upward(const float* p1, const float* p2, const float* p3, float* normal) {
  const int sign = plane_of_points(p1, p2, p3, normal);
  // The normal already has z at or above 0 here, so this drops planes that are vertical or nearly
  // so.
  if (sign != 0 && normal[2] < kUpward) {
    normal[0] = normal[1] = normal[2] = 0.0f;
    return 0;
  }
  return sign;
}

bool plane_through_point(const float* p, const float* direction, float* normal, float& offset) {
  const float length = std::sqrt(dot(direction, direction));
  if (!(length > 0.0f)) {
    normal[0] = normal[1] = normal[2] = 0.0f;
    offset = 0.0f;
    return false;
  }
  for (int i = 0; i < 3; ++i) normal[i] = direction[i] / length;
  offset = -dot(normal, p);
  return true;
}

float circle_in_plane(const float* p1, const float* p2, const float* p3, float* centre) {
  const float ax = p2[0] - p1[0], ay = p2[1] - p1[1];
  const float bx = p3[0] - p1[0], by = p3[1] - p1[1];
  const float first = std::sqrt(ax * ax + ay * ay);
  const float second = std::hypot(p3[0] - p2[0], p3[1] - p2[1]);
  if (first < kShortChord || second < kNeighbourChord * first) return kCircleRefused;
  const float cross = ax * by - ay * bx;
  const float across = std::sqrt(bx * bx + by * by);
  // The cross product is the product of both lengths and the sine of the angle at p1, so the test
  // measures the angle whatever the size of the triangle. It also keeps the divisor below away
  // from 0.
  if (!(std::fabs(cross) > kNearlyAlignedSine * first * across)) return kCircleAligned;
  const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  // Centre relative to p1, which keeps the squares small when the points lie far from the origin.
  // For (0, 0), (2, 0), (0, 2) the cross product is 4 and the centre (1, 1).
  const float cx = (by * a2 - ay * b2) / (2.0f * cross);
  const float cy = (ax * b2 - bx * a2) / (2.0f * cross);
  centre[0] = p1[0] + cx;
  centre[1] = p1[1] + cy;
  return std::sqrt(cx * cx + cy * cy);
}

void interpolate_on_segment(const float* a, const float* b, const float& value, const float& minimum, float& result,
                            int& flag) {
  flag = 0;
  const float lo = std::min(a[0], b[0]), hi = std::max(a[0], b[0]);
  const float span = hi - lo;
  // The last test protects the division when the caller's minimum is 0 or negative. On this exit
  // result keeps its previous value, so flag has to be looked at first.
  if (!(value >= lo && value <= hi) || !(span >= minimum) || !(span > 0.0f)) return;
  result = a[1] + (value - a[0]) * (b[1] - a[1]) / (b[0] - a[0]);
  flag = 1;
}

void offset_point(const int& surface_type, const float& u, const float& v, const float* u_range,
                  const float* v_range, const float& offset, float* point) {
  float p[3] = {point[0], point[1], point[2]};
  point_on_surface(surface_type, u, v, p);
  // A neighbour point one tenth of the span away, nearer while it is too far.
  auto neighbour = [&](float du, float dv, float* q) {
    for (int k = 0; k <= kOffsetHalvings; ++k) {
      std::copy_n(p, 3, q);
      point_on_surface(surface_type, u + du, v + dv, q);
      const float gap = distance3(q, p);
      if (!(gap < kOffsetNear && gap >= kOffsetFloor)) return;
      du *= 0.5f;
      dv *= 0.5f;
    }
  };
  float pu[3], pv[3];
  neighbour(kOffsetStep * (u_range[1] - u_range[0]), 0.0f, pu);
  neighbour(0.0f, kOffsetStep * (v_range[1] - v_range[0]), pv);
  const float eu[3] = {pu[0] - p[0], pu[1] - p[1], pu[2] - p[2]};
  const float ev[3] = {pv[0] - p[0], pv[1] - p[1], pv[2] - p[2]};
  float n[3];
  // The order u then v fixes the side to which a positive offset moves the point. A range given in
  // falling order reverses its step and with it the normal.
  cross_product(eu, ev, n);
  const float length = std::sqrt(dot(n, n));
  if (!(length > 0.0f) || !std::isfinite(length)) {
    platform::LineBuffer line;
    const platform::OutItem title[] = {platform::out_item("Software error offset surface")};
    platform::list_write(title, line);
    std::string text = std::string(line.view()) + "\n";
    const platform::OutItem points[] = {platform::out_item(std::span<const float>(p, 3)),
                                        platform::out_item(std::span<const float>(pu, 3)),
                                        platform::out_item(std::span<const float>(pv, 3))};
    platform::list_write(points, line);
    text += std::string(line.view()) + "\n";
    platform::console_out(text);
    platform::console_err(text);
    std::copy_n(p, 3, point);
    return;
  }
  for (int i = 0; i < 3; ++i) point[i] = p[i] + offset * n[i] / length;
}

void reduce_polyline_by_angle(int& n, float* x, float* y, float* z, const float& tolerance) {
  if (n > kAngleReductionMax) stop_fatal("reduce_polyline_by_angle", "Count % beyond the table of %", {n, kAngleReductionMax});
  if (n <= 2) return;
  const int count = n;
  std::vector<char> forced(static_cast<std::size_t>(count), 0);
  forced[0] = forced[static_cast<std::size_t>(count - 1)] = 1;
  auto at = [&](int i, float* p) {
    p[0] = x[i];
    p[1] = y[i];
    p[2] = z[i];
  };
  for (int i = 0; i < count; ++i) {
    if (is_marker(x, y, z, i)) {
      // Keeps the marker together with the points on both sides of it, so that the ends of the two
      // pieces survive: a marker at 5 forces 4, 5 and 6. The limits hold this inside the arrays.
      for (int k = std::max(0, i - 1); k <= std::min(count - 1, i + 1); ++k) forced[static_cast<std::size_t>(k)] = 1;
    } else if (i > 0 && i < count - 1) {
      float a[3], b[3], c[3];
      at(i - 1, a);
      at(i, b);
      at(i + 1, c);
      const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float v2[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
      const float l1 = std::sqrt(dot(v1, v1)), l2 = std::sqrt(dot(v2, v2));
      // A cosine of 0.9 is a turn of about 26 degrees. Coincident neighbours have no direction, so
      // the length tests skip them and avoid a division by zero.
      if (l1 > 0.0f && l2 > 0.0f && dot(v1, v2) / (l1 * l2) < kSharpTurn) forced[static_cast<std::size_t>(i)] = 1;
    }
  }
  n = reduce_points(x, y, z, count, tolerance, forced.data());
}

void marker_split(const int& n, float* x, float* y, float* z, const int& capacity, int* starts, int& runs) {
  runs = 0;
  bool in_run = false;
  for (int i = 0; i < n && i < capacity; ++i) {
    const bool marker = is_marker(x, y, z, i);
    // A run starts at the first ordinary point after a marker or at the beginning, so adjacent
    // markers make no empty run. Two points, two markers and a point give starts 0 and 4 and a
    // count of 2. The starts array needs room for (n + 1) / 2 entries, the alternating case.
    if (!marker && !in_run) starts[runs++] = i;
    in_run = !marker;
  }
  // Done after the scan, so a point stored in that last slot still took part in finding the runs
  // before it is overwritten.
  if (capacity >= 1) x[capacity - 1] = y[capacity - 1] = z[capacity - 1] = kMarkerValue;
}

void knot_search(const float& t, float& k0, float& k1) {
  const BsplineTable& b = curve_tables.bspline;
  k0 = k1 = 0.0f;
  if (!has_knots(b)) return;
  // A t at or past the last knot is first lowered, so it yields the last span of positive length:
  // knots 0 0 1 2 2 and t = 2 give 1 and 2. Both results stay 0 when there is no usable span.
  const int s = find_span(b, into_knots(b, t, "knot_search"));
  if (s < 0) return;
  k0 = b.knots[s];
  k1 = b.knots[s + 1];
}

}  // namespace kvl::flatlevel::surface
