/*
 * Feeds small surface files to the reader and checks the pool blocks, curve tables and messages
 * that result. A test builds its text in memory, opens it on unit 15 and calls an entry point; the
 * outcome is then read from globals: block words through the returned address, table curves in
 * curve_tables, and ranges in surface_switches. A table is overwritten by the next curve of its
 * kind, so its checks come before another such read. Tests that build surfaces or composites
 * release the top block and expect an empty pool, which shows that owned curves go with it. Inputs
 * that stop the run are read in a child process.
 */
#include "programs/flatlevel/surface/srflire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/trace_job.h"

namespace kvl::flatlevel::surface {
namespace {

using test::arc;
using test::Bspline;
using test::expect_stop;
using test::in_child;
using test::OpenFile;
using test::P3;
using test::segment;
using test::SurfaceText;

// li15 takes no unit argument and reads unit 15, so the tests must open their files on that same
// unit.
constexpr int kUnit = kTableUnit;

class Reader : public test::FreshSurface {
 protected:
  // The result is a pool address for types 14, 15 and 27 and a negative type for a table curve.
  // The file object ends with this call, but the block or table it filled stays for the checks
  // that follow.
  static int read_one(const SurfaceText& text) {
    const OpenFile file(text);
    int result = 0;
    licrba(kUnit, result);
    return result;
  }
  // Word numbers count from 1 and both ends are included; word 1 is the block's type.
  static std::vector<float> words(int h, int from, int to) {
    std::vector<float> v;
    for (int k = from; k <= to; ++k) v.push_back(block_word(h, k));
    return v;
  }
};

TEST_F(Reader, CompositeOfTwoSegmentsAndATableCurve) {
  SurfaceText text;
  text.header(3, 1, kComposite)
      .append(segment(0, 1, {0, 0, 0}, {1, 0, 0}))
      .append(segment(0, 2, {1, 0, 0}, {1, 2, 0}))
      .append(test::polyline({{1, 2, 0}, {1, 3, 0}}));
  const int c = read_one(text);
  ASSERT_EQ(btbtyp(c), kComposite);
  // Each address lies one past the length of the block before it: 13 + 1 = 14, then 9 + 1 = 10
  // more gives 24.
  const int first = c + 14, second = c + 24;  // the composite's 13 words, then 9 and 9
  EXPECT_EQ(btbtyp(first), kSegment);
  EXPECT_EQ(btbtyp(second), kSegment);
  // Words 2 and 3 are the total range, word 4 the count, then three words per component: relative
  // address, type and range end so far. The segments have lengths 1 and 2 and the polyline adds 1,
  // so the ends run 1, 3, 4. The table curve has no block, so -1 stands in place of an address.
  EXPECT_EQ(words(c, 2, 13), (std::vector<float>{0, 4, 3, 14, 27, 1, 24, 27, 3, -1, 1, 4}));
  EXPECT_EQ(words(second, 2, 9), (std::vector<float>{0, 2, 1, 0, 0, 1, 2, 0}));
  libblc(c);
  EXPECT_TRUE(pool_is_empty());
}

TEST_F(Reader, ArcAndItsFrame) {
  SurfaceText text;
  text.header(1, 1, kArc).add({0.5, 2}).add({3}).add({1, 2, 3});
  text.add({1, 2, 3}).add({4, 5, 6}).add({7, 8, 9}).add({10, 11, 12});
  const int a = read_one(text);
  // Word 8 is the frame's address relative to the arc: 8 words plus one gives 9.
  EXPECT_EQ(words(a, 1, 8), (std::vector<float>{14, 0.5f, 2, 3, 1, 2, 3, 9}));
  const int frame = a + 9;
  EXPECT_EQ(btbtyp(frame), kFrame);
  // Rows of the rotation fill the matrix column by column.
  EXPECT_EQ(words(frame, 2, 13), (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12}));
  EXPECT_EQ(surface_switches.range_u0, 0.5f);
  EXPECT_EQ(surface_switches.range_u1, 2.0f);
}

TEST_F(Reader, RuledSurfaceOverAPoolCurveAndATableCurve) {
  SurfaceText text;
  text.add({3}).add({4}).add({0, 1}).append(segment(0, 1, {0, 0, 0}, {1, 0, 0}));
  text.add({0.5, 1}).append(test::control_curve(6, {{0, 1, 0}, {1, 1, 0}}));
  const OpenFile file(text);
  int a = 0;
  lisrfa(kUnit, kRuled, 7.5f, a);
  // The two integers come first in the file but land in words 9 and 10. Word 7 is curve 1 as a
  // relative address (10 + 1 = 11); word 8 is -6 because curve 2 has no block and lives in the
  // control-point table.
  EXPECT_EQ(words(a, 1, 10), (std::vector<float>{13, 7.5f, 0, 1, 0.5f, 1, 11, -6, 3, 4}));
  EXPECT_EQ(curve_tables.control.n, 2);
  EXPECT_EQ(curve_tables.control.p[1][0], 1.0);
  libblc(a);
  EXPECT_TRUE(pool_is_empty());
}

TEST_F(Reader, SurfacesOfRevolution) {
  // A segment over [0, 2] turned about the z axis; the reference point fixes x.
  SurfaceText pool_curve;
  // The text starts at the body, without a surface header, because lisrfa is given the type and
  // value by its caller.
  pool_curve.add({8, 9}).add({0, 0, 0}).add({0, 0, 1}).add({5, 0, 2}).append(segment(0, 2, {5, 0, 0}, {5, 0, 4}));
  {
    const OpenFile file(pool_curve);
    int a = 0;
    lisrfa(kUnit, kRevolution, 1.0f, a);
    // Words 3 and 4 are not in the surface's own lines: 0 and 2 are the range of the generating
    // segment, so they can be set only after that curve is read.
    EXPECT_EQ(words(a, 1, 15), (std::vector<float>{11, 1, 0, 2, 8, 9, 0, 0, 0, 0, 0, 1, 5, 0, 2}));
    // The reference point (5, 0, 2) projects onto the axis at (0, 0, 2), which becomes the local
    // origin, hence the shift of -2 in z. Float comparison takes -0.0 and 0 as equal, so the sign
    // of the zeros is not tested.
    EXPECT_EQ(words(a, 16, 27), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, -0.0f, -0.0f, -2}));
    // The inverse transform, with a shift of +2, then the curve's type and its relative address:
    // 41 words plus one gives 42.
    EXPECT_EQ(words(a, 28, 41), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 27, 42}));
    EXPECT_EQ(surface_switches.arc_range, 0);
    libblc(a);
    EXPECT_TRUE(pool_is_empty());
  }
  // A power-basis table curve gives its range; an arc sets the arc switch.
  SurfaceText table_curve;
  table_curve.add({0, 0}).add({0, 0, 0}).add({0, 0, 1}).add({1, 0, 0});
  table_curve.append(test::control_curve(5, {{1, 0, 0}, {0, 0, 1}}, 2, 6));
  {
    const OpenFile file(table_curve);
    int a = 0;
    lisrfa(kUnit, kRevolution, 0.0f, a);
    EXPECT_EQ(words(a, 3, 4), (std::vector<float>{2, 6}));
    // Word 41 is the curve's result minus the surface's address in both cases, so adding the
    // address back gives -5. This differs from the ruled surface and the composite, which store
    // the negative type unchanged.
    EXPECT_EQ(words(a, 40, 41), (std::vector<float>{-5, static_cast<float>(-5 - a)}));
    libblc(a);
    EXPECT_TRUE(pool_is_empty());
  }
  SurfaceText arc_curve;
  arc_curve.add({0, 0}).add({0, 0, 0}).add({0, 0, 1}).add({1, 0, 0}).append(arc(0.25, 1, 2, {3, 0, 0}));
  {
    const OpenFile file(arc_curve);
    int a = 0;
    lisrfa(kUnit, kRevolution, 0.0f, a);
    EXPECT_EQ(words(a, 3, 4), (std::vector<float>{0.25f, 1}));
    EXPECT_EQ(surface_switches.arc_range, 1);
    EXPECT_EQ(surface_switches.arc_start, 0.25f);
    libblc(a);
    EXPECT_TRUE(pool_is_empty());
  }
}

TEST_F(Reader, PolylineReduction) {
  auto line_of = [](int n, double dy_every_other = 0) {
    std::vector<P3> p;
    for (int i = 0; i < n; ++i) p.push_back({double(i), i % 2 == 1 ? dy_every_other : 0.0, 0});
    return p;
  };
  struct Case {
    const char* name;
    std::vector<P3> points;
    int type;
    std::vector<float> kept_x;
  };
  // With 21 points the chord from 0 to 20 spans exactly 20 and is allowed; with 23 the chord to 21
  // would span 21, so point 20 is kept and the scan restarts there. The middle point that lies
  // 0.0005 off its chord falls between the two tolerances, 0.0001 for type 2 and 0.001 for type
  // 22.
  const std::vector<Case> cases = {
      {"21 collinear", line_of(21), 22, {0, 20}},
      {"23 collinear", line_of(23), 22, {0, 20, 22}},
      {"zig-zag above the tolerance", line_of(5, 0.01), 22, {0, 1, 2, 3, 4}},
      {"0.0005 off: kept in 2D", line_of(3, 0.0005), 2, {0, 1, 2}},
      {"0.0005 off: dropped in 3D", line_of(3, 0.0005), 22, {0, 2}},
      {"one point", line_of(1), 22, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_one(test::polyline(c.points, c.type)), c.type == 22 ? -1 : -2);
    const PolylineTable& t = curve_tables.polyline;
    // A wrong count must end the test here, since the loop below indexes kept_x up to t.n.
    ASSERT_EQ(t.n, static_cast<int>(c.kept_x.size()));
    for (int i = 0; i < t.n; ++i) {
      EXPECT_EQ(t.x[i], c.kept_x[static_cast<std::size_t>(i)]);
      if (c.type == 2) {
        EXPECT_EQ(t.z[i], 0.0f);
      }
    }
  }
}

TEST_F(Reader, BsplineScaleAndKnots) {
  const std::vector<P3> four = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 1}};
  struct Case {
    const char* name;
    double u0, u1;
    std::vector<double> knots;  // as given (empty: generated)
    int no_clamp;
    float range0, range1;
    std::vector<float> expected;
  };
  // Four points of degree 2 need 4 + 2 + 1 = 7 knots. Clamping sets the first three to the third
  // and the last three to the fifth, so 0, 100, 200 become 200 and 400, 500, 600 become 400, while
  // the range stays 0 to 600. The reversed range has a width of -600, which counts as small and is
  // scaled by 100; its middle knot would be 30000 but is raised to the 60000 before it.
  const std::vector<Case> cases = {
      {"range 5: x100, generated", 0, 5, {}, 0, 0, 500, {0, 0, 0, 250, 500, 500, 500}},
      {"range 50: x10, generated", 0, 50, {}, 0, 0, 500, {0, 0, 0, 250, 500, 500, 500}},
      {"range 500: x1, given and clamped", 0, 600, {0, 100, 200, 300, 400, 500, 600}, 0, 0, 600,
       {200, 200, 200, 300, 400, 400, 400}},
      {"clamping off", 0, 600, {0, 100, 200, 300, 400, 500, 600}, 1, 0, 600, {0, 100, 200, 300, 400, 500, 600}},
      {"a decreasing knot is raised", 0, 600, {0, 0, 0, 300, 200, 600, 600}, 1, 0, 600,
       {0, 0, 0, 300, 300, 600, 600}},
      {"-3 -2 -1 0 below 100: scaled, not clamped", -3, 3, {-3, -2, -1, 0, 1, 2, 3}, 0, -300, 300,
       {-300, -200, -100, 0, 100, 200, 300}},
      {"-3 -2 -1 0 above 100: not clamped", -3, 200, {-3, -2, -1, 0, 100, 150, 200}, 0, -3, 200,
       {-3, -2, -1, 0, 100, 150, 200}},
      {"the range's end kept within the knots", 0, 700, {0, 0, 0, 300, 600, 600, 600}, 0, 0, 600,
       {0, 0, 0, 300, 600, 600, 600}},
      {"a reversed range (x100) generates no decreasing knot", 600, 0, {}, 0, 60000, 0,
       {60000, 60000, 60000, 60000, 60000, 60000, 60000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The switch is global and outlives a read, so each case sets it, including those that want 0.
    surface_switches.no_clamp = c.no_clamp;
    Bspline b;
    b.points = four;
    b.degree = 2;
    b.u0 = c.u0;
    b.u1 = c.u1;
    b.knots = c.knots;
    EXPECT_EQ(read_one(test::bspline(b)), -9);
    const BsplineTable& t = curve_tables.bspline;
    EXPECT_EQ(t.n, 4);
    EXPECT_EQ(t.degree, 2);
    EXPECT_EQ(t.u0, c.range0);
    EXPECT_EQ(t.u1, c.range1);
    ASSERT_EQ(t.knot_count, 7);
    EXPECT_EQ(std::vector<float>(t.knots, t.knots + 7), c.expected);
  }
}

TEST_F(Reader, BsplineWeightsAndExchange) {
  Bspline b;
  b.points = {{1, 2, 3}, {4, 5, 6}};
  b.weights = {0.5, 2};
  b.degree = 1;
  b.u0 = 0;
  b.u1 = 600;
  b.rational = 1;
  // The body read on its own, after its header.
  auto read_body = [&](int exchange, bool plain) {
    const OpenFile file(test::bspline(b));
    int n = 0, m = 0, type = 0, eof = 0;
    float r = 0;
    litete(kUnit, n, m, type, r, eof);
    read_bspline(kUnit, n, exchange, plain, curve_tables.bspline);
  };
  read_body(1, false);
  const BsplineTable& t = curve_tables.bspline;
  EXPECT_EQ(t.x[0], 2.0f);
  EXPECT_EQ(t.y[0], 1.0f);
  EXPECT_EQ(t.w[1], 2.0f);
  EXPECT_EQ(t.rational, 1);
  b.rational = 0;
  // With the rational flag at 0 the weights 0.5 and 2 still stand in the file, but both are stored
  // as 1.
  EXPECT_EQ(read_one(test::bspline(b)), -9);
  EXPECT_EQ(t.x[0], 1.0f);
  EXPECT_EQ(t.w[0], 1.0f);
  EXPECT_EQ(t.w[1], 1.0f);
  // The plain-curve form leaves the range as it is.
  b.u1 = 5;
  read_body(0, true);
  // The ordinary form would scale this range of 5 by 100 and give 500.
  EXPECT_EQ(t.u1, 5.0f);
}

TEST_F(Reader, HeadersFromUnit15) {
  struct Case {
    std::vector<double> header;
    int n, m, type;
  };
  // The zero counts are replaced before the type is judged: in the first case m = 0 becomes 1, so
  // type 1 stays. In the second m is 2, so type 1 becomes 2.
  const std::vector<Case> cases = {
      {{0, 0, 1, 2.5}, 1, 1, 1},
      {{3, 2, 1, 0}, 3, 2, 2},
      {{3, 1, 1, 0}, 3, 1, 1},
      {{0, 5, 6, 0}, 1, 5, 6},
      {{4, 0, 22, 0}, 4, 1, 22},
  };
  SurfaceText text;
  for (const Case& c : cases) text.add({c.header[0], c.header[1], c.header[2], c.header[3]});
  const OpenFile file(text);
  for (const Case& c : cases) {
    int n = -1, m = -1, t = -1, eof = -1;
    float r = 0;
    li15(n, m, t, r, eof);
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(t, c.type);
    EXPECT_EQ(r, static_cast<float>(c.header[3]));
  }
  int n, m, t, eof = 0;
  float r;
  li15(n, m, t, r, eof);
  EXPECT_EQ(eof, 1);
  // Cleared so that the 1 left by li15 cannot pass for litete's answer; a further read past the
  // end must report it again.
  eof = 0;
  litete(kUnit, n, m, t, r, eof);
  EXPECT_EQ(eof, 1);
}

TEST_F(Reader, DamagedFilesStopWithTheirText) {
  struct Case {
    const char* name;
    std::string file;
    int entry;  // 0 licrba, 1 lisrfa of type 13, 2 lisrfa of type 11, 3 lisrfa of type 12
    std::vector<std::string> texts;
  };
  const std::string seg = segment(0, 1, {0, 0, 0}, {1, 0, 0}).str();
  // Many texts stop right where the check must act. The oversized counts have a header and no
  // points, so a check made after reading would give a read error instead; type 12 is refused on
  // an empty file, before any read. The composite with a missing component shows the last line
  // that exists, 1 0 0.
  const std::vector<Case> cases = {
      {"empty file", "", 0, {"Fatal error in licrba : ", "Unexpected EOF unit 15"}},
      {"a component missing", SurfaceText().header(2, 1, 15).str() + seg, 0,
       {" line=[1 0 0]", "Unexpected EOF unit 15"}},
      {"text in a header", "1 1 x 0\r\n", 0, {" line=[1 1 x 0]", "Fatal error in litete : ", "Erreur de lecture"}},
      {"text in a body", "1 1 27 0\r\n0 abc\r\n", 0,
       {" line=[0 abc]", "Fatal error in lirels : ", "erreur de lecture de 2 reels"}},
      {"not a number", "1 1 27 0\r\n0 1\r\n0 nan 0\r\n", 0, {" line=[0 nan 0]", "erreur de lecture de 3 reels"}},
      {"end of file in a body", "1 1 27 0\r\n0 1\r\n0 0 0\r\n", 0,
       {" line=[0 0 0]", "erreur de lecture de 3 reels"}},
      {"a real for an integer", "1.5\r\n", 1, {" line=[1.5]", "Fatal error in liints : ", "erreur de lecture de 1 entiers"}},
      {"unknown surface", "", 3, {"Fatal error in lisrfa : ", "Surface type 12 unknown"}},
      {"unknown curve", "1 1 33 0\r\n", 0, {"Fatal error in licorb : ", "Type de courbe 33 inconnu"}},
      {"polyline beyond its table", "15001 1 22 0\r\n", 0,
       {" Software error in subroutine litype2\n 15001  : > 15000\n"}},
      {"control points beyond their table", "442 1 6 0\r\n", 0, {"Count 442 beyond the table of 441"}},
      {"B-spline beyond its table", "20001 1 9 0\r\n", 0, {"Count 20001 beyond the table of 20000"}},
      {"negative count", "-2 1 4 0\r\n", 0, {"Invalid count: -2"}},
      {"negative composite", "-1 1 15 0\r\n", 0, {"Fatal error in liccmp : ", "Composite of -1 curves"}},
      {"empty composite", "0 1 15 0\r\n", 0, {"Composite of 0 curves"}},
      {"degree not below the count", "2 1 9 0\r\n0 0 0 1\r\n1 0 0 1\r\n2\r\n", 0,
       {"Fatal error in read_bspline : ", "Degree 2 not below the 2 control points"}},
      {"knot count", "2 1 9 0\r\n0 0 0 1\r\n1 0 0 1\r\n1\r\n0\r\n0 1\r\nx\r\n3\r\n", 0,
       {"Knot count 3 differs from 4"}},
      {"weight not positive", "2 1 9 0\r\n0 0 0 1\r\n1 0 0 0\r\n1\r\n1\r\n", 0,
       {"Weight of control point 2 not positive"}},
      {"end of file at the last skipped line", "2 1 9 0\r\n0 0 0 1\r\n1 0 0 1\r\n1\r\n0\r\n0 1\r\nx\r\n0\r\n", 0,
       {" line=[0]", "Fatal error in read_bspline : ", "Unexpected EOF unit 15"}},
      {"reference point on the axis", "0 0\r\n0 0 0\r\n0 0 1\r\n0 0 5\r\n" + seg, 2,
       {"Fatal error in lisrfa : ", "Reference point on the axis of surface @1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop(in_child([&] {
                  // The pool starts empty in the child, so the surface gets address 1, which the
                  // text "surface @1" depends on.
                  srfrtab = Srfrtab{};
                  const OpenFile file(c.file);
                  int result = 0;
                  switch (c.entry) {
                    case 0: licrba(kUnit, result); break;
                    case 1: lisrfa(kUnit, kRuled, 0.0f, result); break;
                    case 2: lisrfa(kUnit, kRevolution, 0.0f, result); break;
                    default: lisrfa(kUnit, 12, 0.0f, result); break;
                  }
                }),
                c.texts);
  }
}

TEST_F(Reader, PolylineOverflowGoesToStandardErrorToo) {
  const auto r = in_child([] {
    const OpenFile file(std::string("15001 1 2 0\r\n"));
    int result = 0;
    licrba(kUnit, result);
  });
  EXPECT_NE(r.exit_code, 0);
  // The whole of standard error is compared, so any further text there would fail the test.
  EXPECT_EQ(r.err, " Software error in subroutine litype2\n 15001  : > 15000\n");
}

TEST_F(Reader, ReadErrorOnUnit15EndsTheRun) {
  // li15 ends through errprog, which also leaves its message in kvlerror.prg; the job provides the
  // temporary directory where that file is looked up.
  const testing::TraceJob job;
  const auto r = job.run([] {
    const OpenFile file(std::string("1 1 x 0\r\n"));
    int n, m, t, eof;
    float v;
    li15(n, m, t, v, eof);
    return 0;
  });
  expect_stop(r, {"   Software error in subroutine li15 \n   while reading the surface data file\n",
                  "  Software error in subroutine li15\n", "Error number    0 : "});
  EXPECT_NE(job.read(job.tmp_rel("kvlerror.prg")).find("Software error in subroutine li15"), std::string::npos);
}

TEST_F(Reader, CurveBelowItsOwnerStops) {
  // A hole at the pool's start takes the segment, not the composite.
  (void)srfrtab.allocate(9);
  (void)srfrtab.allocate(1);
  // The blocks of 9 and 1 words start at 1 and 11, so the next free address is 13. Freeing the
  // first leaves a hole of 9 words, closed by the second. The composite of two needs 4 + 2 * 3 =
  // 10 words and goes to 13, while the first segment needs 9 and fits at 1. Its relative address
  // would be 1 - 13 = -12, a negative number like that of a table curve.
  libpil(1);
  SurfaceText text;
  text.header(2, 1, kComposite).append(segment(0, 1, {0, 0, 0}, {1, 0, 0})).append(segment(0, 1, {0, 0, 0}, {1, 0, 0}));
  expect_stop(in_child([&] { read_one(text); }), {"Fatal error in liccmp : ", "Curve @1 lies before its owner @13"});
}

}  // namespace
}  // namespace kvl::flatlevel::surface
