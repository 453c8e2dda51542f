#include "machining/sweeps/work_file.h"

#include <string>

#include "platform/status.h"
#include "platform/stop.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/environment/fsearch.h"
#include "support/fb/fbname.h"

namespace kvl::machining {

using namespace platform;

namespace {

constexpr int kNameLength = 200;

std::string tmp_name(std::string_view name) { return "$TMP/" + std::string(name); }

// The expanded name; empty when the name does not expand to an existing
// file (`must_exist`) or cannot be expanded at all.
std::string expanded(std::string_view name, bool must_exist) {
  char buf[kNameLength];
  int st = 0;
  support::fornom(ftext(tmp_name(name)), FText(buf), st);
  if (st != 0 && (must_exist || st != kCannotOpen)) return {};
  return std::string(FText(buf).trimmed());
}

}  // namespace

WorkFile open_work_file(std::string_view name) {
  const std::string path = expanded(name, true);
  const int unit = free_unit();
  if (path.empty() || unit < 0) return {-1, name};
  const OpenOptions old{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
  if (unit_open(unit, path, old) != kOk) return {-1, name};
  return {unit, name};
}

WorkFile create_work_file(std::string_view name) {
  int st = 0;
  support::kfbdel(ftext(tmp_name(name)), st);
  const std::string path = expanded(name, false);
  const int unit = free_unit();
  const OpenOptions fresh{FileStatus::new_file, FilePosition::rewind, RecordForm::unformatted};
  if (path.empty() || unit < 0 || unit_open(unit, path, fresh) != kOk)
    sweep_stop(std::string(name) + ": cannot be created");
  return {unit, name};
}

void close_work_file(WorkFile& file) {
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
