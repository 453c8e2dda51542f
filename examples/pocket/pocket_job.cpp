/*
 * Turns the example's tables into the input files of a roughing job. The tool-centre contours are
 * the shared base: the depth decides which bosses take part, contour_records numbers the outlines
 * for a level's file, and append_passes hands the same outlines to the sweep and adds the passes
 * it returns. The model's faces and the flat loops use the part's own outlines instead, without
 * the tool's offset. write_pocket_job writes the job's tables first, then one contour file a
 * level. Outline loops repeat their first point at the end, and the code that walks them relies on
 * it.
 */
#include "examples/pocket/pocket_job.h"

#include <cmath>
#include <filesystem>

#include "machining/geometry/circles.h"
#include "machining/geometry/geometry.h"
#include "machining/sweeps/intbal.h"
#include "machining/sweeps/work_file.h"
#include "testing/framed_file.h"

namespace kvl::examples {

namespace {

using testing::ModelFace;
using testing::ModelLoop;
using testing::ModelPoint;

constexpr float kPi = 3.14159265358979f;
constexpr float kAbove = 0.001f;         // a boss stands above a depth its top exceeds by this
constexpr float kSameDepth = 0.001f;     // a flat face lies at a depth this near
constexpr float kPassJoin = 0.01f;       // passes that meet within this share their break
constexpr int kArcPoints = 1001;         // room of one cerseg arc

// Appends the arc of centre C from P1 to P2 (cerseg), without P1 when the
// loop already ends there.
void append_arc(Loop& loop, float tol, float cx, float cy, float r, float x1, float y1, float x2, float y2) {
  float xs[kArcPoints], ys[kArcPoints];
  int n = 0;
  machining::cerseg(tol, cx, cy, r, x1, y1, x2, y2, n, xs, ys);
  for (int i = 0; i < n; ++i) {
    // The comparison is exact: a point equal to the loop's end is dropped, one that differs by a
    // rounding stays. It is made for every point, so repeats inside an arc go too.
    if (!loop.empty() && loop.back()[0] == xs[i] && loop.back()[1] == ys[i]) continue;
    loop.push_back({xs[i], ys[i]});
  }
}

// The fifth point repeats the first corner; without it walls_of would miss the fourth side.
Loop rectangle_ccw(const Rect& r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}}; }
Loop rectangle_cw(const Rect& r) { return {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}}; }

// The facets' vertices of a round boss, counter-clockwise from angle 0.
Loop polygon_ccw(const RoundBoss& b) {
  Loop loop;
  for (int k = 0; k <= b.facets; ++k) {
    // The modulo takes the last vertex back to angle 0: with 36 facets, k = 36 gives the same
    // floats as k = 0, while the sine of a rounded full turn would leave the loop slightly open.
    const float a = 2.0f * kPi * static_cast<float>(k % b.facets) / static_cast<float>(b.facets);
    loop.push_back({b.cx + b.radius * std::cos(a), b.cy + b.radius * std::sin(a)});
  }
  return loop;
}
Loop reversed(Loop l) { return {l.rbegin(), l.rend()}; }

// The square's footprint offset outward by d, clockwise from the start of
// its left side, corners as arcs.
Loop square_offset(const Rect& r, float d, float tol) {
  Loop loop;
  // Only the corners are arcs; a straight side is the step from one arc's end to the next one's
  // start. For the example's square boss and d = 6.3 the loop goes from (33.7, 35) to (33.7, 65),
  // round the corner to (40, 71.3), on to (70, 71.3), and the last arc closes it at (33.7, 35).
  loop.push_back({r.x0 - d, r.y0});
  append_arc(loop, tol, r.x0, r.y1, d, r.x0 - d, r.y1, r.x0, r.y1 + d);
  append_arc(loop, tol, r.x1, r.y1, d, r.x1, r.y1 + d, r.x1 + d, r.y1);
  append_arc(loop, tol, r.x1, r.y0, d, r.x1 + d, r.y0, r.x1, r.y0 - d);
  append_arc(loop, tol, r.x0, r.y0, d, r.x0, r.y0 - d, r.x0 - d, r.y0);
  return loop;
}

// The circle of the round boss grown by d, clockwise from its top.
Loop round_offset(const RoundBoss& b, float d, float tol) {
  // In the example 12 + 6.3 = 18.3, so the first quarter runs from (110, 68.3) to (128.3, 50).
  const float R = b.radius + d;
  Loop loop;
  append_arc(loop, tol, b.cx, b.cy, R, b.cx, b.cy + R, b.cx + R, b.cy);
  append_arc(loop, tol, b.cx, b.cy, R, b.cx + R, b.cy, b.cx, b.cy - R);
  append_arc(loop, tol, b.cx, b.cy, R, b.cx, b.cy - R, b.cx - R, b.cy);
  append_arc(loop, tol, b.cx, b.cy, R, b.cx - R, b.cy, b.cx, b.cy + R);
  return loop;
}

ModelLoop at_z(const Loop& l, float z) {
  ModelLoop out;
  for (const auto& p : l) out.push_back({p[0], p[1], z});
  return out;
}

// A vertical face over the segment A -> B between z0 and z1, its normal on
// the right of A -> B.
ModelFace wall(float ax, float ay, float bx, float by, float z0, float z1) {
  ModelFace f;
  // The corners run counter-clockwise seen from the side the normal points to, and the first is
  // not repeated. A and B must differ, since the normal is divided by their distance.
  f.loops = {{{ax, ay, z0}, {bx, by, z0}, {bx, by, z1}, {ax, ay, z1}}};
  const float len = std::hypot(bx - ax, by - ay);
  f.normal = ModelPoint{(by - ay) / len, -(bx - ax) / len, 0.0f};
  return f;
}

// Keeps the loops' directions as given, so callers pass the outer loop counter-clockwise and the
// holes clockwise to suit the upward normal.
ModelFace flat(std::vector<Loop> loops, float z) {
  ModelFace f;
  for (const Loop& l : loops) f.loops.push_back(at_z(l, z));
  f.normal = ModelPoint{0.0f, 0.0f, 1.0f};
  return f;
}

// The walls around a loop walked with the material on its right.
void walls_of(std::vector<ModelFace>& faces, const Loop& loop, float z0, float z1) {
  // Each wall faces the right of the walk: a boss outline walked counter-clockwise gets walls
  // facing away from the boss, the pocket's walked clockwise gets walls facing into the pocket.
  for (std::size_t i = 1; i < loop.size(); ++i)
    faces.push_back(wall(loop[i - 1][0], loop[i - 1][1], loop[i][0], loop[i][1], z0, z1));
}

std::vector<testing::Record> contour_records(const PocketTables& t, int level, float depth) {
  std::vector<testing::Record> file;
  // Numbers run without gaps over the contours present at this depth: 1 the pocket, 2 the square
  // boss and, once the round boss stands above the depth, 3 for it.
  int k = 0;
  for (const Loop& c : tool_centre_contours(t, depth)) testing::add_contour(file, level, 1, ++k, c);
  return file;
}

// The passes of the sweep over the contours, appended as contprep appends
// them; the sweep's files live in $TMP.
void append_passes(std::vector<testing::Record>& file, const PocketTables& t, float depth) {
  // intbal is given no file, so the two sides meet through these fixed names: contours go out in
  // pk.tmp and passes come back in pm.tmp.
  machining::WorkFile pk = machining::create_work_file("pk.tmp");
  for (const Loop& c : tool_centre_contours(t, depth)) {
    machining::write_work_record(pk, 99999.0f, 99999.0f, 0.0f);
    for (const auto& p : c) machining::write_work_record(pk, p[0], p[1], 0.0f);
    machining::write_work_record(pk, 99999.0f, 99999.0f, 0.0f);
  }
  // Closed before the sweep runs, so that the contours are complete on disk.
  machining::close_work_file(pk);

  float a1 = 0, a4 = 0, a5 = 0;
  int i2 = 0, i3 = 0;
  // The step used here comes from the opt02 text, not from roughing.step, so a change of step has
  // to be made in both. A value missing from the text stays 0.
  std::sscanf(t.opt02.c_str(), "%f %d %d %f %f", &a1, &i2, &i3, &a4, &a5);
  int flag = 0;
  int direction = 1;  // parameter 34 (or 27) is 1
  machining::intbal(flag, a1, i2, i3, a4, a5, direction, a4);
  if (flag != 1) return;
  machining::WorkFile pm = machining::open_work_file("pm.tmp");
  if (pm.unit < 0) return;
  Loop pass;
  std::vector<int> tags;
  // Far from any point of the part, so the first pass gets its break.
  float last_x = 999999.0f, last_y = 999999.0f;
  float x = 0, y = 0, z = 0;
  int tag = 0;
  while (machining::read_work_record(pm, x, y, z, tag)) {
    if (x < 99990.0f) {
      pass.push_back({x, y});
      tags.push_back(tag);
      continue;
    }
    // Breaks that follow one another enclose no points and add nothing to the file.
    if (pass.empty()) continue;
    // The zero second word sets a pass break apart from a contour break, which carries the level
    // there. Passes that meet run on as one chain, with the meeting point of both kept.
    if (std::hypot(pass[0][0] - last_x, pass[0][1] - last_y) > kPassJoin) file.push_back({99999.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < pass.size(); ++i)
      file.push_back({pass[i][0], pass[i][1], static_cast<float>(tags[i])});
    last_x = pass.back()[0], last_y = pass.back()[1];
    pass.clear();
    tags.clear();
  }
  machining::delete_work_file(pm);
  file.push_back({99999.0f, 0.0f, 0.0f});
}

}  // namespace

// 6 + 0.3 = 6.3 for the example's tool.
float centre_offset(const PocketTables& t) { return t.tool.radius + t.tool.allowance; }

// The depth -2.5 gives -2.5 + 1 + 0.3 = -1.2.
float level_z(const PocketTables& t, float depth) { return depth + t.tool.corner_radius + t.tool.allowance; }

std::vector<Loop> tool_centre_contours(const PocketTables& t, float depth) {
  const float d = centre_offset(t), tol = t.roughing.chord_tolerance;
  const Rect& p = t.part.pocket;
  // Rect lists both x before both y. The example's pocket shrinks to x 16.3 to 143.7 and y 16.3 to
  // 83.7.
  std::vector<Loop> out{rectangle_ccw({p.x0 + d, p.x1 - d, p.y0 + d, p.y1 - d})};
  for (const SquareBoss& b : t.part.squares)
    if (b.top > depth + kAbove) out.push_back(square_offset(b.footprint, d, tol));
  // A boss is left out at the depth of its own top, where the tool passes over it: the round one
  // (top -6) is absent at -6 and present at -7.5.
  for (const RoundBoss& b : t.part.rounds)
    if (b.top > depth + kAbove) out.push_back(round_offset(b, d, tol));
  return out;
}

std::vector<Loop> flat_loops(const PocketTables& t, float depth) {
  std::vector<Loop> loops;
  // The tests below do not exclude each other. At depth 0 the example yields the block's outline,
  // the pocket as a hole and the square boss's top.
  const auto at = [&](float z) { return std::fabs(z - depth) < kSameDepth; };
  if (at(t.part.block_top)) {
    loops.push_back(rectangle_ccw(t.part.block));
    loops.push_back(rectangle_cw(t.part.pocket));
  }
  if (at(t.part.floor)) {
    loops.push_back(rectangle_ccw(t.part.pocket));
    for (const SquareBoss& b : t.part.squares) loops.push_back(rectangle_cw(b.footprint));
    for (const RoundBoss& b : t.part.rounds) loops.push_back(reversed(polygon_ccw(b)));
  }
  for (const SquareBoss& b : t.part.squares)
    if (at(b.top)) loops.push_back(rectangle_ccw(b.footprint));
  for (const RoundBoss& b : t.part.rounds)
    if (at(b.top)) loops.push_back(polygon_ccw(b));
  return loops;
}

// The block's outer sides and underside get no faces. The example makes 48: block top and floor, 4
// pocket walls, 5 for the square boss and 37 for the round one.
std::vector<ModelFace> part_faces(const PocketTables& t) {
  const PocketPart& p = t.part;
  std::vector<ModelFace> faces;
  faces.push_back(flat({rectangle_ccw(p.block), rectangle_cw(p.pocket)}, p.block_top));
  std::vector<Loop> floor{rectangle_ccw(p.pocket)};
  for (const SquareBoss& b : p.squares) floor.push_back(rectangle_cw(b.footprint));
  for (const RoundBoss& b : p.rounds) floor.push_back(reversed(polygon_ccw(b)));
  faces.push_back(flat(floor, p.floor));
  // The pocket's walls face into the pocket: its outline walked clockwise.
  walls_of(faces, rectangle_cw(p.pocket), p.floor, p.block_top);
  for (const SquareBoss& b : p.squares) {
    faces.push_back(flat({rectangle_ccw(b.footprint)}, b.top));
    walls_of(faces, rectangle_ccw(b.footprint), p.floor, b.top);
  }
  for (const RoundBoss& b : p.rounds) {
    faces.push_back(flat({polygon_ccw(b)}, b.top));
    walls_of(faces, polygon_ccw(b), p.floor, b.top);
  }
  return faces;
}

testing::LevroughJobTables pocket_job_tables(const PocketTables& t) {
  testing::LevroughJobTables j;
  j.tool = t.tool.number;
  j.catalogue = t.catalogue;
  j.unit_scale = 1.0f;
  j.safety_z = t.tool.safety_z;
  j.faces = part_faces(t);
  j.parameters = tool_parameters(t);
  j.opt02 = t.opt02;
  std::vector<float> levels;
  std::vector<testing::PassOrderRecord> order;
  // Levels count from 1 in the order of the depths. The flat faces are looked up at the part's
  // depth, but the records carry the tool's height: level 3 looks at -6 and is written at -4.7.
  for (std::size_t l = 0; l < t.roughing.depths.size(); ++l) {
    const int level = static_cast<int>(l) + 1;
    const float depth = t.roughing.depths[l];
    levels.push_back(level_z(t, depth));
    order.push_back({level, 1, 1});
    j.level_limits[level] = testing::level_limit_records(level, level_z(t, depth), flat_loops(t, depth));
  }
  // Ends the list, so it has to come after the last level.
  order.push_back({9999, 9999, 9999});
  j.levels = levels;
  j.pass_order = order;
  j.plunge_points = std::vector<testing::PlungeRecord>{{1, t.roughing.plunge_x, t.roughing.plunge_y, 0.0f}};
  return j;
}

void write_pocket_job(const std::string& root, const PocketTables& t, bool contours_only) {
  // Comes first because the loop below adds its files, and the sweep its scratch files, to the
  // job's tree.
  testing::write_levrough_job(root, pocket_job_tables(t));
  for (std::size_t l = 0; l < t.roughing.depths.size(); ++l) {
    const int level = static_cast<int>(l) + 1;
    const float depth = t.roughing.depths[l];
    std::vector<testing::Record> file = contour_records(t, level, depth);
    // The passes follow the contours in the same file, so they are appended before it is written.
    if (!contours_only) append_passes(file, t, depth);
    testing::write_framed_file(testing::job_tmp(root) + "/pm" + std::to_string(level) + ".1", file);
  }
}

}  // namespace kvl::examples
