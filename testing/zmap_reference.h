// A literal reference of the z-map engine's scan conversion and cutting, for
// differential tests and as the benchmark's baseline: the grid in the file's
// layout (8-byte cells, index ix ny + iy), the span operation called through
// a function pointer per node, the current triangle's plane and edges kept
// in the grid, every triangle's corners snapped as they come, no early outs.
// Its index rules, mends and float arithmetic are those of the engine, so
// both must give the same heights, tags and query results bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zmap/codes.h"
#include "zmap/point.h"
#include "zmap/tool.h"
#include "zmap/wclip.h"
#include "zmap/zmap.h"

namespace kvl::zmap::reference {

// The filler names the three bytes that bring the cell to 8. Comparisons go member by member, so
// its content has no effect on them.
struct Cell {
  float height;
  std::uint8_t tag;
  std::uint8_t filler[3];
};

// The tool_ methods and drop_tool choose the node operation, place facets and swept quads, and
// pass each triangle through spans and span down to op. The plane, the edge lines and op are
// members that every triangle overwrites, so one grid serves one caller at a time. The tool is
// borrowed: it must outlive this object, and cutting or querying needs it to be non-null.
class RefGrid {
 public:
  // A copy of the engine grid's geometry and cells, with its current tool.
  explicit RefGrid(const ZMap& g)
      : x0(g.x0()), y0(g.y0()), step(g.step()), nx(g.nx()), ny(g.ny()), tool(g.tool()),
        reach(g.reach()), tool_window(g.tool_window()), cut(g.cut_flag()) {
    cells.resize(static_cast<std::size_t>(nx) * ny);
    for (int ix = 0; ix < nx; ++ix)
      for (int iy = 0; iy < ny; ++iy) cells[index(ix, iy)] = {g.height(ix, iy), g.tag(ix, iy), {0, 0, 0}};
    for (int i = 0; i < nx; ++i) xnode.push_back(g.xnode(i));
    for (int j = 0; j < ny; ++j) ynode.push_back(g.ynode(j));
    if (tool != nullptr) {
      // All ones means that no facet has yet been placed for turning away from the path, as after
      // tool_start.
      motion.assign(static_cast<std::size_t>(tool->nFacets()), 1);
      segment_flags.assign(static_cast<std::size_t>(tool->nFacets()), 0);
    }
  }

  // Nodes of one ix lie together: with ny = 30, node (2, 5) is cell 65.
  std::size_t index(int ix, int iy) const { return static_cast<std::size_t>(ix) * ny + iy; }

  // Takes the engine grid's heights and tags (after the engine raised or
  // filled them), keeping everything else.
  void copy_cells(const ZMap& g) {
    // The engine grid must have the same nx and ny. The path state and the cut flag stay, so a
    // path under way can go on.
    for (int ix = 0; ix < nx; ++ix)
      for (int iy = 0; iy < ny; ++iy) cells[index(ix, iy)] = {g.height(ix, iy), g.tag(ix, iy), {0, 0, 0}};
  }

  // Whether every height and tag equals the engine grid's, bit for bit.
  bool same_cells(const ZMap& g) const {
    for (int ix = 0; ix < nx; ++ix)
      for (int iy = 0; iy < ny; ++iy) {
        const Cell& c = cells[index(ix, iy)];
        const float h = g.height(ix, iy);
        // Comparing bytes tells 0.0 from -0.0 and accepts a NaN with the same bits, which == would
        // not.
        if (std::memcmp(&c.height, &h, 4) != 0 || c.tag != g.tag(ix, iy)) return false;
      }
    return true;
  }

  // ---- span operations ----
  static void cut_node(RefGrid& g, int ix, int iy, float z) {
    Cell& c = g.cells[g.index(ix, iy)];
    ++g.visits;
    // Strictly above: a node already at z keeps its tag and does not set cut. A NaN height or z
    // fails the test too, though the visit has been counted.
    if (c.height > z) {
      c.height = z;
      c.tag = g.tool->tag();
      g.cut = 1;
    }
  }
  static void query_node(RefGrid& g, int ix, int iy, float z) {
    // The greatest height above the surface over all visited nodes is the lift the tool needs.
    // queried is set even when a NaN leaves query as it was.
    const float above = g.cells[g.index(ix, iy)].height - z;
    if (above > g.query) g.query = above;
    g.queried = true;
  }

  // Nodes floor(ua) + 1 .. floor(ub) within 0 .. n - 1.
  static bool nodes(float ua, float ub, int n, int& first, int& last) {
    // A NaN would slip through the comparisons below and reach the casts to int.
    if (std::isnan(ua) || std::isnan(ub)) return false;
    // The lower end is left out and the upper end taken in, so two spans that meet at a node visit
    // it once: 1.0 to 3.0 gives nodes 2 and 3. Clamping in double before the cast keeps huge or
    // infinite values out of int.
    double f = std::floor(static_cast<double>(ua)) + 1.0;
    double l = std::floor(static_cast<double>(ub));
    if (f < 0.0) f = 0.0;
    if (l > n - 1.0) l = n - 1.0;
    if (f > l) return false;
    first = static_cast<int>(f);
    last = static_cast<int>(l);
    return true;
  }

  // ---- scan conversion ----
  void span(float ya, float yb) {
    int first, last;
    if (!nodes((ya - y0) / step, (yb - y0) / step, ny, first, last)) return;
    // The edges and the row's height are worked out once, at the first row, and then stepped by
    // addition. Working them out afresh for each row would round differently and break the bit for
    // bit match.
    float xl = left_slope * ynode[first] + left_intercept;
    float xr = right_slope * ynode[first] + right_intercept;
    float zrow = b * ynode[first] + c;
    for (int iy = first; iy <= last; ++iy) {
      int cf, cl;
      if (nodes((xl - x0) / step, (xr - x0) / step, nx, cf, cl)) {
        float z = xnode[cf] * a + zrow;
        for (int ix = cf; ix <= cl; ++ix) {
          op(*this, ix, iy, z);
          z += a_step;
        }
      }
      xl += left_slope_step;
      xr += right_slope_step;
      zrow += b_step;
    }
  }
  void set_left(const Point& p, float s) {
    // An edge is kept as x = s * y + intercept, with s as x per unit of y, because spans go row by
    // row.
    left_slope = s;
    left_intercept = p.x - s * p.y;
    left_slope_step = s * step;
  }
  void set_right(const Point& p, float s) {
    right_slope = s;
    right_intercept = p.x - s * p.y;
    right_slope_step = s * step;
  }
  // The spans of a typed triangle with slopes s01, s02, s12.
  void spans(int type, const Point& p0, const Point& p1, const Point& p2, float s01, float s02, float s12) {
    // Corners come in rising y. Types 1 and 2 need one run of rows; types 3 and 4 change one edge
    // at p1 and keep the long side p0 to p2, on the left for 3 and on the right for 4. The row at
    // p1.y belongs to the lower run only, as nodes leaves out its lower end.
    if (type == 1) {
      set_left(p0, s02);
      set_right(p1, s12);
      span(p1.y, p2.y);
    } else if (type == 2) {
      set_left(p0, s01);
      set_right(p0, s02);
      span(p0.y, p1.y);
    } else if (type == 3) {
      set_left(p0, s02);
      set_right(p0, s01);
      span(p0.y, p1.y);
      set_right(p1, s12);
      span(p1.y, p2.y);
    } else if (type == 4) {
      set_left(p0, s01);
      set_right(p0, s02);
      span(p0.y, p1.y);
      set_left(p1, s12);
      span(p1.y, p2.y);
    }
  }
  void general(const Point& p0, const Point& p1, const Point& p2) {
    const Point n = cross(difference(p1, p0), difference(p2, p0));
    const float norm = length(n);
    // The normal's length is twice the area, so slivers are dropped here. The next test drops
    // nearly vertical triangles, which have no usable height over XY and would make the divisions
    // by n.z blow up.
    if (norm <= 0.0001f) return;
    if (std::fabs(n.z / norm) <= 0.001f) return;
    a = -n.x / n.z;
    b = -n.y / n.z;
    c = p0.z - (b * p0.y + a * p0.x);
    a_step = a * step;
    b_step = b * step;
    const int type = triangle_type(p0.y, p1.y, p2.y, n.z / norm);
    float s01 = 0, s02 = 0, s12 = 0;
    // Only the sides that spans will use get a slope: type 1 skips s01 and type 2 skips s12, which
    // keeps a level side's zero y difference out of the division.
    if (type != 0) s02 = (p2.x - p0.x) / (p2.y - p0.y);
    if (type != 0 && type != 1) s01 = (p1.x - p0.x) / (p1.y - p0.y);
    if (type != 0 && type != 2) s12 = (p2.x - p1.x) / (p2.y - p1.y);
    spans(type, p0, p1, p2, s01, s02, s12);
  }
  void facet_triangle(const Facet& f, const Point& p0, const Point& p1, const Point& p2) {
    if (f.type == 0) return;
    // Moving a facet changes neither its gradients nor its edge slopes, so only c depends on the
    // place. This holds only while snap has left the corners alone.
    a = f.dzdx;
    b = f.dzdy;
    c = p0.z - (b * p0.y + a * p0.x);
    a_step = f.step_dzdx;
    b_step = f.step_dzdy;
    // Prepared slopes as s01, s02, s12 (the step products come from the
    // same multiplications).
    float s01 = 0, s02 = 0, s12 = 0;
    if (f.type == 1) s02 = f.left_lower, s12 = f.right_lower;
    if (f.type == 2) s01 = f.left_lower, s02 = f.right_lower;
    if (f.type == 3) s02 = f.left_lower, s01 = f.right_lower, s12 = f.right_upper;
    if (f.type == 4) s01 = f.left_lower, s12 = f.left_upper, s02 = f.right_lower;
    spans(f.type, p0, p1, p2, s01, s02, s12);
  }

  // Moves a coordinate that lies within 0.001 of the node at or below it to 0.001 past that node,
  // and tells whether anything moved. With nodes at whole numbers, 3.0004 becomes 3.001, while
  // 2.9996 is measured against node 2 and stays. The range test comes before the cast, so the
  // index is always a valid node.
  bool snap(Point* p, int n) const {
    bool moved = false;
    for (int i = 0; i < n; ++i) {
      const float u = (p[i].x - x0) / step;
      if (u >= 0.0f && u < nx && std::fabs(p[i].x - xnode[static_cast<std::size_t>(u)]) < 0.001f) {
        p[i].x = xnode[static_cast<std::size_t>(u)] + 0.001f;
        moved = true;
      }
      const float v = (p[i].y - y0) / step;
      if (v >= 0.0f && v < ny && std::fabs(p[i].y - ynode[static_cast<std::size_t>(v)]) < 0.001f) {
        p[i].y = ynode[static_cast<std::size_t>(v)] + 0.001f;
        moved = true;
      }
    }
    return moved;
  }
  static void sort(Point* p, int n) {
    exchange_sort(p, n, [](const Point& q) -> const Point& { return q; });
  }

  // ---- cutting ----
  void placed_facet(const Facet& f, const Point& at) {
    Point p[3];
    for (int k = 0; k < 3; ++k) p[k] = sum(tool->points()[f.v[k]], at);
    // A moved corner makes the prepared slopes wrong and may change the order in y, so the
    // triangle is sorted and worked out anew.
    if (snap(p, 3)) {
      sort(p, 3);
      general(p[0], p[1], p[2]);
    } else {
      facet_triangle(f, p[0], p[1], p[2]);
    }
  }
  void at_point(const Point& p) {
    for (int f = 0; f < tool->nFacets(); ++f) placed_facet(tool->facets()[f], p);
  }
  void quads(const Point& a0, const Point& b0, const std::vector<std::uint8_t>& flags) {
    for (int e = 0; e < tool->nEdges(); ++e) {
      const Edge& edge = tool->edges()[e];
      // An edge sweeps a surface only where one neighbouring facet faces the motion and the other
      // does not; elsewhere the facets' own placements or other edges cover it.
      if (flags[static_cast<std::size_t>(edge.f1)] == flags[static_cast<std::size_t>(edge.f2)]) continue;
      const Point& l = tool->points()[edge.lo];
      const Point& h = tool->points()[edge.hi];
      Point q[4] = {sum(l, a0), sum(h, a0), sum(h, b0), sum(l, b0)};
      snap(q, 4);
      sort(q, 4);
      // After sorting, the two triangles share the side from q[1] to q[2], and each still has its
      // corners in rising y.
      general(q[0], q[1], q[2]);
      general(q[1], q[2], q[3]);
    }
  }
  void full_sweep(const Point& a0, const Point& b0, std::vector<std::uint8_t>& flags) {
    const Point d = difference(b0, a0);
    for (int f = 0; f < tool->nFacets(); ++f) {
      const Facet& facet = tool->facets()[f];
      // A facet that faces the motion is cut at the end and any other at the start; one parallel
      // to the motion counts as not facing. The flags must be complete before quads reads them.
      flags[static_cast<std::size_t>(f)] = dot(facet.normal, d) > 0.0f ? 1 : 0;
      placed_facet(facet, flags[static_cast<std::size_t>(f)] != 0 ? b0 : a0);
    }
    quads(a0, b0, flags);
  }

  int tool_point(float x, float y, float z) {
    op = cut_node;
    if (tool_window.contains(x, y)) at_point({x, y, z + tool->offset()});
    return cut;
  }
  int tool_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
    op = cut_node;
    Point a0{x1, y1, z1 + tool->offset()}, b0{x2, y2, z2 + tool->offset()};
    // Separate flags keep a single segment from disturbing the facet state of a path that
    // tool_next is following.
    if (tool_window.clip(a0, b0)) full_sweep(a0, b0, segment_flags);
    return cut;
  }
  int tool_start(float x, float y, float z) {
    op = cut_node;
    // Only here is cut cleared; the other calls return it as gathered since then.
    cut = 0;
    motion.assign(motion.size(), 1);
    current = {x, y, z + tool->offset()};
    has_current = true;
    if (tool_window.contains(x, y)) at_point(current);
    return cut;
  }
  int tool_next(float x, float y, float z) {
    op = cut_node;
    if (!has_current) {
      // tool_start clears cut, so what earlier calls gathered is merged back in.
      const int kept = cut;
      tool_start(x, y, z);
      cut |= kept;
      return cut;
    }
    const Point from = current;
    // The point moves on before clipping, so a move wholly outside the window still gives the next
    // one its start.
    current = {x, y, z + tool->offset()};
    Point a0 = from, b0 = current;
    if (!tool_window.clip(a0, b0)) return cut;
    // A clipped end is a place where the tool has not stood on this path, so all facets are placed
    // and motion is set afresh.
    if (std::memcmp(&a0, &from, sizeof a0) != 0 || std::memcmp(&b0, &current, sizeof b0) != 0) {
      full_sweep(a0, b0, motion);
      return cut;
    }
    const Point d = difference(b0, a0);
    for (int f = 0; f < tool->nFacets(); ++f) {
      const Facet& facet = tool->facets()[f];
      std::uint8_t& flag = motion[static_cast<std::size_t>(f)];
      // A facet facing the motion is not placed yet. It is cut at the joint when the path first
      // turns away from it, so a facet that faces two moves in a row is not placed between them.
      if (dot(facet.normal, d) > 0.0f) {
        flag = 1;
      } else if (flag == 1) {
        flag = 0;
        placed_facet(facet, a0);
      }
    }
    quads(a0, b0, motion);
    return cut;
  }
  int tool_end() {
    op = cut_node;
    // Facets that faced the last move are still waiting, so the whole tool is placed at the end
    // point.
    if (has_current && tool_window.contains(current.x, current.y)) at_point(current);
    return cut;
  }
  float drop_tool(float x, float y) {
    if (!tool_window.contains(x, y)) return kNoValue;
    op = query_node;
    query = kNoValue;
    queried = false;
    // With the tool at z = 0, a node of height 5 under a facet at 2 asks for a lift of 3; with a
    // step of 0.5 the answer is 3.5.
    at_point({x, y, 0.0f});
    // Cutting is put back as the operation, which is also what op starts with.
    op = cut_node;
    return queried ? query + step : kNoValue;
  }

  float x0, y0, step;
  int nx, ny;
  std::vector<Cell> cells;
  std::vector<float> xnode, ynode;
  void (*op)(RefGrid&, int, int, float) = cut_node;
  // The current plane z = a * x + b * y + c, and its change from one node to the next along x and
  // y.
  float a = 0, b = 0, c = 0, a_step = 0, b_step = 0;
  float left_slope = 0, left_intercept = 0, left_slope_step = 0;
  float right_slope = 0, right_intercept = 0, right_slope_step = 0;
  const Tool* tool;
  float reach;
  ClipWindow tool_window;
  std::vector<std::uint8_t> motion, segment_flags;
  Point current;
  bool has_current = false;
  int cut = 0;
  float query = kNoValue;
  bool queried = false;
  // Counts nodes reached while cutting, lowered or not; queries add nothing.
  std::uint64_t visits = 0;
};

}  // namespace kvl::zmap::reference
