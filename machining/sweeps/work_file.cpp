/*
 * Opens, creates, closes and deletes the sweeps' scratch files under $TMP, each on a free unit
 * held in a WorkFile. A file that cannot be opened for reading is handed back to the caller with
 * unit -1, while a failed creation or close stops the run. Closing and deleting both set the unit
 * to -1, so it no longer names a unit that may be reused.
 */
#include "machining/sweeps/work_file.h"

#include <string>

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/stop.h"
#include "platform/text.h"
#include "platform/units.h"

namespace kvl::machining {

using namespace platform;

namespace {

constexpr int kRead = 1;    // opennf: an existing file from its start
constexpr int kCreate = 2;  // opennf: deleted and created anew

std::string tmp_name(std::string_view name) { return "$TMP/" + std::string(name); }

}  // namespace

WorkFile open_work_file(std::string_view name) {
  const int unit = iulibre();
  if (unit < 0) sweep_stop(std::string(name) + ": no free unit");
  int st = 0;
  opennf(unit, ftext(tmp_name(name)), kRead, st);
  return {st == kOk ? unit : -1, name};
}

WorkFile create_work_file(std::string_view name) {
  // When no unit is free the open is skipped and st stays 0, so the unit has to be tested as well
  // as the status.
  const int unit = iulibre();
  int st = 0;
  if (unit >= 0) opennf(unit, ftext(tmp_name(name)), kCreate, st);
  if (unit < 0 || st != kOk) sweep_stop(std::string(name) + ": cannot be created");
  return {unit, name};
}

void close_work_file(WorkFile& file) {
  // The status counts here: a failed close means the file may be incomplete, so the run stops.
  const int st = unit_close(file.unit);
  file.unit = -1;
  if (st != kOk) sweep_stop(std::string(file.name) + ": write error");
}

void delete_work_file(WorkFile& file) {
  (void)unit_close(file.unit, CloseMode::remove);
  file.unit = -1;
}

void sweep_stop(std::string_view text, int code) { run_time_stop(text, code); }

}  // namespace kvl::machining
