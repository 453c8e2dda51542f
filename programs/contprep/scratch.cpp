/*
 * Writes the run's work files and turns each failed write into a stop that names the file.
 * ScratchFile writes directly under the final name, so a stop can leave a partial file, while
 * ZoneRewrite passes its records to a Rewrite and the old file stays until commit. Both keep the
 * name they were given for the text of the stop.
 */
#include "programs/contprep/scratch.h"

#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/text.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::contprep {

ScratchFile::~ScratchFile() {
  // Ignores the status, so destruction does not stop the run; close must be called for a failed
  // close to be noticed.
  if (unit_ > 0) (void)platform::unit_close(unit_);
}

void ScratchFile::create(std::string_view file) {
  // Closing comes before file_ changes, so a failure here is reported under the previous file's
  // name.
  if (unit_ > 0) close();
  file_ = std::string(file);
  // Opened here rather than through opennf, whose failure to create is a
  // fatal stop of its own: the run's stop names the file.
  char expanded[machining::kNameWork];
  const int found = machining::expand_file_name(platform::ftext(workfiles::tmp_path(file_)),
                                                platform::FText(expanded));
  // kCannotOpen is accepted because the file need not exist yet; the expanded name is still used
  // to create it.
  if (found != platform::kOk && found != platform::kCannotOpen) fail();
  const int unit = machining::iulibre();
  if (unit < 0) fail();
  platform::OpenOptions options;
  options.status = platform::FileStatus::replace;
  options.form = platform::RecordForm::unformatted;
  if (platform::unit_open(unit, platform::CFText(expanded).trimmed(), options) != platform::kOk) fail();
  // Set only once the open has succeeded, so the destructor does not close a unit that was not
  // opened.
  unit_ = unit;
}

void ScratchFile::close() {
  const int st = platform::unit_close(unit_);
  // Cleared before the check, which may stop the run, so the unit is not closed twice.
  unit_ = -1;
  check(st);
}

void ScratchFile::close_and_delete() {
  (void)platform::unit_close(unit_, platform::CloseMode::remove);
  unit_ = -1;
}

void ZoneRewrite::begin(std::string_view name) {
  name_ = std::string(name);
  if (!rewrite_.begin(name, platform::RecordForm::unformatted)) fail();
}

void ZoneRewrite::record(float x, float y, float third) {
  if (!rewrite_.wrote(workfiles::write_contour_record(rewrite_.unit(), x, y, third))) fail();
}

void ZoneRewrite::commit() {
  if (!rewrite_.commit()) fail();
}

void ZoneRewrite::fail() const { workfiles::stop_run(workfiles::cannot_be_rewritten(name_)); }

bool delete_tmp_file(std::string_view file) {
  char expanded[machining::kNameWork];
  const int found = machining::expand_file_name(platform::ftext(workfiles::tmp_path(file)), platform::FText(expanded));
  // Nothing to delete counts as success; a name that fails to expand in another way gives false.
  if (found == platform::kCannotOpen) return true;
  return found == platform::kOk && platform::remove_file(platform::CFText(expanded).trimmed());
}

void ScratchFile::fail() const { workfiles::stop_run(cannot_be_written(file_)); }

std::string cannot_be_written(std::string_view name) { return std::string(name) + ": cannot be written"; }

}  // namespace kvl::contprep
