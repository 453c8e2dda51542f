// The stock section reader on arbitrary bytes taken as brutx.bin or
// bruty.bin (the first byte chooses), raising a small z-map grid as the
// zone merge does. Each must end as done or as "<name>: record <n> cannot
// be read", leave the file as it was, free its unit and leave every height
// of the grid a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "platform/units.h"
#include "programs/levrough/zonemerge/stockmap.h"
#include "programs/workfiles/stocksections.h"
#include "zmap/zbuf3.h"

namespace {

using namespace kvl;

// $KVLZONE for the whole run.
struct Zone {
  Zone() : dir("stock-sections", {"brutx.bin", "bruty.bin"}) {
    names.vars["KVLZONE"] = dir.path();
    zmap::zb3_create_grid(0.0f, 0.0f, 100.0f, 100.0f, 2.0f, 0.0f);
  }
  fuzz::ScratchDir dir;
  support::NameTable names;
  fuzz::NullConsole quiet;
};

bool ends_well(const workfiles::Outcome& o, const std::string& file) {
  if (o.kind == workfiles::Outcome::done) return o.failure.empty();
  if (o.kind != workfiles::Outcome::failed) return false;
  const std::string head = file + ": record ";
  const std::string tail = " cannot be read";
  return o.failure.rfind(head, 0) == 0 && o.failure.size() > head.size() + tail.size() &&
         o.failure.compare(o.failure.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Zone zone;
  if (size == 0) return 0;
  const bool along_x = (data[0] & 1) == 0;
  const std::string file = along_x ? "brutx.bin" : "bruty.bin";
  if (!zone.dir.write(file, data + 1, size - 1)) return 0;
  const workfiles::Outcome o = levrough::raise_stock_sections(
      along_x ? workfiles::kStockSectionsX : workfiles::kStockSectionsY,
      along_x ? workfiles::SectionAxis::x : workfiles::SectionAxis::y);
  if (!ends_well(o, file)) __builtin_trap();
  if (platform::free_unit(3) != 3) __builtin_trap();  // the unit was given back
  const float top = zmap::zb3_zmax_corridor(0.0f, 50.0f, 100.0f, 50.0f, 60.0f);
  if (!std::isfinite(top)) __builtin_trap();
  std::string back;
  {
    platform::Stream in;
    if (in.open(zone.dir.path(file), platform::OpenMode::read)) {
      char buf[4096];
      std::size_t n;
      while ((n = in.read(buf, sizeof buf)) > 0) back.append(buf, n);
    }
  }
  if (back != std::string(reinterpret_cast<const char*>(data + 1), size - 1)) __builtin_trap();
  return 0;
}
