// Arbitrary bytes as the stock sections brutx.bin, through the stock pass's
// clipping: every point the section reader gives, brought through frame
// slot 3, is tested against a fixed set of areas (a square, a square with a
// hole, a thin strip and an area that is one break). The reader must end on
// any bytes with its outcome, and the areas' verdicts must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/null_console.h"
#include "fuzz/scratch_file.h"
#include "fuzz/zone_files.h"
#include "programs/flatlevel/stockareas.h"
#include "support/frames/reperes.h"

namespace {

using kvl::flatlevel::StockArea;

std::vector<StockArea> fixed_areas() {
  struct Table {
    std::vector<float> x, y;
    float top;
  };
  const float B = 99999.0f;
  const std::vector<Table> tables = {
      {{B, 0, 10, 10, 0}, {1, 0, 0, 10, 10}, 0.0f},
      {{B, 20, 40, 40, 20, B, 25, 35, 35, 25}, {1, 0, 0, 20, 20, 1, 5, 5, 15, 15}, -5.0f},
      {{B, 0, 100, 100, 0}, {1, 50, 50, 50.001f, 50.001f}, 1.0f},
      {{B}, {1}, 0.0f},
  };
  std::vector<StockArea> areas;
  for (const Table& t : tables) {
    StockArea a;
    kvl::flatlevel::area_loops(t.x, t.y, a);
    a.top = t.top;
    areas.push_back(a);
  }
  return areas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The zone's environment, which the frame loader reads; the sections are
  // a file of their own.
  static const kvl::fuzz::ZoneFiles zone("flatlevel_stock_zone", {});
  static const kvl::fuzz::ScratchFile file("flatlevel_stock");
  static const bool frame = kvl::support::frame_load(3, "CAD") == 0;
  (void)frame;
  static const std::vector<StockArea> areas0 = fixed_areas();
  const kvl::fuzz::NullConsole quiet;
  if (!file.write(data, size)) return 0;
  std::vector<StockArea> areas = areas0;
  const kvl::workfiles::Outcome o = kvl::flatlevel::stock_into_areas(file.path(), areas);
  if (o.kind == kvl::workfiles::Outcome::failed && o.failure.empty()) std::abort();
  for (const StockArea& a : areas)
    if (a.above && !a.inside) std::abort();
  return 0;
}
