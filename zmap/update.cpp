// Cutting along moves: the current tool's mesh at a point, swept along a
// segment, or swept along a polyline.
#include <cmath>
#include <cstring>

#include "zmap/scanconv.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {

namespace {

bool same_bits(const Point& a, const Point& b) { return std::memcmp(&a, &b, sizeof(Point)) == 0; }

}  // namespace

// The cut operation, passing over triangles that the height bounds show to
// lower nothing (without bounds when they cannot be had).
CutSpan ZMap::cut_span() {
  CutSpan op{_tool->tag()};
  if (!_bounds.ready(_nx, _ny) && !_bounds.reset(_nx, _ny)) return op;
  op.bounds = &_bounds;
  return op;
}

GridView ZMap::view() {
  return {_x0, _y0, _step, _nx, _ny, _xnode.data(), _ynode.data(), _height.data(), _tag.data(), _invStep};
}

// The placement of the tool at `at`, from the two kept ones or made afresh
// in the one not last used (never in `keep`).
int ZMap::placement(const Point& at, int keep) {
  for (int k = 0; k < 2; ++k)
    if (_placed[k].valid && same_bits(_placed[k].at, at)) {
      _placed[k].used = ++_placeUses;
      return k;
    }
  int k = _placed[0].used <= _placed[1].used ? 0 : 1;
  if (k == keep) k = 1 - k;
  Placement& p = _placed[k];
  const Point* pts = _tool->points();
  const int n = _tool->nPts();
  const GridView g = view();
  for (int i = 0; i < n; ++i) {
    Point q = sum(pts[i], at);
    p.moved[static_cast<std::size_t>(i)] = snap(g, q) ? 1 : 0;
    p.pts[static_cast<std::size_t>(i)] = q;
  }
  p.at = at;
  p.valid = true;
  p.used = ++_placeUses;
  return k;
}

// A facet with its vertices placed: scanned as the prepared facet unless the
// snap moved a vertex, then sorted and scanned as a general triangle.
template <typename Span>
void ZMap::facet_at(const GridView& g, const Facet& f, const Placement& at, Span& op) {
  // Upward facets (the tool's top) are the ones that usually stand above
  // the grid.
  if constexpr (PruningSpan<Span>) op.prune = op.bounds != nullptr && f.normal.z > 0.0f;
  const std::size_t i0 = static_cast<std::size_t>(f.v[0]), i1 = static_cast<std::size_t>(f.v[1]),
                    i2 = static_cast<std::size_t>(f.v[2]);
  if ((at.moved[i0] | at.moved[i1] | at.moved[i2]) != 0) {
    Point p[3] = {at.pts[i0], at.pts[i1], at.pts[i2]};
    exchange_sort(p, 3, [](const Point& q) -> const Point& { return q; });
    scan_general(g, op, p[0], p[1], p[2]);
  } else {
    scan_facet(g, op, f, at.pts[i0], at.pts[i1], at.pts[i2]);
  }
}

template <typename Span>
void ZMap::tool_at(const Point& p, Span& op) {
  const int k = placement(p, -1);
  const Placement& at = _placed[k];
  const GridView g = view();
  const Facet* facets = _tool->facets();
  bool skip_top = false;
  if constexpr (PruningSpan<Span>) skip_top = top_clear(op, k, -1);
  for (int f = 0; f < _tool->nFacets(); ++f)
    if (!skip_top || _topFacet[static_cast<std::size_t>(f)] == 0) facet_at(g, facets[f], at, op);
}

// The current tool's level top (see the members).
void ZMap::find_top() {
  const Point* pts = _tool->points();
  const Facet* facets = _tool->facets();
  const Edge* edges = _tool->edges();
  float top = pts[0].z;
  for (int i = 1; i < _tool->nPts(); ++i)
    if (pts[i].z > top) top = pts[i].z;
  auto is_top = [&](int i) { return std::memcmp(&pts[i].z, &top, sizeof top) == 0; };
  _topVertex.clear();  // reserved for every vertex when the tool was set
  for (int i = 0; i < _tool->nPts(); ++i)
    if (is_top(i)) _topVertex.push_back(i);
  for (int f = 0; f < _tool->nFacets(); ++f) {
    const Facet& facet = facets[f];
    const bool level = facet.dzdx == 0.0f && facet.dzdy == 0.0f && facet.step_dzdx == 0.0f &&
                       facet.step_dzdy == 0.0f;
    _topFacet[static_cast<std::size_t>(f)] = level && is_top(facet.v[0]) && is_top(facet.v[1]) && is_top(facet.v[2]);
  }
  for (int e = 0; e < _tool->nEdges(); ++e)
    _topEdge[static_cast<std::size_t>(e)] = is_top(edges[e].lo) && is_top(edges[e].hi);
}

// Whether the tool's level top, placed at k (and at `other` too when it is
// not -1), provably lowers nothing. Every top vertex there has the same z
// (one tool z plus one offset), so every triangle among them is level: the
// scan gives it that z at every node (its plane has a = b = 0 and c = z).
// Its rows lie between the floors of the lowest and highest top vertex, so
// when no height of those rows stands above z, none of it lowers anything.
// With two placements, their z must be equal for the quads between them to
// be level.
bool ZMap::top_clear(const CutSpan& op, int k, int other) {
  if (op.bounds == nullptr || _topVertex.empty() || !op.bounds->top.try_now()) return false;
  const Placement& p = _placed[k];
  const float z = p.pts[static_cast<std::size_t>(_topVertex[0])].z;
  if (other >= 0 && !(_placed[other].pts[static_cast<std::size_t>(_topVertex[0])].z == z)) return false;
  float ylo = INFINITY, yhi = -INFINITY;
  for (int pass = 0; pass < (other >= 0 ? 2 : 1); ++pass)
    for (const int v : _topVertex) {
      const float y = _placed[pass == 0 ? k : other].pts[static_cast<std::size_t>(v)].y;
      if (y != y) return false;
      if (y < ylo) ylo = y;
      if (y > yhi) yhi = y;
    }
  const GridView g = view();
  const int r0 = floor_index(ylo - g.y0, g, g.ny, g.ny) + 1;
  const int r1 = floor_index(yhi - g.y0, g, g.ny, -1);
  return op.bounds->top.result(op.bounds->rows.at_most(g.height, r0, r1, z));
}

void ZMap::cut_at(const Point& p) {
  CutSpan op = cut_span();
  tool_at(p, op);
  _cut |= op.cut;
}

// Every edge between a facet placed at A and one placed at B sweeps the quad
// L+A, H+A, H+B, L+B, scanned as the general triangles (s0, s1, s2) and
// (s1, s2, s3) of its sorted points.
template <typename Flag>
void ZMap::silhouette(int ia, int ib, Flag flag, CutSpan& op, bool skip_top) {
  const Placement& a = _placed[ia];
  const Placement& b = _placed[ib];
  const GridView g = view();
  const Edge* edges = _tool->edges();
  const Facet* facets = _tool->facets();
  for (int e = 0; e < _tool->nEdges(); ++e) {
    const Edge& edge = edges[e];
    if (flag(edge.f1) == flag(edge.f2)) continue;
    if (skip_top && _topEdge[static_cast<std::size_t>(e)] != 0) continue;
    const std::size_t lo = static_cast<std::size_t>(edge.lo), hi = static_cast<std::size_t>(edge.hi);
    // A vertical edge (its ends on one xy at A and at B) sweeps a vertical
    // quad: every triangle of it has two points on one xy, so nz = 0
    // exactly and the scan would skip it.
    if (a.pts[lo].x == a.pts[hi].x && a.pts[lo].y == a.pts[hi].y && b.pts[lo].x == b.pts[hi].x &&
        b.pts[lo].y == b.pts[hi].y)
      continue;
    // Only the quads of edges on an upward facet (the tool's top) usually
    // stand above the grid; trying the bounds elsewhere costs more than it
    // saves.
    op.prune = op.bounds != nullptr && (facets[edge.f1].normal.z > 0.0f || facets[edge.f2].normal.z > 0.0f);
    Point q[4] = {a.pts[lo], a.pts[hi], b.pts[hi], b.pts[lo]};
    exchange_sort(q, 4, [](const Point& p) -> const Point& { return p; });
    scan_general(g, op, q[0], q[1], q[2]);
    scan_general(g, op, q[1], q[2], q[3]);
  }
}

// The full sweep: each facet at B when it faces the motion, else at A, and
// the silhouette quads. `flags` receives the faces-motion flags.
void ZMap::sweep(const Point& a, const Point& b, std::uint8_t* flags) {
  const Point d = difference(b, a);
  const int ia = placement(a, -1);
  const int ib = placement(b, ia);
  CutSpan op = cut_span();
  const GridView g = view();
  const Facet* facets = _tool->facets();
  // Whether the level top lowers nothing at A, at B, and between them:
  // asked once each, when first needed (cutting only lowers, so an answer
  // stays true for the move).
  int clear[3] = {-1, -1, -1};
  auto top_is_clear = [&](int which) {
    if (clear[which] < 0)
      clear[which] = top_clear(op, which == 1 ? ib : ia, which == 2 ? ib : -1) ? 1 : 0;
    return clear[which] == 1;
  };
  for (int f = 0; f < _tool->nFacets(); ++f) {
    const bool front = dot(facets[f].normal, d) > 0.0f;
    flags[f] = front ? 1 : 0;
    if (_topFacet[static_cast<std::size_t>(f)] != 0 && top_is_clear(front ? 1 : 0)) continue;
    facet_at(g, facets[f], _placed[front ? ib : ia], op);
  }
  silhouette(ia, ib, [flags](int f) { return flags[f]; }, op, top_is_clear(2));
  _cut |= op.cut;
}

// The incremental sweep of a polyline: facets facing the motion stay
// deferred (flag 1); a deferred facet that no longer faces it is cut at A.
void ZMap::sweep_incremental(const Point& a, const Point& b) {
  const Point d = difference(b, a);
  const int ia = placement(a, -1);
  const int ib = placement(b, ia);
  CutSpan op = cut_span();
  const GridView g = view();
  Facet* facets = _tool->facets();
  int clear[3] = {-1, -1, -1};
  auto top_is_clear = [&](int which) {
    if (clear[which] < 0) clear[which] = top_clear(op, ia, which == 2 ? ib : -1) ? 1 : 0;
    return clear[which] == 1;
  };
  for (int f = 0; f < _tool->nFacets(); ++f) {
    Facet& facet = facets[f];
    if (dot(facet.normal, d) > 0.0f) {
      facet.motion = 1;
    } else if (facet.motion == 1) {
      facet.motion = 0;
      if (_topFacet[static_cast<std::size_t>(f)] != 0 && top_is_clear(0)) continue;
      facet_at(g, facet, _placed[ia], op);
    }
  }
  silhouette(ia, ib, [facets](int f) { return facets[f].motion; }, op, top_is_clear(2));
  _cut |= op.cut;
}

int ZMap::tool_point(float x, float y, float z) {
  if (!has_cells() || _tool == nullptr) return 0;
  if (_toolWindow.contains(x, y) && std::isfinite(z)) cut_at({x, y, z + _tool->offset()});
  return _cut;
}

int ZMap::tool_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  if (!has_cells() || _tool == nullptr) return 0;
  Point a{x1, y1, z1 + _tool->offset()}, b{x2, y2, z2 + _tool->offset()};
  if (_toolWindow.clip(a, b)) sweep(a, b, _segmentFlags.data());
  return _cut;
}

int ZMap::tool_start(float x, float y, float z) {
  if (!has_cells() || _tool == nullptr) return 0;
  _cut = 0;
  _tool->reset_flags(1);
  _current = {x, y, z + _tool->offset()};
  _hasCurrent = true;
  if (_toolWindow.contains(x, y) && std::isfinite(_current.z)) cut_at(_current);
  return _cut;
}

int ZMap::tool_next(float x, float y, float z) {
  if (!has_cells() || _tool == nullptr) return 0;
  if (!_hasCurrent) {
    const int kept = _cut;
    tool_start(x, y, z);
    _cut |= kept;
    return _cut;
  }
  const Point from = _current;
  _current = {x, y, z + _tool->offset()};
  Point a = from, b = _current;
  if (!_toolWindow.clip(a, b)) return _cut;
  if (same_bits(a, from) && same_bits(b, _current)) {
    sweep_incremental(a, b);
  } else {
    // An end was clipped: the full sweep along what is left, on the
    // polyline's own flags.
    Facet* facets = _tool->facets();
    std::vector<std::uint8_t>& flags = _segmentFlags;
    sweep(a, b, flags.data());
    for (int f = 0; f < _tool->nFacets(); ++f) facets[f].motion = flags[static_cast<std::size_t>(f)];
  }
  return _cut;
}

int ZMap::tool_end() {
  if (!has_cells() || _tool == nullptr) return 0;
  if (_hasCurrent && _toolWindow.contains(_current.x, _current.y) && std::isfinite(_current.z))
    cut_at(_current);
  return _cut;
}

// The drop query runs the query span over the tool placed at (x, y, 0),
// without the vertical offset.
float ZMap::drop_tool(float x, float y) {
  if (!has_cells() || _tool == nullptr || !_toolWindow.contains(x, y)) return kNoValue;
  QuerySpan op{kNoValue};
  tool_at({x, y, 0.0f}, op);
  if (!op.visited) return kNoValue;
  return op.result + _step;
}

}  // namespace kvl::zmap
