// usbrut: the stock pass (run B of flatlevel). It clips the pass files of
// the operation with the stock: an area whose material the stock shows is
// already gone is cleared, and a level left with nothing to machine goes.
//
// Inputs: $KVLZONE/brutx.bin, the stock sections (programs/workfiles/
// stocksections.h; bruty.bin holds the same stock seen across and is not
// needed), its points brought into the machining frame through frame slot 3
// loaded from the tool's outil<N>.mul with the zone's unit factor; the level
// list $TMP/level.tmp (the shared reader); for every level L of it every
// pass file $TMP/pm<L>.<Z>, Z from 0 to 99, that exists; the level files
// $TMP/niv<L>.tmp of the levels renumbered and the pass order
// $TMP/optimiz.tmp when a level goes.
//
// Without brutx.bin nothing changes and the status is 0. A missing level.tmp
// prints "level.tmp not found" and gives status 1.
//
// The areas (stockareas.h): the loops of one pass file at level L, with the
// face height Z(L) - (r3 + r10) (Z as level.tmp holds it) and the tolerance
// max(r11, 0.02) (r11: the stock-pass minimum step). An area is cleared when
// at least one stock point lies inside it and none of those stands above
// the face height by more than the tolerance.
//
// The plan, computed whole before any file changes:
//   - a cleared area's pass file is to hold one break record (99999, 90000,
//     99998), as the flat pass leaves an area it cannot finish, so that zone
//     numbers and the pass order stay valid; kept files stay byte for byte;
//   - a level that has pass files, all of them cleared, is surplus (a level
//     with no pass file is kept: nothing to judge it by); its level file and
//     pass files are to be deleted, and the levels after it renumbered down,
//     in order;
//   - with a surplus level, level.tmp is to hold the kept levels in order
//     under their new numbers with their Z as read, and optimiz.tmp its
//     records without those of the surplus levels and with the new level
//     numbers (zones, groups and group ends as they were), so that the pass
//     order never names a file that moved.
// A record that cannot be read in brutx.bin, a pass file, a level file read
// or optimiz.tmp (or a value of optimiz.tmp or level.tmp out of range) stops
// the run with the reader's text before anything changes.
//
// Carrying the plan out: the cleared pass files of levels that keep their
// number are rewritten in place; the files of surplus levels are deleted;
// then, from the lowest level up, each renumbered level's pass files are
// renamed (a cleared one written anew under its new name and the old one
// deleted) and its level file is written under its new name, with the new
// number in the fourth word of its point records (breaks keep 999), and the
// old one deleted; last level.tmp and optimiz.tmp. Every file written goes
// to a scratch file beside it that is renamed over it once complete
// (programs/workfiles/rewrite.h); the lowest-first order means no rename
// ever replaces a file still needed. A failure prints a line naming the
// file ("<name>: cannot be rewritten", "<name>: cannot be renamed",
// "<name>: cannot be deleted") and gives status 1; the run then stops with
// "no toolpath calculated !" and leaves its error marker.
#pragma once

#include <string>
#include <vector>

#include "programs/flatlevel/stockareas.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stocksections.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

inline constexpr float kMinStockStep = 0.02f;

// What the clipping takes from the tool parameters.
struct StockValues {
  float offset = 0.0f;     // r3 + r10: level Z above the face
  float tolerance = kMinStockStep;  // max(r11, 0.02)
};

struct LimitRecord {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  int k = 0;
};

struct StockPlan {
  workfiles::LevelTable levels;
  std::vector<int> file_level;   // per pass file read: its level
  std::vector<int> file_zone;    // and its zone
  std::vector<StockArea> areas;  // and its area
  std::vector<int> renumber;     // by level (index L): the new number, 0 for a surplus level
  std::vector<std::vector<LimitRecord>> limits;  // by level: the records of a level file to rewrite
  std::vector<char> has_limits;                  // by level: that level file was read
  std::vector<workfiles::PassRecord> order;      // optimiz.tmp, read when a level goes
  bool has_order = false;
  int surplus = 0;  // surplus levels

  bool cleared(std::size_t file) const { return areas[file].cleared(); }
};

// Reads every input and computes the plan; never stops (absent: no
// level.tmp). `sections` is the stock section file to read.
workfiles::Outcome plan_stock_pass(const StockValues& values, StockPlan& plan,
                                   const std::string& sections = workfiles::kStockSectionsX);
// Carries the plan out; the failure names the file.
workfiles::Outcome apply_stock_plan(const StockPlan& plan);

void usbrut(int& status);

}  // namespace kvl::flatlevel
