#include "programs/roughing/entry_file.h"

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/roughing/run_stop.h"

namespace kvl::levrough {

namespace {

constexpr int kOpenOld = 1;  // opennf: an existing file from its start
constexpr int kOpenNew = 2;  // opennf: deleted and created anew
constexpr std::string_view kWriteFailed = "first.tmp: cannot be written";

// The file's name without its directory, for messages.
std::string base_name(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

EntryWriter::EntryWriter() {
  const int unit = machining::iulibre();
  int status = -1;
  if (unit > 0) machining::opennf(unit, platform::ftext(kEntryFileName), kOpenNew, status);
  if (unit <= 0 || status != platform::kOk) stop_run(kWriteFailed);
  unit_ = unit;
}

EntryWriter::~EntryWriter() {
  if (unit_ > 0) (void)platform::unit_close(unit_);
}

void EntryWriter::put(float x, float y, float z) {
  if (platform::write_unformatted(unit_, x, y, z) != platform::kOk) stop_run(kWriteFailed);
}

void EntryWriter::close() {
  const int st = platform::unit_close(unit_);
  unit_ = -1;
  if (st != platform::kOk) stop_run(kWriteFailed);
}

EntryReader::EntryReader(platform::CFText name) : short_name_(base_name(name.trimmed())) {
  const int unit = machining::iulibre();
  int status = -1;
  if (unit > 0) machining::opennf(unit, name, kOpenOld, status);
  if (unit <= 0 || status != platform::kOk) stop_run(short_name_ + ": record 1 cannot be read");
  unit_ = unit;
}

EntryReader::~EntryReader() {
  if (unit_ > 0) (void)platform::unit_close(unit_);
}

bool EntryReader::next(EntryRecord& r) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  const int st = platform::read_unformatted(unit_, x, y, z);
  if (st == platform::kEndOfFile) return false;
  ++records_;
  if (st != platform::kOk) stop_run(short_name_ + ": record " + std::to_string(records_) + " cannot be read");
  r = {x, y, z};
  return true;
}

void EntryReader::close(bool remove) {
  if (unit_ <= 0) return;
  (void)platform::unit_close(unit_, remove ? platform::CloseMode::remove : platform::CloseMode::keep);
  unit_ = -1;
}

}  // namespace kvl::levrough
