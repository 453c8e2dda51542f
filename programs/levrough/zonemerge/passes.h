// The passes of the zone being merged and the tests that order them.
//
// A pass is a run of toolpath points of a zone file between rapid moves
// and markers, in file order. Passes are numbered from 1 (pass p at p - 1
// of the table); 0 means none. 2D distances take z = 0.
//
// The dependency of an open pass tells whether it may be machined now:
//   0                free
//   a pass number    a higher pass whose cutting moves come near it, to
//                    be machined first
//   kEnclosed        material on both sides at its level (a left and a
//                    right neighbour), or on one side for a pass that is
//                    an entry move only: machined once a neighbour is done
//   kNotTested (1)   the start value, which closed passes keep: they are
//                    never free and are taken in file order
//
// Cost: the box of two passes is tested before any pair of their segments,
// and only the segments that come near the other pass's box are paired, so
// passes far apart cost one box test.
#pragma once

#include <vector>

namespace kvl::levrough {

inline constexpr int kEnclosed = 10000;
inline constexpr int kNotTested = 1;
inline constexpr float kNoCutZ = 1e7f;          // cutting Z of a pass without cutting move
inline constexpr float kSameLevel = 0.01f;      // cutting Z values this close are one level
inline constexpr float kNearestStart = 1e7f;    // running minimum of ctrproche and distctr

struct ZonePass {
  int first = 0;   // index of its first point in the zone's point table
  int last = -1;   // of its last point (the end index)
  int closed = 0;
  int entry_only = 0;  // its second and last-but-one points carry the plunge code
  int done = 0;
  int dependency = kNotTested;
  int left = 0;    // neighbours at its level (pass numbers)
  int right = 0;
  float zcut = kNoCutZ;  // z of its first point with the cutting code
  float xmin = 1e7f, xmax = -1e7f, ymin = 1e7f, ymax = -1e7f;
  bool cut_seen = false;  // zcut was set

  int points() const { return last - first + 1; }
};

// The points of one zone (x, y, z and move code, in file order) and its
// passes.
struct ZonePasses {
  std::vector<float> x, y, z;
  std::vector<int> code;
  std::vector<ZonePass> pass;
  int cut_code = -1003;
  int plunge_code = -1002;

  int count() const { return static_cast<int>(pass.size()); }
  ZonePass& at(int p) { return pass[static_cast<std::size_t>(p - 1)]; }
  const ZonePass& at(int p) const { return pass[static_cast<std::size_t>(p - 1)]; }
  int points() const { return static_cast<int>(x.size()); }
  void clear();

  // Adds a point to the open pass, a new pass when `starts` is set.
  void add_point(float px, float py, float pz, int pcode, bool starts);
  // Ends the last pass: its entry-only flag.
  void close_last();
};

// 1 when two points of the pass at least 3 positions apart have exactly
// equal x and y (a closed pass), else 0.
int ctrferme(const int& p, const ZonePasses& zp);

// Among undone passes with dependency 0, the one with an end point (first
// or last) nearest (cx, cy); the later pass wins on equal distances; 0 if
// none.
int ctrproche(const float& cx, const float& cy, const ZonePasses& zp);

// The smallest distance between passes a and b: from every point of a to
// every segment of b, then from every point of b to every segment of a,
// the distance to the perpendicular foot when it falls within the segment,
// else to the segment's first point (kNearestStart when neither has a
// segment). With want_side set, a new minimum met at a foot gives the side
// (1 or -1: the side of a's point relative to b's segment, in the second
// sweep the negated side of b's point relative to a's segment; 0 on the
// line), and the search ends at once when a side other than 0 is known and
// the minimum is below tol.
float distctr(const int& a, const int& b, const int& want_side, const float& tol, const ZonePasses& zp, int& side);

// The dependency and the neighbours of open pass p, over the undone passes
// whose cutting Z is not lower than p's (half_step: half the step width;
// radius: the reduced tool radius b):
// - a higher pass Q whose box comes within t1 = max(half_step, b) of p's
//   and one of whose cutting segments comes within 2b of one of p's (both
//   ends with the cutting code; toucseg) is the dependency, at once;
// - a pass Q at p's level (cutting Z within 0.01) whose box comes within
//   t2 = max(4 half_step, 2b) and one of whose cutting segments comes within
//   t2 of one of p's is a neighbour when distctr (with side, tolerance t2)
//   is below t2: the right one for side 1, else the left one. Both
//   neighbours, or one for an entry-only pass, give kEnclosed at once.
// Without dependency both neighbours are cleared and it is 0.
// Boxes "come within t" when p's box grown by t overlaps Q's (closed
// intervals in x and in y).
void depctr(const int& p, ZonePasses& zp, const float& half_step, const float& radius);

// The continuation of open pass p just machined: among undone passes with
// dependency 0 whose cutting Z lies within 0.01 of p's, the one nearest p
// (distctr without side, tolerance 9999; the later pass wins ties); when
// there is none or it is not nearer than half_step, the same among those
// whose cutting Z lies within 0.01 of next_z (the next level's Z; none when
// has_next is 0). The pass found nearer than half_step, else 0.
int continuation_pass(const int& p, const float& next_z, const int& has_next, const float& half_step,
                      const ZonePasses& zp);

}  // namespace kvl::levrough
