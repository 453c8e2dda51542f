// The run's own tables: what levrough's main routine reads at start-up and
// keeps between the records of the pass order. The values it shares with
// the links and the machining of one level and zone are in lrrdr (lrrdr.h).
// One instance with process lifetime, never destroyed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "programs/levrough/run_contours.h"
#include "programs/levrough/run_values.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/readers.h"

namespace kvl::levrough {

inline constexpr int kMaxUserPoints = 500;
inline constexpr int kGroups = workfiles::kMaxGroup + 1;  // zone groups 0 to 999
inline constexpr int kTextLength = 80;
inline constexpr float kNone = 99999.0f;  // no point
inline constexpr int kRapid = -1001, kPlunge = -1002, kCut = -1003, kBlock = -1004;

// Per zone group: its box (empty: mins 1e7, maxes -1e7) and top Z (-1e7
// for a group never seen); `seen` once its zone file was created.
struct ZoneGroups {
  std::array<Box, kGroups> box{};
  std::array<float, kGroups> top{};
  std::array<bool, kGroups> seen{};
  int largest = -1;     // the largest group written
  int open_group = -1;  // the group whose zone file is open, -1 none
  int unit = -1;        // its unit
  std::string file;     // its name, without directory

  ZoneGroups() { top.fill(kEmptyMax); }
};

struct RunState {
  float rdata[kParameters] = {};
  char texts[kParameters][kTextLength] = {};
  RunValues v;
  bool stock_opt = false;      // $KVLZONE/stock.opt: every zone path into group 1

  workfiles::LevelTable levels;
  int nuser = 0;               // user plunge points of the tool's .per file
  float ux[kMaxUserPoints] = {}, uy[kMaxUserPoints] = {};
  std::array<workfiles::Point2, kGroups> plunge;  // computed plunge point per group
  StockContacts stock;
  LevelLimits limits;          // of the current level
  ContourSet contours;         // of the current contour file
  ZoneGroups groups;

  std::vector<std::string> consumed;  // contour files read, deleted once the toolpath is complete
  int result_unit = -1;        // the tool's result file (not in zone mode)
  int list_unit = -1;          // list.tmp while kept
  float cx = kNone, cy = kNone;  // the current point
  int previous_level = 0;
  int total = 0, progress = 0;  // records counted for the progress bar

  RunState() { plunge.fill({kNone, kNone}); }
  // The unit moves go to: the open zone file, else the result file.
  int unit() const { return groups.unit > 0 ? groups.unit : result_unit; }
};

RunState& run_state();

}  // namespace kvl::levrough
