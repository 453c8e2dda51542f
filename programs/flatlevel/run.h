// The steps of a flatlevel run and the run's state.
//
// flatlevel runs several times on one finishing operation; each run does
// one of three passes, chosen by marker files in $TMP:
//
//   run  condition at start                   pass                 leaves
//   A    no optimiz.tmp                       level pass (plnniv)  level.tmp, niv<L>.tmp,
//                                                                  the safety height, stock.tmp
//   B    optimiz.tmp and stock.tmp present    stock pass (usbrut)  stock.tmp gone, pass files,
//                                                                  level list and level files clipped
//   C    optimiz.tmp present, no stock.tmp    flat pass (usplan)   pass files, flat.tmp
//
// Between runs A and B a module outside this system writes optimiz.tmp and
// the first pass files pm<L>.<Z>.
//
// Steps, in order: a line holding one blank on the console; the version
// text and the error trace (errinit 0: the marker of a failed predecessor
// stops the run); the tool parameters (lioutil; parameter 1 of 0:
// "rdata(1)=0 !"); the existence of optimiz.tmp.
//   Run A: general catalogue text 166 and a line of blanks; the level pass;
//     a failure stops with "no flat surface found !" and writes no
//     stock.tmp; then stock.tmp is created anew holding the list-directed
//     real 1.0 (" 1.00000000", CR LF).
//   Runs B and C: the part model bases (libase on two free units; its
//     status is not tested, as the design has it: the passes work on what
//     was loaded), the tool's safety height (lizsecu, for its side effect),
//     the tool of the height queries (inioutb with max(r3 + r10, 0.2) and
//     max(max(r3, r4) + r10 - that, 0)); then the existence of stock.tmp.
//   Run B: general catalogue text 36 and a line of three blanks; stock.tmp
//     deleted (before the pass, so even a failed stock pass leaves none);
//     the stock pass.
//   Run C: general catalogue text 139 followed by " //" and a line of
//     blanks; the flat pass.
//   A failure of either stops with "no toolpath calculated !".
// A normal end removes the error marker (errfin) and exits with 0.
//
// Every stop goes through errmsg (console and error report), leaves the
// error marker and ends with exit code 1. A stock.tmp that cannot be
// written, or that cannot be deleted before the stock pass, stops the run
// ("stock.tmp: cannot be written", "stock.tmp: cannot be deleted"): the
// next run would otherwise take the wrong pass.
#pragma once

#include <string_view>

#include "machining/toolfiles/outildat.h"

namespace kvl::flatlevel {

inline constexpr const char* kVersion = "@(#) flatlevel 1.0 Korvel flat-face finishing";
inline constexpr int kTextLength = 80;
inline constexpr int kLevelPassText = 166;
inline constexpr int kStockPassText = 36;
inline constexpr int kFlatPassText = 139;
inline constexpr const char* kPassOrder = "$TMP/optimiz.tmp";
inline constexpr const char* kStockMarker = "$TMP/stock.tmp";
inline constexpr float kMinRadius = 0.2f;

struct FlatlevelRun {
  float rdata[machining::kToolParameters] = {};
  char texts[machining::kToolParameters * kTextLength] = {};
  int tool = 0;
};

// "bad sccsid" when the version text begins with the placeholder word.
void check_version(std::string_view version);

void show_start();
void start_trace(FlatlevelRun& run);
void read_tool(FlatlevelRun& run);
// True when $TMP/optimiz.tmp exists: the run is B or C.
bool pass_order_exists();

// Run A.
void level_run(FlatlevelRun& run);
// Creates $TMP/stock.tmp anew holding 1.0.
void write_stock_marker();

// Runs B and C.
void load_part_model(FlatlevelRun& run);
bool stock_marker_exists();
void stock_run(FlatlevelRun& run);
void flat_run(FlatlevelRun& run);

void finish(FlatlevelRun& run);

// The steps of a run in order, from show_start to finish (main's body once
// the variant is set).
void run_flatlevel(FlatlevelRun& run);

}  // namespace kvl::flatlevel
