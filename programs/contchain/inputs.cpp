/*
 * Brings the run's parameters, piece table and points in from $TMP and writes the residue file.
 * The loaders hand failures back as an Outcome, while ResidueFile and read_level_count end the run
 * themselves. PointFile has to be opened before the first PieceReader::next_level, because its
 * record count, passed through set_point_records, bounds the indexes that the table may use. After
 * that each call of next_level gives one level, whose points are then fetched by index.
 */
#include "programs/contchain/inputs.h"

#include <cmath>
#include <optional>

#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/readers.h"

namespace kvl::contchain {

namespace {

using workfiles::Next;
using workfiles::Outcome;

constexpr const char* kOpt01 = "$TMP/opt01";
constexpr const char* kPieceTable = "$TMP/kvlcon.tab";
constexpr const char* kPointName = "$TMP/kvlcon.res";
constexpr const char* kReverse = "$TMP/invers.tmp";
constexpr const char* kLevelFiz = "$TMP/level.fiz";
constexpr const char* kResidue = "$TMP/residu.tnp";
constexpr const char* kResidueFile = "residu.tnp";

}  // namespace

float clamped_tolerance(float t) {
  if (!(t >= kMinTolerance)) return kMinTolerance;  // a NaN too
  return t > kMaxTolerance ? kMaxTolerance : t;
}

Outcome load_opt01(Opt01& values) {
  workfiles::TextReader reader;
  if (!reader.open(kOpt01)) return Outcome::missing();
  // Any result but a full record gives the same failure, so an empty opt01 and one with only "5.0
  // 0.02" read alike to the user.
  const Next n = reader.spanning(values.link_distance, values.tolerance, values.min_length, values.tag);
  if (n == Next::record) return Outcome::ok();
  return Outcome::fail(workfiles::cannot_be_read("opt01", 1));
}

int reverse_switch() {
  int present = 0;
  machining::existf(platform::ftext(kReverse), present);
  return present == 1 ? -1 : 1;
}

Outcome load_level_fiz(int& count) {
  count = 0;
  workfiles::TextReader reader;
  if (!reader.open(kLevelFiz)) return Outcome::missing();
  for (;;) {
    int level = 0;
    float z = 0.0f;
    const Next n = reader.line(level, z);
    if (n == Next::end) return Outcome::ok();
    if (n == Next::failed) return reader.outcome();
    // The number on the last line wins, not the number of lines: " 1 10.0" then " 2 5.0" gives 2.
    // A file without lines leaves 0.
    count = level;
  }
}

int read_level_count() {
  workfiles::LevelTable table;
  if (workfiles::read_levels(table)) return table.count;
  int count = 0;
  workfiles::settle(load_level_fiz(count));
  return count;
}

PointFile::~PointFile() { close(); }

bool PointFile::open() {
  // Reopening first releases the old unit and zeroes the count, so after a failed open records()
  // is 0 and read() fails.
  close();
  char expanded[machining::kNameWork];
  if (machining::expand_file_name(platform::ftext(kPointName), platform::FText(expanded)) != platform::kOk) return false;
  const std::string path(platform::CFText(expanded).trimmed());
  const std::optional<platform::FileInfo> info = platform::stat_file(path);
  const int unit = machining::iulibre();
  if (!info || info->is_directory || unit < 0) return false;
  platform::OpenOptions options;
  options.status = platform::FileStatus::old_file;
  options.form = platform::RecordForm::unformatted;
  options.access = platform::FileAccess::direct;
  options.record_length = kPointRecordLength;
  if (platform::unit_open(unit, path, options) != platform::kOk) return false;
  unit_ = unit;
  // Integer division drops an incomplete record at the end: 40 bytes hold 2 whole records, so a
  // piece ending at point 3 is refused by the table check.
  const std::int64_t records = info->size / kPointRecordLength;
  records_ = records > INT32_MAX ? INT32_MAX : static_cast<int>(records);
  return true;
}

void PointFile::close() {
  if (unit_ > 0) (void)platform::unit_close(unit_);
  unit_ = -1;
  records_ = 0;
}

Outcome PointFile::read(int i, Point3& p) const {
  // A file that is not open takes the same failure path as a damaged record, as the unit test
  // comes first and skips the read.
  if (unit_ > 0 && platform::read_direct(unit_, i, p.x, p.y, p.z) == platform::kOk && std::isfinite(p.x) &&
      std::isfinite(p.y) && std::isfinite(p.z))
    return Outcome::ok();
  return Outcome::fail(workfiles::cannot_be_read("kvlcon.res", i));
}

bool PieceReader::open() {
  ahead_ = ended_ = false;
  return reader_.open(kPieceTable);
}

Outcome PieceReader::check(const PieceLine& p) {
  // The order matters for the message: with first known to be in range, a line "3 2 1 1" is
  // reported as last point 2, not as a bad first point.
  if (p.first < 1 || p.first > records_) return reader_.out_of_range("first point", p.first);
  if (p.last < p.first || p.last > records_) return reader_.out_of_range("last point", p.last);
  if (p.direction != 1 && p.direction != -1) return reader_.out_of_range("direction", p.direction);
  return Outcome::ok();
}

// Groups only adjacent lines. Levels 1, 1, 2 give two lines on the first call, with the third held
// in next_; the second call starts from it, and the third returns got false. A level id that comes
// back later in the table forms a new group.
Outcome PieceReader::next_level(std::vector<PieceLine>& lines, bool& got) {
  lines.clear();
  got = false;
  if (ahead_) {
    ahead_ = false;
    // The held line's failure comes out only now, after the caller has had the chance to write the
    // previous level's plan.
    if (!next_check_.is_done()) return next_check_;
    lines.push_back(next_);
    got = true;
  }
  while (!ended_) {
    PieceLine p;
    const Next n = reader_.line(p.first, p.last, p.level, p.direction);
    if (n == Next::end) {
      ended_ = true;
      break;
    }
    if (n == Next::failed) return reader_.outcome();
    p.line = reader_.record();
    // The check runs before the level is compared because out_of_range is given no line number:
    // the reader must still stand on this line.
    const Outcome checked = check(p);
    if (got && p.level != lines.front().level) {
      next_ = p;
      next_check_ = checked;
      ahead_ = true;
      break;
    }
    if (!checked.is_done()) return checked;
    lines.push_back(p);
    got = true;
  }
  return Outcome::ok();
}

std::string chain_overflow(int line) {
  return "kvlcon.tab: record " + std::to_string(line) + ": chain of more than " + std::to_string(kChainCapacity) +
         " points";
}

void ResidueFile::create() {
  const int unit = machining::iulibre();
  int status = unit < 0 ? platform::kNoUnit : platform::kOk;
  if (status == platform::kOk) machining::opennf(unit, platform::ftext(kResidue), 2, status);
  if (status != platform::kOk) workfiles::stop_run(std::string(kResidueFile) + ": cannot be written");
  unit_ = unit;
}

void ResidueFile::append(const Point3& p) {
  if (platform::write_unformatted(unit_, p.x, p.y, p.z) != platform::kOk)
    workfiles::stop_run(std::string(kResidueFile) + ": cannot be written");
}

void ResidueFile::close() {
  // The member is cleared before the unit is closed, so a further call does nothing even when this
  // one ends in a stop.
  const int unit = unit_;
  unit_ = -1;
  if (unit > 0 && platform::unit_close(unit) != platform::kOk)
    workfiles::stop_run(std::string(kResidueFile) + ": cannot be written");
}

}  // namespace kvl::contchain
