// The cutter as a closed triangle mesh: a flat end mill, a ball end mill or a
// torus (bull-nose) mill, each with a cylindrical shank of height R above its
// reference plane. The reference point is the origin; cutting translates the
// mesh to each tool position.
//
// Layout of every mesh: vertex 0 is the top centre (0, 0, R), then rings of
// n vertices from the top ring (radius R, z = R) downwards, then the bottom
// centre. Facets: the top fan (normal (0, 0, 1)), the shank between the top
// ring and the first ring below it (vertical), the facets between lower
// rings, the bottom fan (normal (0, 0, -1)). Normals point outward.
//
// The ball keeps its bottom fan at the height of its last ring, so its tip
// stops short of -R by what the chord tolerance leaves (a flat disc at the
// centre when m = 1): the stock map keeps more material, never less. A torus
// reaches its full depth -r. A torus whose corner radius exceeds its radius
// would intersect itself and is refused.
//
// Limits: at most kMaxFacets facets (a finer mesh is refused as a bad
// argument); a mesh that fails its count checks is an internal fault.
#pragma once

#include <cstdint>
#include <vector>

#include "zmap/codes.h"
#include "zmap/point.h"

namespace kvl::zmap {

class ZMap;

inline constexpr float kMinTolerance = 0.1f;
inline constexpr int kMaxFacets = 1 << 20;
// Below this |normal z| a facet is vertical (type 0) and never scanned.
inline constexpr float kVerticalNormal = 0.0001f;
// y values this close count as equal when vertices are sorted.
inline constexpr float kSameY = 0.0001f;
inline constexpr std::uint8_t kUnprepared = 255;

struct Facet {
  Point normal;                  // outward unit normal
  std::int32_t v[3] = {-1, -1, -1};  // vertex indices, sorted by y (then x) unless vertical
  std::uint8_t motion = 1;       // faces-motion flag of the polyline sweep
  std::uint8_t type = kUnprepared;  // 0 vertical or degenerate, 1 flat bottom, 2 flat top,
                                 // 3 middle vertex right, 4 middle vertex left
  Point unit;                    // unit normal of the sorted triangle
  float dzdx = 0.0f, dzdy = 0.0f;
  // Slopes dx/dy of the edges that bound the scan spans, and the same times
  // the grid step (prepare).
  float left_lower = 0.0f, left_upper = 0.0f, right_lower = 0.0f, right_upper = 0.0f;
  float left_lower_step = 0.0f, left_upper_step = 0.0f, right_lower_step = 0.0f,
        right_upper_step = 0.0f;
  float step_dzdx = 0.0f, step_dzdy = 0.0f;
};

struct Edge {
  std::int32_t lo = -1, hi = -1;  // vertex indices, lo < hi
  std::int32_t f1 = -1, f2 = -1;  // the two facets
};

class Tool {
 public:
  Tool() = default;
  ~Tool();
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Builds the mesh: a = corner radius, b = radius (a = 0 flat of radius b;
  // b = 0 ball of radius a; else torus), chord tolerance (raised to 0.1), d =
  // vertical offset. 0; 3 out of memory; 8 a mesh exists (kept); 10 the
  // tolerance is not below the radius, a torus with a > b, or a mesh finer
  // than kMaxFacets.
  int build(float a, float b, float tolerance, float offset = 0.0f);
  // Fills the per-step fields of every facet of type 1 to 4.
  void prepare(float step);
  // Sets every facet's faces-motion flag.
  void reset_flags(std::uint8_t value);
  // Frees the mesh, zeroes the counts and the offset, and leaves the grid
  // on which the tool is current without a tool.
  void clear();

  float a() const { return _a; }
  float b() const { return _b; }
  float reach() const { return _reach; }
  std::uint8_t tag() const { return _tag; }
  float tolerance() const { return _tol; }
  float offset() const { return _offset; }
  int nPts() const { return _nPts; }
  int nFacets() const { return _nFacets; }
  int nEdges() const { return _nEdges; }
  const Point* points() const { return _pts.data(); }
  const Facet* facets() const { return _facets.data(); }
  Facet* facets() { return _facets.data(); }
  const Edge* edges() const { return _edges.data(); }
  // The grid this tool is current on, or none.
  const ZMap* grid() const { return _grid; }

 private:
  struct Ring {
    float radius, z;
  };

  int dispatch(float a, float b, float tolerance, float d);
  int start(float radius, float& tol) const;
  int flat(float R, float tol);
  int ball(float R, float tol);
  int torus(float r, float R, float tol);
  // Places the points and facets of a mesh of `rings` rings of n vertices
  // between the top and bottom centres, then its edges, normals and types.
  int ring_mesh(int n, const std::vector<Ring>& rings, float z_top, float z_bottom);
  void place_facets(int n, int rings);
  void build_edges();
  void set_normals(int n);
  void type_facets();

  float _a = 0.0f, _b = 0.0f, _reach = 0.0f;
  std::uint8_t _tag = 1;
  float _tol = 0.0f;
  int _nPts = 0, _nFacets = 0, _nEdges = 0;
  std::vector<Point> _pts;
  std::vector<Facet> _facets;
  std::vector<Edge> _edges;
  float _offset = 0.0f;
  ZMap* _grid = nullptr;            // the grid on which this tool is current
  std::uint64_t _preparedFor = 0;   // serial of the grid the per-step fields are for

  friend class ZMap;
};

// Exchange sort by y ascending; y values within kSameY count as equal and
// are then ordered by x ascending.
inline bool sorts_before(const Point& p, const Point& q) {
  const float dy = p.y - q.y;
  if (dy <= kSameY && dy >= -kSameY) return p.x < q.x;
  return p.y < q.y;
}
template <typename T, typename Get>
void exchange_sort(T* items, int n, Get point_of) {
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (sorts_before(point_of(items[j]), point_of(items[i]))) {
        T t = items[i];
        items[i] = items[j];
        items[j] = t;
      }
}

// Facet type of a sorted triangle from its y values and the sign of its
// normal's z.
inline std::uint8_t triangle_type(float y0, float y1, float y2, float nz) {
  const float d01 = y0 - y1, d12 = y1 - y2;
  const bool apart01 = d01 > kSameY || d01 < -kSameY;
  const bool apart12 = d12 > kSameY || d12 < -kSameY;
  if (apart01 && apart12) return nz > 0.0f ? 3 : 4;
  if (apart01) return 2;
  if (apart12) return 1;
  return 0;
}

}  // namespace kvl::zmap
