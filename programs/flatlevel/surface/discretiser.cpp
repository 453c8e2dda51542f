/*
 * Turns one curve at a time into points in discretiser_state. discretise_curve reads the curve's
 * body into the discretiser's tables, splits it into parameter ranges and hands each to
 * Pieces::piece, which samples it through calpoc, lets criterion judge the samples and appends the
 * final points. calpoc works on whatever curve the tables hold, so reading has to come before
 * evaluation. The output list is only added to here; markers separate the curves.
 */
#include "programs/flatlevel/surface/discretiser.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/saturate.h"
#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srfeval.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

DiscretiserState discretiser_state;
CurveTables discretiser_tables;

namespace {

ModuleVersion g_version("@(#) the curve discretiser 4.0");
ModuleVersion g_surface_version("@(#) point on surface 1.0");

constexpr float kStraight = 90000.0f;  // a radius above this is straight
constexpr float kStraightStep = 20.0f;
constexpr float kRadiusMax = 9000.0f;
constexpr float kRadiusMin = 0.3f;
constexpr float kWideRadius = 50.0f;   // above it the step keeps a quarter of the tolerance
constexpr float kStepMin = 0.02f;
constexpr float kLoopLength = 0.01f;

struct Trial {
  float p[kTrialMax + 1][3];
};

// Gives the longest chord that stays within tau of a circle of radius r. With r = 10 and tau =
// 0.005, d is 9.995 and the step is 2 sqrt(0.099975), about 0.63. With r = 100 the quartered
// tolerance 0.00125 gives a step of about 1 where the full one would give 2.
float step_for(float r, float tau, bool quarter) {
  if (r > kStraight) return kStraightStep;
  r = std::clamp(r, kRadiusMin, kRadiusMax);
  float t = quarter && r > kWideRadius ? tau / 4.0f : tau;
  t = std::min(t, r);  // never beyond the radius: no root of a negative number
  const float d = r - t;
  const float step = 2.0f * std::sqrt(r * r - d * d);
  return step < kStepMin ? kStepMin : step;
}

// The criterion over the trial points: the count M and the length L.
void criterion(const Trial& trial, int n, float tau, int& m, float& length) {
  float radii[kTrialMax + 1];
  float smallest = 1.0e30f;
  for (int i = 1; i < n; ++i) {
    radii[i] = three_point_radius(trial.p[i - 1], trial.p[i], trial.p[i + 1]);
    smallest = std::min(smallest, radii[i]);
  }
  length = 0.0f;
  for (int i = 1; i <= n; ++i) length += distance3(trial.p[i], trial.p[i - 1]);
  float need = 0.0f;
  for (int i = 1; i < n; ++i) {
    const float around = distance3(trial.p[i], trial.p[i - 1]) + distance3(trial.p[i + 1], trial.p[i]);
    // The final points are even in the parameter, so the tightest place sets the count for the
    // whole piece. Half of around is the mean interval there; divided by the step it gives the
    // parts one interval needs, and times n the parts of the piece. With around 1, step 0.1 and n
    // = 10 the need is 50.
    need = std::max(need, around / step_for(radii[i], tau, true) / 2.0f * static_cast<float>(n));
  }
  const float h = step_for(smallest, tau, false);
  const int whole = platform::saturating_int(length / h);
  // The test keeps the + 2 from overflowing when the quotient is near INT_MAX. A minimum of 2 also
  // keeps the division by m - 1 in piece valid.
  m = std::max(whole > INT_MAX - 2 ? INT_MAX : whole + 2, 2);
  m = std::max(m, platform::saturating_int(need));
  // The lowered length is still above kShortPiece, so a small curve that folds back on itself
  // keeps its two points.
  if (length / 2.0f > distance3(trial.p[0], trial.p[n]) && m == 2 && length > kLoopLength) length = kLoopLength;
}

void append(float x, float y, float z) {
  DiscretiserState& s = discretiser_state;
  s.x.push_back(x);
  s.y.push_back(y);
  s.z.push_back(z);
}

void append_marker() { append(kPieceEnd, kPieceEnd, kPieceEnd); }

// The pieces of one curve and what they share.
struct Pieces {
  int type;          // calpoc's type
  bool chained;      // polyline or B-spline: pieces share their ends
  int n = kFirstTrial;
  bool first = true;
  bool taken_off = false;
  float taken[3] = {0, 0, 0};

  // Restores the end point that the last chained piece took off. It does nothing when no point is
  // held back, so it may be called after each short piece and once more at the end.
  void put_back() {
    if (!taken_off) return;
    append(taken[0], taken[1], taken[2]);
    taken_off = false;
  }

  void piece(float u0, float u1) {
    // Repeated knots give such empty spans. They return before first is cleared, so the first real
    // span keeps its zero threshold.
    if (u0 == u1) return;
    Trial trial;
    int m = 2;
    float length = 0.0f;
    for (;;) {
      for (int k = 0; k <= n; ++k)
        calpoc(type, u0 + static_cast<float>(k) * (u1 - u0) / static_cast<float>(n), trial.p[k]);
      criterion(trial, n, discretiser_state.tolerance, m, length);
      // Each retry raises n, because m is above it and n is at most 94 here, so the loop ends.
      // From 10 a need of 40 is tried with 40 intervals; a need of 200 is tried with 98, and that
      // trial is the last.
      if (n >= m || n > kTrialEnough) break;
      n = std::min(m, kTrialMax);
    }
    m = std::min(m, kPiecePointsMax);
    const float threshold = chained && first ? 0.0f : kShortPiece;
    first = false;
    if (length >= threshold) {
      float p[3];
      for (int k = 0; k < m; ++k) {
        calpoc(type, u0 + static_cast<float>(k) * (u1 - u0) / static_cast<float>(m - 1), p);
        append(p[0], p[1], p[2]);
      }
      // The next chained piece begins with this same point, so its copy is taken off here and kept
      // aside in case no further piece supplies it.
      if (chained) {
        DiscretiserState& s = discretiser_state;
        taken[0] = s.x.back();
        taken[1] = s.y.back();
        taken[2] = s.z.back();
        s.x.pop_back();
        s.y.pop_back();
        s.z.pop_back();
        taken_off = true;
      } else {
        append_marker();
      }
    } else {
      put_back();
    }
  }
};

void polyline_pieces(int type) {
  const PolylineTable& line = discretiser_tables.polyline;
  ControlPointTable& control = discretiser_tables.control;
  Pieces pieces{type, true};
  // Each segment overwrites the control-point table, because calpoc evaluates the polyline types
  // from there. A polyline of fewer than two points adds just the marker.
  for (int i = 0; i + 1 < line.n; ++i) {
    control.n = 2;
    control.p[0][0] = line.x[i];
    control.p[0][1] = line.y[i];
    control.p[0][2] = line.z[i];
    control.p[1][0] = line.x[i + 1];
    control.p[1][1] = line.y[i + 1];
    control.p[1][2] = line.z[i + 1];
    // The count is set again for every segment, so a finer trial on one does not carry over to the
    // next. A segment 50 long that counts as straight gets int(50 / 20) + 2 = 4 points.
    pieces.n = kPolylineTrial;
    pieces.piece(0.0f, 1.0f);
  }
  pieces.put_back();
  append_marker();
}

void bspline_pieces() {
  const BsplineTable& b = discretiser_tables.bspline;
  Pieces pieces{9, true};
  const int last = b.n + b.degree;  // the walk ends when i + 1 passes it
  for (int i = 1; i + 1 <= last; ++i) {
    float a = b.knots[i - 1], e = b.knots[i];
    // The knots never decrease, so no later span can reach back into the range. With knots 0 0 0
    // 0.5 1 1 1 and the range 0 to 1, five spans are walked and two give pieces, 0 to 0.5 and 0.5
    // to 1.
    if (a > b.u1) break;
    if (e < b.u0) continue;
    a = std::max(a, b.u0);
    e = std::min(e, b.u1);
    pieces.piece(a, e);
  }
  pieces.put_back();
  append_marker();
}

}  // namespace

void set_curve_scale(const float& value) { discretiser_state.scale = value; }

void calpoc(const int& type, const float& t, float* point) {
  ++discretiser_state.evaluations;
  switch (type) {
    case 9: bspline_point(discretiser_tables.bspline, t, point); break;
    case 4: power_point(discretiser_tables.control, t, point); break;
    case 14: evcrb(discretiser_state.arc, t, point); break;
    case 1:
    case 2:
    case 6: bezier_point(discretiser_tables.control, t, point); break;
    default: stop_fatal("calpoc", "type de courbe % inconnu", {type});
  }
  // The check follows the scaling because the product can overflow even when the curve point
  // itself is finite.
  for (int i = 0; i < 3; ++i) {
    point[i] *= discretiser_state.scale;
    if (!std::isfinite(point[i])) stop_fatal("calpoc", "Point of a curve of type % is not a number", {type});
  }
}

void discretise_curve(const int& n, const int& type, const int& surface_mode, const int& surface_type) {
  g_version.check();
  (void)surface_type;
  if (surface_mode != 0) stop_fatal("discretise_curve", "Surface mode % not built", {surface_mode});
  switch (type) {
    case kArc: {
      read_arc(kTableUnit, n, 1, type, discretiser_state.arc);
      Pieces pieces{kArc, false};
      // read_arc must run first: it leaves the range in surface_switches and the arc's block in
      // the state, where calpoc looks it up for each point. libblc therefore comes after the last
      // evaluation.
      pieces.piece(surface_switches.range_u0, surface_switches.range_u1);
      libblc(discretiser_state.arc);
      return;
    }
    case 22:
    case 2: {
      read_polyline(kTableUnit, n, type, discretiser_tables.polyline);
      polyline_pieces(type == 22 ? 1 : 2);
      return;
    }
    case 4:
    case 5:
    case 6: {
      ControlPointTable& control = discretiser_tables.control;
      read_control_points(kTableUnit, n, type, control);
      // Types 4 and 5 are both evaluated as power basis under type 4; what sets type 5 apart is
      // the range stored with its coefficients.
      Pieces pieces{type == 6 ? 6 : 4, false};
      if (type == 5)
        pieces.piece(control.u0, control.u1);
      else
        pieces.piece(0.0f, 1.0f);
      return;
    }
    case 9: {
      read_bspline(kTableUnit, n, 0, true, discretiser_tables.bspline);
      bspline_pieces();
      return;
    }
    default: stop_fatal("discretise_curve", "Type de courbe % inconnu", {type});
  }
}

void point_on_surface(const int& surface_type, const float& u, const float& v, float* point) {
  g_surface_version.check();
  (void)surface_type;
  (void)u;
  (void)v;
  (void)point;
}

void uv_transform(float& u, float& v) {
  (void)u;
  (void)v;
}

}  // namespace kvl::flatlevel::surface
