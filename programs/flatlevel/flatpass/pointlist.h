// Point lists of the flat pass and the small helpers on them.
//
// A list holds x, y pairs of 32-bit floats; a point whose x is 99990 or
// more is a break between loops, and the routines write breaks as
// (99999, 99999). A loop is a run of points between breaks. Every output
// list holds at most kListCapacity (20000) points: add() stops the run with
// "nb > 20000 !" (errmsg, marker left, exit code 1) before a point would
// pass it, try_add() lets the caller fail instead (the ring offset does).
//
// Indices are counted from 0. The last point written to a pass file is
// kept as a LastPoint; it starts at (100000, 100000), which no point of a
// pass file equals.
#pragma once

#include <vector>

namespace kvl::flatlevel {

inline constexpr int kListCapacity = 20000;
inline constexpr float kBreak = 99999.0f;      // a break as the routines write it
inline constexpr float kBreakFrom = 99990.0f;  // x from which a point is a break
inline constexpr float kBoxStart = 1.0e7f;     // boxes start at +-1e7

inline bool is_break(float x) { return !(x < kBreakFrom); }

struct PointList {
  std::vector<float> x, y;

  int size() const { return static_cast<int>(x.size()); }
  bool empty() const { return x.empty(); }
  void clear() { x.clear(), y.clear(); }
  bool is_point(int i) const { return !is_break(x[static_cast<std::size_t>(i)]); }
  float px(int i) const { return x[static_cast<std::size_t>(i)]; }
  float py(int i) const { return y[static_cast<std::size_t>(i)]; }
  // The number of points that are not breaks.
  int points() const;

  // False, and nothing added, when the list is full.
  bool try_add(float px, float py);
  // Stops the run with "nb > 20000 !" when the list is full.
  void add(float px, float py);
  void add_break() { add(kBreak, kBreak); }
  // Appends every point of the other list.
  void append(const PointList& other);
};

// The stop of a full output list: "nb > 20000 !".
[[noreturn]] void list_full();

// A run of points between breaks: indices first..last, both included.
struct LoopRange {
  int first = 0;
  int last = -1;
  int count() const { return last - first + 1; }
};

// The loops of the list (or of its indices begin..end - 1), in order.
std::vector<LoopRange> loops_of(const PointList& list);
std::vector<LoopRange> loops_of(const PointList& list, int begin, int end);

// The loop's points followed by a break, appended to `out`.
void cpbcl(const PointList& from, const LoopRange& loop, PointList& out);

// The smallest distance from the points of `list` at indices `first` up to
// two before its end to the segments of `loop` (perpendicular foot within
// the segment, else the segment's start); the walk stops as soon as the
// distance falls below `limit`. 1e7 when no point or segment is met.
float distbcl(const PointList& list, int first, const PointList& loop, float limit);

// A break, the first loop of the pass (from its start up to the first break
// met after more than 3 points), a break, the ring, a break.
void fusbcl(const PointList& pass, const PointList& ring, PointList& out);

// A loop of a ring with its turning sense (senscon, tolerance 0.2).
struct LoopEntry {
  int first = 0;
  int last = 0;
  int sense = 1;
};
// The loops of the list with their senses; loops without points are not
// in the table.
void tabbcl(const PointList& list, std::vector<LoopEntry>& table);
// The sense and the first and last index of the loop that holds `index`;
// sense 1 and -1, -1 when no loop holds it.
void chbcl(const std::vector<LoopEntry>& table, int index, int& sense, int& first, int& last);

struct LastPoint {
  float x = 100000.0f;
  float y = 100000.0f;
};
void cpoint(float x, float y, LastPoint& last);

// Width and height of the box of the points with x below 90000 (the box
// starts at +-1e7, so a list without such a point gives -2e7).
void dimbox(const PointList& list, float& width, float& height);

// The plane distance from P to segment AB: to the perpendicular foot when
// it falls within the segment (projseg), else to A.
float foot_or_start_distance(float px, float py, float ax, float ay, float bx, float by);

}  // namespace kvl::flatlevel
