// The areas of the stock pass and the stock points that fall into them.
//
// An area is the loops of one pass file (each contour closed for the test)
// at its level; its top is the face height plus the tolerance. A stock
// point lies inside an area when ptdans (mode 0) over its loops says so.
// After every stock point has been given:
//   - an area with no stock point inside is kept (no information is no
//     reason to clear it);
//   - an area with a stock point inside that stands above its top is kept;
//   - any other area (stock inside, all of it at or below the top) is
//     cleared: its material is gone.
//
// The areas are indexed by a uniform grid over their boxes, so that a point
// is tested only against the areas whose box holds it; an area known to be
// kept leaves the grid, and a point at or below the top of an area that
// already has a point inside is not tested against it again.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "programs/flatlevel/loops.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

struct StockArea {
  LoopList loops;  // closed contours with breaks
  Box2 box;
  float top = 0.0f;     // a point inside above this keeps the area
  bool inside = false;  // a stock point lies inside
  bool above = false;   // one of them stands above the top

  bool cleared() const { return inside && !above; }
};

// The loops of a pass file's records: each contour closed, a break between
// contours; the box of their points.
void area_loops(const std::vector<float>& x, const std::vector<float>& y, StockArea& area);

class AreaGrid {
 public:
  explicit AreaGrid(std::vector<StockArea>& areas);

  // Tests one stock point (in the frame of the areas).
  void add_point(float x, float y, float z);

 private:
  bool cell_of(float x, float y, std::size_t& cell) const;
  void retire(int area);

  std::vector<StockArea>& areas_;
  Box2 box_;
  float cell_ = 1.0f;
  int nx_ = 0;
  int ny_ = 0;
  std::vector<std::vector<int>> cells_;
  std::vector<int> retired_;
};

// Every point of the stock section file (a system name such as
// $KVLZONE/brutx.bin), brought through frame slot 3, given to the areas.
// Absent when the file does not open; the reader's failure when a record
// cannot be read.
workfiles::Outcome stock_into_areas(std::string_view sections, std::vector<StockArea>& areas);

}  // namespace kvl::flatlevel
