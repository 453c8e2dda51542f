// The height grid of the z-map engine: a regular grid of nodes over a
// rectangular window widened by a margin of 2 step + 200 on each side, each
// node holding the current material height and the tag of the tool that
// last lowered it (the initial tag until then).
//
// Guarantees:
// - Sizes and cell indices are computed in 64 bits; node counts fit a 32-bit
//   int, the cells take at most kMaxCellBytes in the grid file's layout, and
//   a grid that cannot be allocated is refused with 3, leaving no cells.
// - Every index taken from a coordinate is restricted to the grid: a node
//   outside is skipped, never mapped onto the edge, so no radius and no
//   position reads or writes outside the cells.
// - The grid file (save, load) has the layout below, little-endian whatever
//   the host. Load checks what it reads and leaves no cells when it refuses.
//   Save writes a new file beside the name and renames it over the name once
//   complete, so a failed save leaves the old file as it was.
//
// Cells are kept y-major (node (ix, iy) at iy nx + ix), heights and tags in
// separate arrays, so the row spans of the cut and query loops run along
// contiguous memory; save and load convert to and from the file's x-major
// 8-byte cells.
//
// Grid file: offset 0 initial tag (byte); 1 xmin, 5 xmax, 9 ymin, 13 ymax,
// 17 z0, 21 fill value, 25 x0, 29 y0, 33 step, 37 half (f32); 41 nx, 45 ny
// (i32); 49 nx ny cells, ix major: height (f32), tag (byte), 3 filler bytes
// (written 0, ignored on read). The file is 49 + 8 nx ny bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zmap/bounds.h"
#include "zmap/codes.h"
#include "zmap/point.h"
#include "zmap/wclip.h"

namespace kvl::zmap {

class Tool;
struct Facet;
struct GridView;

inline constexpr float kMinStep = 0.1f;
inline constexpr float kFixedMargin = 200.0f;  // margin = 2 step + kFixedMargin
inline constexpr std::uint64_t kMaxCellBytes = std::uint64_t{1} << 35;
inline constexpr int kGridHeaderBytes = 49;
inline constexpr int kGridCellBytes = 8;

class ZMap {
 public:
  ZMap() = default;
  ~ZMap();
  ZMap(const ZMap&) = delete;
  ZMap& operator=(const ZMap&) = delete;

  // Builds the grid over the window (corners in any order) with the step
  // (raised to 0.1), every cell (z0, tag). 0; 2 the grid has cells; 3 out of
  // memory, or a window, step or z0 that is not finite or gives too many
  // nodes.
  int create(float x1, float y1, float x2, float y2, float step, float z0, std::uint8_t tag);
  // create with z0 the lower of z1, z2, then fill with the higher; the first
  // non-zero code otherwise.
  int create_box(float x1, float y1, float z1, float x2, float y2, float z2, float step,
                 std::uint8_t tag);
  // Every node of the window's nearest-index range takes height z, and z is
  // kept as the fill value. 0; 1 without cells; 10 for a z that is not finite.
  int fill(float z);
  // Every node of that range below z takes z. 0; 1 without cells; 10 as fill.
  int raise_to(float z);
  // The segment clipped in 3D to the grid window and sampled at d + 1 points
  // (d = truncate(length / half) + 1); the nearest node of each sample is
  // lowered (raised) to the sample's z where it is higher (lower). Returns
  // d, 0 when the segment misses the grid window or there are no cells.
  int lower_segment(float x1, float y1, float z1, float x2, float y2, float z2);
  int raise_segment(float x1, float y1, float z1, float x2, float y2, float z2);
  // Grid file. save: 0; 1 without cells; 4 cannot open; 6 write, flush or
  // close failed. load: 0; 2 the grid has cells; 4 cannot open; 5 a short
  // read or a file that does not hold together (counts below 1, a float that
  // is not finite, a step below 0.1, half not step / 2, a length other than
  // the counts need, the window not inside the node range); 3 out of memory.
  int save(const std::string& name) const;
  int load(const std::string& name);
  // Frees cells and node arrays and leaves the current tool without a grid.
  void clear();

  // Nearest node index of a coordinate (halves away from zero), which may
  // lie outside 0 .. n - 1; INT_MIN for NaN. No cells: meaningless.
  int nearest_x(float x) const;
  int nearest_y(float y) const;

  // Makes the tool current: prepares it for this grid's step unless it is
  // prepared for this grid already, and sets the reach (tool radius + step)
  // and the tool window (the window widened by the reach). 0; 1 without
  // cells; 10 no tool; 7 a tool without mesh; 3 no memory for the cutting
  // scratch.
  int set_tool(Tool* tool);
  // Leaves the grid without current tool.
  void unset_tool();
  const Tool* tool() const { return _tool; }

  // Height queries (zmax.cpp): the highest cell height near a point or along
  // a segment, kNoValue when nothing is found or an argument is not finite.
  // Disc: nodes within e = r + step of (x, y), when (x, y) lies inside the
  // grid window widened by e. The tool form uses e = reach and the tool
  // window (kNoValue without current tool).
  float zmax_disc(float x, float y, float r) const;
  float zmax_tool(float x, float y) const;
  // Corridor: the segment clipped to the grid window widened by h = r + step,
  // sampled every half step along it and across it from -h to h, with round
  // caps of radius h at both ends; the height of each sample's nearest node.
  // A clipped segment of length² up to 1e-8 is the disc at its start. The
  // tool form uses h = reach and the tool window.
  float zmax_corridor(float x1, float y1, float x2, float y2, float r) const;
  float zmax_tool_corridor(float x1, float y1, float x2, float y2) const;

  // Cutting along moves (update.cpp). Each lowers the grid by the volume
  // that the current tool's mesh occupies at a point or sweeps along a
  // segment, tags the lowered cells with the tool's tag, and returns the cut
  // flag: 1 when some cell has been lowered since the last polyline start
  // (or since the cells were made). Without cells or current tool nothing is
  // cut and the result is 0. The tool's vertical offset is added to every z.
  //
  // The tool at (x, y, z), when the tool window contains (x, y).
  int tool_point(float x, float y, float z);
  // The tool swept along the segment clipped in 3D to the tool window.
  int tool_segment(float x1, float y1, float z1, float x2, float y2, float z2);
  // A polyline of tool positions: start clears the cut flag and cuts at the
  // point; next sweeps from the previous point (incrementally, deferring the
  // facets that face the motion); end cuts at the last point. Start, next and
  // end cut only where the tool window contains the point. A next without a
  // point before it (no start since the cells or the tool changed) starts
  // the polyline without clearing the cut flag. The segment entry keeps its
  // own faces-motion flags, so it may come between start and next.
  int tool_start(float x, float y, float z);
  int tool_next(float x, float y, float z);
  int tool_end();
  // Drop query (update.cpp): the height at which the current tool, lowered
  // at (x, y), first touches the grid, plus one step; kNoValue outside the
  // tool window, without current tool or when no node lies under the tool.
  float drop_tool(float x, float y);

  bool has_cells() const { return _nx > 0; }
  int nx() const { return _nx; }
  int ny() const { return _ny; }
  float x0() const { return _x0; }
  float y0() const { return _y0; }
  float step() const { return _step; }
  float half() const { return _half; }
  float xnode(int ix) const { return _xnode[static_cast<std::size_t>(ix)]; }
  float ynode(int iy) const { return _ynode[static_cast<std::size_t>(iy)]; }
  float height(int ix, int iy) const { return _height[cell(ix, iy)]; }
  std::uint8_t tag(int ix, int iy) const { return _tag[cell(ix, iy)]; }
  float xmin() const { return _xmin; }
  float xmax() const { return _xmax; }
  float ymin() const { return _ymin; }
  float ymax() const { return _ymax; }
  float z0() const { return _z0; }
  float fill_value() const { return _fill; }
  std::uint8_t initial_tag() const { return _initialTag; }
  const ClipWindow& grid_window() const { return _gridWindow; }
  const ClipWindow& tool_window() const { return _toolWindow; }
  float reach() const { return _reach; }
  int cut_flag() const { return _cut; }
  // Changes whenever cells are made: tools prepared for another serial are
  // prepared again.
  std::uint64_t serial() const { return _serial; }

 private:
  std::size_t cell(int ix, int iy) const {
    return static_cast<std::size_t>(iy) * static_cast<std::size_t>(_nx) + static_cast<std::size_t>(ix);
  }
  bool allocate(std::size_t cells, float z0, std::uint8_t tag);
  bool allocate_nodes();
  void set_window(float x1, float y1, float x2, float y2);
  template <bool kRaise>
  int along_segment(Point a, Point b);
  template <bool kRaise>
  int window_range(float z);
  int read_cells(class InFile& in);
  float disc(float x, float y, float e, const ClipWindow& window) const;
  // The tool's vertices placed at a position and snapped off the grid lines,
  // kept for the two positions used last (consecutive moves share one).
  struct Placement {
    Point at;
    bool valid = false;
    std::uint64_t used = 0;
    std::vector<Point> pts;
    std::vector<std::uint8_t> moved;
  };
  GridView view();
  struct CutSpan cut_span();
  int placement(const Point& at, int keep);
  void forget_placements();
  template <typename Span>
  void facet_at(const GridView& g, const Facet& f, const Placement& at, Span& op);
  template <typename Span>
  void tool_at(const Point& p, Span& op);
  void sweep(const Point& a, const Point& b, std::uint8_t* flags);
  void sweep_incremental(const Point& a, const Point& b);
  template <typename Flag>
  void silhouette(int ia, int ib, Flag flag, struct CutSpan& op, bool skip_top);
  void find_top();
  bool top_clear(const struct CutSpan& op, int k, int other);
  void cut_at(const Point& p);
  float corridor(float x1, float y1, float x2, float y2, float h, const ClipWindow& window,
                 bool tool_disc) const;

  int _nx = 0, _ny = 0;
  float _x0 = 0.0f, _y0 = 0.0f, _step = 0.0f, _half = 0.0f;
  float _invStep = 0.0f;  // exact reciprocal of a power-of-two step, else 0
  std::vector<float> _height;
  std::vector<std::uint8_t> _tag;
  std::vector<float> _xnode, _ynode;
  Tool* _tool = nullptr;
  float _reach = 0.0f, _reach2 = 0.0f;
  float _xmin = 0.0f, _xmax = 0.0f, _ymin = 0.0f, _ymax = 0.0f;
  float _z0 = 0.0f, _fill = 0.0f;
  ClipWindow _gridWindow, _toolWindow;
  std::uint8_t _initialTag = 0;
  int _cut = 0;
  std::uint64_t _serial = 0;
  Point _current;            // last point of the polyline being cut
  bool _hasCurrent = false;
  Placement _placed[2];
  std::uint64_t _placeUses = 0;
  std::vector<std::uint8_t> _segmentFlags;  // faces-motion flags of the segment entry
  HeightBounds _bounds;  // height bounds for cutting (made when first cutting)
  // The current tool's level top: the vertices at its highest z, the facets
  // of three of them whose plane is level, and the edges between two.
  std::vector<int> _topVertex;
  std::vector<std::uint8_t> _topFacet, _topEdge;
};

}  // namespace kvl::zmap
