/*
 * Reads a zone file line by line through ZoneFileReader, then either splits it into passes or
 * copies it to the result unit. A reader is opened, its header read, and load_zone consumes the
 * records; copzone can follow at any stage because it rewinds first. Failures stay in the reader,
 * whose state and line count are shared by all its reads.
 */
#include "programs/levrough/zonemerge/zonefile.h"

#include <cmath>

#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/edit_format.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::levrough {

namespace {

using workfiles::Next;

constexpr int kOpenExisting = 1;
constexpr float kBreakX = 99990.0f;   // x at or above: a marker record
// An x from 90000 up to 99990 falls between the two limits: load_zone can still keep such a record
// in a pass, but copzone does not take it as a position.
constexpr float kPointX = 90000.0f;   // x below: a point of the copy

// The columns of a line: reals without implied decimals, so that a field
// read is the number it shows.
const platform::Format kHeaderColumns("(F10.0,2I10,I6)");
const platform::Format kPointColumns("(3F10.0,I6)");
// These starts and widths mirror the columns of both formats above and must change together with
// them.
constexpr int kFieldStart[] = {0, 10, 20, 30};
constexpr int kFieldWidth[] = {10, 10, 10, 6};

bool blank_text(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Each of the four fields holds something.
bool fields_filled(std::string_view line) {
  for (int f = 0; f < 4; ++f) {
    const auto start = static_cast<std::size_t>(kFieldStart[f]);
    if (start >= line.size()) return false;
    if (blank_text(line.substr(start, static_cast<std::size_t>(kFieldWidth[f])))) return false;
  }
  return true;
}

bool read_point(std::string_view line, ZoneRecord& r) {
  if (!fields_filled(line)) return false;
  // Parsed into a local, so r keeps its old value when the line is refused.
  ZoneRecord v;
  if (platform::read_internal(platform::ftext(line), kPointColumns, v.x, v.y, v.z, v.code) != platform::kOk)
    return false;
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  r = v;
  return true;
}

bool read_header(std::string_view line) {
  float radius = 0.0f;
  int a = 0, b = 0, c = 0;
  return platform::read_internal(platform::ftext(line), kHeaderColumns, radius, a, b, c) == platform::kOk &&
         std::isfinite(radius);
}

}  // namespace

bool ZoneFileReader::open(std::string_view name) {
  (void)close();
  const int unit = machining::iulibre();
  if (unit < 0) return false;
  int error = 0;
  machining::ouvsq(unit, platform::ftext(name), kOpenExisting, error);
  if (error != 0) return false;
  // Kept so that restart can hand the same name to opened() again.
  name_ = std::string(name);
  opened(unit, name);
  return true;
}

Next ZoneFileReader::next_line(std::string_view& line) {
  // Once the state is no longer record it is returned again without touching the unit.
  if (state_ != Next::record) return state_;
  if (unit_ <= 0) return fail(count_ + 1);
  for (;;) {
    const int st = platform::read_record(unit_, line);
    if (st == platform::kEndOfFile) {
      state_ = Next::end;
      return state_;
    }
    if (st != platform::kOk) return fail(count_ + 1);
    ++count_;
    if (!blank_text(line)) return Next::record;
  }
}

Next ZoneFileReader::header() {
  std::string_view line;
  const Next n = next_line(line);
  if (n == Next::end) return fail(count_ + 1);  // no header line at all
  if (n != Next::record) return n;
  return read_header(line) ? Next::record : fail(count_);
}

Next ZoneFileReader::next(ZoneRecord& r) {
  std::string_view line;
  const Next n = next_line(line);
  if (n != Next::record) return n;
  return read_point(line, r) ? Next::record : fail(count_);
}

Next ZoneFileReader::restart() {
  if (unit_ <= 0) return fail(1);
  if (platform::unit_rewind(unit_) != platform::kOk) return fail(1);
  // Same step as after a fresh open, since next_line goes on from the stored state and count.
  opened(unit_, name_);
  return header();
}

ZoneLoad load_zone(ZoneFileReader& reader, const int& rapid, ZonePasses& zp) {
  zp.clear();
  bool open_pass = false;
  ZoneRecord r;
  Next n;
  while ((n = reader.next(r)) == Next::record) {
    // Several such records in a row close the pass only once, so no empty pass arises: point,
    // point, rapid, rapid, point gives passes of two points and one.
    if (r.x >= kBreakX || r.code == rapid) {
      if (open_pass) zp.close_last();
      open_pass = false;
      continue;
    }
    // The pass limit is tested only where a new pass would start, so the last allowed pass can
    // still grow. On over_limits zp holds what was read so far and the reader stands in mid-file.
    if (!open_pass && zp.count() >= kMaxZonePasses) return ZoneLoad::over_limits;
    if (zp.points() >= kMaxZonePoints) return ZoneLoad::over_limits;
    zp.add_point(r.x, r.y, r.z, r.code, !open_pass);
    open_pass = true;
  }
  if (n == Next::failed) return ZoneLoad::failed;
  // The last pass may end with the file, without a closing record.
  if (open_pass) zp.close_last();
  return ZoneLoad::loaded;
}

bool copzone(ZoneFileReader& reader, const int& unit, const float& clearance, const int& rapid, CurrentPoint& cur) {
  if (reader.restart() != Next::record) return false;
  // Decided once from the point held on entry; cur is changed only after the whole copy has
  // succeeded, although records are written to the unit before that.
  const bool lift = cur.has_point();
  bool lifted = false;
  bool wrote_point = false;
  float lx = 0.0f, ly = 0.0f;
  ZoneRecord r;
  Next n;
  while ((n = reader.next(r)) == Next::record) {
    // With cur at (10, 20), clearance 50 and a first rapid to (30, 40, 5), the lines written are
    // (10, 20, 50) and (30, 40, 50). Records ahead of that rapid, and later rapids, keep their own
    // z.
    if (lift && !lifted && r.code == rapid && r.x < kPointX) {
      machining::ecores(unit, cur.x, cur.y, clearance, rapid);
      machining::ecores(unit, r.x, r.y, clearance, rapid);
      lifted = true;
    } else {
      machining::ecores(unit, r.x, r.y, r.z, r.code);
    }
    if (r.x < kPointX) {
      lx = r.x;
      ly = r.y;
      wrote_point = true;
    }
  }
  if (n == Next::failed) return false;
  // A file with no record below 90000 in x leaves the current point as it was.
  if (wrote_point) cur = {lx, ly, clearance};
  return true;
}

}  // namespace kvl::levrough
