// The readers of the small work files that several programs take in:
// level.tmp, opt02, percage.tmp, niv<L>.tmp, usict.tmp and list.tmp
// (layouts: records.h). Each reads $TMP/<file> from its start to its end.
//
// Every reader has two forms (stops.h): load_* gives an Outcome and never
// stops; read_* is what the programs call: false when the file does not
// open (each program has its own text for a missing file, or none), true
// when it was read, and a stop of the run on a file that cannot be read or
// holds a value out of range.
//
// Values that index a table are checked before use:
// - level.tmp: levels 1 to 999; Z is stored under its level, the level of
//   the last line is the count, and each level from 1 to the count must have
//   a line ("level.tmp: level <L> missing"). A later line of a level
//   replaces its Z. An empty file gives the count 0.
// - percage.tmp: groups below 0 are out of range; a group beyond the
//   caller's table stops with the caller's text ("nb > 1000").
// - niv<L>.tmp: at most kMaxLimitPoints points (records with x below 99990)
//   a file, then "niv<L>.tmp: more than 10000 points". A run of breaks is
//   kept as one break.
// - usict.tmp: the first kMaxContactPoints records are kept, the rest of the
//   file is not read.
// Reals of unformatted records must be finite numbers; a record that holds
// a NaN or an infinity cannot be read.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "programs/workfiles/names.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

inline constexpr int kMaxLimitPoints = 10000;
inline constexpr int kMaxContactPoints = 20000;

// The level Z of each level number of level.tmp.
struct LevelTable {
  int count = 0;
  std::array<float, kMaxLevel> z{};  // z[L - 1] is the level Z of level L

  bool has(int level) const { return level >= 1 && level <= count && level <= kMaxLevel; }
  float at(int level) const { return z[static_cast<std::size_t>(level - 1)]; }
};

// The values of opt02: real, integer, integer, real (the step width), real.
struct Opt02 {
  float a1 = 0.0f;
  int i2 = 0;
  int i3 = 0;
  float a4 = 0.0f;
  float a5 = 0.0f;
};

Outcome load_levels(LevelTable& table);
bool read_levels(LevelTable& table);

// The first `items` values of opt02 (4: a1 to a4, as the roughing programs
// read it; 5: all of them); the others keep their values.
Outcome load_opt02(Opt02& values, int items);
bool read_opt02(Opt02& values, int items);

// x, y of each plunge point stored under its group number.
Outcome load_percage(std::span<Point2> by_group, std::string_view over_text);
bool read_percage(std::span<Point2> by_group, std::string_view over_text);

// The level limits of the level: x, y of every record (breaks included).
// A level outside 1 to 999 has no file: absent.
Outcome load_level_limits(int level, std::vector<Point2>& points);
bool read_level_limits(int level, std::vector<Point2>& points);

Outcome load_contact_points(std::vector<Point3>& points);
bool read_contact_points(std::vector<Point3>& points);

// The lines of list.tmp.
Outcome load_plunge_uses(std::vector<PlungeUse>& uses);
bool read_plunge_uses(std::vector<PlungeUse>& uses);

}  // namespace kvl::workfiles
