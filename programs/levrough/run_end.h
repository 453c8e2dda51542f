// The end of levrough's run: the closing moves of the toolpath, the journal
// report $TMP/journal.tmp, and the normal end.
//
// Journal lines (CR LF), "(a)" unless said: general catalogue text 29,
// eleven blanks, texts 30 and 31, eleven blanks, then "(a25,f9.2)" lines of
// text 32 with (level Z of level 1 - 0.05), text 33 with the level Z of the
// last level (both when there is a level), text 34 with the clearance and,
// when the tool's .niv file does not exist and there are two levels or more,
// text 35 with (|level Z 2 - level Z 1| - 0.05), each value times the
// display factor; nine blanks, nine blanks. When list.tmp is kept: eleven
// blanks, text 66, eleven blanks, texts 70 and 71, and the plunge-point
// table of jrnper. Catalogue texts are written without their trailing
// blanks.
//
// jrnper: one line "(4f12.2)" per plunge point of list.tmp (the points
// whose x and y read equal are one), its X, Y and the highest and lowest Z
// it was used at, times the display factor, in the order of their first
// use; more than 500 points, or a point used more than 999 times, give the
// one line " Nombre de points ou nombre de niveaux trop grand !" instead.
#pragma once

namespace kvl::levrough {

inline constexpr int kJournalPoints = 500;
inline constexpr int kJournalUses = 999;

// The rapid at the clearance above the current point (when there is one)
// and the block marker, then the result file (or zone file 1 with
// stock.opt) is closed; in zone mode without stock.opt a zone file still
// open is closed the same way. Then the contour files read are deleted:
// only now, so that a run that stops before its toolpath is complete
// (a write that fails, a damaged input) keeps every input for the next try.
void finish_toolpath();
void delete_consumed();
void write_journal();
// The plunge-point table on the journal's unit.
void jrnper(const int& unit);
// The normal end: in zone mode the stop of the merge not built yet;
// otherwise errfin.
void end_run();

}  // namespace kvl::levrough
