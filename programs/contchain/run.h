// The steps of a contchain run and the run's state.
//
// Start-up: the version text and the error trace; the reverse switch and
// the level count; the banner and the progress bar; residu.tnp created
// anew, kvlcon.tab ("kvlcon.tab ???" when missing), kvlcon.res ("kvlcon.res
// ???" when missing), opt01 ("opt01 not exist." when missing), T clamped,
// the header of kvlcon.res. Then every level of kvlcon.tab, the last one
// included, is chained once and written once, to plan files 1, 2, 3 ... in
// level order; a level whose pieces are all short gets its empty plan file;
// an empty kvlcon.tab writes none. Pieces with last - first < M go to
// residu.tnp instead. The end closes the files, completes the progress bar
// and ends the error trace.
//
// Every stop goes through errmsg (console and error report), leaves the
// error marker and ends with exit code 1; the plan files of the levels
// written before it stay complete.
#pragma once

#include <string_view>
#include <vector>

#include "programs/contchain/chaining.h"
#include "programs/contchain/inputs.h"

namespace kvl::contchain {

inline constexpr const char* kVersion = "@(#) contchain 1.0 Korvel contour chaining";
inline constexpr int kBannerText = 178;

struct ContchainRun {
  int reverse = 1;      // -1 with invers.tmp
  int level_count = 0;  // for the progress bar
  Opt01 options;
  float link_limit = 0.0f;  // 1.1 x D
  PieceReader pieces;
  PointFile points;
  ResidueFile residue;
  int plan = 0;  // the last plan number written

  // Work of the level being chained.
  std::vector<PieceLine> lines;
  LevelPieces level;
  Chain chain;
};

// "bad sccsid" when the version text begins with the placeholder word.
void check_version(std::string_view version);
void start_trace(ContchainRun& run);
void read_switches(ContchainRun& run);
void show_banner(ContchainRun& run);
void open_inputs(ContchainRun& run);
// Chains and writes the next level; false when kvlcon.tab has no level left.
bool chain_next_level(ContchainRun& run);
void finish(ContchainRun& run);

}  // namespace kvl::contchain
