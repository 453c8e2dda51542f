// Height queries over the grid.
#include <cmath>

#include "zmap/index.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {

namespace {

// Lengths up to 1e-4 fall under this, so the corridor never divides by a near-zero length to get
// its direction.
constexpr float kDegenerate2 = 1e-8f;  // a corridor this short (length²) is a disc
// Above this many samples a corridor is measured node by node over the
// stadium it covers instead (a radius far beyond any tool): same nodes
// inside, bounded work.
constexpr double kMaxCorridorSamples = 16.0 * 1024 * 1024;

bool finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The window widened by e on each side.
ClipWindow widened(const ClipWindow& w, float e) {
  ClipWindow out;
  out.set(w.xmin() - e, w.ymin() - e, w.xmax() + e, w.ymax() + e);
  return out;
}

}  // namespace

// Scans the index box around the circle and keeps the highest node within e. The callers have
// already ruled out an empty grid and non-finite input. If no node lies within e, the result stays
// kNoValue.
float ZMap::disc(float x, float y, float e, const ClipWindow& window) const {
  if (!window.contains(x, y)) return kNoValue;
  // The centre may lie outside the grid, so the indices are clamped before they address a row.
  // Clamping cannot let in a distant node, because each one still has to pass the distance test.
  const int ix0 = clamp_index(nearest_x(x - e), _nx), ix1 = clamp_index(nearest_x(x + e), _nx);
  const int iy0 = clamp_index(nearest_y(y - e), _ny), iy1 = clamp_index(nearest_y(y + e), _ny);
  const float e2 = e * e;
  float best = kNoValue;
  for (int iy = iy0; iy <= iy1; ++iy) {
    const float dy = _ynode[static_cast<std::size_t>(iy)] - y;
    const float* row = &_height[cell(0, iy)];
    for (int ix = ix0; ix <= ix1; ++ix) {
      const float dx = _xnode[static_cast<std::size_t>(ix)] - x;
      if (dx * dx + dy * dy <= e2 && row[ix] > best) best = row[ix];
    }
  }
  return best;
}

float ZMap::zmax_disc(float x, float y, float r) const {
  if (!has_cells() || !finite(x, y, r)) return kNoValue;
  const float e = r + _step;
  return disc(x, y, e, widened(_gridWindow, e));
}

float ZMap::zmax_tool(float x, float y) const {
  if (!has_cells() || _tool == nullptr || !finite(x, y, 0.0f)) return kNoValue;
  return disc(x, y, _reach, _toolWindow);
}

float ZMap::corridor(float x1, float y1, float x2, float y2, float h, const ClipWindow& window,
                     bool tool_disc) const {
  // The ends are by-value parameters, so from here on all the work, including the degenerate test,
  // uses the clipped segment.
  if (!window.clip(x1, y1, x2, y2)) return kNoValue;
  const float dx = x2 - x1, dy = y2 - y1;
  const float length2 = dx * dx + dy * dy;
  if (length2 <= kDegenerate2) return tool_disc ? zmax_tool(x1, y1) : disc(x1, y1, h, widened(_gridWindow, h));
  const float length = std::sqrt(length2);
  const float ux = dx / length, uy = dy / length;
  const float nx = -uy, ny = ux;
  float best = kNoValue;
  auto sample = [&](float sx, float sy) {
    const int ix = nearest_x(sx), iy = nearest_y(sy);
    // Samples off the grid are dropped rather than clamped, which would credit the corridor with
    // border heights it does not reach.
    if (!in_range(ix, _nx) || !in_range(iy, _ny)) return;
    const float z = _height[cell(ix, iy)];
    if (z > best) best = z;
  };

  const double across = 2.0 * static_cast<double>(h) / _half + 1.0;
  // Body rows times samples across, plus roughly both caps. With length 30, h = 2.9 and a half
  // step of 0.5, across is 12.6 and the total about 927.
  const double samples = (static_cast<double>(length) / _half + 1.0) * across + across * across;
  // Negated so that a NaN count also takes the bounded path.
  if (!(samples <= kMaxCorridorSamples)) {
    // Node by node: every node within h of the segment.
    const float h2 = h * h;
    const float lo_x = (x1 < x2 ? x1 : x2) - h, hi_x = (x1 < x2 ? x2 : x1) + h;
    const float lo_y = (y1 < y2 ? y1 : y2) - h, hi_y = (y1 < y2 ? y2 : y1) + h;
    const int ix0 = clamp_index(nearest_x(lo_x), _nx), ix1 = clamp_index(nearest_x(hi_x), _nx);
    const int iy0 = clamp_index(nearest_y(lo_y), _ny), iy1 = clamp_index(nearest_y(hi_y), _ny);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix) {
        const float px = _xnode[static_cast<std::size_t>(ix)] - x1;
        const float py = _ynode[static_cast<std::size_t>(iy)] - y1;
        float t = px * ux + py * uy;
        // Limiting t to the segment rounds the ends: for (30,50) to (60,50), node (63,50) gives t
        // = 33, cut to 30, hence a distance of 3.
        t = t < 0.0f ? 0.0f : (t > length ? length : t);
        const float ex = px - t * ux, ey = py - t * uy;
        const float z = _height[cell(ix, iy)];
        if (ex * ex + ey * ey <= h2 && z > best) best = z;
      }
    return best;
  }

  // Along the segment and across it, every half step (k half, end included).
  for (int k = 0;; ++k) {
    const float s = static_cast<float>(k) * _half;
    // A remainder shorter than a half step is left over here; the first cap row, at E = 0, samples
    // across the end itself.
    if (!(s <= length)) break;
    const float bx = x1 + s * ux, by = y1 + s * uy;
    for (int j = 0;; ++j) {
      // With h = 2.9 and a half step of 0.5, t runs from -2.9 to 2.6; rounding to the nearest node
      // extends the reach past the last sample.
      const float t = -h + static_cast<float>(j) * _half;
      if (!(t <= h)) break;
      sample(bx + t * nx, by + t * ny);
    }
  }
  // The caps: at E behind the start and beyond the end, half-width sqrt(h² - E²).
  for (int k = 0;; ++k) {
    const float e = static_cast<float>(k) * _half;
    if (!(e <= h)) break;
    // The loop stops once e exceeds h, so the root is never taken of a negative number.
    const float w = std::sqrt(h * h - e * e);
    const float sx = x1 - e * ux, sy = y1 - e * uy;
    const float ex = x2 + e * ux, ey = y2 + e * uy;
    for (int j = 0;; ++j) {
      const float t = -w + static_cast<float>(j) * _half;
      if (!(t <= w)) break;
      sample(sx + t * nx, sy + t * ny);
      sample(ex + t * nx, ey + t * ny);
    }
  }
  return best;
}

float ZMap::zmax_corridor(float x1, float y1, float x2, float y2, float r) const {
  if (!has_cells() || !finite(x1, y1, r) || !finite(x2, y2, 0.0f)) return kNoValue;
  const float h = r + _step;
  // h serves as both half-width and window margin, so a segment running just outside the grid
  // still finds the border nodes it covers.
  return corridor(x1, y1, x2, y2, h, widened(_gridWindow, h), false);
}

float ZMap::zmax_tool_corridor(float x1, float y1, float x2, float y2) const {
  if (!has_cells() || _tool == nullptr || !finite(x1, y1, x2) || !finite(y2, 0.0f, 0.0f)) return kNoValue;
  // The flag sends a segment that is degenerate after clipping to zmax_tool, which applies the
  // same reach and window.
  return corridor(x1, y1, x2, y2, _reach, _toolWindow, true);
}

}  // namespace kvl::zmap
