// Start-up of levrough's run: the steps that read the tool parameters and
// every input file before the pass order is walked, in the run's order.
//
// Stops (errmsg, the error marker left, exit code 1): "rdata(1)=0",
// "iconf=1 lizsecu", "opt02 ???", "level.tmp ???", "percage.tmp ???",
// "nb > 1000", "optimiz.tmp ???", and those of the work-file readers (a file
// that cannot be read, a value out of range, a fixed table full); the tool's
// .per file: "<name>: record <n> cannot be read" for a line that does not
// read as x, y, z. A missing .per file, usict.tmp or stock.opt is no error.
#pragma once

#include <string_view>

#include "programs/workfiles/stops.h"

namespace kvl::levrough {

// The user plunge points of a .per file (a system name): free-format lines
// x, y, z, each moved from the part frame into the calculation frame
// (frame_point, slot 1); x and y of the first `capacity` are kept, every
// line is read. Absent when the file does not open.
workfiles::Outcome load_user_points(std::string_view name, float* ux, float* uy, int capacity, int& n);

// The version text (a text beginning with "toto" stops the run with "bad
// sccsid"), then the error trace (errinit).
void open_trace(std::string_view version);
// The tool parameters, the display factor and the values derived from them.
void read_tool_parameters();
// The stock-contact points of usict.tmp.
void read_contact_points();
// The part model bases, the tool's safety height and the tool of the
// part-model queries.
void load_part_model();
// The step width of opt02.
void read_step_width();
// The tool frame, the user plunge points of the tool's .per file, and
// list.tmp when it is kept.
void read_user_points();
// level.tmp and the computed plunge points of percage.tmp.
void read_levels_and_plunge_points();
// The result file (not in zone mode), the pass counter and the pass order:
// sorted or regrouped, then counted for the progress bar with every record
// checked.
void prepare_pass_order();

}  // namespace kvl::levrough
