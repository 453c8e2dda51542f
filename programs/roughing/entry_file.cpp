/*
 * Writes and reads the entry scratch file, turning each failed create, write, close or read into a
 * run stop. A writer holds its unit from construction until close, and put is valid only in
 * between. A reader reports the end of the file as false, so callers can loop on next.
 */
#include "programs/roughing/entry_file.h"

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

namespace {

constexpr int kOpenNew = 2;  // opennf: deleted and created anew
constexpr std::string_view kWriteFailed = "first.tmp: cannot be written";

}  // namespace

EntryWriter::EntryWriter() {
  const int unit = machining::iulibre();
  int status = -1;
  if (unit > 0) machining::opennf(unit, platform::ftext(kEntryFileName), kOpenNew, status);
  if (unit <= 0 || status != platform::kOk) workfiles::stop_run(kWriteFailed);
  unit_ = unit;
}

// Covers a writer abandoned before close; the status is dropped here, so only close reports a
// failed closing.
EntryWriter::~EntryWriter() {
  if (unit_ > 0) (void)platform::unit_close(unit_);
}

void EntryWriter::put(float x, float y, float z) {
  if (platform::write_unformatted(unit_, x, y, z) != platform::kOk) workfiles::stop_run(kWriteFailed);
}

void EntryWriter::close() {
  const int st = platform::unit_close(unit_);
  // Cleared before the status is tested, so the destructor cannot close the unit a second time.
  unit_ = -1;
  if (st != platform::kOk) workfiles::stop_run(kWriteFailed);
}

EntryReader::EntryReader(std::string_view name) {
  if (!file_.open(name)) workfiles::stop_run(workfiles::cannot_be_read(name, 1));
}

bool EntryReader::next(EntryRecord& r) {
  const workfiles::Next n = file_.next(r.x, r.y, r.z);
  if (n == workfiles::Next::failed) workfiles::stop_run(file_.failure());
  return n == workfiles::Next::record;
}

void EntryReader::close(bool remove) {
  if (!file_.is_open()) return;
  (void)(remove ? file_.close_and_delete() : file_.close());
}

}  // namespace kvl::levrough
