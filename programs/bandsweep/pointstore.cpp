#include "programs/bandsweep/pointstore.h"

#include <string>

#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::bandsweep {

namespace {

struct PointStore {
  int points_unit = -1;
  int flags_unit = -1;
  PointTable table{};
};

PointStore& store() {
  static PointStore& s = *new PointStore;  // process-wide, never destroyed
  return s;
}

std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

[[noreturn]] void write_failed(const char* name) { workfiles::stop_run(std::string(name) + ": cannot be written"); }

}  // namespace

void set_store_units(int points_unit, int flags_unit) {
  store().points_unit = points_unit;
  store().flags_unit = flags_unit;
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
  if (platform::write_direct(s.flags_unit, i, f) != platform::kOk) write_failed("kvlfin.pen");
}

void ecrpt(const int& i, const float& x, const float& y, const float& z, const int& flag) {
  if (i < 1) return;
  PointStore& s = store();
  if (i <= kMemoryPoints) {
    s.table.x[at(i)] = x, s.table.y[at(i)] = y, s.table.z[at(i)] = z;
    s.table.flag[at(i)] = static_cast<float>(flag);
    return;
  }
  if (platform::write_direct(s.points_unit, i, x, y, z) != platform::kOk) write_failed("kvlfin.new");
  if (platform::write_direct(s.flags_unit, i, static_cast<float>(flag)) != platform::kOk) write_failed("kvlfin.pen");
}

}  // namespace kvl::bandsweep
