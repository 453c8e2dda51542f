// Upper bounds of the grid heights per block of 4 x 4 nodes, so that cutting
// can pass over a triangle that stands at or above every node it could
// visit: such a triangle lowers nothing and tags nothing, so the grid is the
// same bit for bit.
//
// A block's bound is recomputed from its cells when first asked for after the
// bounds were invalidated (anything that may raise a height invalidates them
// all). Cutting only lowers, so a bound stays an upper bound; a block lowered
// since its bound was taken is marked, and its bound is taken again when it
// is too high for a test. NaN heights are never lowered and never counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace kvl::zmap {
class BlockBounds {
 public:
  static constexpr int kShift = 2;  // 4 nodes a side

  // Sized for a grid of nx x ny nodes; false (and no bounds) when the arrays
  // cannot be had.
  bool reset(int nx, int ny) {
    _nbx = (nx + (1 << kShift) - 1) >> kShift;
    _nby = (ny + (1 << kShift) - 1) >> kShift;
    const std::size_t n = static_cast<std::size_t>(_nbx) * static_cast<std::size_t>(_nby);
    try {
      _bound.assign(n, 0.0f);
      _epoch.assign(n, 0);
      _lowered.assign(n, 0);
    } catch (const std::bad_alloc&) {
      clear();
      return false;
    }
    _nx = nx;
    _ny = ny;
    _current = 1;
    return true;
  }
  void clear() {
    _bound = {};
    _epoch = {};
    _lowered = {};
    _nx = _ny = _nbx = _nby = 0;
  }
  bool ready(int nx, int ny) const { return _nx == nx && _ny == ny && _nx > 0; }
  // Every bound is to be taken again.
  void invalidate() {
    if (++_current == 0) {  // wrapped: no block may look current
      for (std::uint32_t& e : _epoch) e = 0;
      _current = 1;
    }
  }
  // Nodes first .. last of row iy were lowered.
  void lowered(int iy, int first, int last) {
    std::uint8_t* row = &_lowered[static_cast<std::size_t>(iy >> kShift) * static_cast<std::size_t>(_nbx)];
    for (int b = first >> kShift; b <= last >> kShift; ++b) row[b] = 1;
  }
  // Whether every height of rows r0 .. r1, columns c0 .. c1 (within the grid)
  // is at most z (false for a NaN z).
  bool at_most(const float* height, int r0, int r1, int c0, int c1, float z) {
    // Blocks whose own bound fails the test are taken again only when no
    // block fails it for good.
    bool retake = false;
    for (int by = r0 >> kShift; by <= r1 >> kShift; ++by)
      for (int bx = c0 >> kShift; bx <= c1 >> kShift; ++bx) {
        const std::size_t b = index(bx, by);
        if (_epoch[b] != _current) take(height, bx, by, b);
        if (_bound[b] <= z) continue;
        if (_lowered[b] == 0) return false;
        retake = true;
      }
    if (retake)
      for (int by = r0 >> kShift; by <= r1 >> kShift; ++by)
        for (int bx = c0 >> kShift; bx <= c1 >> kShift; ++bx) {
          const std::size_t b = index(bx, by);
          if (_bound[b] <= z) continue;
          take(height, bx, by, b);
          if (!(_bound[b] <= z)) return false;
        }
    return true;
  }

 private:
  std::size_t index(int bx, int by) const {
    return static_cast<std::size_t>(by) * static_cast<std::size_t>(_nbx) + static_cast<std::size_t>(bx);
  }
  void take(const float* height, int bx, int by, std::size_t b) {
    const int x0 = bx << kShift, y0 = by << kShift;
    const int x1 = x0 + (1 << kShift) < _nx ? x0 + (1 << kShift) : _nx;
    const int y1 = y0 + (1 << kShift) < _ny ? y0 + (1 << kShift) : _ny;
    float m = std::numeric_limits<float>::lowest();
    for (int iy = y0; iy < y1; ++iy) {
      const float* row = height + static_cast<std::size_t>(iy) * static_cast<std::size_t>(_nx);
      for (int ix = x0; ix < x1; ++ix)
        if (row[ix] > m) m = row[ix];
    }
    _bound[b] = m;
    _epoch[b] = _current;
    _lowered[b] = 0;
  }

  int _nx = 0, _ny = 0, _nbx = 0, _nby = 0;
  std::uint32_t _current = 1;
  std::vector<float> _bound;
  std::vector<std::uint32_t> _epoch;
  std::vector<std::uint8_t> _lowered;
};

// Upper bounds of the grid heights per row, for passing over the tool's
// level top as a whole: the rows a triangle visits follow from its vertices'
// y alone, so a level top whose rows all stand at or below its height
// lowers nothing, wherever its spans fall in those rows. Kept like the
// block bounds: taken again when first asked for after an invalidation, or
// when too high for a test after the row was lowered.
class RowBounds {
 public:
  bool reset(int nx, int ny) {
    try {
      _bound.assign(static_cast<std::size_t>(ny), 0.0f);
      _epoch.assign(static_cast<std::size_t>(ny), 0);
      _lowered.assign(static_cast<std::size_t>(ny), 0);
    } catch (const std::bad_alloc&) {
      clear();
      return false;
    }
    _nx = nx;
    _ny = ny;
    _current = 1;
    return true;
  }
  void clear() {
    _bound = {};
    _epoch = {};
    _lowered = {};
    _nx = _ny = 0;
  }
  bool ready(int nx, int ny) const { return _nx == nx && _ny == ny && _nx > 0; }
  void invalidate() {
    if (++_current == 0) {
      for (std::uint32_t& e : _epoch) e = 0;
      _current = 1;
    }
  }
  void lowered(int iy) { _lowered[static_cast<std::size_t>(iy)] = 1; }
  // Whether every height of rows r0 .. r1 (clamped to the grid) is at most
  // z (false for a NaN z); true when no row is left.
  bool at_most(const float* height, int r0, int r1, float z) {
    if (z != z) return false;
    if (r0 < 0) r0 = 0;
    if (r1 > _ny - 1) r1 = _ny - 1;
    bool retaken = false;  // at most one row is taken again per test
    for (int iy = r0; iy <= r1; ++iy) {
      const std::size_t r = static_cast<std::size_t>(iy);
      if (_epoch[r] != _current) take(height, r);
      if (_bound[r] <= z) continue;
      if (_lowered[r] == 0 || retaken) return false;
      take(height, r);
      retaken = true;
      if (!(_bound[r] <= z)) return false;
    }
    return true;
  }

 private:
  void take(const float* height, std::size_t r) {
    const float* row = height + r * static_cast<std::size_t>(_nx);
    float m = std::numeric_limits<float>::lowest();
    for (int ix = 0; ix < _nx; ++ix)
      if (row[ix] > m) m = row[ix];
    _bound[r] = m;
    _epoch[r] = _current;
    _lowered[r] = 0;
  }

  int _nx = 0, _ny = 0;
  std::uint32_t _current = 1;
  std::vector<float> _bound;
  std::vector<std::uint32_t> _epoch;
  std::vector<std::uint8_t> _lowered;
};

// How often a kind of test is tried: after each failure it rests for twice
// as many chances (up to 64), after a success it is tried every time. Only
// the cost depends on it: a test not tried lets the triangles be scanned.
struct Backoff {
  int wait = 0, penalty = 0;
  bool try_now() {
    if (wait == 0) return true;
    --wait;
    return false;
  }
  bool result(bool passed) {
    if (passed) {
      penalty = 0;
    } else {
      penalty = penalty == 0 ? 1 : penalty < 64 ? 2 * penalty : 64;
      wait = penalty;
    }
    return passed;
  }
};

// Both kinds of bounds, kept and invalidated together, and how often each
// kind of test pays: the level top as a whole, a triangle with its plane.
struct HeightBounds {
  BlockBounds blocks;
  RowBounds rows;
  Backoff top, planar;
  bool ready(int nx, int ny) const { return blocks.ready(nx, ny) && rows.ready(nx, ny); }
  bool reset(int nx, int ny) {
    if (blocks.reset(nx, ny) && rows.reset(nx, ny)) return true;
    clear();
    return false;
  }
  void clear() {
    blocks.clear();
    rows.clear();
  }
  void invalidate() {
    blocks.invalidate();
    rows.invalidate();
  }
  void lowered(int iy, int first, int last) {
    blocks.lowered(iy, first, last);
    rows.lowered(iy);
  }
};

}  // namespace kvl::zmap
