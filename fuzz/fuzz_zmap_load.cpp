// The z-map grid file read from arbitrary bytes: no crash, hang or access
// outside the cells, and a grid that loads answers queries and takes cuts.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile file("zmap_load");
  if (!file.write(data, size)) return 0;
  kvl::zmap::ZMap grid;
  if (grid.load(file.path()) != kvl::zmap::kOk) return 0;
  // A grid of tens of millions of nodes is valid but slow to walk: query it
  // only where it is small enough.
  if (static_cast<std::uint64_t>(grid.nx()) * static_cast<std::uint64_t>(grid.ny()) > 4000000) return 0;
  const float xm = (grid.xmin() + grid.xmax()) / 2, ym = (grid.ymin() + grid.ymax()) / 2;
  grid.zmax_disc(xm, ym, 3 * grid.step());
  grid.zmax_corridor(grid.xmin(), grid.ymin(), grid.xmax(), grid.ymax(), grid.step());
  grid.raise_segment(grid.xmin(), ym, 1, grid.xmax(), ym, 2);
  static kvl::zmap::Tool* tool = [] {
    auto* t = new kvl::zmap::Tool;
    t->build(2, 8, 0.7f);
    return t;
  }();
  if (grid.set_tool(tool) == kvl::zmap::kOk) {
    grid.zmax_tool(grid.xmax(), grid.ymax());
    grid.zmax_tool_corridor(grid.xmin(), grid.ymax(), grid.xmax(), grid.ymin());
    // Cuts across the window and beyond its corners.
    const float top = grid.fill_value();
    grid.tool_segment(grid.xmin() - 20, grid.ymin() - 20, top, grid.xmax() + 20, grid.ymax() + 20, top - 1);
    grid.tool_start(grid.xmax(), grid.ymin(), top);
    grid.tool_next(xm, ym, top - 2);
    grid.tool_next(grid.xmin() - 1000, ym, top - 2);
    grid.tool_end();
    grid.tool_point(xm, ym, top);
    grid.drop_tool(xm, ym);
  }
  return 0;
}
