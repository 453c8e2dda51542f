/*
 * Ends a run from the shared run state. The last retract and block marker go into the tool's
 * result file, which is then closed, and the journal is written on a unit of its own. The pass
 * reordering gets the result file by name, not by unit, so finish_toolpath has to close that file
 * before end_run is called.
 */
#include "programs/levpocket/run_end.h"

#include <cmath>
#include <string>

#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levpocket/reorder.h"
#include "programs/levpocket/run_startup.h"
#include "programs/levpocket/run_state.h"
#include "programs/workfiles/journal.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/plunges.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/stops.h"
#include "support/info/outil.h"

namespace kvl::levpocket {

namespace {

using platform::CFText;
using platform::FText;
using workfiles::stop_run;

// Taken off both heights in the journal: with levels -1.2 and -4.2 and a display factor of 1, text
// 32 shows -1.30 and text 35 shows 3.0 - 0.1 = 2.90.
constexpr float kLevelGap = 0.1f;

// Returns a std::string so that the name outlives the local buffer handed to tool_file.
std::string result_name(int tool) {
  char name[machining::kNameWork];
  return std::string(tool_file(tool, ".res", name));
}

}  // namespace

void finish_toolpath() {
  RunState& s = run_state();
  machining::ecores(s.result_unit, s.cx, s.cy, s.v.T, kRapid);
  machining::ecores(s.result_unit, kUndefined, kUndefined, kUndefined, kBlock);
  // Buffered writes can fail as late as the close, so its status is checked before any input is
  // deleted.
  if (platform::unit_close(s.result_unit) != platform::kOk)
    stop_run(std::string(workfiles::base_name(result_name(s.v.tool))) + ": cannot be written");
  s.result_unit = -1;
  delete_consumed();
}

void delete_consumed() { workfiles::delete_files(run_state().consumed); }

void write_journal() {
  RunState& s = run_state();
  const Values& v = s.v;
  const int unit = machining::iulibre();
  int error = 0;
  machining::opensq(unit, platform::ftext(workfiles::kJournalFile), machining::kModeNew, error);
  if (error != 0) stop_run(workfiles::kJournalFailed);
  workfiles::journal_line(unit, workfiles::catalogue_line(29));
  workfiles::journal_line(unit, "");
  workfiles::journal_line(unit, workfiles::catalogue_line(30));
  workfiles::journal_line(unit, workfiles::catalogue_line(31));
  workfiles::journal_line(unit, "");
  const workfiles::LevelTable& levels = s.levels;
  // Levels count from 1. With an empty table z1 is 0, and text 32 then shows -0.1 times the
  // display factor.
  const float z1 = levels.count >= 1 ? levels.at(1) : 0.0f;
  workfiles::journal_value(unit, 32, (z1 - kLevelGap) * v.f);
  workfiles::journal_value(unit, 33, s.lowest * v.f);
  workfiles::journal_value(unit, 34, v.T * v.f);
  char name[machining::kNameWork];
  if (!exists(tool_file(v.tool, ".niv", name)) && levels.count >= 2)
    workfiles::journal_value(unit, 35, (std::fabs(levels.at(2) - levels.at(1)) - kLevelGap) * v.f);
  workfiles::journal_line(unit, "");
  workfiles::journal_line(unit, "");
  // A unit above 0 means the run kept a list. It is closed before jrnper is called, so its last
  // lines are no longer pending by then.
  if (s.list_unit > 0) {
    if (platform::unit_close(s.list_unit) != platform::kOk) stop_run("list.tmp: cannot be written");
    s.list_unit = -1;
    workfiles::journal_line(unit, "");
    // The 0 stands for an empty line, which goes to the journal alone and skips jecrit.
    for (int n : {66, 0, 70, 71}) {
      if (n == 0) {
        workfiles::journal_line(unit, "");
        continue;
      }
      const std::string text = workfiles::catalogue_line(n);
      workfiles::journal_line(unit, text);
      int status = 0;
      support::jecrit(v.tool, status, 0, platform::ftext(text));
    }
    workfiles::jrnper(unit, v.tool, v.f);
  }
  if (platform::unit_close(unit) != platform::kOk) stop_run(workfiles::kJournalFailed);
}

void end_run() {
  RunState& s = run_state();
  if (!s.starts.empty()) {
    // One value per stored zone start, in the order they were stored.
    std::vector<long long> before;
    for (const ZoneStart& z : s.starts) before.push_back(z.before);
    (void)reorder_passes(result_name(s.v.tool), s.v.T, before);
  }
  machining::errfin();
}

}  // namespace kvl::levpocket
