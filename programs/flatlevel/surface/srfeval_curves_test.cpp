/*
 * Checks the curve and surface evaluators against points worked out by hand. Most fixture tests
 * write a curve or surface as text, let the srflire readers turn it into pool blocks or fill the
 * shared curve tables, and then evaluate by address or by table type. Tables, switches and
 * evaluator state are global, so the order of reads matters: a later table curve of the same kind
 * replaces the earlier one. Calls expected to stop run through in_child and have their message
 * compared. B-spline points are also compared bit for bit with a plain form of the recurrence, and
 * the remaining tests cover rotations, printing and polyline reduction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srfeval.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/capture.h"

namespace kvl::flatlevel::surface {
namespace {

using test::Bspline;
using test::expect_stop;
using test::in_child;
using test::OpenFile;
using test::P3;
using test::segment;
using test::SurfaceText;

constexpr int kUnit = kTableUnit;

// The evaluators write three consecutive floats through p(), so x, y and z must stay adjacent and
// in this order. The memcmp in the B-spline test also relies on the struct holding just these
// three floats.
struct Pt {
  float x = 0, y = 0, z = 0;
  float* p() { return &x; }
  bool operator==(const Pt&) const = default;
};

void expect_near(const Pt& a, const Pt& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

Pt curve(int block, float t) {
  Pt p;
  evcrb(block, t, p.p());
  return p;
}
// Takes the positive type number, whereas the readers report a table curve as a negative one: a
// curve read as -5 is evaluated here with 5.
Pt table(int type, float t) {
  Pt p;
  crbxyz(type, t, p.p());
  return p;
}
// fu and fv tell evsurf whether u and v are new. With 0 the surface of revolution may reuse what
// it kept from the previous call, so the default of 1 makes a call independent of earlier ones.
Pt surface(int block, float u, float v, int fu = 1, int fv = 1) {
  Pt p;
  evsurf(block, u, v, fu, fv, p.p());
  return p;
}

// Replaces the whole evaluator state before a test, after the base class has done its own set-up.
// Without this, a current surface or a kept point from one test could answer a call in the next.
class Evaluation : public test::FreshSurface {
 protected:
  void SetUp() override {
    FreshSurface::SetUp();
    srfeval_state = SrfevalState{};
  }
  // Reads one curve, header included. A positive result is a block address in the pool, a negative
  // one names the table that now holds the curve.
  static int read_curve_file(const SurfaceText& text) {
    const OpenFile file(text);
    int result = 0;
    licrba(kUnit, result);
    return result;
  }
  // lisrfa takes the type as an argument and reads no header, so the text begins directly with the
  // body of the surface.
  static int read_surface(int type, const SurfaceText& text) {
    const OpenFile file(text);
    int a = 0;
    lisrfa(kUnit, type, 0.0f, a);
    return a;
  }
};

TEST_F(Evaluation, RuledSurfaceEdgesAreItsCurves) {
  const SurfaceText pool1 = segment(0, 1, {0, 0, 0}, {4, 0, 0});
  const SurfaceText pool2 = segment(0, 1, {0, 3, 1}, {4, 3, 1});
  const SurfaceText table1 = test::control_curve(6, {{0, 0, 2}, {4, 0, 2}});
  Bspline line;
  line.points = {{0, 5, 0}, {2, 5, 0}, {4, 5, 0}};
  line.degree = 1;
  line.u0 = 0;
  // A span of 600 is not below 100, so settle_knots leaves the range unscaled and it agrees with
  // the second_end of 600 used in the cases. At u = 0.5 the curve parameter is 300, the middle of
  // the line.
  line.u1 = 600;
  const SurfaceText table2 = test::bspline(line);
  struct Case {
    const char* name;
    const SurfaceText* first;
    const SurfaceText* second;
    double second_end;  // the range used on the second curve is 0 to this
    Pt at_half_first, at_half_second;  // u = 0.5
  };
  const std::vector<Case> cases = {
      {"pool and pool", &pool1, &pool2, 1, {2, 0, 0}, {2, 3, 1}},
      {"pool and table", &pool1, &table2, 600, {2, 0, 0}, {2, 5, 0}},
      {"table and pool", &table1, &pool2, 1, {2, 0, 2}, {2, 3, 1}},
      {"table and table", &table1, &table2, 600, {2, 0, 2}, {2, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceText text;
    // The order is the one read_ruled expects: two integers, the range on the first curve, that
    // curve, the range on the second curve, that curve. The two table curves are of different
    // kinds, so reading the second leaves the first intact.
    text.add({0}).add({0}).add({0, 1}).append(*c.first).add({0, c.second_end}).append(*c.second);
    const int s = read_surface(kRuled, text);
    expect_near(surface(s, 0.5f, 0.0f), c.at_half_first);
    expect_near(surface(s, 0.5f, 1.0f), c.at_half_second);
    // Halfway in v the ruled surface is the mean of the two edge points. For the first case (2, 0,
    // 0) and (2, 3, 1) give (2, 1.5, 0.5).
    const Pt mid = surface(s, 0.5f, 0.5f);
    expect_near(mid, {(c.at_half_first.x + c.at_half_second.x) / 2, (c.at_half_first.y + c.at_half_second.y) / 2,
                      (c.at_half_first.z + c.at_half_second.z) / 2});
    // Releasing the surface has to release the curves it owns too, otherwise the pool would not be
    // empty in the cases with pool curves.
    libblc(s);
    EXPECT_TRUE(pool_is_empty());
  }
}

TEST_F(Evaluation, SurfaceOfRevolutionKeepsItsPointPerSurface) {
  // A segment from (5, 0, 0) to (5, 0, 4) turned about the z axis.
  SurfaceText text;
  text.add({0, 0}).add({0, 0, 0}).add({0, 0, 1}).add({1, 0, 0}).append(segment(0, 1, {5, 0, 0}, {5, 0, 4}));
  const int a = read_surface(kRevolution, text);
  const float quarter = 1.5707964f;
  expect_near(surface(a, 0.5f, quarter), {0, 5, 2});
  // Both flags 0: the kept point, whatever the curve holds now.
  set_block_word(a + 42, 4, 7.0f);
  expect_near(surface(a, 0.0f, 0.0f, 0, 0), {0, 5, 2});
  // A new u is evaluated again, a new v turns it again.
  expect_near(surface(a, 0.0f, 0.0f, 1, 1), {7, 0, 0});
  // Another surface recomputes both, as if forced.
  SurfaceText other;
  other.add({0, 0}).add({10, 0, 0}).add({0, 0, 1}).add({11, 0, 0}).append(segment(0, 1, {12, 0, 0}, {12, 0, 2}));
  const int b = read_surface(kRevolution, other);
  // The axis passes through x = 10 and the segment stands at x = 12, so a quarter turn of radius 2
  // gives (10, 2) at half height 1.
  expect_near(surface(b, 0.5f, quarter, 0, 0), {10, 2, 1});
  // The flags are 0, but the previous call was for another surface, so the curve is evaluated
  // afresh. The middle of the changed segment is (6, 0, 2), which a quarter turn takes to (0, 6,
  // 2).
  expect_near(surface(a, 0.5f, quarter, 0, 0), {0, 6, 2});
}

TEST_F(Evaluation, CheckedSurfaceEvaluationNeedsACurrentSurface) {
  // The fixture has just reset the state, so the current surface is 0 and the type check stops on
  // that address.
  expect_stop(in_child([] {
                Pt p;
                evaluate_current_surface(kRuled, 0.0f, 0.0f, 1, 1, p.p());
              }),
              {"Fatal error in btbtyp : ", "Invalid address: 0"});
  SurfaceText text;
  text.add({0}).add({0}).add({0, 1}).append(segment(0, 1, {0, 0, 0}, {1, 0, 0}));
  text.add({0, 1}).append(segment(0, 1, {0, 1, 0}, {1, 1, 0}));
  srfeval_state.current_surface = read_surface(kRuled, text);
  Pt p;
  evaluate_current_surface(kRuled, 1.0f, 1.0f, 1, 1, p.p());
  expect_near(p, {1, 1, 0});
  // The current surface is still the ruled one, so asking for a revolution fails on the block type
  // before a point is computed.
  expect_stop(in_child([&] { evaluate_current_surface(kRevolution, 0.0f, 0.0f, 1, 1, p.p()); }),
              {"Bloc type 13 <> 11"});
}

TEST_F(Evaluation, CompositesEvaluateEachComponentOverItsOwnRange) {
  SurfaceText text;
  // liccmp stores running ends of 1, 2.5707964, 3.5707964 and again 3.5707964. A table curve
  // always adds 1, whatever its own range, so the third component maps a local 0 to 1 onto u from
  // 2 to 4.
  text.header(4, 1, kComposite)
      .append(segment(0, 1, {0, 0, 0}, {1, 0, 0}))   // composite 0 to 1
      .append(test::arc(0, 1.5707964, 2, {1, 2, 0}))  // 1 to 2.5707964: from (3, 2) to (1, 4)
      .append(test::control_curve(5, {{1, 4, 0}, {0, 1, 0}}, 2, 4))  // 1 more: u from 2 to 4
      .append(segment(0, 0, {9, 9, 9}, {8, 8, 8}));  // zero span
  const int c = read_curve_file(text);
  const float arc_end = 1.0f + 1.5707964f;
  struct Case {
    float t;
    Pt expected;
  };
  const std::vector<Case> cases = {
      {0.0f, {0, 0, 0}},
      {0.5f, {0.5f, 0, 0}},
      {1.0001f, {1.0001f, 0, 0}},  // just past the end: still the segment
      {1.0f + 0.7853982f, {1 + 2 * std::sqrt(0.5f), 2 + 2 * std::sqrt(0.5f), 0}},
      {arc_end + 0.5f, {1, 7, 0}},  // u = 3: (1, 4 + 3)
      {arc_end + 1.0f, {1, 8, 0}},  // and the zero span comes after
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    Pt p;
    evccmp(c, k.t, p.p());
    expect_near(p, k.expected, 2e-5f);
  }
  // The last end is 3.5707964 and the parameter asked for is about 3.5808. That is beyond the
  // small tolerance that still accepted 1.0001 for the first segment, and times 100 it prints as
  // 358.
  expect_stop(in_child([&] {
                Pt p;
                evccmp(c, arc_end + 1.01f, p.p());
              }),
              {"Fatal error in evccmp : ", "Component curve not found,u*100=358"});
}

TEST_F(Evaluation, ZeroSpanComponentIsItsStart) {
  SurfaceText text;
  text.header(2, 1, kComposite).append(segment(0, 0, {5, 5, 5}, {6, 6, 6})).append(segment(0, 1, {0, 0, 0}, {1, 0, 0}));
  const int c = read_curve_file(text);
  Pt p;
  // The first component ends at 0, and 0.0001 is still close enough to belong to it. With a range
  // from 0 to 0 there is no fraction to compute, so the start point is expected rather than a
  // division by zero.
  evccmp(c, 0.0001f, p.p());
  expect_near(p, {5, 5, 5});
  evccmp(c, 0.5f, p.p());
  expect_near(p, {0.5f, 0, 0});
}

TEST_F(Evaluation, TableCurvesOfOneKindShareTheirTable) {
  // Two Bezier curves in one composite: both evaluate the last one read,
  // and a polyline table curve evaluates the control-point table.
  SurfaceText text;
  text.header(3, 1, kComposite)
      .append(test::control_curve(6, {{0, 0, 0}, {1, 0, 0}}))
      .append(test::control_curve(6, {{0, 5, 0}, {1, 5, 0}}))
      .append(test::polyline({{7, 7, 7}, {8, 8, 8}}));
  const int c = read_curve_file(text);
  Pt p;
  // The composite stores only the table type for these components, not their points. The parameter
  // 0.5 selects the first curve, yet the points found are those of the second, with y = 5.
  evccmp(c, 0.5f, p.p());
  expect_near(p, {0.5f, 5, 0});
  evccmp(c, 2.5f, p.p());
  expect_near(p, {0.5f, 5, 0});
}

TEST_F(Evaluation, ArcsMappedByTheirFrame) {
  SurfaceText text;
  text.header(1, 1, kArc).add({0, 3.1415927}).add({2}).add({0, 0, 1});
  text.add({0, -1, 0}).add({1, 0, 0}).add({0, 0, 1}).add({10, 0, 0});  // 90 degrees about z, then x + 10
  const int a = read_curve_file(text);
  // The arc starts at (2, 0, 1), which is radius 2 from the centre (0, 0, 1). The rows turn this
  // into (0, 2, 1), and the translation adds 10 to x.
  expect_near(curve(a, 0.0f), {10, 2, 1});
  float t0, t1;
  curve_range(a, t0, t1);
  EXPECT_EQ(t0, 0.0f);
  EXPECT_EQ(t1, 3.1415927f);
}

// ---- table curves ----

TEST_F(Evaluation, PowerBasisAndBezierCurves) {
  read_curve_file(test::control_curve(5, {{1, 2, 3}, {2, 0, 0}, {0, 1, 0}}, 2, 6));
  expect_near(table(5, 2.0f), {5, 6, 3});  // (1 + 2t, 2 + t^2, 3)
  // Type 4 evaluates the same control-point table, so it needs no read of its own. At 0 just the
  // constant term (1, 2, 3) remains.
  expect_near(table(4, 0.0f), {1, 2, 3});
  float t0, t1;
  table_range(5, t0, t1);
  EXPECT_EQ(t1, 6.0f);
  // Only type 5 reports the range from the file, here up to 6. Type 4 ends at 1 although the table
  // still holds that range.
  table_range(4, t0, t1);
  EXPECT_EQ(t1, 1.0f);
  read_curve_file(test::control_curve(6, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}));
  expect_near(table(6, 0.5f), {1, 1, 0});
  expect_near(table(1, 1.0f), {2, 0, 0});
  read_curve_file(test::control_curve(6, {{3, 4, 5}}));
  expect_near(table(6, 0.3f), {3, 4, 5});  // one point: the point
  expect_stop(in_child([] { table(3, 0.0f); }), {"Fatal error in srfeval crbxyz : ", "unknown type 3"});
}

TEST_F(Evaluation, BsplinesAgainstKnownPoints) {
  // Without this switch settle_knots would clamp the ends, turning the knots into 200, 200, 200,
  // 300, 400, 400, 400, and the uniform basis values below would no longer hold.
  surface_switches.no_clamp = 1;
  Bspline uniform;
  uniform.points = {{0, 0, 0}, {4, 0, 0}, {8, 8, 0}, {12, 0, 0}};
  uniform.degree = 2;
  uniform.u0 = 0;
  uniform.u1 = 600;
  uniform.knots = {0, 100, 200, 300, 400, 500, 600};
  read_curve_file(test::bspline(uniform));
  expect_near(table(9, 250.0f), {4, 1, 0});  // (P1 + 6 P2 + P3) / 8
  expect_near(table(9, 300.0f), {6, 4, 0});  // (P2 + P3) / 2

  surface_switches.no_clamp = 0;
  Bspline quarter;
  quarter.points = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quarter.weights = {1, std::sqrt(0.5), 1};
  quarter.rational = 1;
  quarter.degree = 2;
  quarter.u0 = 0;
  // The span of 1 is below 10, so settle_knots multiplies range and knots by 100. The curve
  // therefore runs from 0 to 100, and its middle is at 50.
  quarter.u1 = 1;  // scaled by 100
  quarter.knots = {0, 0, 0, 1, 1, 1};
  read_curve_file(test::bspline(quarter));
  expect_near(table(9, 50.0f), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
  for (float t : {0.0f, 10.0f, 33.0f, 77.0f, 99.0f}) {
    // With the middle weight cos 45 degrees the rational quadratic lies exactly on the unit
    // circle, so a radius other than 1 would show that the weights were not divided out.
    const Pt p = table(9, t);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0f, 1e-6f) << t;
  }
  // The end parameter gives the end point, not 0; beyond it as well.
  expect_near(table(9, 100.0f), {0, 1, 0});
  expect_near(table(9, 250.0f), {0, 1, 0});
  expect_near(table(9, -5.0f), {1, 0, 0});
  float k0, k1;
  // At the last knot the search must return the span with length, 0 to 100, and not the empty one
  // between the repeated end knots.
  knot_search(100.0f, k0, k1);
  EXPECT_EQ(k0, 0.0f);
  EXPECT_EQ(k1, 100.0f);
  expect_stop(in_child([] { table(9, std::nanf("")); }), {"Fatal error in srfeval crbxyz : ", "not a number"});
}

// The whole Cox-de Boor triangle as the recurrence states it, for every
// basis function of every degree.
Pt literal_bspline(const BsplineTable& b, float t) {
  const int n = b.n, d = b.degree, m = b.knot_count;
  // Knots are counted from 1 here, as in the usual statement of the recurrence, and widened to
  // double before any subtraction.
  auto k = [&](int j) { return static_cast<double>(b.knots[j - 1]); };
  const float last = b.knots[m - 1];
  // Moves an end parameter just below the last knot, since the spans are half open. eps doubles
  // until the float really changes: near 10 the floats lie about 9.5e-7 apart, so 1e-7, 2e-7 and
  // 4e-7 round back to 10 and 8e-7 is the first to move it.
  for (float eps = 1.0e-7f; !(t < last); eps *= 2.0f) t = last - eps;
  if (t < b.knots[0]) t = b.knots[0];
  // Stays 0 if no span has length, as when all knots are equal. Then no basis function is set and
  // the point comes out as (0, 0, 0).
  int span = 0;
  for (int i = 1; i <= m - 1; ++i)
    if (b.knots[i - 1] <= t && t < b.knots[i]) {
      span = i;
      break;
    }
  const double td = t;
  std::vector<double> basis(static_cast<std::size_t>(m + 1), 0.0);
  for (int j = 1; j <= m - 1; ++j) basis[j] = j == span ? 1.0 : 0.0;
  for (int p = 1; p <= d; ++p) {
    std::vector<double> next(static_cast<std::size_t>(m + 1), 0.0);
    for (int j = 1; j <= m - 1 - p; ++j) {
      double v = 0.0;
      // A repeated knot makes the divisor 0, and such a term counts as 0 by convention. The order
      // of the operations matters as well, because the results are compared bit for bit.
      if (basis[j] != 0.0 && k(j + p) - k(j) > 0.0) v += (td - k(j)) / (k(j + p) - k(j)) * basis[j];
      if (basis[j + 1] != 0.0 && k(j + p + 1) - k(j + 1) > 0.0)
        v += (k(j + p + 1) - td) / (k(j + p + 1) - k(j + 1)) * basis[j + 1];
      next[j] = v;
    }
    basis = next;
  }
  double sx = 0, sy = 0, sz = 0, w = 0;
  for (int j = 1; j <= n; ++j) {
    if (basis[j] == 0.0) continue;
    const double nw = basis[j] * static_cast<double>(b.w[j - 1]);
    sx += nw * b.x[j - 1];
    sy += nw * b.y[j - 1];
    sz += nw * b.z[j - 1];
    w += nw;
  }
  if (b.rational == 1 && w != 0.0) {
    sx /= w;
    sy /= w;
    sz /= w;
  }
  return {static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)};
}

TEST_F(Evaluation, BsplinePointsEqualTheWholeTriangleBitForBit) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  std::uniform_real_distribution<float> weight(0.2f, 3.0f);
  static BsplineTable b;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    b.n = 3 + round % 17;
    // Degrees run from 0 to 5 but must stay below n. Round 17 has n = 3 and 17 % 6 = 5, so the
    // degree becomes 2.
    b.degree = round % 6 < b.n ? round % 6 : b.n - 1;
    b.rational = round % 2;
    b.knot_count = b.n + b.degree + 1;
    float knot = 0.0f;
    for (int i = 0; i < b.knot_count; ++i) {
      if (random() % 3 != 0) knot += static_cast<float>(random() % 7) * 0.37f;  // repeats too
      b.knots[i] = knot;
    }
    if (round % 3 == 0) {  // clamped ends
      // The table goes to bspline_point without passing through the reader, so the clamping done
      // by settle_knots is repeated here. Both source knots keep their value, because the degree
      // is below n.
      for (int i = 0; i <= b.degree; ++i) b.knots[i] = b.knots[b.degree];
      for (int i = b.knot_count - b.degree - 1; i < b.knot_count; ++i) b.knots[i] = b.knots[b.knot_count - b.degree - 1];
    }
    for (int i = 0; i < b.n; ++i) {
      b.x[i] = coordinate(random);
      b.y[i] = coordinate(random);
      b.z[i] = coordinate(random);
      b.w[i] = b.rational == 1 ? weight(random) : 1.0f;
    }
    // Reaches 1 beyond both ends, so the handling of parameters outside the knots is compared too.
    const float lo = b.knots[0] - 1.0f, hi = b.knots[b.knot_count - 1] + 1.0f;
    for (int s = 0; s <= 200; ++s) {
      const float t = lo + (hi - lo) * static_cast<float>(s) / 200.0f;
      Pt fast;
      bspline_point(b, t, fast.p());
      const Pt literal = literal_bspline(b, t);
      // Comparing bytes is stricter than ==, since it also tells 0 from -0.
      ASSERT_EQ(std::memcmp(&fast, &literal, sizeof fast), 0) << "t=" << t;
    }
    // The 201 even steps will seldom land on a knot, where the choice between two neighbouring
    // spans is decided.
    for (int i = 0; i < b.knot_count; ++i) {  // the knots themselves
      Pt fast;
      bspline_point(b, b.knots[i], fast.p());
      const Pt literal = literal_bspline(b, b.knots[i]);
      ASSERT_EQ(std::memcmp(&fast, &literal, sizeof fast), 0) << "knot " << i;
    }
  }
}

// ---- frames and helpers ----

TEST(Rotation, AboutAnAxisThroughACentre) {
  float m[12];
  const float centre[3] = {1, 1, 0}, z[3] = {0, 0, 1};
  crtmax(centre, z, 1.5707964f, m);
  float p[3] = {2, 1, 5};
  matrix_transform(m, p);
  EXPECT_NEAR(p[0], 1.0f, 1e-6f);
  EXPECT_NEAR(p[1], 2.0f, 1e-6f);
  EXPECT_EQ(p[2], 5.0f);
  // A float unit axis off z: the centre line stays, distances too.
  const float s = 0.70710677f;
  const float diagonal[3] = {s, s, 0};
  crtmax(centre, diagonal, 0.7f, m);
  // (3, 3, 0) is the centre plus 2 in x and in y, so it lies on the diagonal axis and must not
  // move.
  float on[3] = {3, 3, 0};
  matrix_transform(m, on);
  EXPECT_NEAR(on[0], 3.0f, 1e-5f);
  EXPECT_NEAR(on[1], 3.0f, 1e-5f);
  EXPECT_NEAR(on[2], 0.0f, 1e-5f);
  // This point stands 2 above the centre, off the axis, and a rotation must keep that distance.
  float off[3] = {1, 1, 2};
  matrix_transform(m, off);
  EXPECT_NEAR(std::hypot(off[0] - 1, off[1] - 1, off[2]), 2.0f, 1e-5f);
}

TEST(Rotation, ZeroAngleLineAndNonUnitAxis) {
  const auto r = in_child([] {
    float m[12];
    const float centre[3] = {0, 0, 0}, axis[3] = {0.6f, 0, 0.8f};
    crtmax(centre, axis, 0.0f, m);
    EXPECT_EQ(m[0], 1.0f);
  });
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out, " CRTMAX - n= 0.360000014\n");
  // A length of 1.00001 is already refused, while the rounded diagonal of the previous test
  // passes. The tolerance therefore covers float rounding and little more.
  expect_stop(in_child([] {
                float m[12];
                const float centre[3] = {0, 0, 0}, axis[3] = {0, 0, 1.00001f};
                crtmax(centre, axis, 1.0f, m);
              }),
              {"Fatal error in crtmax : ", "vector non-unitaire"});
}

TEST(Helpers, MatrixPrintAndOffsetPoint) {
  testing::ConsoleCapture console;
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, -2, 3.25f};
  print_matrix(platform::ftext("to axis"), m);
  EXPECT_EQ(console.out_text,
            " to axis :\n"
            "  1.000000  0.000000  0.000000\n"
            "  0.000000  1.000000  0.000000\n"
            "  0.000000  0.000000  1.000000\n"
            "  0.500000 -2.000000  3.250000\n");
  console.out_text.clear();
  // The point-on-surface routine is empty: no normal can be built.
  float point[3] = {1, 2, 3};
  const float range[2] = {0, 1};
  // The point must come back unchanged when no offset can be made, and the message goes to both
  // output streams.
  offset_point(kRuled, 0.5f, 0.5f, range, range, 2.0f, point);
  EXPECT_EQ(point[2], 3.0f);
  EXPECT_EQ(console.out_text.rfind(" Software error offset surface\n", 0), 0u) << console.out_text;
  EXPECT_EQ(console.err_text, console.out_text);
}

TEST(Helpers, ReductionByAngleKeepsMarkersAndTurns) {
  std::vector<float> x, y, z;
  auto add = [&](float a, float b) {
    x.push_back(a);
    y.push_back(b);
    z.push_back(0);
  };
  for (int i = 0; i <= 10; ++i) add(static_cast<float>(i), 0);  // straight: 0 and 10 stay
  for (int i = 1; i <= 5; ++i) add(10, static_cast<float>(i));  // a corner at (10, 0)
  add(99999, 99999);                                               // a break
  for (int i = 0; i <= 4; ++i) add(20 + static_cast<float>(i), 0);
  int n = static_cast<int>(x.size());
  reduce_polyline_by_angle(n, x.data(), y.data(), z.data(), 0.001f);
  std::vector<std::pair<float, float>> kept;
  for (int i = 0; i < n; ++i) kept.emplace_back(x[i], y[i]);
  EXPECT_EQ(kept, (std::vector<std::pair<float, float>>{
                      {0, 0}, {10, 0}, {10, 5}, {99999, 99999}, {20, 0}, {24, 0}}));
  int starts[8], runs = 0;
  // The length passed last is that of the whole arrays, 22 points, not the 6 that were kept. The
  // second run starts at 4, just after the marker at index 3.
  marker_split(n, x.data(), y.data(), z.data(), static_cast<int>(x.size()), starts, runs);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 4);
  // The last slot of the full array held 24 at first and holds a marker after the two calls, so
  // callers must not expect entries beyond n to survive.
  EXPECT_EQ(x.back(), 99999.0f);
}

}  // namespace
}  // namespace kvl::flatlevel::surface
