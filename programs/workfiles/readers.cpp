/*
 * Loads small work files from the temporary directory into tables and vectors. A load_* function
 * opens a reader, takes records until the reader reports the end or a failure, and turns that into
 * an Outcome; its read_* partner hands the Outcome to settle. load_levels and load_opt02 fill a
 * local copy and assign it only on success. The other loaders write straight into the caller's
 * storage, so after a failure it holds the records taken before the bad one.
 */
#include "programs/workfiles/readers.h"

#include <array>
#include <string>

#include "platform/text.h"
#include "programs/workfiles/reader.h"

namespace kvl::workfiles {

namespace {

constexpr const char* kLevelFile = "level.tmp";
constexpr const char* kOpt02File = "opt02";
constexpr const char* kPercageFile = "percage.tmp";
constexpr const char* kContactFile = "usict.tmp";
constexpr const char* kListFile = "list.tmp";

// The outcome at the end of a reading loop.
Outcome finish(const WorkFileReader& reader, Next last) {
  // Next::record also counts as success: load_contact_points ends with it when its limit stops the
  // loop.
  return last == Next::failed ? reader.outcome() : Outcome::ok();
}

}  // namespace

Outcome load_levels(LevelTable& table) {
  TextReader reader;
  if (!reader.open(tmp_path(kLevelFile))) return Outcome::missing();
  std::array<bool, kMaxLevel> given{};
  LevelTable read;
  int level = 0;
  float z = 0.0f;
  Next n;
  while ((n = reader.line(level, z)) == Next::record) {
    if (!level_in_range(level)) return reader.out_of_range("level", level);
    read.z[static_cast<std::size_t>(level - 1)] = z;
    given[static_cast<std::size_t>(level - 1)] = true;
    // The last line wins, not the highest level: levels 1, 3, 2 give a count of 2, and has(3) is
    // then false although z[2] is filled.
    read.count = level;
  }
  if (n == Next::failed) return reader.outcome();
  // Only levels up to the count need a line. Levels 1 and 3 give a count of 3 and fail on level 2.
  for (int l = 1; l <= read.count; ++l)
    if (!given[static_cast<std::size_t>(l - 1)]) return Outcome::fail(level_missing(l));
  table = read;
  return Outcome::ok();
}

bool read_levels(LevelTable& table) { return settle(load_levels(table)); }

Outcome load_opt02(Opt02& values, int items) {
  TextReader reader;
  if (!reader.open(tmp_path(kOpt02File))) return Outcome::missing();
  // Starting from the caller's values lets a5 survive when only four items are read.
  Opt02 read = values;
  const Next n = items >= 5 ? reader.spanning(read.a1, read.i2, read.i3, read.a4, read.a5)
                            : reader.spanning(read.a1, read.i2, read.i3, read.a4);
  // Unlike in the other loaders, an empty file is a failure here.
  if (n == Next::end) return Outcome::fail(cannot_be_read(kOpt02File, 1));
  if (n == Next::failed) return reader.outcome();
  values = read;
  return Outcome::ok();
}

bool read_opt02(Opt02& values, int items) { return settle(load_opt02(values, items)); }

Outcome load_percage(std::span<Point2> by_group, std::string_view over_text) {
  RecordReader reader;
  if (!reader.open(tmp_path(kPercageFile))) return Outcome::missing();
  int group = 0, i = 0, j = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  Next n;
  while ((n = reader.next_finite(group, i, j, x, y, z)) == Next::record) {
    // Must come before the cast below, which would turn -1 into a huge index and report over_text
    // instead.
    if (group < 0) return reader.out_of_range("group", group);
    if (static_cast<std::size_t>(group) >= by_group.size()) return Outcome::fail(std::string(over_text));
    by_group[static_cast<std::size_t>(group)] = {x, y};
  }
  return finish(reader, n);
}

bool read_percage(std::span<Point2> by_group, std::string_view over_text) {
  return settle(load_percage(by_group, over_text));
}

Outcome load_level_limits(int level, std::vector<Point2>& points) {
  char name[kNameLength];
  if (nomniv(level, platform::FText(name)) != platform::kOk) return Outcome::missing();
  RecordReader reader;
  if (!reader.open(tmp_path(platform::CFText(name).trimmed()))) return Outcome::missing();
  // Cleared only once the file is open, so an absent file leaves the caller's points alone.
  points.clear();
  int count = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  Next n;
  while ((n = reader.next_finite(x, y, z)) == Next::record) {
    if (is_break(x)) {
      // A break at the start of the file is kept too, since no point precedes it.
      if (points.empty() || !is_break(points.back().x)) points.push_back({x, y});
      continue;
    }
    // Breaks skip this count, so the vector may grow beyond kMaxLimitPoints entries.
    if (++count > kMaxLimitPoints) return Outcome::fail(more_than(reader.file(), kMaxLimitPoints, "points"));
    points.push_back({x, y});
  }
  return finish(reader, n);
}

bool read_level_limits(int level, std::vector<Point2>& points) { return settle(load_level_limits(level, points)); }

Outcome load_contact_points(std::vector<Point3>& points) {
  RecordReader reader;
  if (!reader.open(tmp_path(kContactFile))) return Outcome::missing();
  points.clear();
  Point3 p;
  Next n = Next::end;
  // The size is tested first, so nothing is read once the vector is full.
  while (points.size() < static_cast<std::size_t>(kMaxContactPoints) &&
         (n = reader.next_finite(p.x, p.y, p.z)) == Next::record)
    points.push_back(p);
  return finish(reader, n);
}

bool read_contact_points(std::vector<Point3>& points) { return settle(load_contact_points(points)); }

Outcome load_plunge_uses(std::vector<PlungeUse>& uses) {
  TextReader reader;
  if (!reader.open(tmp_path(kListFile))) return Outcome::missing();
  uses.clear();
  PlungeUse u;
  Next n;
  while ((n = reader.line(u.x, u.y, u.z, u.kind)) == Next::record) uses.push_back(u);
  return finish(reader, n);
}

bool read_plunge_uses(std::vector<PlungeUse>& uses) { return settle(load_plunge_uses(uses)); }

}  // namespace kvl::workfiles
