/*
 * Ends a run: the open output is finished and closed, the contour files already read are deleted,
 * the journal is written and the normal end is made. The functions work on the state from
 * run_state(), where a unit of -1 stands for a file no longer open. Deletion comes after the
 * checked close, because a close that fails stops the run first and leaves the inputs for another
 * try. In zone mode the deletion waits in end_run until merge_zone_files has returned.
 */
#include "programs/levrough/run_end.h"

#include <cmath>
#include <string>
#include <vector>

#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levrough/run_state.h"
#include "programs/levrough/run_zone.h"
#include "programs/workfiles/journal.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/plunges.h"
#include "programs/workfiles/readers.h"

namespace kvl::levrough {

namespace {

using platform::CFText;
using platform::FText;

constexpr std::string_view kEleven = "           ";
constexpr std::string_view kNine = "         ";
// Taken off two journal values: a first level at -1.2 is reported as -1.25, a step of 2.5 as 2.45.
constexpr float kLevelGap = 0.05f;

// Buffered output may not reach the disk until the close, so a full disk can first show up here.
void close_checked(int unit, std::string_view failure) {
  if (platform::unit_close(unit) != platform::kOk) workfiles::stop_run(failure);
}

bool tool_file_exists(int tool, std::string_view extension) {
  char name[machining::kNameWork];
  machining::nomoutil(tool, FText(name), platform::ftext(extension));
  int found = 0;
  machining::existf(CFText(name), found);
  return found == 1;
}

}  // namespace

void finish_toolpath() {
  RunState& s = run_state();
  if (!s.v.zone_mode) {
    write_end_moves(s.result_unit);
    char name[machining::kNameWork];
    machining::nomoutil(s.v.tool, FText(name), platform::ftext(".res"));
    // Names the file without its directory in the message, such as outil3.res for tool 3.
    const std::string file(workfiles::base_name(CFText(name).trimmed()));
    close_checked(s.result_unit, file + ": cannot be written");
    s.result_unit = -1;
    delete_consumed();
  } else {
    close_zone_group();  // the toolpath is complete once the merge wrote it
  }
}

void delete_consumed() { workfiles::delete_files(run_state().consumed); }

void jrnper(const int& unit) {
  const RunState& s = run_state();
  workfiles::jrnper(unit, s.v.tool, s.v.display);
}

void write_journal() {
  RunState& s = run_state();
  const RunValues& v = s.v;
  const int unit = machining::iulibre();
  int error = 0;
  machining::opensq(unit, platform::ftext(workfiles::kJournalFile), machining::kModeNew, error);
  if (error != 0) workfiles::stop_run(workfiles::kJournalFailed);
  workfiles::journal_line(unit, workfiles::catalogue_line(29));
  workfiles::journal_line(unit, kEleven);
  workfiles::journal_line(unit, workfiles::catalogue_line(30));
  workfiles::journal_line(unit, workfiles::catalogue_line(31));
  workfiles::journal_line(unit, kEleven);
  const workfiles::LevelTable& levels = s.levels;
  // at() counts from 1, so a run without levels must skip both lines.
  if (levels.count >= 1) {
    workfiles::journal_value(unit, 32, (levels.at(1) - kLevelGap) * v.display);
    workfiles::journal_value(unit, 33, levels.at(levels.count) * v.display);
  }
  workfiles::journal_value(unit, 34, v.clearance * v.display);
  if (!tool_file_exists(v.tool, ".niv") && levels.count >= 2)
    workfiles::journal_value(unit, 35, (std::fabs(levels.at(2) - levels.at(1)) - kLevelGap) * v.display);
  workfiles::journal_line(unit, kNine);
  workfiles::journal_line(unit, kNine);
  // list.tmp is closed before jrnper reads it back; lines still in a buffer would be missing from
  // the table.
  if (s.list_unit > 0) {
    close_checked(s.list_unit, "list.tmp: cannot be written");
    s.list_unit = -1;
    workfiles::journal_line(unit, kEleven);
    workfiles::journal_line(unit, workfiles::catalogue_line(66));
    workfiles::journal_line(unit, kEleven);
    workfiles::journal_line(unit, workfiles::catalogue_line(70));
    workfiles::journal_line(unit, workfiles::catalogue_line(71));
    jrnper(unit);
  }
  close_checked(unit, workfiles::kJournalFailed);
}

void end_run() {
  if (run_state().v.zone_mode) {
    merge_zone_files();
    delete_consumed();
  }
  machining::errfin();
}

}  // namespace kvl::levrough
