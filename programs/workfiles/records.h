// Record layouts of the work files in $TMP, and their writers.
//
//   level.tmp      text, one line per level: L (from 1), level Z
//   niv<L>.tmp     x, y, z (reals), k (the level number); the first record
//                  and each polygon break are (99999, 99999, 99999, 999)
//   pm<L>.<Z>      x, y (reals) and a third real word; x >= 99990 is a
//                  contour break. contprep writes (99999, L, Z) before each
//                  contour and the contour number on its points; flatlevel's
//                  flat pass and the stock-ring rewrite write breaks with the
//                  third word 99998, which keeps the contour before the break
//                  from becoming a residual point
//   optimiz.tmp    L, Z, k (integers): level, zone, zone group; L of 1000
//                  and more ends a group (written as 9999, 9999, 9999), L of
//                  9990 and more is not counted for progress
//   opt02          text, one record of five values: real, integer, integer,
//                  real (the step width), real
//   percage.tmp    n, i, j (integers), x, y, z (reals): the plunge point of
//                  zone group n
//   usict.tmp      x, y, z (reals): stock-contact points
//   list.tmp       text "(3f13.2,i2)": x, y, z and the kind of plunge point
//                  used (0 computed, 1 and 2 user points)
//   zone<k>.tmp    text: a header "(f10.3,2i10,i6)" with the tool radius and
//                  three zeros, then toolpath lines as the result file has
//                  them (ecores, machining/trace/outilres.h)
//
// Text lines end with CR LF. Writers return the status of the record
// written; the caller opens and closes the file.
#pragma once

namespace kvl::workfiles {

inline constexpr float kBreakX = 99990.0f;      // x at or above: a break record
inline constexpr float kBreakValue = 99999.0f;  // the coordinates of a break as written
inline constexpr float kKeepContour = 99998.0f; // third word of a break that keeps its contour
inline constexpr int kLimitBreakLevel = 999;    // fourth word of a level-limit break
inline constexpr int kGroupEndLevel = 1000;     // L at or above: a group end
inline constexpr int kUncountedLevel = 9990;    // L at or above: not counted for progress
inline constexpr int kGroupEnd = 9999;          // the words of a group end as written

struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};
struct Point3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline bool is_break(float x) { return x >= kBreakX; }

// A record of the pass order.
struct PassRecord {
  int level = 0;
  int zone = 0;
  int group = 0;
  bool is_group_end() const { return level >= kGroupEndLevel; }
  friend bool operator==(const PassRecord&, const PassRecord&) = default;
};
inline constexpr PassRecord kGroupEndRecord{kGroupEnd, kGroupEnd, kGroupEnd};

// A line of list.tmp.
struct PlungeUse {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  int kind = 0;
};

// One line of level.tmp (list-directed: " L Z").
int write_level_line(int unit, int level, float z);
// One record of niv<L>.tmp.
int write_limit_record(int unit, float x, float y, float z, int level);
// One record of pm<L>.<Z>.
int write_contour_record(int unit, float x, float y, float third);
// One record of optimiz.tmp.
int write_pass_record(int unit, const PassRecord& record);
// One line of list.tmp.
int write_plunge_use(int unit, const PlungeUse& use);
// The header line of zone<k>.tmp.
int write_zone_header(int unit, float radius);

}  // namespace kvl::workfiles
