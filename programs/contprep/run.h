// The run of contprep: it prepares the level contour files $TMP/pm<L>.<Z>
// before the roughing programs read them. By the tool parameters and the
// marker files it does one of four things:
// - parameter 22 = 2: only deletes $TMP/opt08;
// - $TMP/pmm.tmp exists: selects the pieces of $TMP/c0 inside its boundary
//   (ctppmm.h);
// - parameter 27 = 3: appends offset rings towards the stock (ctpbrut.h);
// - otherwise bridges the contours of every zone file and appends the
//   passes of the sweep (bridging.h).
//
// Start-up, in order: the error trace; the tool parameters ("rdata(1)=0"
// when parameter 1 is 0); the two early branches, which end the run; opt02
// ("opt02 not exist" when missing, "opt02: record 1 cannot be read" when
// it does not give its five values); level.tmp ("level.tmp ?" when
// missing; read by the shared reader otherwise); the console lines of the
// branch. Every end of the run goes through errfin (exit 0, no error
// marker left); every stop shows its text through errmsg, leaves the
// marker and exits 1.
#pragma once

#include <string_view>
#include <type_traits>

#include "machining/toolfiles/outildat.h"
#include "programs/workfiles/readers.h"

namespace kvl::contprep {

inline constexpr const char* kVersion = "@(#) contprep 1.0 (Korvel)";
inline constexpr int kToolTextLength = 80;
inline constexpr int kBridgeText = 147;  // general catalogue: the default branch
inline constexpr int kRingText = 139;    // general catalogue: the stock-ring branch

// The run's state.
struct ContprepRun {
  float rdata[machining::kToolParameters] = {};
  char texts[machining::kToolParameters * kToolTextLength] = {};
  workfiles::Opt02 opt02;
  workfiles::LevelTable levels;
  int direction = -1;        // +1 when parameter 34 or 27 is 1
  bool stock_rings = false;  // parameter 27 = 3

  float parameter(int i) const { return rdata[i - 1]; }
};
static_assert(std::is_trivially_destructible_v<ContprepRun>);

// Stops with "bad sccsid" when the version text begins with the
// placeholder word.
void check_version(std::string_view version);

// The version text and the error trace.
void start_trace(ContprepRun& run);
// The tool parameters, stopping when parameter 1 is 0; a line of three
// blanks first.
void read_tool(ContprepRun& run);
// Parameter 22 = 2: deletes $TMP/opt08; true when the run ends here.
bool only_delete_opt08(const ContprepRun& run);
// $TMP/pmm.tmp exists: the piece selection; true when the run ends here.
bool select_in_boundary(const ContprepRun& run);
// opt02 and the direction sign.
void read_sweep_values(ContprepRun& run);
// level.tmp.
void read_level_list(ContprepRun& run);
// The branch's console lines (and, in the default branch, opt08 deleted).
void announce_branch(ContprepRun& run);
// The branch itself over the zone files.
void prepare_zone_files(const ContprepRun& run);
// The normal end: errfin.
void finish(const ContprepRun& run);

}  // namespace kvl::contprep
