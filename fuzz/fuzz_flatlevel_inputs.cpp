// flatlevel's small inputs from arbitrary bytes: the first byte chooses the
// reader, the rest is the file: the surface selection (surf.cnf), the part
// extents after the frame lines of outil<N>.mul, and the boundary polygon of
// outil<N>.bin. Each reader gives its outcome and never stops; nothing may
// crash, hang or read out of bounds, and what was read is checked against
// the readers' limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/null_console.h"
#include "fuzz/scratch_file.h"
#include "programs/flatlevel/selection.h"
#include "programs/flatlevel/toolfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::flatlevel;
  static const kvl::fuzz::ScratchFile file("flatlevel_inputs");
  const kvl::fuzz::NullConsole quiet;
  if (size == 0) return 0;
  if (!file.write(data + 1, size - 1)) return 0;
  switch (data[0] % 3) {
    case 0: {
      const SurfaceSelection s = read_selection(file.path());
      if (s.count() < kSelectionPreset || s.count() > kSelectionSize) std::abort();
      break;
    }
    case 1: {
      Extents e;
      const kvl::workfiles::Outcome o = load_extents(file.path(), "outil3.mul", 1.0f, e);
      if (o.is_done() && !(std::isfinite(e.xmin) && std::isfinite(e.xmax) && std::isfinite(e.ymin) &&
                           std::isfinite(e.ymax)))
        std::abort();
      if (!o.is_done() && o.failure.empty()) std::abort();
      break;
    }
    default: {
      LoopList b;
      const kvl::workfiles::Outcome o = load_boundary_file(file.path(), b);
      if (b.x.size() != b.y.size()) std::abort();
      if (!o.is_done() && !b.empty()) std::abort();
      for (std::size_t i = 0; i < b.size(); ++i)
        if (!std::isfinite(b.x[i]) || !std::isfinite(b.y[i])) std::abort();
      break;
    }
  }
  return 0;
}
