/*
 * Finds out which areas still have stock standing above them. area_loops turns the records of a
 * pass file into closed contours and their box; an AreaGrid built over the finished areas then
 * takes the stock points one at a time and sets the inside and above flags in the caller's areas.
 * The grid stores indexes into that vector and reads the boxes again when it retires an area, so
 * neither the vector's order nor the boxes may change while it is in use.
 */
#include "programs/flatlevel/stockareas.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/inside.h"
#include "programs/workfiles/stocksections.h"
#include "support/frames/reperes.h"

namespace kvl::flatlevel {

namespace {

constexpr int kInsideMode = 0;        // ptdans: 1 for a point inside
constexpr int kCellsPerArea = 4;      // grid cells for each area, about
constexpr int kMaxCellsPerAxis = 1024;

bool inside(const StockArea& a, float x, float y) {
  int flag = 0;
  machining::ptdans(kInsideMode, x, y, flag, a.loops.count(), a.loops.x.data(), a.loops.y.data());
  return flag == 1;
}

int clamp_index(float v, int n) {
  // The negated test also catches a NaN. Both range tests come before the cast because converting
  // a NaN or a value outside the int range is undefined.
  if (!(v >= 0.0f)) return 0;
  if (v >= static_cast<float>(n - 1)) return n - 1;
  return static_cast<int>(v);
}

}  // namespace

void area_loops(const std::vector<float>& x, const std::vector<float>& y, StockArea& area) {
  area.loops.clear();
  area.box = Box2{};
  std::size_t first = 0;
  bool open = false;
  auto close = [&] {
    if (!open) return;
    const float fx = area.loops.x[first], fy = area.loops.y[first];
    // A contour whose last point already equals its first gets no second copy of it.
    if (area.loops.x.back() != fx || area.loops.y.back() != fy) area.loops.push(fx, fy);
    open = false;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (is_break(x[i])) {
      close();
      continue;
    }
    if (!open) {
      // The break is written in front of a new contour and not after the old one, so several
      // breaks in a row give one and none is left at the end.
      if (!area.loops.empty()) area.loops.push_break(kBreak);
      first = area.loops.size();
      open = true;
    }
    area.loops.push(x[i], y[i]);
    area.box.grow(x[i], y[i]);
  }
  close();
}

AreaGrid::AreaGrid(std::vector<StockArea>& areas) : areas_(areas) {
  int live = 0;
  for (const StockArea& a : areas_) {
    if (a.box.empty()) continue;
    box_.grow(a.box.xmin, a.box.ymin);
    box_.grow(a.box.xmax, a.box.ymax);
    ++live;
  }
  // With no live area the cell list stays empty, and cell_of then turns every point away before it
  // divides by the cell size.
  if (live == 0) return;
  // The lower bound keeps a box without width or height from giving a cell size of zero.
  const float w = std::max(box_.xmax - box_.xmin, 1.0e-3f);
  const float h = std::max(box_.ymax - box_.ymin, 1.0e-3f);
  // For 25 live areas over 100 by 100 this is sqrt(10000 / 100) = 10, which gives 11 cells along
  // each axis.
  cell_ = std::sqrt(w * h / static_cast<float>(kCellsPerArea * live));
  // A long thin box would need too many cells along its length: 1000 by 0.001 with one area gives
  // 0.5, which is raised to 1000 / 1024, about 0.98.
  cell_ = std::max({cell_, w / kMaxCellsPerAxis, h / kMaxCellsPerAxis});
  nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, kMaxCellsPerAxis);
  ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, kMaxCellsPerAxis);
  cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    const Box2& b = areas_[i].box;
    if (b.empty()) continue;
    const int i0 = clamp_index((b.xmin - box_.xmin) / cell_, nx_), i1 = clamp_index((b.xmax - box_.xmin) / cell_, nx_);
    const int j0 = clamp_index((b.ymin - box_.ymin) / cell_, ny_), j1 = clamp_index((b.ymax - box_.ymin) / cell_, ny_);
    for (int j = j0; j <= j1; ++j)
      for (int k = i0; k <= i1; ++k)
        cells_[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(k)].push_back(
            static_cast<int>(i));
  }
}

bool AreaGrid::cell_of(float x, float y, std::size_t& cell) const {
  if (cells_.empty() || !box_.holds(x, y)) return false;
  const int i = clamp_index((x - box_.xmin) / cell_, nx_);
  const int j = clamp_index((y - box_.ymin) / cell_, ny_);
  cell = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i);
  return true;
}

void AreaGrid::retire(int area) {
  const Box2& b = areas_[static_cast<std::size_t>(area)].box;
  // These index ranges must be computed exactly as in the constructor, or the area would stay
  // listed in some of its cells.
  const int i0 = clamp_index((b.xmin - box_.xmin) / cell_, nx_), i1 = clamp_index((b.xmax - box_.xmin) / cell_, nx_);
  const int j0 = clamp_index((b.ymin - box_.ymin) / cell_, ny_), j1 = clamp_index((b.ymax - box_.ymin) / cell_, ny_);
  for (int j = j0; j <= j1; ++j)
    for (int k = i0; k <= i1; ++k) {
      auto& list = cells_[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(k)];
      list.erase(std::remove(list.begin(), list.end(), area), list.end());
    }
}

void AreaGrid::add_point(float x, float y, float z) {
  std::size_t cell = 0;
  if (!cell_of(x, y, cell)) return;
  for (const int i : cells_[cell]) {
    StockArea& a = areas_[static_cast<std::size_t>(i)];
    if (!a.box.holds(x, y)) continue;
    // A point above the top is tested even when the area already has a point inside, since it can
    // still settle that the area is kept.
    if (z > a.top) {
      if (!inside(a, x, y)) continue;
      a.inside = a.above = true;
      // Retiring at once would erase from the list this loop is walking, so the index waits until
      // the loop is done.
      retired_.push_back(i);
    } else if (!a.inside && inside(a, x, y)) {
      a.inside = true;
    }
  }
  for (const int i : retired_) retire(i);
  retired_.clear();
}

workfiles::Outcome stock_into_areas(std::string_view sections, std::vector<StockArea>& areas) {
  AreaGrid grid(areas);
  return workfiles::for_each_stock_point(sections, workfiles::SectionAxis::x,
                                         [&](const workfiles::StockPoint& p, bool) {
                                           const float in[3] = {p.x, p.y, p.z};
                                           float out[3] = {p.x, p.y, p.z};
                                           int status = 0;
                                           support::frame_point(support::kSlotCalcul, in, out, status);
                                           grid.add_point(out[0], out[1], out[2]);
                                         });
}

}  // namespace kvl::flatlevel
