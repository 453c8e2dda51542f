// The plunge-point table of the roughing programs' journals (jrnper): the
// uses of $TMP/list.tmp summed up per plunge point.
//
// One line "(4f12.2)" per plunge point of list.tmp (the points whose x and
// y read equal are one), its X, Y and the highest and lowest Z it was used
// at, times the display factor, in the order of their first use. More than
// 500 points, or a point used more than 999 times, give the one line
// " Nombre de points ou nombre de niveaux trop grand !" instead.
//
// jrnper reads list.tmp (a line that cannot be read stops the run with
// "list.tmp: record <n> cannot be read") and writes the lines on the
// journal's unit (a write that fails stops with "journal.tmp: cannot be
// written").
#pragma once

#include <string>
#include <vector>

#include "programs/workfiles/records.h"

namespace kvl::workfiles {

inline constexpr int kTablePoints = 500;
inline constexpr int kTableUses = 999;
inline constexpr const char* kTableFull = " Nombre de points ou nombre de niveaux trop grand !";

// The table lines for the uses (none for no use).
std::vector<std::string> plunge_table(const std::vector<PlungeUse>& uses, float f);

// The table of list.tmp on the journal's unit, for the tool (the table
// does not depend on it) with the display factor f.
void jrnper(const int& unit, const int& tool, const float& f);

}  // namespace kvl::workfiles
