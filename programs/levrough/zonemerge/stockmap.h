// The stock height map of the merge: the z-map grid raised along the stock
// sections of $KVLZONE/brutx.bin and bruty.bin, cut along every pass
// written and queried along every link.
//
// Built only when brutx.bin exists (the stock flag):
// 1. the frame of the tool's ".mul" file into frame slot 3 with the zone's
//    unit factor;
// 2. the grid: step 2.0 over the part box (boitsurf, mode 2) widened by ten
//    reduced radii, its start height 10 below the part's lowest point; when
//    the part model has no point, over the box of the stock sections
//    instead (a first pass over the files, widened the same way, 10 below
//    their lowest point); when the sections have no point either there is
//    no stock and no map. A grid that cannot be made fails with "memory pb:
//    kf3_create_grid";
// 3. the cutter, chord tolerance 0.7: corner radius parameter 3 and radius
//    R = max(parameter 3, parameter 4) when parameter 4 is positive, else
//    a ball of parameter 3. When none can be built the map is not cut: the
//    links query the raised map, which stays above all the stock (console:
//    "no cutter for the stock map: links stay above the uncut stock");
// 4. brutx.bin, then bruty.bin: every two consecutive points of a section,
//    both through frame slot 3, raise the map, as they are read. A missing
//    bruty.bin is named on the console and the map stands on brutx.bin
//    alone. A record that cannot be read fails (stocksections.h).
#pragma once

#include <vector>

#include "programs/workfiles/stocksections.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

inline constexpr float kStockGridStep = 2.0f;
inline constexpr float kStockGridMargin = 10.0f;  // reduced radii around the box
inline constexpr float kStockGridBelow = 10.0f;   // start height below the lowest point
inline constexpr float kCutterTolerance = 0.7f;

// A call of the z-map made along the merge (kept for benchmarks that time
// the same calls alone).
struct ZmapCall {
  bool cut = false;  // a cut along the segment, else a corridor query
  float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

struct StockMap {
  bool on = false;   // the stock flag: links see the stock, passes cut it
  int tool = 0;      // cutter handle; 0: the map is not cut
  float radius = 0;  // R, the corridor radius of the queries
  std::vector<ZmapCall>* log = nullptr;
};

// What the map is built from.
struct StockSetup {
  int tool_number = 0;
  float corner = 0.0f;  // parameter 3
  float outer = 0.0f;   // parameter 4
  float reduced_radius = 0.0f;
};

// Builds the map (nothing when brutx.bin does not exist). Fails with the
// text of the run's stop.
workfiles::Outcome build_stock_map(const StockSetup& setup, StockMap& map);

// Raises the map along the sections of one stock section file as they are
// read (step 4 above): absent when the file does not open.
workfiles::Outcome raise_stock_sections(const char* name, workfiles::SectionAxis axis);

// The highest stock within R of the hop, -99999 when the map finds none.
float stock_along(const StockMap& map, float x1, float y1, float x2, float y2);
// Lowers the map along the move with the cutter (nothing without cutter).
void stock_cut(const StockMap& map, float x1, float y1, float z1, float x2, float y2, float z2);

}  // namespace kvl::levrough
