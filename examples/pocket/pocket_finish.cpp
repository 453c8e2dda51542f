/*
 * Turns the pocket example's tables into four input files, built as byte strings in memory and
 * then put into the job's tmp directory. The point file and the piece table both walk the contours
 * through each_contour, and the table names points by record number, so the two must keep one
 * order. The section file samples the part's surface through part_height instead.
 */
#include "examples/pocket/pocket_finish.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "examples/pocket/pocket_job.h"
#include "testing/framed_file.h"
#include "testing/levrough_job.h"

namespace kvl::examples {

namespace {

constexpr float kSectionPointStep = 0.5f;
constexpr float kSeparator = 99999.0f;

bool inside(const Rect& r, float x, float y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

// Appends four floats as 16 raw bytes in the machine's own byte order, the fourth being 0.
void put_point(std::string& bytes, float x, float y, float z) {
  const float w[4] = {x, y, z, 0.0f};
  char rec[16];
  std::memcpy(rec, w, sizeof rec);
  bytes.append(rec, sizeof rec);
}

// Each level's contours, in the order contchain's pieces list them.
template <class F>
void each_contour(const PocketTables& t, F&& f) {
  for (std::size_t l = 0; l < t.roughing.depths.size(); ++l) {
    const float depth = t.roughing.depths[l];
    for (const Loop& loop : tool_centre_contours(t, depth)) f(static_cast<int>(l) + 1, level_z(t, depth), loop);
  }
}

}  // namespace

// A point on the pocket's edge counts as inside, so it gets the floor or a boss top, not
// block_top. Squares come before rounds and the first hit wins: where bosses overlap, order
// decides, not height.
float part_height(const PocketTables& t, float x, float y) {
  if (!inside(t.part.pocket, x, y)) return t.part.block_top;
  for (const SquareBoss& b : t.part.squares)
    if (inside(b.footprint, x, y)) return b.top;
  for (const RoundBoss& b : t.part.rounds)
    if (std::hypot(x - b.cx, y - b.cy) <= b.radius) return b.top;
  return t.part.floor;
}

std::string contchain_points(const PocketTables& t) {
  std::string bytes;
  put_point(bytes, 0.0f, 0.0f, 0.0f);  // record 1: the header
  each_contour(t, [&](int, float z, const Loop& loop) {
    for (const auto& p : loop) put_point(bytes, p[0], p[1], z);
  });
  return bytes;
}

std::string contchain_pieces(const PocketTables& t) {
  std::string text;
  int next = 2;  // record 1 is the header
  each_contour(t, [&](int level, float, const Loop& loop) {
    // Both ends are inclusive: a first loop of 4 points gets records 2 to 5, a following one of 6
    // gets 6 to 11.
    const int first = next, last = next + static_cast<int>(loop.size()) - 1;
    text += std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(level) + " 1\r\n";
    next = last + 1;
  });
  return text;
}

std::string contchain_options() { return "1.0 0.02 2 0\r\n"; }

std::string bandsweep_profiles(const PocketTables& t) {
  std::vector<testing::Record> recs;
  recs.push_back({0.0f, 0.0f});
  const float step = tool_parameters(t).at(7);
  const Rect& b = t.part.block;
  // Rounds to the nearest count, so a float quotient of 19.9999 still gives 20 intervals, hence 21
  // sections in the inclusive loop.
  const int sections = static_cast<int>(std::floor((b.x1 - b.x0) / step + 0.5f));
  const int points = static_cast<int>(std::floor((b.y1 - b.y0) / kSectionPointStep + 0.5f));
  for (int s = 0; s <= sections; ++s) {
    const float x = b.x0 + static_cast<float>(s) * step;
    for (int i = 0; i <= points; ++i) {
      const float y = b.y0 + static_cast<float>(i) * kSectionPointStep;
      recs.push_back({x, y, part_height(t, x, y)});
    }
    // Follows the last section too, not only those between.
    recs.push_back({kSeparator, kSeparator, kSeparator});
  }
  return testing::framed_file(recs);
}

void write_finishing_inputs(const std::string& root, const PocketTables& t) {
  const std::string tmp = testing::job_tmp(root);
  testing::levrough_job_detail::put(tmp + "/kvlcon.res", contchain_points(t));
  testing::levrough_job_detail::put(tmp + "/kvlcon.tab", contchain_pieces(t));
  testing::levrough_job_detail::put(tmp + "/opt01", contchain_options());
  testing::levrough_job_detail::put(tmp + "/outil.usi", bandsweep_profiles(t));
}

}  // namespace kvl::examples
