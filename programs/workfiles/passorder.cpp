/*
 * Rewrites the pass order file, either sorted by level and zone or regrouped into chains of zones
 * whose boxes lie close together. Both ways collect the records in memory and then hand the new
 * list to write_pass_order, so a failed read never reaches the writing step. Regrouping needs
 * read() before chains(): the first fills the zone table, the second uses up its written flags, so
 * one object serves one rewrite. Failures travel as Outcome values, which trioptim, triz205 and
 * require_pass_record pass to settle.
 */
#include "programs/workfiles/passorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/rewrite.h"

namespace kvl::workfiles {

namespace {

constexpr float kFarDistance = 1e7f;     // start of the running minimum
constexpr float kTie = 0.01f;            // near-equal distances and level heights
constexpr float kGiveUpDistance = 1.0f;  // a choice farther than this may be given up
constexpr float kNoBoxAbove = 90000.0f;  // a box whose xmin lies above has no point

// The first value of a record that lies out of its range.
struct RangeFault {
  const char* what = nullptr;  // nothing out of range
  int value = 0;
};

// Tests level, zone and group in that order and reports the first fault only: with level 3 in the
// table, 3, 120, -1 is reported as zone 120. A group end passes untested.
RangeFault range_fault(const PassRecord& r, const LevelTable& levels, int max_group) {
  if (r.is_group_end()) return {};
  if (!levels.has(r.level)) return {"level", r.level};
  if (!zone_in_range(r.zone)) return {"zone", r.zone};
  if (r.group < 0 || r.group > max_group) return {"group", r.group};
  return {};
}

// Writes the records through a scratch file renamed over the file.
Outcome write_pass_order(std::string_view name, const std::vector<PassRecord>& records) {
  Rewrite rewrite;
  if (!rewrite.begin(name, platform::RecordForm::unformatted)) return rewrite.failure();
  for (const PassRecord& r : records)
    if (!rewrite.wrote(write_pass_record(rewrite.unit(), r))) break;
  if (!rewrite.commit()) return rewrite.failure();
  return Outcome::ok();
}

// ---- triz205 ------------------------------------------------------------

struct Box {
  float xmin = kFarDistance;
  float ymin = kFarDistance;
  float xmax = -kFarDistance;
  float ymax = -kFarDistance;

  bool has_points() const { return xmin <= kNoBoxAbove; }
  void add(float x, float y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
};

// Adds up how far each edge is shifted, so a change of size counts as well as a change of place.
// Boxes from (0, 0) to (10, 10) and from (1, 0) to (12, 10) are 1 + 2 + 0 + 0 = 3 apart.
float box_distance(const Box& a, const Box& b) {
  return std::fabs(a.xmin - b.xmin) + std::fabs(a.xmax - b.xmax) + std::fabs(a.ymin - b.ymin) +
         std::fabs(a.ymax - b.ymax);
}

struct Zone {
  bool present = false;  // listed in the pass order
  bool written = false;
  int group = 0;
  Box box;

  bool candidate() const { return present && !written && box.has_points(); }
};

// A zone in the table, by its level number and zone number.
struct ZoneRef {
  int level = 0;
  int zone = 0;
};

// The running choice among candidates.
struct Choice {
  float minimum = kFarDistance;
  float distance = 0.0f;
  ZoneRef ref;
  bool found = false;

  void offer(ZoneRef r, float d) {
    // Written as a negation so that a distance that is not a number is refused too. With offers of
    // 5.0, 5.008 and 5.015 the second wins: 5.008 is within 5.01, but the minimum stays 5.0 and
    // 5.015 is refused.
    if (!(d <= minimum + kTie)) return;
    ref = r;
    distance = d;
    found = true;
    minimum = std::min(minimum, d);
  }
};

class Regrouping {
 public:
  Regrouping(float step, const LevelTable& levels) : step_(step), levels_(levels) {}

  // Reads the pass order file and the contour files: done, done with
  // `beyond` set when the file lies beyond the table, absent, or a failure.
  Outcome read(std::string_view name, int max_group, bool& beyond);
  std::vector<PassRecord> chains();

 private:
  // No bounds are checked here: levels run from 1 and zones from 0, and read() lets only such
  // records through.
  Zone& at(ZoneRef r) { return table_[static_cast<std::size_t>(r.level - 1)][static_cast<std::size_t>(r.zone)]; }
  const Zone& at(ZoneRef r) const {
    return table_[static_cast<std::size_t>(r.level - 1)][static_cast<std::size_t>(r.zone)];
  }
  float z(int level) const { return levels_.at(level); }
  Outcome read_box(ZoneRef r);
  bool start_group(bool first, const Box& current, ZoneRef& start) const;
  bool next_in_chain(float current_z, const Box& current, ZoneRef& next) const;
  bool better_after_level_above(const Choice& choice) const;

  float step_;
  const LevelTable& levels_;
  // Stays 0 when no record was taken, which makes the level loops empty and chains() return no
  // records.
  int max_level_ = 0;  // the highest level number met
  std::vector<std::array<Zone, kTriz205Zones + 1>> table_ =
      std::vector<std::array<Zone, kTriz205Zones + 1>>(kTriz205Levels);
};

Outcome Regrouping::read(std::string_view name, int max_group, bool& beyond) {
  beyond = false;
  RecordReader reader;
  if (!reader.open(name)) return Outcome::missing();
  PassRecord r;
  Next n;
  while ((n = reader.next(r.level, r.zone, r.group)) == Next::record) {
    if (r.level >= kUncountedLevel) continue;
    // This test stands ahead of the range check, so such a record ends the reading without a
    // failure. Levels below 1 and negative zones are stopped by the check that follows, before
    // at() uses them as indexes.
    if (r.level > kTriz205Levels || r.zone > kTriz205Zones) {
      beyond = true;
      return Outcome::ok();
    }
    if (Outcome o = check_pass_record(name, reader.record(), r, levels_, max_group); !o.is_done()) return o;
    max_level_ = std::max(max_level_, r.level);
    const ZoneRef ref{r.level, r.zone};
    Zone& zone = at(ref);
    zone.group = r.group;
    // The contour file is read at the first meeting only; a repeated record merely replaces the
    // group.
    if (!zone.present) {
      zone.present = true;
      if (Outcome o = read_box(ref); !o.is_done()) return o;
    }
  }
  return n == Next::failed ? reader.outcome() : Outcome::ok();
}

Outcome Regrouping::read_box(ZoneRef r) {
  char name[kNameLength];
  if (nompm(r.level, r.zone, platform::FText(name)) != platform::kOk) return Outcome::ok();
  RecordReader reader;
  if (!reader.open(tmp_path(platform::CFText(name).trimmed()))) return Outcome::ok();
  Box& box = at(r).box;
  float x = 0.0f, y = 0.0f, w = 0.0f;
  Next n;
  // w is not used, but it must be finite like the coordinates, or the record fails the whole
  // rewrite.
  while ((n = reader.next_finite(x, y, w)) == Next::record)
    if (x < kBreakX) box.add(x, y);
  return n == Next::failed ? reader.outcome() : Outcome::ok();
}

bool Regrouping::start_group(bool first, const Box& current, ZoneRef& start) const {
  ZoneRef first_candidate;
  bool any = false;
  for (int l = 1; l <= max_level_ && !any; ++l)
    for (int zn = 0; zn <= kTriz205Zones; ++zn)
      if (at({l, zn}).candidate()) {
        first_candidate = {l, zn};
        any = true;
        break;
      }
  if (!any) return false;
  if (first) {
    start = first_candidate;
    return true;
  }
  const float level_z = z(first_candidate.level);
  Choice choice;
  for (int l = 1; l <= max_level_; ++l) {
    // Different level numbers can share a height, so each level this close to the first
    // candidate's takes part.
    if (!(std::fabs(z(l) - level_z) <= kTie)) continue;
    for (int zn = 0; zn <= kTriz205Zones; ++zn)
      if (const Zone& c = at({l, zn}); c.candidate()) choice.offer({l, zn}, box_distance(c.box, current));
  }
  start = choice.found ? choice.ref : first_candidate;
  return true;
}

bool Regrouping::next_in_chain(float current_z, const Box& current, ZoneRef& next) const {
  Choice choice;
  for (int l = 1; l <= max_level_; ++l) {
    const float below = current_z - z(l);
    // The first half demands a lower level even when the step is tiny: with a step of 0.005 a
    // level of equal height would pass the second half. With a step of 5 and a current height of
    // 20, a level at 15 is taken and one at 10 is not.
    if (!(below >= kTie && std::fabs(below - step_) <= kTie)) continue;
    auto offer = [&](int zn) {
      if (const Zone& c = at({l, zn}); c.candidate()) choice.offer({l, zn}, box_distance(c.box, current));
    };
    if (at({l, 0}).box.has_points()) offer(0);
    // The scan stops at a zone without a box, not at one already written. With boxes for zones 1,
    // 2 and 4, zone 4 is not offered here and can only be reached through start_group.
    for (int zn = 1; zn <= kTriz205Zones && at({l, zn}).box.has_points(); ++zn) offer(zn);
  }
  if (!choice.found || better_after_level_above(choice)) return false;
  next = choice.ref;
  return true;
}

bool Regrouping::better_after_level_above(const Choice& choice) const {
  if (!(choice.distance > kGiveUpDistance) || choice.ref.level <= 1) return false;
  const int above = choice.ref.level - 1;
  const Box& box = at(choice.ref).box;
  // With a choice on level 4 at distance 3.0, an unwritten zone of level 3 at 1.2 from it is
  // enough to end the chain.
  for (int zn = 0; zn <= kTriz205Zones; ++zn)
    if (const Zone& c = at({above, zn}); c.candidate() && box_distance(c.box, box) < choice.distance) return true;
  return false;
}

std::vector<PassRecord> Regrouping::chains() {
  std::vector<PassRecord> out;
  // These values are never measured against: the first start ignores the box, and the loop
  // replaces it before the next use.
  Box current{99999.0f, 99999.0f, 99999.0f, 99999.0f};
  ZoneRef zone;
  for (bool first = true; start_group(first, current, zone); first = false) {
    for (;;) {
      Zone& z_written = at(zone);
      out.push_back({zone.level, zone.zone, z_written.group});
      // Without this mark start_group would find the same zone again and the outer loop would not
      // end.
      z_written.written = true;
      current = z_written.box;
      if (!next_in_chain(z(zone.level), current, zone)) break;
    }
    out.push_back(kGroupEndRecord);
  }
  return out;
}

}  // namespace

Outcome check_pass_record(std::string_view name, int number, const PassRecord& r, const LevelTable& levels,
                          int max_group) {
  if (const RangeFault f = range_fault(r, levels, max_group); f.what != nullptr)
    return Outcome::fail(out_of_range(name, number, f.what, f.value));
  return Outcome::ok();
}

Next next_pass_record(RecordReader& reader, PassRecord& r, const LevelTable& levels, int max_group) {
  const Next n = reader.next(r.level, r.zone, r.group);
  if (n != Next::record) return n;
  if (const RangeFault f = range_fault(r, levels, max_group); f.what != nullptr) {
    (void)reader.out_of_range(f.what, f.value);
    return Next::failed;
  }
  return n;
}

void require_pass_record(std::string_view name, int number, const PassRecord& record, const LevelTable& levels,
                         int max_group) {
  (void)settle(check_pass_record(name, number, record, levels, max_group));
}

Outcome sort_pass_order(const LevelTable& levels, int max_group) {
  std::vector<PassRecord> records;
  {
    // The inner block closes the reader before the file is replaced.
    RecordReader reader;
    if (!reader.open(kPassOrderFile)) return Outcome::missing();
    PassRecord r;
    Next n;
    while ((n = reader.next(r.level, r.zone, r.group)) == Next::record) {
      if (r.is_group_end()) continue;
      if (records.size() == static_cast<std::size_t>(kTrioptimRecords)) return Outcome::ok();
      if (Outcome o = check_pass_record(kPassOrderFile, reader.record(), r, levels, max_group); !o.is_done())
        return o;
      records.push_back(r);
    }
    if (n == Next::failed) return reader.outcome();
  }
  // Records 2, 3, 7 and then 2, 3, 9 share the key 203; reversed, the one with 9 stands first, and
  // the stable sort keeps it there.
  std::reverse(records.begin(), records.end());
  std::stable_sort(records.begin(), records.end(), [](const PassRecord& a, const PassRecord& b) {
    // Zones stay at or below 99, so the keys of two levels cannot meet: level 2 ends at 299 and
    // level 3 starts at 300.
    return a.level * 100 + a.zone < b.level * 100 + b.zone;
  });
  return write_pass_order(kPassOrderFile, records);
}

void trioptim(const LevelTable& levels, int max_group) { (void)settle(sort_pass_order(levels, max_group)); }

Outcome regroup_pass_order(std::string_view name, float level_step, const LevelTable& levels, int max_group) {
  Regrouping regrouping(level_step, levels);
  bool beyond = false;
  if (Outcome o = regrouping.read(name, max_group, beyond); !o.is_done() || beyond) return o;
  return write_pass_order(name, regrouping.chains());
}

void triz205(platform::CFText name, const float& level_step, const LevelTable& levels, int max_group) {
  (void)settle(regroup_pass_order(name.trimmed(), level_step, levels, max_group));
}

}  // namespace kvl::workfiles
