#include "programs/bandsweep/pointstore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "platform/saturate.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::bandsweep {

namespace {

constexpr int kPointsRecord = 12;  // bytes of a kvlfin.new record
constexpr int kFlagsRecord = 4;    // bytes of a kvlfin.pen record

// Written records of one scratch file inside a block, as offsets lo..hi
// (empty when hi < lo).
struct Dirty {
  int lo = kBlockRecords, hi = -1;
  bool any() const { return hi >= lo; }
  void add(int k) { lo = std::min(lo, k), hi = std::max(hi, k); }
};

// Records first .. first + kBlockRecords - 1 of both scratch files.
struct Block {
  int first = 0;  // 0: empty
  std::uint64_t stamp = 0;
  Dirty points, flags;
  float x[kBlockRecords], y[kBlockRecords], z[kBlockRecords], flag[kBlockRecords];
};

struct PointStore {
  int points_unit = -1;
  int flags_unit = -1;
  bool cached = false;
  // Records the scratch files hold once the cache is written out: a record
  // above its file's end does not read.
  int points_end = 0, flags_end = 0;
  std::uint64_t clock = 0;
  Block* last = nullptr;  // the block of the last access
  const char* stopped_on = nullptr;  // the file whose failed write stopped the run
  Block blocks[kCachedBlocks];
  PointTable table{};
};

PointStore& store() {
  static PointStore& s = *new PointStore;  // process-wide, never destroyed
  return s;
}

std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

std::string cannot_be_written(const char* name) { return std::string(name) + ": cannot be written"; }

[[noreturn]] void write_failed(const char* name) {
  store().stopped_on = name;
  workfiles::stop_run(cannot_be_written(name));
}

// The first record of the block that holds point i (above kMemoryPoints).
int block_first(int i) { return i - (i - kMemoryPoints - 1) % kBlockRecords; }

// Writes the block's written records out, in record order, points first.
// A failure leaves the block clean and names the file that failed.
const char* write_out(PointStore& s, Block& b) {
  const char* failed = nullptr;
  for (int k = b.points.lo; k <= b.points.hi && failed == nullptr; ++k)
    if (platform::write_direct(s.points_unit, b.first + k, b.x[k], b.y[k], b.z[k]) != platform::kOk)
      failed = "kvlfin.new";
  for (int k = b.flags.lo; k <= b.flags.hi && failed == nullptr; ++k)
    if (platform::write_direct(s.flags_unit, b.first + k, b.flag[k]) != platform::kOk) failed = "kvlfin.pen";
  b.points = b.flags = Dirty{};
  return failed;
}

// Every block written out and the cache emptied; the first failure stops
// the run once the other blocks are written.
void flush_all(PointStore& s) {
  const char* failed = nullptr;
  for (Block& b : s.blocks) {
    const char* f = write_out(s, b);
    if (failed == nullptr) failed = f;
    b.first = 0;
  }
  s.last = nullptr;
  if (failed != nullptr) write_failed(failed);
}

// At a stop from elsewhere the files get what the run wrote. A failure
// here cannot stop the run twice, so it is shown (unless the stop itself
// named that file): the kept file misses records.
void flush_at_stop() {
  PointStore& s = store();
  if (!s.cached) return;
  const char* failed = nullptr;
  for (Block& b : s.blocks)
    if (const char* f = write_out(s, b); failed == nullptr) failed = f;
  if (failed != nullptr && (s.stopped_on == nullptr || std::string_view(failed) != s.stopped_on))
    machining::errmsg(platform::ftext(cannot_be_written(failed)));
}

// Fills the block from the files: records past a file's end read as zeros.
bool load(PointStore& s, Block& b, int first) {
  b.first = 0;
  for (int k = 0; k < kBlockRecords; ++k) b.x[k] = b.y[k] = b.z[k] = b.flag[k] = 0.0f;
  const std::int64_t room = std::numeric_limits<int>::max() - std::int64_t{first} + 1;  // numbers that exist
  const int count = static_cast<int>(std::min<std::int64_t>(kBlockRecords, room));
  for (int k = 0; k < count; ++k) {
    const int r = first + k;
    if (r <= s.points_end) {
      const int st = platform::read_direct(s.points_unit, r, b.x[k], b.y[k], b.z[k]);
      if (st != platform::kOk && st != platform::kPastEnd) return false;
    }
    if (r <= s.flags_end) {
      const int st = platform::read_direct(s.flags_unit, r, b.flag[k]);
      if (st != platform::kOk && st != platform::kPastEnd) return false;
    }
  }
  b.first = first;
  return true;
}

// The cached block of point i, loaded when needed (the least recently used
// block written out first); nullptr when the cache is off or the files do
// not read, the cache then written out so that the files hold every record.
Block* block_of(PointStore& s, int i) {
  if (!s.cached) return nullptr;
  const int first = block_first(i);
  Block* b = s.last;
  if (b == nullptr || b->first != first) {
    b = nullptr;
    Block* victim = &s.blocks[0];
    for (Block& c : s.blocks) {
      if (c.first == first) {
        b = &c;
        break;
      }
      if (c.first == 0 || (victim->first != 0 && c.stamp < victim->stamp)) victim = &c;
    }
    if (b == nullptr) {
      if (const char* f = write_out(s, *victim); f != nullptr) {
        victim->first = 0;
        write_failed(f);
      }
      if (!load(s, *victim, first)) {
        flush_all(s);
        return nullptr;
      }
      b = victim;
    }
    s.last = b;
  }
  b->stamp = ++s.clock;
  return b;
}

// Records the file holds now (its size over the record length); -1 when
// it cannot be told.
int records_held(int unit, int length) {
  (void)platform::unit_flush(unit);
  const auto info = platform::stat_file(platform::unit_file_name(unit));
  if (!info) return -1;
  return static_cast<int>(std::min<std::int64_t>(info->size / length, std::numeric_limits<int>::max()));
}

}  // namespace

void set_store_units(int points_unit, int flags_unit, bool cache) {
  PointStore& s = store();
  if (s.cached) flush_all(s);
  s.cached = false;
  s.points_unit = points_unit;
  s.flags_unit = flags_unit;
  if (!cache || !platform::unit_is_open(points_unit) || !platform::unit_is_open(flags_unit)) return;
  s.points_end = records_held(points_unit, kPointsRecord);
  s.flags_end = records_held(flags_unit, kFlagsRecord);
  if (s.points_end < 0 || s.flags_end < 0) return;
  s.cached = true;
  platform::register_shutdown(platform::ShutdownStage::information_files, flush_at_stop);
}

void flush_store() {
  PointStore& s = store();
  if (s.cached) flush_all(s);
}

void litpt(const int& i, float& x, float& y, float& z, int& flag) {
  if (i < 1) {
    x = kFailedX;
    return;
  }
  PointStore& s = store();
  if (i <= kMemoryPoints) {
    x = s.table.x[at(i)], y = s.table.y[at(i)], z = s.table.z[at(i)];
    flag = platform::saturating_int(s.table.flag[at(i)]);
    return;
  }
  if (s.cached && (i > s.points_end || i > s.flags_end)) {
    x = kFailedX;
    return;
  }
  if (const Block* b = block_of(s, i)) {
    const int k = i - b->first;
    x = b->x[k], y = b->y[k], z = b->z[k];
    flag = platform::saturating_int(b->flag[k]);
    return;
  }
  float f = 0.0f;
  if (platform::read_direct(s.points_unit, i, x, y, z) != platform::kOk ||
      platform::read_direct(s.flags_unit, i, f) != platform::kOk) {
    x = kFailedX;
    return;
  }
  flag = platform::saturating_int(f);
}

void litpen(const int& i, int& flag) {
  if (i < 1) return;
  PointStore& s = store();
  if (i <= kMemoryPoints) {
    flag = platform::saturating_int(s.table.flag[at(i)]);
    return;
  }
  if (s.cached && i > s.flags_end) return;
  if (const Block* b = block_of(s, i)) {
    flag = platform::saturating_int(b->flag[i - b->first]);
    return;
  }
  float f = 0.0f;
  if (platform::read_direct(s.flags_unit, i, f) == platform::kOk) flag = platform::saturating_int(f);
}

void ecrpen(const int& i, const int& flag) {
  if (i < 1) return;
  PointStore& s = store();
  const float f = static_cast<float>(flag);
  if (i <= kMemoryPoints) {
    s.table.flag[at(i)] = f;
    return;
  }
  if (Block* b = block_of(s, i)) {
    const int k = i - b->first;
    b->flag[k] = f;
    b->flags.add(k);
    s.flags_end = std::max(s.flags_end, i);
    return;
  }
  if (platform::write_direct(s.flags_unit, i, f) != platform::kOk) write_failed("kvlfin.pen");
  s.flags_end = std::max(s.flags_end, i);
}

void ecrpt(const int& i, const float& x, const float& y, const float& z, const int& flag) {
  if (i < 1) return;
  PointStore& s = store();
  if (i <= kMemoryPoints) {
    s.table.x[at(i)] = x, s.table.y[at(i)] = y, s.table.z[at(i)] = z;
    s.table.flag[at(i)] = static_cast<float>(flag);
    return;
  }
  if (Block* b = block_of(s, i)) {
    const int k = i - b->first;
    b->x[k] = x, b->y[k] = y, b->z[k] = z, b->flag[k] = static_cast<float>(flag);
    b->points.add(k);
    b->flags.add(k);
    s.points_end = std::max(s.points_end, i);
    s.flags_end = std::max(s.flags_end, i);
    return;
  }
  if (platform::write_direct(s.points_unit, i, x, y, z) != platform::kOk) write_failed("kvlfin.new");
  s.points_end = std::max(s.points_end, i);
  if (platform::write_direct(s.flags_unit, i, static_cast<float>(flag)) != platform::kOk) write_failed("kvlfin.pen");
  s.flags_end = std::max(s.flags_end, i);
}

}  // namespace kvl::bandsweep
