// Nearest-end chaining of one level's pieces into one chain.
//
// A piece is a run of points of kvlcon.res (first to last index) with a
// direction: +1 runs it from its first to its last point, -1 the other way.
// The chain starts at a point chosen from the longest pieces (start_point),
// then repeatedly takes the unused piece whose nearer end is closest to the
// current point, in the plane (z = 0):
// - the smallest distance m wins; among equal m the longer piece
//   (last - first), among equal lengths the earlier one; this is exactly
//   the one pass "a piece whose m equals the best so far does not replace a
//   chosen piece that is at least as long, otherwise the best becomes
//   min(best, m) and the piece is chosen when it attains it", from a best of
//   999999, over the unused pieces in table order;
// - the chain ends when every piece is used or the best exceeds 999990;
// - the piece always runs in its own direction; when the jump from the
//   current point to the run's first point exceeds the link limit (1.1 x D)
//   a break (99999, 99999, 99999) goes first; the current point becomes the
//   run's last point.
// At the end of the level a break is appended. The chain holds at most
// 100000 points, breaks included.
#pragma once

#include <vector>

namespace kvl::contchain {

inline constexpr int kChainCapacity = 100000;
inline constexpr float kBreakValue = 99999.0f;
inline constexpr float kNoPoint = -99999.0f;
inline constexpr float kFirstBest = 999999.0f;
inline constexpr float kBestLimit = 999990.0f;
inline constexpr int kStartLength = 3;  // a piece of direction +1 must be longer to start the chain

struct Point3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Piece {
  int first = 0;      // point indexes in kvlcon.res
  int last = 0;
  int direction = 1;  // +1 or -1
  int line = 0;       // its line in kvlcon.tab
  int offset = 0;     // its first point in LevelPieces::points
  int length() const { return last - first; }
};

// The pieces of one level and their points (each piece's points in index
// order, from points[offset]).
struct LevelPieces {
  std::vector<Piece> pieces;
  std::vector<Point3> points;

  const Point3& first_point(const Piece& p) const { return points[static_cast<std::size_t>(p.offset)]; }
  const Point3& last_point(const Piece& p) const {
    return points[static_cast<std::size_t>(p.offset + p.length())];
  }
};

struct Chain {
  std::vector<float> x, y, z;
  int size() const { return static_cast<int>(x.size()); }
  void clear() { x.clear(), y.clear(), z.clear(); }
};

// The chain's starting point: the first point of the longest piece of
// direction +1 (the later one among equals) when its length exceeds 3;
// otherwise the last point of the longest piece of direction -1 when its
// length is above 0; otherwise (-99999, -99999).
void start_point(const LevelPieces& level, float& x, float& y);

// The position in `unused` of the piece to take from (x, y), or -1 when the
// chain ends there.
int nearest_piece(const LevelPieces& level, const std::vector<int>& unused, float x, float y);

// Chains the level into `chain` (emptied first). Returns -1, or the index
// of the piece at which the chain would pass kChainCapacity points (the
// chain then holds what came before).
int chain_level(const LevelPieces& level, float link_limit, Chain& chain);

}  // namespace kvl::contchain
