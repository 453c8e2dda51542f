/*
 * Builds one level's chain greedily: from a start point it keeps taking the nearest unused piece,
 * copies its points in the piece's direction and goes on from where that run ends. The search
 * returns a position in the unused list, not a piece index. Capacity is checked before a piece is
 * copied, so the chain never holds part of one.
 */
#include "programs/contchain/chaining.h"

#include "machining/geometry/geometry.h"

namespace kvl::contchain {

namespace {

float plane_distance(float x1, float y1, float x2, float y2) {
  const float zero = 0.0f;
  float d = 0.0f;
  machining::dist3(x1, y1, zero, x2, y2, zero, d);
  return d;
}

// The longest piece of the direction, the later one among equals; -1 when
// there is none.
int longest(const LevelPieces& level, int direction) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(level.pieces.size()); ++i) {
    const Piece& p = level.pieces[static_cast<std::size_t>(i)];
    if (p.direction == direction && (found < 0 || p.length() >= level.pieces[static_cast<std::size_t>(found)].length()))
      found = i;
  }
  return found;
}

}  // namespace

void start_point(const LevelPieces& level, float& x, float& y) {
  x = y = kNoPoint;
  // A length is one less than the point count, so a forward piece of 4 points has length 3 and
  // does not start the chain.
  if (const int f = longest(level, 1); f >= 0 && level.pieces[static_cast<std::size_t>(f)].length() > kStartLength) {
    const Point3& p = level.first_point(level.pieces[static_cast<std::size_t>(f)]);
    x = p.x, y = p.y;
    return;
  }
  if (const int b = longest(level, -1); b >= 0 && level.pieces[static_cast<std::size_t>(b)].length() > 0) {
    const Point3& p = level.last_point(level.pieces[static_cast<std::size_t>(b)]);
    x = p.x, y = p.y;
  }
}

int nearest_piece(const LevelPieces& level, const std::vector<int>& unused, float x, float y) {
  float best = kFirstBest;
  int chosen = -1;
  for (int k = 0; k < static_cast<int>(unused.size()); ++k) {
    const Piece& p = level.pieces[static_cast<std::size_t>(unused[static_cast<std::size_t>(k)])];
    const Point3& a = level.first_point(p);
    const Point3& b = level.last_point(p);
    const float da = plane_distance(x, y, a.x, a.y);
    const float db = plane_distance(x, y, b.x, b.y);
    const float m = db < da ? db : da;
    // At equal m, a chosen piece of length 4 stays against one of length 3 or 4 and gives way to
    // one of length 5.
    if (m == best && chosen >= 0 &&
        level.pieces[static_cast<std::size_t>(unused[static_cast<std::size_t>(chosen)])].length() >= p.length())
      continue;
    if (m < best) best = m;
    if (m == best) chosen = k;
  }
  return best > kBestLimit ? -1 : chosen;
}

int chain_level(const LevelPieces& level, float link_limit, Chain& chain) {
  chain.clear();
  auto append = [&chain](float x, float y, float z) {
    chain.x.push_back(x), chain.y.push_back(y), chain.z.push_back(z);
  };
  std::vector<int> unused(level.pieces.size());
  for (std::size_t i = 0; i < unused.size(); ++i) unused[i] = static_cast<int>(i);
  float cx = 0.0f, cy = 0.0f;
  start_point(level, cx, cy);
  int last_piece = -1;
  while (!unused.empty()) {
    const int k = nearest_piece(level, unused, cx, cy);
    if (k < 0) break;
    const int index = unused[static_cast<std::size_t>(k)];
    const Piece& p = level.pieces[static_cast<std::size_t>(index)];
    const Point3& from = p.direction == 1 ? level.first_point(p) : level.last_point(p);
    const Point3& to = p.direction == 1 ? level.last_point(p) : level.first_point(p);
    // The search uses the nearer end, but the run enters at its own start. From (0, 0), a forward
    // piece from (10, 0) to (1, 0) is chosen at distance 1 yet jumps 10, so a limit of 5 puts a
    // break first.
    const bool jump = plane_distance(cx, cy, from.x, from.y) > link_limit;
    if (chain.size() + (jump ? 1 : 0) + p.length() + 1 > kChainCapacity) return index;
    if (jump) append(kBreakValue, kBreakValue, kBreakValue);
    for (int i = 0; i <= p.length(); ++i) {
      const Point3& q = level.points[static_cast<std::size_t>(p.direction == 1 ? p.offset + i : p.offset + p.length() - i)];
      append(q.x, q.y, q.z);
    }
    cx = to.x, cy = to.y;
    last_piece = index;
    // erase keeps the table order of the rest, on which the search's tie rule rests.
    unused.erase(unused.begin() + k);
  }
  // The loop can fill the chain exactly, leaving no room for this break. last_piece is then a real
  // index, since without pieces the chain is empty.
  if (chain.size() + 1 > kChainCapacity) return last_piece;
  append(kBreakValue, kBreakValue, kBreakValue);
  return -1;
}

}  // namespace kvl::contchain
