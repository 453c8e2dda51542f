// Start-up of levpocket's run: the steps that read the tool parameters and
// every input file before the pass order is walked, in the run's order.
//
// Stops (errmsg, the error marker left, exit code 1): "rdata(1) = 0",
// "iconf !=1 lizsecu", "opt02 ???", "level.tmp ???", "percage.tmp ???",
// "nb > 2000" (a zone number above 1999), "optimiz.tmp ???", and those of
// the work-file readers: "<name>: record <n> cannot be read", "<name>:
// record <n>: <what> <value> out of range" (percage.tmp zone numbers below
// 0; optimiz.tmp records with L below 1000: L from 1 to the level count, Z
// 0 to 99, k 0 to 1999), "level.tmp: level <L> missing". A missing .per
// file or usict.tmp is no error.
//
// Leading points (?CFG/vupt.cnf exists and the .per file gave points):
// every percage.tmp record is tried against every user point read from the
// .per file (ptattaq with the distance max(Rmax, C)); each point found is
// appended to the user points, at most 2000 of them.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

// percage.tmp: the x, y of each record stored under its zone number n
// (from 0; n below 0 is out of range, n beyond the table gives "nb >
// 2000"), each(x, y) called for every record stored. Absent when the file
// does not open.
workfiles::Outcome load_drilled_points(std::span<workfiles::Point2> drilled,
                                      const std::function<void(float, float)>& each);

void open_trace(std::string_view version);
// The counting pass over $TMP/optimiz.tmp: every record checked (levels
// from 1 to the level count below 1000, zones 0 to 99, groups 0 to 1999),
// total = the records of a level below 9990. Absent when it does not open.
workfiles::Outcome count_pass_records(const workfiles::LevelTable& levels, int& total);

void read_tool_parameters();
void read_contact_points();
void load_part_model();
void read_step();
void read_user_points();
void read_levels_and_drilled_points();
void prepare_pass_order();

// Console lines ("(a)") and list-directed notes.
void console_line(std::string_view text);
// The expanded name of one of the tool's files.
std::string_view tool_file(int tool, std::string_view extension, char* buffer);
bool exists(std::string_view name);

}  // namespace kvl::levpocket
