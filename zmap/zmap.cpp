/*
 * Builds, fills, saves and loads the height grid, and links it to the tool that cuts it. create
 * and load both store the geometry, allocate cells and node coordinates, then call set_window,
 * which gives the grid a new serial and drops state kept from earlier cells. Code that changes
 * heights must invalidate _bounds. set_tool compares the serial with the one the tool was prepared
 * for, so a rebuilt grid has its tool prepared again.
 */
#include "zmap/zmap.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "zmap/index.h"
#include "zmap/scanconv.h"
#include "zmap/seams.h"
#include "zmap/tool.h"
#include "zmap/zfile.h"

namespace kvl::zmap {

namespace {

// As a float this literal rounds to 2^31. The largest float below it is 2147483520, so the strict
// comparison in create still leaves room for the + 1.
constexpr float kMaxCount = 2147483646.0f;     // truncate(q) + 1 fits a 32-bit int
// File bytes converted at a time: at most 1 MB, and at most a quarter of
// what the cells take, so that save and load add little to the grid.
constexpr std::size_t kTransposeBytes = 1 << 20;

// Numbers start at 1, which keeps 0 for a grid without cells, as clear leaves it.
std::uint64_t next_serial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

bool finite(float v) { return std::isfinite(v); }

void put_u32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
void put_f32(unsigned char* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_u32(p, bits);
}
std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float get_f32(const unsigned char* p) {
  const std::uint32_t bits = get_u32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
std::int32_t get_i32(const unsigned char* p) {
  const std::uint32_t u = get_u32(p);
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

// The file is converted in pieces that are contiguous in it: `columns` whole
// columns at a time, or parts of one column of at most `rows` nodes.
struct Pieces {
  int columns, rows;
};
// The budget is two bytes per cell. For 9 x 9 nodes it is 162 bytes and a column takes 72, so a
// piece is 2 columns of 9 rows. For 1 x 100 nodes it is 200 bytes against a column of 800, which
// gives 1 column of 25 rows.
Pieces pieces_of(int nx, int ny) {
  const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::size_t budget = cells * 2 < kTransposeBytes ? cells * 2 : kTransposeBytes;
  // Below four cells the budget would not hold one cell, and a piece of 0 rows would keep the
  // loops in save and load from advancing.
  if (budget < kGridCellBytes) budget = kGridCellBytes;
  const std::size_t per_column = static_cast<std::size_t>(ny) * kGridCellBytes;
  if (per_column <= budget) {
    const std::size_t k = budget / per_column;
    return {static_cast<int>(k < static_cast<std::size_t>(nx) ? k : static_cast<std::size_t>(nx)), ny};
  }
  return {1, static_cast<int>(budget / kGridCellBytes)};
}

}  // namespace

ZMap::~ZMap() { clear(); }

// With a window of 0 .. 10 and step 1 the margin is 202, so x0 = -202, xend = 212 and 414 steps
// fit, giving 415 nodes. Members are left alone until all checks have passed.
int ZMap::create(float x1, float y1, float x2, float y2, float step, float z0, std::uint8_t tag) {
  if (has_cells()) return kGridExists;
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2) || !finite(step) || !finite(z0))
    return kNoMemory;
  if (step < kMinStep) step = kMinStep;
  const float xmin = x1 < x2 ? x1 : x2, xmax = x1 < x2 ? x2 : x1;
  const float ymin = y1 < y2 ? y1 : y2, ymax = y1 < y2 ? y2 : y1;
  const float margin = 2.0f * step + kFixedMargin;
  const float x0 = xmin - margin;
  const float y0 = ymin - margin;
  const float xend = xmax + margin;
  const float yend = ymax + margin;
  const float qx = (xend - x0) / step;
  const float qy = (yend - y0) / step;
  // Sums above that overflowed to infinity fail these comparisons, as would a NaN, so the casts to
  // int below stay in range.
  if (!(qx >= 0.0f && qx < kMaxCount && qy >= 0.0f && qy < kMaxCount)) return kNoMemory;
  const int nx = static_cast<int>(qx) + 1;
  const int ny = static_cast<int>(qy) + 1;
  const std::uint64_t cells = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny);
  if (cells > kMaxCellBytes / kGridCellBytes) return kNoMemory;

  _step = step;
  _half = step / 2.0f;
  _x0 = x0;
  _y0 = y0;
  _nx = nx;
  _ny = ny;
  // allocate_nodes reads the counts, step and origin, so they are stored first; clear sets the
  // counts back to 0 if memory runs out.
  if (!allocate(static_cast<std::size_t>(cells), z0, tag) || !allocate_nodes()) {
    clear();
    return kNoMemory;
  }
  set_window(xmin, ymin, xmax, ymax);
  _z0 = z0;
  _fill = z0;
  _initialTag = tag;
  return kOk;
}

bool ZMap::allocate(std::size_t cells, float z0, std::uint8_t tag) {
  return allocate_array(_height, cells, z0) && allocate_array(_tag, cells, tag);
}

bool ZMap::allocate_nodes() {
  if (!allocate_array(_xnode, static_cast<std::size_t>(_nx), 0.0f) ||
      !allocate_array(_ynode, static_cast<std::size_t>(_ny), 0.0f))
    return false;
  _invStep = exact_reciprocal(_step);
  for (int i = 0; i < _nx; ++i) _xnode[static_cast<std::size_t>(i)] = _step * static_cast<float>(i) + _x0;
  for (int j = 0; j < _ny; ++j) _ynode[static_cast<std::size_t>(j)] = _step * static_cast<float>(j) + _y0;
  return true;
}

// _step must be set before this call, since it widens the clip window by one step per side. The
// new serial makes the next set_tool prepare its tool again; the polyline point and the placed
// vertices go because they belong to earlier cells.
void ZMap::set_window(float x1, float y1, float x2, float y2) {
  _xmin = x1 < x2 ? x1 : x2;
  _xmax = x1 < x2 ? x2 : x1;
  _ymin = y1 < y2 ? y1 : y2;
  _ymax = y1 < y2 ? y2 : y1;
  _gridWindow.set(_xmin - _step, _ymin - _step, _xmax + _step, _ymax + _step);
  _cut = 0;
  _serial = next_serial();
  _bounds.invalidate();
  _hasCurrent = false;
  forget_placements();
}

int ZMap::create_box(float x1, float y1, float z1, float x2, float y2, float z2, float step,
                     std::uint8_t tag) {
  const int code = create(x1, y1, x2, y2, step, z1 < z2 ? z1 : z2, tag);
  if (code != kOk) return code;
  return fill(z1 < z2 ? z2 : z1);
}

// One loop serves fill and raise_to. The range includes both ends and is taken by nearest index,
// so with window 0 .. 1 and step 100 it holds one node per axis.
template <bool kRaise>
int ZMap::window_range(float z) {
  if (!has_cells()) return kNoGrid;
  if (!finite(z)) return kBadArgument;
  const int ix0 = clamp_index(nearest_x(_xmin), _nx), ix1 = clamp_index(nearest_x(_xmax), _nx);
  const int iy0 = clamp_index(nearest_y(_ymin), _ny), iy1 = clamp_index(nearest_y(_ymax), _ny);
  for (int iy = iy0; iy <= iy1; ++iy) {
    float* row = &_height[cell(0, iy)];
    for (int ix = ix0; ix <= ix1; ++ix)
      if (!kRaise || row[ix] < z) row[ix] = z;
  }
  _bounds.invalidate();
  if (!kRaise) _fill = z;
  return kOk;
}

int ZMap::fill(float z) { return window_range<false>(z); }
int ZMap::raise_to(float z) { return window_range<true>(z); }

int ZMap::nearest_x(float x) const { return nearest_index((x - _x0) / _step); }
int ZMap::nearest_y(float y) const { return nearest_index((y - _y0) / _step); }

// Returns the number of sampling intervals d; the loop visits d + 1 samples, both ends included.
// Length 10 with half = 0.5 gives d = 21 and a spacing of 0.476, so neighbouring samples land on
// the same or adjoining nodes.
template <bool kRaise>
int ZMap::along_segment(Point a, Point b) {
  if (!has_cells() || !_gridWindow.clip(a, b)) return 0;
  _bounds.invalidate();
  const float length = distance(a, b);
  // The clipped length is finite and bounded by the grid: d fits 64 bits.
  const std::int64_t d = static_cast<std::int64_t>(truncate_index(length / _half)) + 1;
  const float fd = static_cast<float>(d);
  const float dx = (b.x - a.x) / fd, dy = (b.y - a.y) / fd, dz = (b.z - a.z) / fd;
  for (std::int64_t i = 0; i <= d; ++i) {
    const float fi = static_cast<float>(i);
    const int ix = nearest_x(a.x + fi * dx);
    const int iy = nearest_y(a.y + fi * dy);
    if (!in_range(ix, _nx) || !in_range(iy, _ny)) continue;
    const float z = a.z + fi * dz;
    float& h = _height[cell(ix, iy)];
    if (kRaise ? h < z : h > z) h = z;
  }
  return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

int ZMap::lower_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  return along_segment<false>({x1, y1, z1}, {x2, y2, z2});
}
int ZMap::raise_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  return along_segment<true>({x1, y1, z1}, {x2, y2, z2});
}

int ZMap::save(const std::string& name) const {
  if (!has_cells()) return kNoGrid;
  OutFile out;
  if (!out.open(name)) return kCannotOpen;
  unsigned char header[kGridHeaderBytes];
  header[0] = _initialTag;
  const float fields[] = {_xmin, _xmax, _ymin, _ymax, _z0, _fill, _x0, _y0, _step, _half};
  for (int i = 0; i < 10; ++i) put_f32(header + 1 + 4 * i, fields[i]);
  put_u32(header + 41, static_cast<std::uint32_t>(_nx));
  put_u32(header + 45, static_cast<std::uint32_t>(_ny));
  bool ok = out.write(header, sizeof header);

  const Pieces piece = pieces_of(_nx, _ny);
  std::vector<unsigned char> buffer;
  // Returning here leaves out uncommitted, and its destructor removes the new file.
  if (!allocate_array(buffer, static_cast<std::size_t>(piece.columns) * piece.rows * kGridCellBytes,
                      static_cast<unsigned char>(0)))
    return kWriteError;
  for (int ix0 = 0; ok && ix0 < _nx; ix0 += piece.columns) {
    const int columns = piece.columns < _nx - ix0 ? piece.columns : _nx - ix0;
    for (int iy0 = 0; ok && iy0 < _ny; iy0 += piece.rows) {
      const int rows = piece.rows < _ny - iy0 ? piece.rows : _ny - iy0;
      // The grid runs along x while the file runs along y, so this copy transposes. With 9 rows in
      // the piece, column 1 and row 4 start at byte (1 * 9 + 4) * 8 = 104. Going row by row keeps
      // the reads from _height contiguous.
      for (int r = 0; r < rows; ++r) {
        const std::size_t base = cell(ix0, iy0 + r);
        for (int k = 0; k < columns; ++k) {
          unsigned char* c = &buffer[(static_cast<std::size_t>(k) * rows + r) * kGridCellBytes];
          put_f32(c, _height[base + static_cast<std::size_t>(k)]);
          c[4] = _tag[base + static_cast<std::size_t>(k)];
        }
      }
      ok = out.write(buffer.data(), static_cast<std::size_t>(columns) * rows * kGridCellBytes);
    }
  }
  return ok && out.commit() ? kOk : kWriteError;
}

// The header is checked in locals and members are set once it has passed, so a refused header
// leaves the empty grid as it was. From there on each failure calls clear.
int ZMap::load(const std::string& name) {
  if (has_cells()) return kGridExists;
  InFile in;
  if (!in.open(name)) return kCannotOpen;
  unsigned char header[kGridHeaderBytes];
  std::uint64_t size = 0;
  if (!in.read(header, sizeof header) || !in.size(size)) return kReadError;
  float f[10];
  for (int i = 0; i < 10; ++i) {
    f[i] = get_f32(header + 1 + 4 * i);
    if (!finite(f[i])) return kReadError;
  }
  const float xmin = f[0], xmax = f[1], ymin = f[2], ymax = f[3], step = f[8], half = f[9];
  const std::int32_t nx = get_i32(header + 41), ny = get_i32(header + 45);
  if (nx < 1 || ny < 1 || !(step >= kMinStep) || half != step / 2.0f || xmin > xmax || ymin > ymax)
    return kReadError;
  const std::uint64_t cells = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny);
  // The length must match before memory is taken, so a huge count in a short file costs no
  // allocation; 9 x 9 cells need 49 + 648 = 697 bytes.
  if (cells > kMaxCellBytes / kGridCellBytes || size != kGridHeaderBytes + cells * kGridCellBytes)
    return kReadError;
  // The grid window must lie inside the node range.
  ClipWindow window;
  window.set(xmin - step, ymin - step, xmax + step, ymax + step);
  const float x0 = f[6], y0 = f[7];
  // Same expression as in allocate_nodes, so the comparison sees the coordinate the last node will
  // get, rounding included.
  const float xlast = step * static_cast<float>(nx - 1) + x0;
  const float ylast = step * static_cast<float>(ny - 1) + y0;
  if (!(x0 <= window.xmin() && xlast >= window.xmax() && y0 <= window.ymin() && ylast >= window.ymax()))
    return kReadError;

  _nx = nx;
  _ny = ny;
  _x0 = x0;
  _y0 = y0;
  _step = step;
  _half = half;
  if (!allocate(static_cast<std::size_t>(cells), 0.0f, 0)) {
    clear();
    return kNoMemory;
  }
  if (const int code = read_cells(in); code != kOk) {
    clear();
    return code;
  }
  if (!allocate_nodes()) {
    clear();
    return kNoMemory;
  }
  set_window(xmin, ymin, xmax, ymax);
  _initialTag = header[0];
  _z0 = f[4];
  _fill = f[5];
  return kOk;
}

// Mirrors the loops in save: the same pieces_of result gives the same file order. A short read can
// return with some cells already overwritten, which is why load then clears the grid.
int ZMap::read_cells(InFile& in) {
  const Pieces piece = pieces_of(_nx, _ny);
  std::vector<unsigned char> buffer;
  if (!allocate_array(buffer, static_cast<std::size_t>(piece.columns) * piece.rows * kGridCellBytes,
                      static_cast<unsigned char>(0)))
    return kNoMemory;
  for (int ix0 = 0; ix0 < _nx; ix0 += piece.columns) {
    const int columns = piece.columns < _nx - ix0 ? piece.columns : _nx - ix0;
    for (int iy0 = 0; iy0 < _ny; iy0 += piece.rows) {
      const int rows = piece.rows < _ny - iy0 ? piece.rows : _ny - iy0;
      if (!in.read(buffer.data(), static_cast<std::size_t>(columns) * rows * kGridCellBytes))
        return kReadError;
      for (int r = 0; r < rows; ++r) {
        const std::size_t base = cell(ix0, iy0 + r);
        for (int k = 0; k < columns; ++k) {
          const unsigned char* c = &buffer[(static_cast<std::size_t>(k) * rows + r) * kGridCellBytes];
          _height[base + static_cast<std::size_t>(k)] = get_f32(c);
          _tag[base + static_cast<std::size_t>(k)] = c[4];
        }
      }
    }
  }
  return kOk;
}

// Also called on a grid that is partly built. The tool goes first, so that it does not keep
// pointing at a grid without cells; _nx = 0 is what has_cells tests.
void ZMap::clear() {
  unset_tool();
  _height = {};
  _tag = {};
  _bounds.clear();
  _xnode = {};
  _ynode = {};
  _nx = _ny = 0;
  _cut = 0;
  _serial = 0;
}

int ZMap::set_tool(Tool* tool) {
  if (!has_cells()) return kNoGrid;
  if (tool == nullptr) return kBadArgument;
  if (tool->_nFacets == 0) return kNoMesh;
  bool changed = false;  // the tool, or its per-step fields
  // Scratch arrays are sized for the new tool before the links change. If memory runs out, the
  // grid ends up without a tool, not with the old one and arrays of the wrong size.
  if (_tool != tool) {
    changed = true;
    try {
      for (Placement& p : _placed) {
        p.pts.resize(static_cast<std::size_t>(tool->_nPts));
        p.moved.resize(static_cast<std::size_t>(tool->_nPts));
      }
      _segmentFlags.resize(static_cast<std::size_t>(tool->_nFacets));
      _topFacet.assign(static_cast<std::size_t>(tool->_nFacets), 0);
      _topEdge.assign(static_cast<std::size_t>(tool->_nEdges), 0);
      _topVertex.reserve(static_cast<std::size_t>(tool->_nPts));
    } catch (const std::bad_alloc&) {
      unset_tool();
      return kNoMemory;
    }
    unset_tool();
    // A tool belongs to one grid at a time, so the grid that held it lets go before the new links
    // are written.
    if (tool->_grid != nullptr) tool->_grid->unset_tool();
    _tool = tool;
    tool->_grid = this;
  }
  if (tool->_preparedFor != _serial) {
    tool->prepare(_step);
    tool->_preparedFor = _serial;
    forget_placements();
    changed = true;
  }
  if (changed) find_top();
  _reach = tool->_reach + _step;
  _reach2 = _reach * _reach;
  _toolWindow.set(_xmin - _reach, _ymin - _reach, _xmax + _reach, _ymax + _reach);
  return kOk;
}

// Cuts both pointers of the link. Placements go as well, since they hold vertices of the tool that
// leaves.
void ZMap::unset_tool() {
  _hasCurrent = false;
  forget_placements();
  if (_tool == nullptr) return;
  _tool->_grid = nullptr;
  _tool = nullptr;
}

void ZMap::forget_placements() {
  for (Placement& p : _placed) p.valid = false;
}

}  // namespace kvl::zmap
