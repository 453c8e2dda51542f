#include "examples/pocket/pocket_tables.h"

#include <algorithm>

namespace kvl::examples {

namespace {

// The texts of the general catalogue that the programs show on this job.
const std::map<int, std::string> kCatalogue = {
    {29, "Z-LEVEL ROUGHING REPORT"},
    {30, "Levels cut from the top level down to the bottom level."},
    {31, "Heights in the job's unit, at the tool's reference point."},
    {32, "Top level Z :"},
    {33, "Bottom level Z :"},
    {34, "Clearance height Z :"},
    {35, "Level step :"},
    {42, "Merging the zone paths"},
    {66, "PLUNGE POINTS USED"},
    {69, "Z-level roughing in progress"},
    {70, "           X           Y        Zmax        Zmin"},
    {71, "------------------------------------------------"},
};

// The operation's parameters besides the tool's and the levels'.
//   1   a tool is defined            27  no stock rings (no zone mode)
//   2   tool number                  28  not mode 205
//   7   level-limit step             34  traversal forward
//   19  level step of mode 205       46  pass order level by level
//   56  raise of lead-in arcs        58, 59  small-contour sizes
const std::map<int, float> kOperation = {
    {1, 1.0f}, {7, 2.5f}, {19, 2.5f}, {27, 0.0f}, {28, 0.0f}, {34, 1.0f}, {46, 2.0f}, {56, 0.0f}, {58, 0.0f}, {59, 1.0f},
};

const PocketTool kTool = {
    3,      // tool number
    1.0f,   // corner radius
    6.0f,   // radius
    0.3f,   // allowance
    20.0f,  // safety height
    5.0f,   // clearance above it
    3.0f,   // approach margin
};

}  // namespace

PocketTables pocket_example() {
  PocketTables t;
  t.part.block = {0.0f, 160.0f, 0.0f, 100.0f};
  t.part.block_top = 0.0f;
  t.part.pocket = {10.0f, 150.0f, 10.0f, 90.0f};
  t.part.floor = -15.0f;
  t.part.squares = {{{40.0f, 70.0f, 35.0f, 65.0f}, 0.0f}};
  t.part.rounds = {{110.0f, 50.0f, 12.0f, 36, -6.0f}};
  t.tool = kTool;
  t.roughing.depths = {-2.5f, -5.0f, -6.0f, -7.5f, -10.0f, -12.5f, -15.0f};
  t.roughing.step = 7.2f;
  t.roughing.angle = 3.0f;
  t.roughing.chord_tolerance = 0.01f;
  t.roughing.plunge_x = 90.0f;
  t.roughing.plunge_y = 25.0f;
  t.parameters = kOperation;
  t.opt02 = "7.2 2 1 7.2 0.0";
  t.catalogue = kCatalogue;
  return t;
}

PocketTables pocket_grid(int nx, int ny, int levels) {
  PocketTables t = pocket_example();
  constexpr float kWidth = 600.0f, kHeight = 400.0f, kWall = 10.0f, kFloor = -15.0f;
  t.part.block = {0.0f, kWidth + 2 * kWall, 0.0f, kHeight + 2 * kWall};
  t.part.pocket = {kWall, kWidth + kWall, kWall, kHeight + kWall};
  t.part.floor = kFloor;
  t.part.squares.clear();
  t.part.rounds.clear();
  // Each boss in the middle of its cell, a fifth of the smaller cell side
  // wide on each side of its centre, so that its tool-centre contour keeps
  // clear of its neighbours'.
  const float cw = kWidth / static_cast<float>(nx), ch = kHeight / static_cast<float>(ny);
  const float half = std::min(cw, ch) / 5.0f;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const float cx = kWall + cw * (static_cast<float>(i) + 0.5f), cy = kWall + ch * (static_cast<float>(j) + 0.5f);
      if ((i + j) % 2 == 0)
        t.part.squares.push_back({{cx - half, cx + half, cy - half, cy + half}, 0.0f});
      else
        t.part.rounds.push_back({cx, cy, half, 36, -0.2f});
    }
  }
  t.roughing.depths.clear();
  for (int l = 1; l <= levels; ++l) t.roughing.depths.push_back(kFloor * static_cast<float>(l) / static_cast<float>(levels));
  t.roughing.plunge_x = kWall + cw / 2.0f;
  t.roughing.plunge_y = kWall + ch;
  return t;
}

std::map<int, float> tool_parameters(const PocketTables& t) {
  std::map<int, float> p = t.parameters;
  p[2] = static_cast<float>(t.tool.number);
  p[3] = t.tool.corner_radius;
  p[4] = t.tool.radius;
  p[10] = t.tool.allowance;
  p[18] = t.tool.clearance;
  p[20] = t.tool.margin;
  p[42] = t.roughing.angle;
  return p;
}

}  // namespace kvl::examples
