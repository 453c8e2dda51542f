/*
 * Builds the cutter mesh by turning a profile, a list of rings from the top down, around the z
 * axis. build picks a shape from the radii and offset, the shape checks its limits and lists its
 * rings, and ring_mesh makes the points, facets, edges, normals and scan types in that order.
 * set_normals relies on the facet numbering of place_facets, and type_facets comes last because it
 * reorders facet corners. prepare then adds the values that depend on the grid step.
 */
#include "zmap/tool.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "zmap/codes.h"
#include "zmap/fault.h"
#include "zmap/seams.h"
#include "zmap/zmap.h"

namespace kvl::zmap {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kOffsetAt = 0.01f;         // a vertical offset below this is none
constexpr float kMaxSectorQuotient = 1048576.0f;

// n = truncate(theta / (2 acos(1 - tol / rho))) + 1; false when the count is
// not finite or too large for a mesh (rho far above the tolerance, NaN).
bool sectors(float theta, float rho, float tol, int& n) {
  // A chord that stays within tol of a circle of radius rho spans this divisor. For a full turn,
  // rho 5 and tol 0.1 it is 0.4007 rad, so q is 15.68 and n is 16.
  const float q = theta / (2.0f * std::acos(1.0f - tol / rho));
  // The negated test also fails NaN, and it must precede the cast, which is undefined for values
  // an int cannot hold.
  if (!(q >= 0.0f && q < kMaxSectorQuotient)) return false;
  n = static_cast<int>(q) + 1;
  return true;
}

// A mesh of `rings` rings of n vertices has 2 n rings facets.
bool too_fine(std::int64_t n, std::int64_t rings) { return 2 * n * rings > kMaxFacets; }

template <typename T>
bool allocate(std::vector<T>& v, int n) {
  return allocate_array(v, static_cast<std::size_t>(n), T{});
}

void check(bool ok, const char* text) {
  if (!ok) internal_fault("tool", text);
}

}  // namespace

Tool::~Tool() { clear(); }

int Tool::build(float a, float b, float tolerance, float d) {
  if (_nPts != 0 || _nFacets != 0 || _nEdges != 0) return kMeshExists;
  _offset = 0.0f;
  int code = kOk;
  try {
    code = dispatch(a, b, tolerance, d);
  } catch (const std::bad_alloc&) {
    code = kNoMemory;
  }
  // ring_mesh sets the counts before it allocates, so a failure there leaves a tool that looks
  // built; clearing lets build be called again.
  if (code != kOk) clear();
  return code;
}

// The offset is added to the radii. When a negative one uses up the corner, a flat mill remains
// and _offset keeps the excess: a = 1, b = 5, d = -3 gives a flat of radius 2 with _offset 2.
int Tool::dispatch(float a, float b, float tolerance, float d) {
  int code = kOk;
  if (std::fabs(d) > kOffsetAt) {
    if (a == 0.0f) {
      if (d > 0.0f) {
        code = torus(d, b + d, tolerance);
      } else {
        _offset = -d;
        code = flat(b + d, tolerance);
      }
    } else if (b == 0.0f) {
      code = ball(a + d, tolerance);
    } else if (d > 0.0f || a + d > 0.0f) {
      code = torus(a + d, b + d, tolerance);
    } else {
      _offset = -(a + d);
      code = flat(b + d, tolerance);
    }
  } else if (a == 0.0f) {
    code = flat(b, tolerance);
  } else if (b == 0.0f) {
    code = ball(a, tolerance);
  } else {
    code = torus(a, b, tolerance);
  }
  return code;
}

int Tool::start(float radius, float& tol) const {
  if (_nPts != 0 || _nFacets != 0 || _nEdges != 0) return kMeshExists;
  if (tol < kMinTolerance) tol = kMinTolerance;
  // This also refuses a zero or negative radius. A tolerance below the radius gives a full circle
  // at least 3 sectors. NaN passes here and is refused by sectors.
  if (tol >= radius) return kBadArgument;
  return kOk;
}

int Tool::flat(float R, float tol) {
  if (const int code = start(R, tol); code != kOk) return code;
  int n = 0;
  if (!sectors(kTwoPi, R, tol, n) || too_fine(n, 2)) return kBadArgument;
  _a = 0.0f;
  _b = R;
  _reach = R;
  _tol = tol;
  return ring_mesh(n, {{R, R}, {R, 0.0f}}, R, 0.0f);
}

int Tool::ball(float R, float tol) {
  if (const int code = start(R, tol); code != kOk) return code;
  int m = 0;
  if (!sectors(kHalfPi, R, tol, m) || too_fine(4 * static_cast<std::int64_t>(m), m + 1))
    return kBadArgument;
  const int n = 4 * m;
  std::vector<Ring> rings{{R, R}};
  const float dphi = kHalfPi / static_cast<float>(m);
  // Stops short of the quarter turn, where the ring would shrink to a point. With R = 5 and m = 4
  // the last ring has z = -4.62.
  for (int k = 0; k < m; ++k) {
    const float phi = static_cast<float>(k) * dphi;
    rings.push_back({R * std::cos(phi), -(R * std::sin(phi))});
  }
  _a = R;
  _b = 0.0f;
  _reach = R;
  _tol = tol;
  // The bottom centre at the height of the last ring: a flat bottom fan.
  return ring_mesh(n, rings, R, rings.back().z);
}

int Tool::torus(float r, float R, float tol) {
  if (const int code = start(R, tol); code != kOk) return code;
  // A corner no larger than the tolerance is dropped. flat can run start again because no count is
  // set yet.
  if (tol >= r) return flat(R, tol);
  if (r > R) return kBadArgument;  // rings of negative radius: a self-intersecting mesh
  int n = 0, m = 0;
  if (!sectors(kTwoPi, R, tol, n) || !sectors(kHalfPi, r, tol, m) || too_fine(n, m + 2))
    return kBadArgument;
  std::vector<Ring> rings{{R, R}};
  const float dphi = kHalfPi / static_cast<float>(m);
  // Includes the quarter turn, unlike the ball, so the last ring has radius R - r: r = 2, R = 5, m
  // = 3 gives radii 5, 4.73, 4 and 3 below the top ring.
  for (int k = 0; k <= m; ++k) {
    const float phi = static_cast<float>(k) * dphi;
    rings.push_back({r * std::cos(phi) + (R - r), -(r * std::sin(phi))});
  }
  _a = r;
  _b = R;
  _reach = R;
  _tol = tol;
  return ring_mesh(n, rings, R, -r);
}

int Tool::ring_mesh(int n, const std::vector<Ring>& rings, float z_top, float z_bottom) {
  const int nr = static_cast<int>(rings.size());
  _nPts = nr * n + 2;
  _nFacets = 2 * n * nr;
  _nEdges = 3 * n * nr;
  // Euler's relation for a closed mesh: 5 rings of 16 give 82 points, 160 facets and 240 edges,
  // and 82 + 160 - 2 = 240.
  check(_nEdges == (_nPts + _nFacets - 2), "_nEdges == (_nPts+_nFacets-2)");
  if (!allocate(_pts, _nPts) || !allocate(_facets, _nFacets) || !allocate(_edges, _nEdges))
    return kNoMemory;

  const float dtheta = kTwoPi / static_cast<float>(n);
  std::vector<float> cosines(static_cast<std::size_t>(n)), sines(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float theta = static_cast<float>(i) * dtheta;
    cosines[static_cast<std::size_t>(i)] = std::cos(theta);
    sines[static_cast<std::size_t>(i)] = std::sin(theta);
  }
  int k = 0;
  _pts[static_cast<std::size_t>(k++)] = {0.0f, 0.0f, z_top};
  for (const Ring& ring : rings)
    for (int i = 0; i < n; ++i)
      _pts[static_cast<std::size_t>(k++)] = {ring.radius * cosines[static_cast<std::size_t>(i)],
                                             ring.radius * sines[static_cast<std::size_t>(i)], ring.z};
  _pts[static_cast<std::size_t>(k++)] = {0.0f, 0.0f, z_bottom};
  check(k == _nPts, "k == _nPts");

  place_facets(n, nr);
  build_edges();
  set_normals(n);
  type_facets();
  return kOk;
}

void Tool::place_facets(int n, int rings) {
  int k = 0;
  auto add = [&](int a, int b, int c) {
    Facet& f = _facets[static_cast<std::size_t>(k++)];
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
  };
  // The modulo joins the last sector to the first: with n = 16, i = 16 on ring 1 is vertex 17, the
  // same as i = 0.
  auto ring_vertex = [n](int ring, int i) { return 1 + ring * n + (i % n); };
  for (int i = 0; i < n; ++i) add(ring_vertex(0, i), ring_vertex(0, i + 1), 0);
  for (int u = 0; u + 1 < rings; ++u)
    for (int i = 0; i < n; ++i) {
      // Corners run counter-clockwise seen from outside, which makes the cross product in
      // set_normals point outward.
      add(ring_vertex(u, i), ring_vertex(u + 1, i), ring_vertex(u + 1, i + 1));
      add(ring_vertex(u, i), ring_vertex(u + 1, i + 1), ring_vertex(u, i + 1));
    }
  const int bottom = _nPts - 1;
  for (int i = 0; i < n; ++i) add(ring_vertex(rings - 1, i), bottom, ring_vertex(rings - 1, i + 1));
  check(k == _nFacets, "k == _nFacets");
}

void Tool::build_edges() {
  std::unordered_map<std::uint64_t, int> index;
  index.reserve(static_cast<std::size_t>(_nEdges) * 2);
  int ne = 0;
  for (int f = 0; f < _nFacets; ++f) {
    const Facet& facet = _facets[static_cast<std::size_t>(f)];
    for (int s = 0; s < 3; ++s) {
      std::int32_t lo = facet.v[s], hi = facet.v[(s + 1) % 3];
      if (lo > hi) std::swap(lo, hi);
      // With the smaller index first, both facets of an edge form the same key. The first adds the
      // edge, the second fills f2.
      const std::uint64_t key = (static_cast<std::uint64_t>(lo) << 32) | static_cast<std::uint32_t>(hi);
      const auto [it, added] = index.emplace(key, ne);
      if (added) {
        check(ne < _nEdges, "ne == _nEdges");
        _edges[static_cast<std::size_t>(ne++)] = {lo, hi, f, -1};
      } else {
        Edge& e = _edges[static_cast<std::size_t>(it->second)];
        if (e.f1 == -1)
          e.f1 = f;
        else
          e.f2 = f;
      }
    }
  }
  check(ne == _nEdges, "ne == _nEdges");
}

void Tool::set_normals(int n) {
  for (int f = 0; f < _nFacets; ++f) {
    Facet& facet = _facets[static_cast<std::size_t>(f)];
    if (f < n) {
      facet.normal = {0.0f, 0.0f, 1.0f};
    } else if (f >= _nFacets - n) {
      facet.normal = {0.0f, 0.0f, -1.0f};
    } else {
      const Point& p0 = _pts[static_cast<std::size_t>(facet.v[0])];
      Point c = cross(difference(_pts[static_cast<std::size_t>(facet.v[1])], p0),
                      difference(_pts[static_cast<std::size_t>(facet.v[2])], p0));
      // In a torus r + (R - r) may round to a value other than R and tilt these facets slightly; a
      // zero z makes type_facets treat them as vertical.
      if (f < 3 * n) c.z = 0.0f;  // the shank is vertical
      normalise(c);
      facet.normal = c;
    }
  }
}

void Tool::type_facets() {
  for (Facet& f : _facets) {
    if (std::fabs(f.normal.z) < kVerticalNormal) {
      f.type = 0;
      continue;
    }
    exchange_sort(f.v, 3, [this](std::int32_t i) -> const Point& { return _pts[static_cast<std::size_t>(i)]; });
    const Point& p0 = _pts[static_cast<std::size_t>(f.v[0])];
    const Point& p1 = _pts[static_cast<std::size_t>(f.v[1])];
    const Point& p2 = _pts[static_cast<std::size_t>(f.v[2])];
    // Sorting may reverse the corners, so this normal can point inward, unlike f.normal. The
    // slopes come out the same for either sign, but the sign gives the middle vertex's side:
    // (0,0), (1,1), (0,2) has z > 0, type 3.
    f.unit = unit(cross(difference(p1, p0), difference(p2, p0)));
    f.dzdx = -f.unit.x / f.unit.z;
    f.dzdy = -f.unit.y / f.unit.z;
    f.type = triangle_type(p0.y, p1.y, p2.y, f.unit.z);
  }
}

void Tool::prepare(float step) {
  for (Facet& f : _facets) {
    if (f.type < 1 || f.type > 4) continue;
    const Point& p0 = _pts[static_cast<std::size_t>(f.v[0])];
    const Point& p1 = _pts[static_cast<std::size_t>(f.v[1])];
    const Point& p2 = _pts[static_cast<std::size_t>(f.v[2])];
    auto slope = [](const Point& p, const Point& q) { return (q.x - p.x) / (q.y - p.y); };
    f.left_lower = f.left_upper = f.right_lower = f.right_upper = 0.0f;
    // Each type uses only edges that climb in y, as a level one would divide by about zero. Type 3
    // with (0,0), (4,2), (0,6) has left slope 0 and right slopes 2, then -1; at step 0.5 a row
    // moves the right end by 1, then -0.5.
    switch (f.type) {
      case 1:
        f.left_lower = slope(p0, p2);
        f.right_lower = slope(p1, p2);
        break;
      case 2:
        f.left_lower = slope(p0, p1);
        f.right_lower = slope(p0, p2);
        break;
      case 3:
        f.left_lower = slope(p0, p2);
        f.right_lower = slope(p0, p1);
        f.right_upper = slope(p1, p2);
        break;
      default:
        f.left_lower = slope(p0, p1);
        f.left_upper = slope(p1, p2);
        f.right_lower = slope(p0, p2);
        break;
    }
    f.left_lower_step = f.left_lower * step;
    f.left_upper_step = f.left_upper * step;
    f.right_lower_step = f.right_lower * step;
    f.right_upper_step = f.right_upper * step;
    f.step_dzdx = step * f.dzdx;
    f.step_dzdy = step * f.dzdy;
  }
}

void Tool::reset_flags(std::uint8_t value) {
  for (Facet& f : _facets) f.motion = value;
}

void Tool::clear() {
  if (_grid != nullptr) _grid->unset_tool();
  _pts = {};
  _facets = {};
  _edges = {};
  // Zero counts let build run again; the radii and tolerance keep their last values.
  _nPts = _nFacets = _nEdges = 0;
  _offset = 0.0f;
  _preparedFor = 0;
}

}  // namespace kvl::zmap
