// contchain's inputs in $TMP and its residue file.
//
//   opt01        one free-format record: D (real, link distance), T (real,
//                chord tolerance, clamped to 0.01..0.05), M (integer,
//                minimum piece length in point indexes), G (integer, the
//                tag of the plan files; 0: the plan number)
//   kvlcon.tab   free-format lines of four integers, one per piece,
//                grouped by level: first point, last point, level id,
//                direction (+1 or -1)
//   kvlcon.res   direct access, records of 16 bytes: record i holds point i
//                as x, y, z (floats; the fourth word is not read); record 1
//                is also read once as the header
//   invers.tmp   when it exists every direction is reversed
//   level.tmp    the level count, for the progress bar only; level.fiz
//   level.fiz    (lines: number, Z; the number on the last line) when
//                level.tmp does not exist; neither: 0
//   residu.tnp   created anew: unformatted records x, y, z (floats) of the
//                points of every short piece, in file order, without
//                separators
//
// Checks before use, each a stop of the run: a kvlcon.tab line whose
// indexes do not satisfy 1 <= first <= last <= the record count of
// kvlcon.res, or whose direction is not +1 or -1 ("kvlcon.tab: record <n>:
// first point <v> out of range", "last point", "direction"); a line that
// does not read as four integers, a kvlcon.res record that does not hold
// finite numbers, an opt01 without its four values ("<name>: record <n>
// cannot be read"). The loaders give these as an Outcome and never stop.
#pragma once

#include <string>
#include <vector>

#include "programs/contchain/chaining.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/stops.h"

namespace kvl::contchain {

inline constexpr float kMinTolerance = 0.01f;
inline constexpr float kMaxTolerance = 0.05f;
inline constexpr float kLinkFactor = 1.1f;
inline constexpr int kPointRecordLength = 16;

struct Opt01 {
  float link_distance = 0.0f;  // D
  float tolerance = 0.0f;      // T
  int min_length = 0;          // M
  int tag = 0;                 // G
};

// T clamped to 0.01..0.05.
float clamped_tolerance(float t);

// Absent when $TMP/opt01 does not open.
workfiles::Outcome load_opt01(Opt01& values);

// -1 when $TMP/invers.tmp exists, else +1.
int reverse_switch();

// The level count of level.tmp (through the work-file reader, which stops
// the run on a damaged file), else of level.fiz, else 0.
int read_level_count();
workfiles::Outcome load_level_fiz(int& count);

// A line of kvlcon.tab.
struct PieceLine {
  int first = 0;
  int last = 0;
  int level = 0;
  int direction = 0;
  int line = 0;  // counted from 1
  int length() const { return last - first; }
};

// kvlcon.res on a unit of its own.
class PointFile {
 public:
  PointFile() = default;
  ~PointFile();
  PointFile(const PointFile&) = delete;
  PointFile& operator=(const PointFile&) = delete;

  // False when $TMP/kvlcon.res does not exist or does not open.
  bool open();
  void close();
  int records() const { return records_; }
  // Point i (record i); a record that cannot be read or holds a value that
  // is not a finite number fails.
  workfiles::Outcome read(int i, Point3& p) const;

 private:
  int unit_ = -1;
  int records_ = 0;
};

// kvlcon.tab read level by level, each line checked against the record
// count. The line that shows the next level is read ahead; its checks
// belong to that level, so its failure comes with that level. A line that
// does not read belongs to no level: it fails at once.
class PieceReader {
 public:
  // False when $TMP/kvlcon.tab does not open.
  bool open();
  // The record count of kvlcon.res that the indexes are checked against.
  void set_point_records(int records) { records_ = records; }
  // The lines of the next level; `got` false when no line is left.
  workfiles::Outcome next_level(std::vector<PieceLine>& lines, bool& got);
  void close() { (void)reader_.close(); }

 private:
  workfiles::Outcome check(const PieceLine& p);

  workfiles::TextReader reader_;
  int records_ = 0;
  bool ahead_ = false;  // a line of the next level is waiting
  PieceLine next_{};
  workfiles::Outcome next_check_;
  bool ended_ = false;
};

// "kvlcon.tab: record <line>: chain of more than 100000 points"
std::string chain_overflow(int line);

// residu.tnp, created anew; a failed write stops the run with
// "residu.tnp: cannot be written".
class ResidueFile {
 public:
  void create();
  void append(const Point3& p);
  void close();

 private:
  int unit_ = -1;
};

}  // namespace kvl::contchain
