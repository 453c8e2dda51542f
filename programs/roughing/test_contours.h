// Contour sets for the tests of the roughing routines: points, end table
// and the per-contour flags that the routines take, built contour by
// contour from readable point tables.
#pragma once

#include <vector>

namespace kvl::levrough::test {

struct Pt {
  float x, y;
};

// A closed rectangle from (x0, y0), turning positively.
inline std::vector<Pt> rectangle(float x0, float y0, float w, float h) {
  return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}};
}
inline std::vector<Pt> square(float x0, float y0, float side) { return rectangle(x0, y0, side, side); }
// The same points the other way round.
inline std::vector<Pt> reversed(std::vector<Pt> pts) { return {pts.rbegin(), pts.rend()}; }

struct Contours {
  std::vector<float> x, y;
  std::vector<int> end, done, mark, closed, kind;

  // Adds a contour; its number.
  int add(const std::vector<Pt>& pts, int contour_mark = 0, int is_closed = 1, int stock_kind = 0) {
    for (const Pt& p : pts) x.push_back(p.x), y.push_back(p.y);
    end.push_back(static_cast<int>(x.size()));
    done.push_back(0);
    mark.push_back(contour_mark);
    closed.push_back(is_closed);
    kind.push_back(stock_kind);
    return static_cast<int>(end.size());
  }
  int npts() const { return static_cast<int>(x.size()); }
  int ncont() const { return static_cast<int>(end.size()); }
};

}  // namespace kvl::levrough::test
