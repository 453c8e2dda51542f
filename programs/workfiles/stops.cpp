/*
 * Builds the texts of the stops and carries a stop out. The builders only return strings, so a
 * load step can put one into an Outcome without ending anything; settle is where a failed Outcome
 * becomes the end of the process.
 */
#include "programs/workfiles/stops.h"

#include "machining/trace/errtrace.h"
#include "platform/shutdown.h"
#include "programs/workfiles/names.h"

namespace kvl::workfiles {

// Only the base name is shown: "$TMP/pm12.10" with record 3 gives "pm12.10: record 3 cannot be
// read".
std::string cannot_be_read(std::string_view name, int record) {
  return std::string(base_name(name)) + ": record " + std::to_string(record) + " cannot be read";
}

std::string out_of_range(std::string_view name, int record, std::string_view what, long long value) {
  return std::string(base_name(name)) + ": record " + std::to_string(record) + ": " + std::string(what) + " " +
         std::to_string(value) + " out of range";
}

std::string level_missing(int level) { return "level.tmp: level " + std::to_string(level) + " missing"; }

std::string cannot_be_rewritten(std::string_view name) {
  return std::string(base_name(name)) + ": cannot be rewritten";
}

std::string more_than(std::string_view name, long long limit, std::string_view what) {
  return std::string(base_name(name)) + ": more than " + std::to_string(limit) + " " + std::string(what);
}

void stop_run(std::string_view text) {
  machining::errmsg(platform::ftext(text));
  platform::exit_process(machining::kStopExitCode);
}

bool settle(const Outcome& outcome) {
  // Does not return on a failure, so a false below can only mean an absent file.
  if (outcome.kind == Outcome::failed) stop_run(outcome.failure);
  return outcome.kind == Outcome::done;
}

}  // namespace kvl::workfiles
