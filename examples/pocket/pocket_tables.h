// The bundled example job "pocket": a Z-level roughing of a pocket with two
// bosses, as readable tables. All lengths in millimetres.
//
// Part: a block 160 x 100 with its top at Z 0; a pocket x 10 to 150, y 10
// to 90, floor at Z -15, vertical walls and sharp corners; inside it a
// square boss x 40 to 70, y 35 to 65 up to Z 0 and a round boss of radius 12
// at (110, 50) up to Z -6 (its wall 36 planar facets, vertices on the
// circle).
// Tool 3: a bull-nose end mill of radius 6 with a corner radius of 1, an
// allowance of 0.3 on walls and floors, safety height Z 20, clearance 5
// above it, approach margin 3.
// Roughing: seven levels (every 2.5 from -2.5 to -15, and the round boss top
// -6), step width 7.2, a 3 degree ramp entry, passes along lines of
// constant y, level by level.
//
// The same tables, larger, make the timed job of the benchmark
// (pocket_grid).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kvl::examples {

struct Rect {
  float x0, x1, y0, y1;
};

struct SquareBoss {
  Rect footprint;
  float top;
};

struct RoundBoss {
  float cx, cy, radius;
  int facets;  // planar facets of its wall, vertices on the circle
  float top;
};

struct PocketPart {
  Rect block;
  float block_top;
  Rect pocket;
  float floor;
  std::vector<SquareBoss> squares;
  std::vector<RoundBoss> rounds;
};

struct PocketTool {
  int number;
  float corner_radius;  // parameter 3
  float radius;         // parameter 4
  float allowance;      // parameter 10, on walls and floors
  float safety_z;       // item 41 of the tool's information file
  float clearance;      // parameter 18, above the safety height
  float margin;         // parameter 20, approach margin
};

struct PocketRoughing {
  std::vector<float> depths;  // part Z of the levels, from the top down
  float step;                 // step width (opt02's fourth value)
  float angle;                // parameter 42, ramp angle in degrees
  float chord_tolerance;      // of the arcs of the tool-centre contours
  float plunge_x, plunge_y;   // the computed plunge point of zone group 1
};

struct PocketTables {
  PocketPart part;
  PocketTool tool;
  PocketRoughing roughing;
  // Tool parameters other than those of the tool and the roughing, by number.
  std::map<int, float> parameters;
  std::string opt02;
  // General catalogue texts the run shows, by line number.
  std::map<int, std::string> catalogue;
};

// The bundled example.
PocketTables pocket_example();

// The benchmark's job: a pocket of 600 x 400 with an nx x ny array of
// square and round bosses (alternating, all above the first level), the same
// depth cut in `levels` levels, the example's tool.
PocketTables pocket_grid(int nx, int ny, int levels);

// The tool parameters of the tables (1 to 140, those not given 0).
std::map<int, float> tool_parameters(const PocketTables& t);

}  // namespace kvl::examples
