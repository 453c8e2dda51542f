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
// jrnper: one line "(4f12.2)" per plunge point of list.tmp (the points
// whose x and y read equal are one), its X, Y and the highest and lowest Z
// it was used at, times the display factor, in the order of their first
// use; more than 500 points, or a point used more than 999 times, give the
// one line " Nombre de points ou nombre de niveaux trop grand !" instead.
#pragma once

#include <string>
#include <vector>

#include "programs/workfiles/records.h"

namespace kvl::levpocket {

inline constexpr int kJournalPoints = 500;
inline constexpr int kJournalUses = 999;

// The retract at T above the current position and the block marker, then
// the result file is closed.
void finish_toolpath();
void write_journal();
// The table lines for the uses of list.tmp (empty lines none).
std::vector<std::string> plunge_table(const std::vector<workfiles::PlungeUse>& uses, float f);
void jrnper(const int& unit, const int& tool, const float& f);
// The pass reordering when zone starts were stored, then errfin.
void end_run();

}  // namespace kvl::levpocket
