// The contours of one contour file pm<L>.<Z> as levpocket's run reads and
// classifies them into the contour store of the zone.
//
// Reading: records x, y and a z word (reals, finite). A record with x at or
// above 99990 is a break; a break with the current contour non-empty
// closes it, a break after an empty contour does nothing. A point equal in
// x, y and z to the point before it in its contour is dropped. A file that
// ends without a trailing break has its last contour closed at the end as
// if a break with y = 0 and z other than 99998 followed.
//
// Closing a contour c:
// (a) in mode 2 with the traversal sense -1 its points are reversed;
// (b) when the break's y is 99999 and c is not g: boitctr with Fh gives
//     its size. When the break's z is not 99998, fewer than 99 residual
//     zones are held, boitctr reports it small (result 1) and distpas with
//     the opt02 step gives 1, the contour becomes a residual zone: its
//     point is petitctr's centre (with F) when F / 2 exceeds the radius and
//     the radius is positive, its last point when the radius is not
//     positive, else the box centre; its points are dropped and the
//     contour number is reused. A contour that is not residual but whose
//     size is below 2 Fh is marked small.
// (c) otherwise the contour count advances.
// Either way the break opens the next contour: its flag is 1 when the
// break's y is not 0, and g grows by one when that y lies in (0, 90000].
// At the end an empty last contour is dropped.
//
// Stops (the file is then kept): "nb > 30000 stop lvp" for a 30001st
// point, "<name>: more than 1000 contours" for a 1001st contour, "<name>:
// record <n> cannot be read". The run deletes its contour files only once
// the toolpath is complete.
//
// ctlidx: a first end index above 5000 or a contour of more than 5000
// points stops the run with "control 5000".
#pragma once

#include <string_view>

#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/run_state.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

struct ClassifyRules {
  bool reverse = false;  // mode 2 with sense -1
  float Fh = 0.0f, F = 0.0f;
  float step = 0.0f;
};

// Reads the file (a system name) into the store and the residual zones
// (both cleared first; the small marks set in `mark`, from [1]). With
// `consume` the file is deleted once read to its end. Absent when it does
// not open.
workfiles::Outcome load_contour_file(std::string_view name, const ClassifyRules& rules, Store& store,
                                     ResidualZones& zones, int* mark, bool consume);

// The end-index check above: the stop text, or empty when the table passes.
std::string_view ctlidx_failure(int ncont, const int* end);
void ctlidx(const int& ncont, const int* end);

// The integral contour number a z word names within 0..c, else -1.
int named_contour(float z, int c);

}  // namespace kvl::levpocket
