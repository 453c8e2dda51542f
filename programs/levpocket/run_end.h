// The end of levpocket's run: the closing moves of the toolpath, the
// journal $TMP/journal.tmp, the plunge-point table, the pass reordering
// and the normal end.
//
// Journal lines (CR LF), "(a)" unless said: general catalogue text 29, an
// empty line, texts 30 and 31, an empty line, then "(a25,f9.2)" lines of
// text 32 with (Z(1) - 0.1), text 33 with the lowest level Z, text 34 with
// T and, when the tool's .niv file does not exist and there are two levels
// or more, text 35 with (|Z(2) - Z(1)| - 0.1), each value times the
// display factor; two empty lines. When list.tmp is kept: an empty line,
// text 66, an empty line, texts 70 and 71 (each of 66, 70 and 71 also put
// into the tool's information file under key 0), and the plunge-point
// table of jrnper.
//
// The plunge-point table is the work-file module's jrnper (plunges.h),
// called with the tool number and the display factor.
#pragma once

#include <string>
#include <vector>

#include "programs/workfiles/records.h"

namespace kvl::levpocket {

// The retract at T above the current position and the block marker, then
// the result file is closed. Then the contour files read are deleted:
// only now, so that a run that stops before its toolpath is complete keeps
// every input for the next try.
void finish_toolpath();
void delete_consumed();
void write_journal();
// The pass reordering when zone starts were stored, then errfin.
void end_run();

}  // namespace kvl::levpocket
