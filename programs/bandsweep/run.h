// The steps of a bandsweep run and the run's state.
//
// Start-up, in order: the version text and the error trace; the option
// files ?CFG/overlap.dat (one value: the overlap) and ?CFG/pauser.dat (two
// values: overlap and pauser; the pauser flag), each when it opens, a file
// that opens but does not read as its values stopping the run with
// "<name>: record 1 cannot be read"; kvlfin.new, kvlfin.pen, kvlfin.tab and
// kvlfin.res deleted and opened anew; $TMP/journal created anew; the tool
// parameters (a first parameter of 0 ends the run with error 10,
// "outil.par"); the tool's safety height (read, not used; not finding it
// does not stop the run); outil.usi ("outil.usi ???" when it does not
// open), its header to record 1 of kvlfin.res and its Z range widened by
// 1.0 on each side; the mode's catalogue text (29 alternative clipping, 26
// zigzag, 27 one way) on the console after four blanks and, as its first 70
// characters blank-padded, as the journal's line; the levels of dniveau
// between the highest and the lowest z less h1, with the level step
// (tool parameter 19; below 0.1 but not 0 it becomes 0.1) and the minimum
// gap 0.1, at most 2000 of them.
//
// Bands i = 1 to count - 1: upper bound level i (level i + overlap after
// the first band), lower bound level i + 1 + pauser, both on the console;
// h1 is added to both unless ?CFG/pauser.dat was read. The profiles are
// clipped to the band and the pieces chained (profiles.h, sweep.h).
//
// The end closes and deletes the scratch files, closes the result, table
// and journal files and ends the error trace.
#pragma once

#include <string_view>

#include "machining/toolfiles/outildat.h"
#include "programs/bandsweep/levels.h"
#include "programs/bandsweep/profiles.h"
#include "programs/bandsweep/sweep.h"

namespace kvl::bandsweep {

inline constexpr const char* kVersion = "@(#) bandsweep 1.0 Korvel band finishing";
inline constexpr int kTextLength = 80;
inline constexpr int kJournalLength = 70;
inline constexpr float kRangeMargin = 1.0f;
inline constexpr float kMinLevelStep = 0.1f;
inline constexpr float kMinLevelGap = 0.1f;
inline constexpr int kAlternativeClipping = 201;
inline constexpr int kTextAlternative = 29;
inline constexpr int kTextZigzag = 26;
inline constexpr int kTextOneWay = 27;

struct BandsweepRun {
  float rdata[machining::kToolParameters] = {};
  char texts[machining::kToolParameters * kTextLength] = {};
  float overlap = 0.0f;
  float pauser = 0.0f;
  bool pauser_file = false;

  int points_unit = -1;  // kvlfin.new
  int flags_unit = -1;   // kvlfin.pen
  int result_unit = -1;  // kvlfin.res
  int table_unit = -1;   // kvlfin.tab
  int journal_unit = -1;
  ResultFiles out;
  ChainTable table;

  Profiles profiles;
  float top = 0.0f, bottom = 0.0f;  // the widened Z range
  SweepParams params;
  bool alternative = false;
  float levels[kLevelCapacity] = {};
  int level_count = 0;
  BandPieces band;
};

// "bad sccsid" when the version text begins with the placeholder word.
void check_version(std::string_view version);
// The level step of tool parameter 19.
float level_step(float p19);

void start_trace(BandsweepRun& run);
void read_options(BandsweepRun& run);
void open_work_files(BandsweepRun& run);
void read_tool(BandsweepRun& run);
void read_profiles(BandsweepRun& run);
void show_mode(BandsweepRun& run);
void compute_levels(BandsweepRun& run);
void sweep_bands(BandsweepRun& run);
void finish(BandsweepRun& run);

}  // namespace kvl::bandsweep
