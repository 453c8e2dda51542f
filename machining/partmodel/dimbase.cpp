/*
 * Loads the item records of base.dim and the values of base.res into basecmn_cmn and hands them
 * out by record number. libase must run first: it opens both files read-only and fills the arrays
 * up to their fixed sizes. lidim, lirres, lirint and lipoints then answer from memory where they
 * can and read the still open units beyond that. Loading and lidim share a one-entity cache that
 * decides whether an item keeps its first position.
 */
#include "machining/partmodel/dimbase.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "machining/trace/liunite.h"
#include "platform/saturate.h"
#include "platform/text.h"
#include "support/fb/fbio.h"
#include "support/fb/fbname.h"
#include "support/fb/fbunit.h"

namespace kvl::machining {

basecmn basecmn_cmn;

namespace {

using platform::ftext;

constexpr int kDimValues = 15;
constexpr int kFirstItem = 2;
constexpr int kPointValues = 3;
constexpr int kListHeader = 4;  // n and the normal

// The entity read last for the item check, and whether it enables its items.
struct EntityCheck {
  int entity = -1;
  bool enabled = true;
  bool part_exists = false;
};
EntityCheck entity_check;

// Gives 0 for a unit that is not open, so read_record rejects any record number on it.
int records_of(int unit) {
  const support::FbUnit* u = unit > 0 ? support::fb_desc(unit) : nullptr;
  return u != nullptr && u->in_use ? u->header.count : 0;
}

// Zeroes the caller's unit even when nothing was open, so a second call does nothing.
void close_unit(int& unit) {
  const support::FbUnit* u = unit > 0 ? support::fb_desc(unit) : nullptr;
  if (u != nullptr && u->in_use) {
    int status = 0;
    support::kfbclose(unit, status);
  }
  unit = 0;
}

// Opens a base read-only on a free fb unit: the unit, or 0.
int open_base(const char* name, const char* descriptor) {
  int unit = 0, status = 0;
  support::kfbunit(unit, status);
  if (status != 0) return 0;
  support::kfbopend(unit, ftext(name), 1, ftext(descriptor), status);
  if (status != 0) {
    // An expansion that reported an undefined name still opens a file:
    // a name made up that way is not the model.
    close_unit(unit);
    return 0;
  }
  return unit;
}

// Reads n reals of record k of a direct unit: false when k is not a record
// of the file or the read fails.
bool read_record(int unit, int k, int n, float* vals) {
  if (unit <= 0 || k < 1 || k > records_of(unit)) return false;
  int status = 0;
  support::fbreadd(unit, k, status);
  return status == 0 && support::fbgetrn(n, vals) == 0;
}

int truncated(float v) { return platform::saturating_int(v); }

int two_part(float a, float b) {
  int n = 0;
  decnum(a, b, n);
  return n;
}

// Whether the items of an entity are used: an entity that cannot be read
// leaves them enabled.
bool entity_enabled(int entity) {
  // Consecutive items of the same entity cost one part base read. The entity is stored before the
  // read, so a failed read is remembered as enabled too. Entities below 10 are reserved records
  // and are not looked up.
  EntityCheck& c = entity_check;
  if (entity == c.entity) return c.enabled;
  c.entity = entity;
  c.enabled = true;
  if (c.part_exists && entity >= kFirstEntity) {
    float r[kPartBaseValues];
    int status = 0;
    lirbase(entity, r, status);
    if (status == 0) c.enabled = platform::saturating_nearest(r[2]) == 1;
  }
  return c.enabled;
}

// Decodes one base.dim record.
DimItem decode_item(const float* v) {
  DimItem item;
  std::copy(v + 2, v + 8, item.box);
  item.allowance = v[8];
  item.first = two_part(v[0], v[11]);
  item.end = two_part(v[1], v[12]);
  item.value10 = truncated(v[9]);
  item.entity = truncated(v[10]);
  // A first position of 0 marks the item as disabled; its box and end stay filled in.
  if (!entity_enabled(item.entity)) item.first = 0;
  return item;
}

// On failure the units may still be open and the arrays partly filled; libase closes and resets
// them.
bool load(basecmn& m) {
  m.dim_unit = open_base("$KVLZONE/base.dim", "15R");
  if (m.dim_unit == 0) return false;
  m.res_unit = open_base("$KVLZONE/base.res", "1R");
  if (m.res_unit == 0) return false;
  float v[kDimValues];
  if (!read_record(m.dim_unit, 1, kDimValues, v)) return false;
  // The header's last record is cut to what the file holds; items start at record 2, so a smaller
  // result means there are none.
  const int last = std::min(truncated(v[0]), records_of(m.dim_unit));
  if (last < kFirstItem) return false;
  entity_check = EntityCheck{};
  entity_check.part_exists = part_exists();
  for (int k = kFirstItem; k <= std::min(last, kMemoryItems); ++k) {
    if (!read_record(m.dim_unit, k, kDimValues, v)) return false;
    m.items[k] = decode_item(v);
  }
  // The last item may lie beyond the ones kept in memory, so it is read again. Its end is one past
  // the final value: an end of 501 means 500 values.
  if (!read_record(m.dim_unit, last, kDimValues, v)) return false;
  const int values = two_part(v[1], v[12]) - 1;
  const int loaded = std::min({values, kMemoryValues, records_of(m.res_unit)});
  for (int k = 1; k <= loaded; ++k)
    if (!read_record(m.res_unit, k, 1, &m.values[k])) return false;
  m.loaded_values = std::max(loaded, 0);
  // Set only after every read succeeded, since lidim accepts k up to this count.
  m.count = last;
  return true;
}

}  // namespace

void libase(const int& dim_unit, const int& res_unit, int& flag) {
  (void)dim_unit;
  (void)res_unit;
  basecmn& m = basecmn_cmn;
  m.h = kHeightTolerance;
  facunit(m.s);
  close_unit(m.dim_unit);
  close_unit(m.res_unit);
  m.count = 0;
  m.loaded_values = 0;
  // Advances on every call, including one whose load then fails.
  ++m.generation;
  flag = 0;
  if (!load(m)) {
    m.count = 0;
    m.loaded_values = 0;
    close_unit(m.dim_unit);
    close_unit(m.res_unit);
    flag = 1;
  }
}

void lidim(const int& k, int& first, int& end, float& xmin, float& xmax, float& ymin, float& ymax,
           float& zmin, float& zmax, float& allowance, int& value10, int& entity) {
  const basecmn& m = basecmn_cmn;
  DimItem item{};
  if (k >= kFirstItem && k <= m.count) {
    if (k <= kMemoryItems) {
      item = m.items[k];
    } else {
      // Forgets the cached entity at the first item past memory, so its state is read afresh from
      // the part base.
      if (k == kMemoryItems + 1) entity_check.entity = -1;
      float v[kDimValues];
      // A failed read, like a k out of range, leaves the item all zero.
      if (read_record(m.dim_unit, k, kDimValues, v)) item = decode_item(v);
    }
  }
  first = item.first;
  end = item.end;
  xmin = item.box[0];
  xmax = item.box[1];
  ymin = item.box[2];
  ymax = item.box[3];
  zmin = item.box[4];
  zmax = item.box[5];
  // Stored unscaled and multiplied by the facunit factor here; the box is returned as it was read.
  allowance = item.allowance * m.s;
  value10 = item.value10;
  entity = item.entity;
}

bool read_result_value(int k, float& value) {
  const basecmn& m = basecmn_cmn;
  if (k >= 1 && k <= m.loaded_values) {
    value = m.values[k];
    return true;
  }
  return read_record(m.res_unit, k, 1, &value);
}

void lirres(float& value, const int& k) {
  float v = 0.0f;
  value = read_result_value(k, v) ? v : 0.0f;
}

void lirint(int& value, const int& k) {
  float v = 0.0f;
  lirres(v, k);
  value = truncated(v);
}

// Reads one list: the count at position, three header values, then the points. On success position
// moves to the next list: from 10 with 2 points, the header is 11 to 13, the points 14 to 19, and
// position becomes 20.
void lipoints(float* points, const int& capacity, int& n, int& position, float* header) {
  const basecmn& m = basecmn_cmn;
  const std::int64_t start = position;
  float count_value = 0.0f;
  int count = -1;
  if (read_result_value(position, count_value)) count = truncated(count_value);
  // Computed in 64 bits because a damaged count could overflow int before the checks below.
  const std::int64_t end = start + kListHeader + static_cast<std::int64_t>(kPointValues) * count;
  bool ok = count >= 0 && count <= capacity && end <= INT_MAX;
  // Copies directly only when the whole list is in memory; otherwise each value may come from the
  // file.
  if (ok && end - 1 <= m.loaded_values) {
    std::memcpy(header, &m.values[start + 1], 3 * sizeof(float));
    std::memcpy(points, &m.values[start + kListHeader],
                static_cast<std::size_t>(kPointValues) * static_cast<std::size_t>(count) * sizeof(float));
  } else if (ok) {
    for (int i = 0; i < 3 && ok; ++i) ok = read_result_value(static_cast<int>(start + 1 + i), header[i]);
    for (std::int64_t i = 0; i < kPointValues * static_cast<std::int64_t>(count) && ok; ++i)
      ok = read_result_value(static_cast<int>(start + kListHeader + i), points[i]);
  }
  // The INT_MAX position makes a following call fail as well. After a failed file read, header and
  // points may be partly overwritten.
  if (!ok) {
    n = -1;
    position = INT_MAX;
    return;
  }
  n = count;
  position = static_cast<int>(end);
}

}  // namespace kvl::machining
