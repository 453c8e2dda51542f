/*
 * Opens and closes work files and keeps the state that both readers share. Each open() first
 * closes what was held, then opened() resets count, state and failure, so one reader can take
 * several files in turn. fail() and out_of_range() set the state to failed, which the read
 * templates test before they touch the file. An empty unformatted file is held by its path in
 * place of a unit.
 */
#include "programs/workfiles/reader.h"

#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/list_directed.h"
#include "programs/workfiles/names.h"

namespace kvl::workfiles {

namespace {

constexpr int kOpenExisting = 1;

// The lines of a text unit as list_read takes them, counted.
class LineSource : public platform::RecordSource {
 public:
  LineSource(int unit, int& count, bool& any) : unit_(unit), count_(count), any_(any) {}
  int next(std::string_view& record) override {
    const int st = platform::read_record(unit_, record);
    if (st != platform::kOk) return st;
    ++count_;
    // Lets spanning() tell a file with nothing left from one that ends in the middle of its
    // values.
    if (record.find_first_not_of(" \t\r\n") != std::string_view::npos) any_ = true;
    return st;
  }

 private:
  int unit_;
  int& count_;
  bool& any_;
};

}  // namespace

WorkFileReader::~WorkFileReader() { (void)close(); }

void WorkFileReader::opened(int unit, std::string_view name) {
  unit_ = unit;
  file_ = std::string(base_name(name));
  count_ = 0;
  state_ = Next::record;
  failure_.clear();
}

Next WorkFileReader::fail(int at) {
  state_ = Next::failed;
  failure_ = cannot_be_read(file_, at);
  return state_;
}

Outcome WorkFileReader::out_of_range(std::string_view what, long long value) {
  state_ = Next::failed;
  // The namespace must be named, because the member of the same name hides the free function.
  failure_ = workfiles::out_of_range(file_, count_, what, value);
  return Outcome::fail(failure_);
}

int WorkFileReader::close() {
  empty_path_.clear();
  if (unit_ <= 0) return platform::kOk;
  const int st = platform::unit_close(unit_);
  // Forgotten even when the close fails, so the destructor does not close the unit a second time.
  unit_ = -1;
  return st;
}

int WorkFileReader::close_and_delete() {
  // There is no unit to close here, so the file is removed by its path.
  if (!empty_path_.empty()) {
    const bool removed = platform::remove_file(empty_path_);
    empty_path_.clear();
    return removed ? platform::kOk : platform::kCannotOpen;
  }
  if (unit_ <= 0) return platform::kNotOpen;
  const int st = platform::unit_close(unit_, platform::CloseMode::remove);
  unit_ = -1;
  return st;
}

bool RecordReader::open(std::string_view name) {
  (void)close();
  char expanded[machining::kNameWork];
  if (machining::expand_file_name(platform::ftext(name), platform::FText(expanded)) != platform::kOk) return false;
  const std::string path(platform::CFText(expanded).trimmed());
  if (const auto info = platform::stat_file(path); info && !info->is_directory && info->size == 0) {
    // Unit -1 makes the first next() answer end at once.
    opened(-1, name);
    empty_path_ = path;
    return true;
  }
  const int unit = machining::iulibre();
  if (unit < 0) return false;
  int st = 0;
  machining::opennf(unit, platform::ftext(name), kOpenExisting, st);
  if (st != platform::kOk) return false;
  opened(unit, name);
  return true;
}

bool TextReader::open(std::string_view name) {
  (void)close();
  const int unit = machining::iulibre();
  if (unit < 0) return false;
  int error = 0;
  machining::ouvsq(unit, platform::ftext(name), kOpenExisting, error);
  if (error != 0) return false;
  opened(unit, name);
  return true;
}

int TextReader::next_line(std::string_view& text) { return platform::read_record(unit_, text); }

bool TextReader::blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

int TextReader::read_spanning(std::span<const platform::InItem> items, bool& any) {
  LineSource source(unit_, count_, any);
  return platform::list_read(items, source);
}

}  // namespace kvl::workfiles
