// The contours of one contour file pm<L>.<Z> as levrough's run reads and
// classifies them, before it machines them.
//
// Reading: records x, y and a third word (reals, finite). A record with x at
// or above 99990 is a break; it closes the current contour unless that is
// empty. A point equal to the point before it in its contour is dropped. A
// contour file that ends without a trailing break has its last contour
// classified at the end as if a break (third word not 99998) followed.
// Limits: more than 50000 points stop with "nb > 50000", a 1001st contour
// with "<file>: more than 1000 contours", a 501st residual point with
// "nbres > 500 !"; a record that cannot be read with "<file>: record <n>
// cannot be read". In every stop the file is kept; read to its end it is
// deleted (when the caller asks for it).
//
// Classification, at each break:
// - closed when the first and last points agree within 0.01 in x and y and
//   the contour has at least the closing count of points after its first;
// - stock-contact kind (only when the rules ask for it, and never for an
//   open contour in mode 205): 1 when a point of the contour lies within the
//   stock tolerance (in x and in y) of a stock-contact point that does not
//   lie inside the level limits (a point over a flat face of the level is
//   part, not stock); else 0;
// - a closed contour other than the first, of kind 0, is a residual
//   candidate when boitctr with the box copy of the radius difference gives
//   1. The candidate is cancelled by a break whose third word is 99998, and
//   by the level limits: when a point of the contour comes within the
//   level-limit step of a limit segment. A surviving candidate is measured
//   by petitctr with the small copy d; its residual point is the centre
//   petitctr found when d / 2 exceeds the size and the size is positive,
//   the contour's last point when the size is not positive, else the box
//   centre. The point is added to the residual points and the contour's
//   points leave the file's list.
// - a tested contour that is not turned into a residual point is marked as
//   a plunge hole (-1) when twice the box copy exceeds the larger box extent
//   that boitctr measured.
#pragma once

#include <string_view>
#include <vector>

#include "programs/levrough/lrrdr.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

inline constexpr int kMaxContourPoints = 50000;
inline constexpr float kEmptyMin = 1e7f;   // an empty box
inline constexpr float kEmptyMax = -1e7f;

// Points of the polygons of a level (niv<L>.tmp): x of 99990 and above
// separates polygons.
struct LevelLimits {
  std::vector<float> x, y;
  int n() const { return static_cast<int>(x.size()); }
  void assign(const std::vector<workfiles::Point2>& points);
};

// The stock-contact points of usict.tmp, bucketed for the nearness test.
class StockContacts {
 public:
  // The points (x, y) and the tolerance of the test.
  void assign(const std::vector<workfiles::Point3>& points, float tolerance);
  bool empty() const { return x_.empty(); }
  // 1 when a point of the run (x, y from 1, first..last) lies within the
  // tolerance of a stock-contact point outside the level limits.
  int kind(const float* x, const float* y, int first, int last, const LevelLimits& limits);
  // Forgets which points lie inside the limits (a new level).
  void new_limits();

 private:
  long long cell_key(long long cx, long long cy) const { return cx * 4000037LL + cy; }
  long long cell_of(float v) const;
  bool counts(int point, const LevelLimits& limits);

  std::vector<float> x_, y_;
  float tolerance_ = 0.01f;
  float cell_ = 1.0f;
  std::vector<long long> keys_;   // sorted cell keys
  std::vector<int> order_;        // point indices in the order of keys_
  std::vector<signed char> inside_;  // -1 unknown, 0 outside, 1 inside the limits
};

struct Box {
  float xmin = kEmptyMin, xmax = kEmptyMax, ymin = kEmptyMin, ymax = kEmptyMax;
  void grow(float x, float y);
};

// The contours of the current file: points from 1 (x[0] is point 1), the
// end index of each contour, its closed flag and stock-contact kind.
struct ContourSet {
  int npts = 0;
  std::vector<float> x, y;
  int ncont = 0;
  int end[kMaxContours] = {};
  int closed[kMaxContours] = {};
  int kind[kMaxContours] = {};

  ContourSet() : x(kMaxContourPoints), y(kMaxContourPoints) {}
  int first(int c) const { return c == 1 ? 1 : end[c - 2] + 1; }
  int last(int c) const { return end[c - 1]; }
};

struct ClassifyRules {
  int closing_count = 3;
  bool stock_kinds = false;  // parameter 27 is 3
  float stock_tolerance = 0.01f;
  bool mode205 = false;
  float box_difference = 0.0f;
  float small_difference = 0.0f;
  float limit_step = 0.0f;
};

// What classification of one file needs besides its rules.
struct ClassifyInput {
  const ClassifyRules& rules;
  const LevelLimits& limits;
  StockContacts& stock;
  Box* box = nullptr;  // grows with every point read (zone mode)
};

// Reads and classifies the file (a system name such as "$TMP/pm1.1"): the
// contours into `set`, their marks into `marks` (kMaxContours, set to 0
// first) and the residual points appended to `residuals`. With `consume`
// the file is deleted once read to its end. Absent when it does not open.
workfiles::Outcome load_contour_file(std::string_view name, const ClassifyInput& in, ContourSet& set, int* marks,
                                     ResidualPoints& residuals, bool consume);

// The short-contour test of an open contour of fewer than 5 points after
// its first: true when every point lies within d of its last point (in the
// plane), so that visiting that point cuts the contour.
bool short_contour(const ContourSet& set, int c, float d);

// Adds a residual point; false when the list is full (500).
bool add_residual(ResidualPoints& residuals, float x, float y);

// The end-index table check: end indices strictly increasing from 1, the
// last equal to the point count. A failure is an internal error that stops
// the run with "ctlidx: bad contour end table".
void ctlidx(const int& npts, const int& ncont, const int* end);
bool contour_table_ok(int npts, int ncont, const int* end);

}  // namespace kvl::levrough
