// The pass order file $TMP/optimiz.tmp (records L, Z, k: records.h): the
// range check of its records and its two rewriters.
//
// Records with L below 1000 are checked before use: L from 1 to the level
// count of level.tmp, Z from 0 to 99, k from 0 to 999 (or the caller's
// group limit); otherwise "optimiz.tmp: record <n>: level|zone|group <v>
// out of range". Group ends (L of 1000 and more) are not checked.
//
// Both rewriters read the whole file (and, for triz205, the contour files)
// before they write anything, and write the new order through a scratch
// file renamed over the old one (rewrite.h). A record that cannot be read or
// is out of range leaves the file as it was and stops the run; a file beyond
// a rewriter's own limits is left as it was and the run goes on (the limits
// are looked at first: records after the one beyond them are not read). A
// missing file is left missing.
//
// trioptim: level-then-zone order without group ends. Records with L of 1000
// and more are dropped; the others are ordered by L x 100 + Z, ascending,
// and among equal keys the record stored last comes first (a stable sort of
// the records taken in reverse, which gives the order of the repeated
// selection of the smallest key). More than kTrioptimRecords usable records:
// the file is not changed.
//
// triz205 (mode 205): the zones of successive levels that lie over one
// another are chained into zone groups. The table holds levels 1 to 100 and
// zones 0 to 50; a record beyond (L above 100, Z above 50, group ends of L
// from 1000 to 9989 included) leaves the file as it was. Records of L 9990
// and more are skipped. Each zone has the XY box of the points of its
// contour file pm<L>.<Z> (points with x below 99990; the file is read, and
// kept); a zone without a point (or without a contour file) is dropped. A
// zone met again keeps the plunge number of its last record and is written
// once. Each zone has a written flag of its own, so that plunge number 0 is
// a zone like the others.
//   Box distance: |dxmin| + |dxmax| + |dymin| + |dymax|. Choosing among
//   candidates: the running minimum m starts at 1e7; a candidate whose
//   distance d is at most m + 0.01 becomes the choice and m becomes
//   min(m, d), so the later of nearly equal ones wins and near-equal
//   distances cannot drift upwards.
//   1. A group starts, the first time, with the first zone (by level, then
//      zone number) not yet written; afterwards with the choice among the
//      unwritten zones of every level whose Z lies within 0.01 of the Z of
//      the first level that still has one, by their distance to the box
//      written last. When no distance qualifies (distances beyond 1e7 or not
//      numbers) the first of them starts the group, so that no zone with
//      points is ever lost. No zone left: the rewrite ends.
//   2. The zone is written and becomes the current one. The next one is the
//      choice among the unwritten zones of every level at least 0.01 below
//      the current Z whose distance from it lies within 0.01 of the level
//      step; on each such level zone 0 when it has a box, then zones 1, 2,
//      ... up to the first zone without a box.
//   3. A choice at a distance above 1.0 on a level above 1 is given up, and
//      the chain ends, when an unwritten zone of the level just above it
//      has a box distance to it below that distance: it rather follows that
//      zone.
//   4. While a choice is found, 2 repeats; then the group end (9999, 9999,
//      9999) is written and 1 starts the next group.
// A file of group ends only becomes an empty file (4B 82).
#pragma once

#include <string_view>

#include "platform/text.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

inline constexpr int kTrioptimRecords = 10000;
inline constexpr int kTriz205Levels = 100;
inline constexpr int kTriz205Zones = 50;  // zones 0 to 50

// The pass order file as the programs name it.
inline constexpr std::string_view kPassOrderFile = "$TMP/optimiz.tmp";

// The failure of a record out of range, or nothing. `number` counts the
// records of the file from 1.
Outcome check_pass_record(std::string_view name, int number, const PassRecord& record, const LevelTable& levels,
                          int max_group = kMaxGroup);
// The next record of a pass order file open in the reader, checked as
// above: a record out of range is a failure of the reader.
Next next_pass_record(RecordReader& reader, PassRecord& record, const LevelTable& levels, int max_group = kMaxGroup);
// check_pass_record that stops the run.
void require_pass_record(std::string_view name, int number, const PassRecord& record, const LevelTable& levels,
                         int max_group = kMaxGroup);

// trioptim on $TMP/optimiz.tmp: done (rewritten or left as it was), absent,
// or the failure.
Outcome sort_pass_order(const LevelTable& levels, int max_group = kMaxGroup);
// The form the programs call: stops on failure.
void trioptim(const LevelTable& levels, int max_group = kMaxGroup);

// triz205 on the named pass order file, with the level step (the caller
// passes parameter 19, 5.0 when it is below 0.001) and the level table.
Outcome regroup_pass_order(std::string_view name, float level_step, const LevelTable& levels,
                           int max_group = kMaxGroup);
void triz205(platform::CFText name, const float& level_step, const LevelTable& levels, int max_group = kMaxGroup);

}  // namespace kvl::workfiles
