// Triangle scan conversion: one triangle in space applied to the height grid.
// Every node inside the triangle's shadow is visited once with the
// triangle's height there, and a span operation is applied to it.
//
// Rows and columns: a span from ya to yb visits the rows floor((ya - y0) /
// step) + 1 .. floor((yb - y0) / step) (the quotients as they round in
// float), and in each row the columns between the left and right edges by
// the same rule, so a node is visited when ya < y <= yb and xl < x <= xr. Indices are restricted to the grid: nodes
// outside are skipped, never mapped onto its edge. (For offsets at or above
// node 0 the floor is the truncation; below it, the floor keeps node 0 from
// being taken for the node before it.)
//
// Span walk, in this order so that heights are the same bit for bit: at the
// first row the edges and the plane's row height are evaluated at the row's
// node y (x = slope y + intercept, zrow = b y + c); at the first column
// z = xnode a + zrow; per column z += a step; per row xl += left slope step,
// xr += right slope step, zrow += b step.
//
// The span operation is a template parameter: CutSpan lowers nodes above the
// triangle (and tags them), QuerySpan measures how far nodes stand above it.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "zmap/bounds.h"
#include "zmap/point.h"
#include "zmap/tool.h"

namespace kvl::zmap {

// Below this the cross product of a general triangle is degenerate.
inline constexpr float kDegenerateArea = 0.0001f;
// At or below this |nz / |n|| a general triangle is nearly vertical.
inline constexpr float kNearlyVertical = 0.001f;

struct GridView {
  float x0, y0, step;
  int nx, ny;
  const float* xnode;
  const float* ynode;
  float* height;  // y-major
  std::uint8_t* tag;
  // 1 / step when the step is a power of two, else 0. Then d * inv_step is
  // d / step bit for bit (both round the same real number), and cheaper.
  float inv_step = 0.0f;
};

// The reciprocal of a power-of-two step (exact), or 0 for any other step.
inline float exact_reciprocal(float step) {
  int e = 0;
  if (!std::isfinite(step) || step <= 0.0f || std::frexp(step, &e) != 0.5f) return 0.0f;
  const float inv = std::ldexp(1.0f, 1 - e);
  return inv != 0.0f && std::isfinite(inv) && inv * step == 1.0f ? inv : 0.0f;
}

// d / step as it rounds in float.
inline float step_quotient(float d, const GridView& g) {
  return g.inv_step != 0.0f ? d * g.inv_step : d / g.step;
}

// Lowers every node above z to z with the tool's tag. With height bounds, a
// triangle that provably lowers nothing is passed over, and the nodes
// lowered are marked there.
struct CutSpan {
  std::uint8_t tag;
  int cut = 0;
  HeightBounds* bounds = nullptr;
  bool prune = false;  // whether to try the bounds on the triangles scanned next
  int row = 0;  // the row the span runs on (set by the scan)
  void run(float* h, std::uint8_t* t, int first, int last, float z, float dz) {
    const std::uint8_t with = tag;  // locals: the cells written cannot alias them
    int lowered = 0;
    for (int ix = first; ix <= last; ++ix) {
      if (h[ix] > z) {
        h[ix] = z;
        t[ix] = with;
        lowered = 1;
      }
      z += dz;
    }
    cut |= lowered;
    if (lowered != 0 && bounds != nullptr) bounds->lowered(row, first, last);
  }
};

// A span operation that may pass over triangles with the height bounds.
template <typename Span>
concept PruningSpan = requires(Span& op) {
  op.prune;
  op.bounds;
  op.row;
};

// result = max(result, height - z) over the visited nodes.
struct QuerySpan {
  float result;
  bool visited = false;
  void run(float* h, std::uint8_t*, int first, int last, float z, float dz) {
    for (int ix = first; ix <= last; ++ix) {
      const float above = h[ix] - z;
      if (above > result) result = above;
      z += dz;
    }
    visited = true;
  }
};

// floor(d / step) of the quotient as it rounds in float, restricted to
// -1 .. n (NaN gives `nan`).
inline int floor_index(float d, const GridView& g, int n, int nan) {
  const float u = step_quotient(d, g);
  if (!(u >= 0.0f)) return u != u ? nan : -1;  // every negative quotient floors below 0
  if (u >= static_cast<float>(n)) return n;
  return static_cast<int>(u);
}

// The nodes first .. last of a span from d1 to d2 (distances from the grid
// origin along one axis): floor(d1 / step) + 1 .. floor(d2 / step),
// restricted to 0 .. n - 1; false when there are none.
inline bool node_range(float d1, float d2, const GridView& g, int n, int& first, int& last) {
  first = floor_index(d1, g, n, n) + 1;
  last = floor_index(d2, g, n, -1);
  if (first < 0) first = 0;
  if (last > n - 1) last = n - 1;
  return first <= last;
}

// A vertex closer than kSnap above a grid line is moved kSnap past it before
// scanning (x and y alike): ix = truncate((x - x0) / step) for a node of the
// grid, and when |x - xnode[ix]| < kSnap, x = xnode[ix] + kSnap. True when
// the point moved.
inline constexpr float kSnap = 0.001f;
inline bool snap(const GridView& g, Point& p) {
  bool moved = false;
  const int ix = floor_index(p.x - g.x0, g, g.nx, -1);
  if (ix >= 0 && ix < g.nx) {
    const float xn = g.xnode[ix];
    if (std::fabs(p.x - xn) < kSnap) {
      p.x = xn + kSnap;
      moved = true;
    }
  }
  const int iy = floor_index(p.y - g.y0, g, g.ny, -1);
  if (iy >= 0 && iy < g.ny) {
    const float yn = g.ynode[iy];
    if (std::fabs(p.y - yn) < kSnap) {
      p.y = yn + kSnap;
      moved = true;
    }
  }
  return moved;
}

// An edge as the line x = slope y + intercept, with slope times the step.
struct ScanEdge {
  float slope, intercept, slope_step;
};

// The plane z = a x + b y + c, with a and b times the step.
struct ScanPlane {
  float a, b, c, a_step, b_step;
};

// A span between the rows of floors fa and fb: rows fa + 1 .. fb.
template <typename Span>
void scan_span(const GridView& g, Span& op, int fa, int fb, const ScanEdge& left, const ScanEdge& right,
               const ScanPlane& plane) {
  const int first = fa + 1 < 0 ? 0 : fa + 1;
  const int last = fb > g.ny - 1 ? g.ny - 1 : fb;
  if (first > last) return;
  // Local copies: the cells written below cannot alias them.
  const float x0 = g.x0, a = plane.a, a_step = plane.a_step, b_step = plane.b_step;
  const float ls = left.slope_step, rs = right.slope_step;
  const int nx = g.nx;
  const float y = g.ynode[first];
  float xl = left.slope * y + left.intercept;
  float xr = right.slope * y + right.intercept;
  float zrow = plane.b * y + plane.c;
  float* height = g.height + static_cast<std::size_t>(first) * static_cast<std::size_t>(nx);
  std::uint8_t* tag = g.tag + static_cast<std::size_t>(first) * static_cast<std::size_t>(nx);
  for (int iy = first; iy <= last; ++iy) {
    int cf = 0, cl = 0;
    if constexpr (PruningSpan<Span>) op.row = iy;
    if (node_range(xl - x0, xr - x0, g, nx, cf, cl)) op.run(height, tag, cf, cl, g.xnode[cf] * a + zrow, a_step);
    xl += ls;
    xr += rs;
    zrow += b_step;
    height += nx;
    tag += nx;
  }
}

// The row floors of a sorted triangle's y values, floor((y - y0) / step)
// each; `any` is false when no node row lies between the lowest and the
// highest (the triangle is passed over before any setup) or a y is NaN.
struct RowFloors {
  int f0, f1, f2;
  bool any;
};
inline RowFloors row_floors(const GridView& g, const Point& p0, const Point& p1, const Point& p2) {
  constexpr int kNaN = INT_MIN;
  RowFloors r{floor_index(p0.y - g.y0, g, g.ny, kNaN), floor_index(p1.y - g.y0, g, g.ny, kNaN),
              floor_index(p2.y - g.y0, g, g.ny, kNaN), false};
  if (r.f0 == kNaN || r.f1 == kNaN || r.f2 == kNaN) return r;
  const int lo = r.f0 < r.f1 ? r.f0 : r.f1;
  const int hi = r.f1 < r.f2 ? r.f2 : r.f1;
  r.any = (lo + 1 < 0 ? 0 : lo + 1) <= (hi > g.ny - 1 ? g.ny - 1 : hi);
  return r;
}

inline ScanEdge edge_through(const Point& p, float slope, float slope_step) {
  return {slope, p.x - slope * p.y, slope_step};
}

// The spans of a typed triangle with its edge slopes (dx/dy, and times the
// step): type 1 flat bottom, 2 flat top, 3 middle vertex right, 4 middle
// vertex left.
struct TriangleSlopes {
  float s01, s02, s12, s01_step, s02_step, s12_step;
};

// The spans of a typed triangle as (fa, fb, left, right) for each.
template <typename Visit>
void typed_spans(int type, const Point& p0, const Point& p1, const RowFloors& r, const TriangleSlopes& s,
                 Visit visit) {
  switch (type) {
    case 1:
      visit(r.f1, r.f2, edge_through(p0, s.s02, s.s02_step), edge_through(p1, s.s12, s.s12_step));
      break;
    case 2:
      visit(r.f0, r.f1, edge_through(p0, s.s01, s.s01_step), edge_through(p0, s.s02, s.s02_step));
      break;
    case 3: {
      const ScanEdge left = edge_through(p0, s.s02, s.s02_step);
      visit(r.f0, r.f1, left, edge_through(p0, s.s01, s.s01_step));
      visit(r.f1, r.f2, left, edge_through(p1, s.s12, s.s12_step));
      break;
    }
    case 4: {
      const ScanEdge right = edge_through(p0, s.s02, s.s02_step);
      visit(r.f0, r.f1, edge_through(p0, s.s01, s.s01_step), right);
      visit(r.f1, r.f2, edge_through(p1, s.s12, s.s12_step), right);
      break;
    }
    default:
      break;
  }
}

// What the spans of a triangle can reach: the rows they visit, and bounds of
// every left edge x, right edge x and row height they evaluate. The walk adds
// the same increment at every row, and a float sum never moves against its
// increment, so each value lies between the one at the first row and the one
// at the last.
struct SpanReach {
  int r0 = INT_MAX, r1 = -1;
  float xl = 0.0f, xr = 0.0f, zrow = 0.0f;
  bool nan = false;
  void take(int first, int last, float xl0, float xl1, float xr0, float xr1, float z0, float z1) {
    if (xl0 != xl0 || xl1 != xl1 || xr0 != xr0 || xr1 != xr1 || z0 != z0 || z1 != z1) nan = true;
    const float l = xl0 < xl1 ? xl0 : xl1, r = xr0 < xr1 ? xr1 : xr0, z = z0 < z1 ? z0 : z1;
    if (r1 < r0) {
      xl = l, xr = r, zrow = z;
    } else {
      if (l < xl) xl = l;
      if (r > xr) xr = r;
      if (z < zrow) zrow = z;
    }
    if (first < r0) r0 = first;
    if (last > r1) r1 = last;
  }
};
inline void span_reach(const GridView& g, SpanReach& reach, int fa, int fb, const ScanEdge& left,
                       const ScanEdge& right, const ScanPlane& plane) {
  const int first = fa + 1 < 0 ? 0 : fa + 1;
  const int last = fb > g.ny - 1 ? g.ny - 1 : fb;
  if (first > last) return;
  const float b_step = plane.b_step, ls = left.slope_step, rs = right.slope_step;
  const float y = g.ynode[first];
  const float xl0 = left.slope * y + left.intercept;
  const float xr0 = right.slope * y + right.intercept;
  const float z0 = plane.b * y + plane.c;
  float xl = xl0, xr = xr0, zrow = z0;
  for (int iy = first; iy < last; ++iy) {
    xl += ls;
    xr += rs;
    zrow += b_step;
  }
  reach.take(first, last, xl0, xl, xr0, xr, z0, zrow);
}

// Whether the typed triangle provably lowers no node: a lower bound of every
// height the scan would compute stands at or above every cell it could visit
// (`at_most(r0, r1, c0, c1, z)`: every height of that block of nodes is at
// most z). The first height of a row is xnode a + zrow, which only grows with
// either term; along the row it then moves with a step.
template <typename AtMost>
bool lowers_nothing(const GridView& g, int type, const Point& p0, const Point& p1, const RowFloors& r,
                    const TriangleSlopes& s, const ScanPlane& plane, AtMost at_most) {
  SpanReach reach;
  typed_spans(type, p0, p1, r, s, [&](int fa, int fb, const ScanEdge& left, const ScanEdge& right) {
    span_reach(g, reach, fa, fb, left, right, plane);
  });
  if (reach.r1 < reach.r0) return true;
  if (reach.nan) return false;
  int c0 = floor_index(reach.xl - g.x0, g, g.nx, g.nx) + 1;
  int c1 = floor_index(reach.xr - g.x0, g, g.nx, -1);
  if (c0 < 0) c0 = 0;
  if (c1 > g.nx - 1) c1 = g.nx - 1;
  if (c0 > c1) return true;
  const float a = plane.a, a_step = plane.a_step;
  const float e0 = g.xnode[c0] * a, e1 = g.xnode[c1] * a;
  float z = (e0 < e1 ? e0 : e1) + reach.zrow;
  if (a_step < 0.0f)
    for (int ix = c0; ix < c1; ++ix) z += a_step;
  if (z != z) return false;
  return at_most(reach.r0, reach.r1, c0, c1, z);
}

// The bounds are tried on a triangle of this many rows or more: on fewer,
// the test costs about what the scan would.
inline constexpr int kPruneRows = 4;
inline int spans_rows(const GridView& g, const RowFloors& r) {
  const int lo = r.f0 < r.f1 ? r.f0 : r.f1;
  const int hi = r.f1 < r.f2 ? r.f2 : r.f1;
  return (hi > g.ny - 1 ? g.ny - 1 : hi) - (lo + 1 < 0 ? 0 : lo + 1) + 1;
}

template <typename Span>
void scan_typed(const GridView& g, Span& op, int type, const Point& p0, const Point& p1,
                const RowFloors& r, const TriangleSlopes& s, const ScanPlane& plane) {
  if constexpr (PruningSpan<Span>) {
    if (op.prune && spans_rows(g, r) >= kPruneRows && op.bounds->planar.try_now() &&
        op.bounds->planar.result(
            lowers_nothing(g, type, p0, p1, r, s, plane, [&](int r0, int r1, int c0, int c1, float z) {
              return op.bounds->blocks.at_most(g.height, r0, r1, c0, c1, z);
            })))
      return;
  }
  typed_spans(type, p0, p1, r, s, [&](int fa, int fb, const ScanEdge& left, const ScanEdge& right) {
    scan_span(g, op, fa, fb, left, right, plane);
  });
}

// The edge slopes of a sorted general triangle of the given type.
inline TriangleSlopes general_slopes(const GridView& g, int type, const Point& p0, const Point& p1,
                                     const Point& p2) {
  TriangleSlopes s{};
  auto slope = [](const Point& p, const Point& q) { return (q.x - p.x) / (q.y - p.y); };
  if (type != 1) s.s01 = slope(p0, p1);
  s.s02 = slope(p0, p2);
  if (type != 2) s.s12 = slope(p1, p2);
  s.s01_step = s.s01 * g.step;
  s.s02_step = s.s02 * g.step;
  s.s12_step = s.s12 * g.step;
  return s;
}

// A general triangle, its points sorted by y ascending (ties within kSameY
// by x ascending).
template <typename Span>
void scan_general(const GridView& g, Span& op, const Point& p0, const Point& p1, const Point& p2) {
  const RowFloors rows = row_floors(g, p0, p1, p2);
  if (!rows.any) return;
  const Point n = cross(difference(p1, p0), difference(p2, p0));
  const float norm = length(n);
  if (norm <= kDegenerateArea) return;
  const float nz = n.z / norm;
  if (std::fabs(nz) <= kNearlyVertical) return;
  const int type = triangle_type(p0.y, p1.y, p2.y, nz);
  if (type == 0) return;
  ScanPlane plane;
  plane.a = -n.x / n.z;
  plane.b = -n.y / n.z;
  plane.c = p0.z - (plane.b * p0.y + plane.a * p0.x);
  plane.a_step = plane.a * g.step;
  plane.b_step = plane.b * g.step;
  scan_typed(g, op, type, p0, p1, rows, general_slopes(g, type, p0, p1, p2), plane);
}

// A tool facet translated (not moved by the snap): type, plane slopes and
// edge slopes come from the facet as prepared; p0, p1, p2 are its vertices
// in the facet's (sorted) order.
template <typename Span>
void scan_facet(const GridView& g, Span& op, const Facet& f, const Point& p0, const Point& p1,
                const Point& p2) {
  if (f.type == 0) return;
  const RowFloors rows = row_floors(g, p0, p1, p2);
  if (!rows.any) return;
  ScanPlane plane;
  plane.a = f.dzdx;
  plane.b = f.dzdy;
  plane.c = p0.z - (plane.b * p0.y + plane.a * p0.x);
  plane.a_step = f.step_dzdx;
  plane.b_step = f.step_dzdy;
  TriangleSlopes s{};
  switch (f.type) {
    case 1:
      s = {0.0f, f.left_lower, f.right_lower, 0.0f, f.left_lower_step, f.right_lower_step};
      break;
    case 2:
      s = {f.left_lower, f.right_lower, 0.0f, f.left_lower_step, f.right_lower_step, 0.0f};
      break;
    case 3:
      s = {f.right_lower, f.left_lower, f.right_upper, f.right_lower_step, f.left_lower_step, f.right_upper_step};
      break;
    default:
      s = {f.left_lower, f.right_lower, f.left_upper, f.left_lower_step, f.right_lower_step, f.left_upper_step};
      break;
  }
  scan_typed(g, op, f.type, p0, p1, rows, s, plane);
}

}  // namespace kvl::zmap
