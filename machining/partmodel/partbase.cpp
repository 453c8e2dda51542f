/*
 * Reads and writes the records of the part base through the shared gbpiece_cmn, whose last field
 * bounds the record numbers accepted. Getters read a whole record and pick a value; setters go
 * through update_record, which reads the record, alters it and writes it back. Record 1 is the
 * header, which creent keeps in step with the entities it appends. Group changes scan the entities
 * and then call ferpiece and ferdim. Record numbers that may be large are split over two values by
 * encnum and joined again by decnum.
 */
#include "machining/partmodel/partbase.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "machining/partmodel/basefiles.h"
#include "platform/saturate.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr int kTwoPartUnit = 1000;
constexpr int kGroupUnit = 1000;
constexpr int kTwoPartValue = 10;   // values 10 and 12 hold a two-part number
constexpr int kTwoPartSecond = 12;

using Record = float[kPartBaseValues];

bool valid_value(int j) { return j >= 1 && j <= kPartBaseValues; }

// Record k of the part base, 1 to the last record.
bool read_record(int k, Record& r) {
  if (!part_open() || k < 1 || k > gbpiece_cmn.last) return false;
  return read_values(gbpiece_cmn.part, k, kPartBaseValues, r) == 0;
}

// Reads record k for update, lets `change` alter it and writes it back.
template <typename Change>
bool update_record(int k, Change change) {
  // The change is applied only to a record that was read whole, so the values it does not touch go
  // back as they were.
  if (!part_writable()) return false;
  Record r;
  if (!read_record(k, r)) return false;
  change(r);
  return write_values(gbpiece_cmn.part, k, kPartBaseValues, r) == 0;
}

void set_two_part(Record& r, int n) { encnum(n, r[kTwoPartValue - 1], r[kTwoPartSecond - 1]); }

int get_two_part(const Record& r) {
  int n = 0;
  decnum(r[kTwoPartValue - 1], r[kTwoPartSecond - 1], n);
  return n;
}

// The group is the thousands part of value 5: 12345 belongs to group 12, as does 12999.
int group_of(const Record& r) { return platform::saturating_nearest(r[4]) / kGroupUnit; }

template <typename Change>
void change_group(int group, Change change) {
  if (part_writable()) {
    Record r;
    // Starting at kFirstEntity keeps the header out of the change. The scan ends at the first
    // record that cannot be read.
    for (int k = kFirstEntity; k <= gbpiece_cmn.last && read_record(k, r); ++k) {
      if (group_of(r) != group) continue;
      change(r);
      write_values(gbpiece_cmn.part, k, kPartBaseValues, r);
    }
  }
  // Both calls are made even when the part base is not writable and no record was changed.
  ferpiece();
  int status = 0;
  ferdim(status);
}

void get_integer(int entity, int j, int& value, int& status) {
  float real = 0;
  lival(entity, j, value, real, status);
}

void set_integer(int entity, int j, int value, int& status) {
  ecval(entity, j, static_cast<float>(value), status);
}

}  // namespace

// The sign of a marks the form, so n should not be negative. In the split form 5000123 gives a =
// -5000 and b = 123; both parts of any int are small enough for a float to hold exactly.
void encnum(const int& n, float& a, float& b) {
  const int v = n;
  if (v < kTwoPartFrom) {
    a = static_cast<float>(v);
    b = 0.0f;
  } else {
    a = static_cast<float>(-(v / kTwoPartUnit));
    b = static_cast<float>(v % kTwoPartUnit);
  }
}

void decnum(const float& a, const float& b, int& n) {
  if (a >= 0.0f) {
    n = platform::saturating_int(a);
    return;
  }
  // The product is formed in 64 bits because a saturated first part times 1000 does not fit an
  // int; the sum is then clamped. For a = -5 and b = 123 the result is 5123.
  const std::int64_t v = static_cast<std::int64_t>(platform::saturating_int(-a)) * kTwoPartUnit +
                         platform::saturating_int(b);
  n = static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

void lirbase(const int& k, float* buffer, int& status) {
  if (!part_open() || k < 1 || k > gbpiece_cmn.last) {
    status = 1;
    return;
  }
  status = read_values(gbpiece_cmn.part, k, kPartBaseValues, buffer);
}

void ecrbase(const int& k, const float* buffer, int& status) {
  const bool ok = part_writable() && k >= 1 && k <= gbpiece_cmn.last &&
                  write_values(gbpiece_cmn.part, k, kPartBaseValues, buffer) == 0;
  status = ok ? 0 : 1;
}

void creent(const int& type, int& record, int& status) {
  status = 1;
  if (type != 1 && type != 2) {
    platform::write_list(platform::kConsoleUnit, std::string_view("Unknown entity type "));
    return;
  }
  if (!part_writable()) return;
  gbpiece& g = gbpiece_cmn;
  // All other values start at 0, including the state in value 3. Since only state 1 is enabled, an
  // item referring to the new entity reads as disabled until its state is set.
  Record r = {};
  r[0] = static_cast<float>(type);
  const int k = g.last + 1;
  // The entity is written before the counts move, so a failed write leaves last and type_count
  // unchanged. With last 12, the new entity is record 13 and header value 1 becomes 13.
  if (write_values(g.part, k, kPartBaseValues, r) != 0) return;
  g.last = k;
  g.part.count = k;
  ++g.type_count[type - 1];
  record = k;
  const bool header = update_record(1, [&](Record& h) {
    h[0] = static_cast<float>(g.last);
    h[1] = static_cast<float>(g.type_count[0]);
    h[2] = static_cast<float>(g.type_count[1]);
  });
  // By now record is set and the counts in memory include the entity, so status 1 can also mean
  // that only the header update failed.
  status = header ? 0 : 1;
}

// On failure ivalue and rvalue keep what the caller had. Value 10 comes back joined with value 12
// and with rvalue 0; other values are rounded to the nearest integer, so 2.6 gives 3.
void lival(const int& entity, const int& j, int& ivalue, float& rvalue, int& status) {
  Record r;
  if (!valid_value(j) || !read_record(entity, r)) {
    status = 1;
    return;
  }
  if (j == kTwoPartValue) {
    ivalue = get_two_part(r);
    rvalue = 0.0f;
  } else {
    rvalue = r[j - 1];
    ivalue = platform::saturating_nearest(rvalue);
  }
  status = 0;
}

// Writes value j alone. A number for value 10 belongs in ecval10, which sets value 12 with it;
// otherwise an old second part could remain.
void ecval(const int& entity, const int& j, const float& rvalue, int& status) {
  const float v = rvalue;
  const bool ok = valid_value(j) && update_record(entity, [&](Record& r) { r[j - 1] = v; });
  status = ok ? 0 : 1;
}

void ecval3(const int& entity, const int& value, int& status) { set_integer(entity, 3, value, status); }
void ecval4(const int& entity, const int& value, int& status) { set_integer(entity, 4, value, status); }
void ecval5(const int& entity, const int& value, int& status) { set_integer(entity, 5, value, status); }
void ecval6(const int& entity, const int& value, int& status) { set_integer(entity, 6, value, status); }
void ecval7(const int& entity, const float& value, int& status) { ecval(entity, 7, value, status); }

void ecval10(const int& entity, const int& value, int& status) {
  const int n = value;
  status = update_record(entity, [&](Record& r) { set_two_part(r, n); }) ? 0 : 1;
}

void lival3(const int& entity, int& value, int& status) { get_integer(entity, 3, value, status); }
void lival4(const int& entity, int& value, int& status) { get_integer(entity, 4, value, status); }
void lival5(const int& entity, int& value, int& status) { get_integer(entity, 5, value, status); }
void lival6(const int& entity, int& value, int& status) { get_integer(entity, 6, value, status); }
void lival7(const int& entity, float& value, int& status) {
  int ivalue = 0;
  lival(entity, 7, ivalue, value, status);
}
void lival8(const int& entity, int& value, int& status) { get_integer(entity, 8, value, status); }
void lival9(const int& entity, int& value, int& status) { get_integer(entity, 9, value, status); }
void lival10(const int& entity, int& value, int& status) { get_integer(entity, 10, value, status); }
void lival11(const int& entity, int& value, int& status) { get_integer(entity, 11, value, status); }

void lihval(const int& j, int& value, int& status) {
  float real = 0;
  lival(1, j, value, real, status);
}

// b is not checked here and indexes the record directly, so it must lie between 1 and
// kPartBaseValues.
bool store_header_count(int b, int count) {
  return update_record(1, [&](Record& h) {
    if (b == kTwoPartValue) {
      set_two_part(h, count);
    } else {
      h[b - 1] = static_cast<float>(count);
    }
  });
}

void ecgroup7(const int& group, const float& value) {
  const float v = value;
  change_group(group, [&](Record& r) { r[6] = v; });
}

void ecgroup3(const int& group, const int& state) {
  const float v = static_cast<float>(state);
  change_group(group, [&](Record& r) { r[2] = v; });
}

// State 3 disables the group's entities for the dimension base, which accepts only state 1;
// ongroup restores 1 whatever the state was before.
void offgroup(const int& group) { ecgroup3(group, 3); }
void ongroup(const int& group) { ecgroup3(group, 1); }

}  // namespace kvl::machining
