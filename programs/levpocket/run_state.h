// The run's own tables: what levpocket's main routine reads at start-up and
// keeps between the records of the pass order. The values it shares with
// the links and the machining of one level and zone are in lvpstate.h.
// One instance with process lifetime, never destroyed.
//
// Quiet limits (input beyond them is left out, the run goes on): 20000
// stock-contact points, 500 user plunge points read from the tool's .per
// file plus at most 2000 leading points (further leading points are
// dropped), 99 residual zones per contour file (later small contours stay
// ordinary contours), 1000 skipped-zone centres (a zone is still skipped
// when the table is full) and 1000 zone starts for the pass reordering.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"

namespace kvl::levpocket {

inline constexpr int kParameters = 140;
inline constexpr int kTextLength = 80;
inline constexpr int kMaxUserPoints = 500;
inline constexpr int kMaxLeadingPoints = 2000;
inline constexpr int kUserTable = kMaxUserPoints + kMaxLeadingPoints;
inline constexpr int kDrilledZones = 2000;  // zone numbers 0 to 1999
inline constexpr int kMaxStorePoints = 30000;
inline constexpr int kMaxStoreContours = 1000;
inline constexpr int kMaxSkipped = 1000;
inline constexpr int kMaxStarts = 1000;
inline constexpr float kUndefined = 99999.0f;
inline constexpr float kUndefinedBelow = 99990.0f;  // x at or above: undefined / a break
inline constexpr int kRapid = -1001, kPlunge = -1002, kCut = -1003, kBlock = -1004;
inline constexpr int kResultLineBytes = 38;  // a result line (36 columns) and CR LF

// The values derived once at start-up (parameter n is rdata[n - 1]).
struct Values {
  int tool = 0;
  float R = 0.0f, Rmax = 0.0f, W = 0.0f;
  float F = 0.0f, Fh = 0.0f, Fs = 0.0f;
  float S = 1.0f;           // scan step max(1, p11)
  float p18 = 0.0f, p19 = 0.0f, C = 0.0f, p22 = 0.0f, p27 = 0.0f, p46 = 0.0f;
  float A = 90.0f;          // ramp angle, 90: vertical plunges
  int s = 1;                // traversal sense
  float D = 0.0f, H = 0.0f; // minimum zone size, link half-width
  float T = 0.0f;           // safety height
  float f = 1.0f;           // display factor
  float step = 0.0f;        // opt02 step p (used as read when not positive)
  int force = 0;            // opt02 integer: 1 forces the plunge list and usiniv
  bool leading = false;     // ?CFG/vupt.cnf exists
  bool v97 = false;         // $KVL_V97_METHOD is "on"
};

// The ramp angle from parameter 42: below 0.05 (or not a number) 90; above
// 45 and below 90 it becomes 45; above 90 it is 90.
float ramp_angle(float p42);
// Every value but T, f, the step and the switches.
Values derive_values(const float* rdata);

// The contour store of one zone: points from 1 (x[0] is point 1), the end
// index of each contour (end[c - 1]) and its flag (flag[c - 1]).
struct Store {
  int npts = 0;
  std::vector<float> x, y, z;
  int ncont = 0;
  std::array<int, kMaxStoreContours> end{};
  std::array<int, kMaxStoreContours> flag{};
  int groups = 1;  // g
  Store() : x(kMaxStorePoints), y(kMaxStorePoints), z(kMaxStorePoints) {}
  int first(int c) const { return c == 1 ? 1 : end[static_cast<std::size_t>(c - 2)] + 1; }
  int last(int c) const { return end[static_cast<std::size_t>(c - 1)]; }
};

// A zone start for the pass reordering: first point of contour 1, level Z,
// and the result records written before it (the header not counted).
struct ZoneStart {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  long long before = 0;
};

struct RunState {
  float rdata[kParameters] = {};
  char texts[kParameters][kTextLength] = {};
  Values v;
  workfiles::LevelTable levels;
  float lowest = 0.0f;   // Z of the last line of level.tmp
  int nuser = 0;         // user points, leading points included
  int nread = 0;         // user points read from the .per file
  std::array<float, kUserTable> ux{}, uy{};
  std::array<workfiles::Point2, kDrilledZones> drilled;
  std::vector<float> sx, sy, sz;  // stock-contact points
  Store store;
  int nskipped = 0;
  std::array<float, kMaxSkipped> skx{}, sky{};
  std::vector<ZoneStart> starts;
  std::vector<std::string> consumed;  // contour files read, deleted once the toolpath is complete

  int result_unit = -1;
  long long header_bytes = 0;  // the result file's header line
  int list_unit = -1;
  float cx = kUndefined, cy = kUndefined;
  int previous_level = 0;
  int group_counter = 0;
  int total = 0, progress = 0;

  RunState() { drilled.fill({kUndefined, kUndefined}); }
};

RunState& run_state();

}  // namespace kvl::levpocket
