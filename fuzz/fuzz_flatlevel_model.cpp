// Arbitrary part model bases (basepart.bas, basevisu.bas, baseusib.bas)
// through the level pass's walk (liplan): the flat contours read from them.
// The walk must end on any bases, never read past their records, and give a
// table within its limit whose separators each start a contour; each
// entity's reference point is then found and lies in its points' box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/null_console.h"
#include "fuzz/stop_hook.h"
#include "fuzz/zone_files.h"
#include "programs/flatlevel/liplan.h"
#include "support/frames/reperes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::flatlevel;
  static const kvl::fuzz::ZoneFiles zone("flatlevel_model", {"basepart.bas", "basevisu.bas", "baseusib.bas"});
  static const bool frame = kvl::support::frame_load(1, "CAD") == 0;
  (void)frame;
  static const SurfaceSelection selection = [] {
    SurfaceSelection s;
    s.add(11);
    s.add(-12);
    return s;
  }();
  const kvl::fuzz::NullConsole quiet;
  const kvl::fuzz::CatchStops stops;
  zone.write(data, size);
  FlatContours out;
  (void)kvl::fuzz::until_stop([&] { liplan(0.05f, selection, out); });
  if (out.points.size() > static_cast<std::size_t>(kTableFull) + 1) std::abort();
  for (std::size_t i = 0; i < out.points.size(); ++i) {
    const bool separator = out.is_separator(i);
    if (i == 0 && !separator) std::abort();
    if (separator && (i + 1 == out.points.size() || out.is_separator(i + 1))) std::abort();
  }
  for (const int e : out.referenced) {
    if (e < 0 || e >= kReferenceEntities) std::abort();
    // The reference point, found from the points the walk kept, lies in
    // their box.
    Box2 box;
    const bool pending = out.references[static_cast<std::size_t>(e)].source >= 0;
    if (pending) box = out.sources[static_cast<std::size_t>(out.references[static_cast<std::size_t>(e)].source)].box;
    const Reference& r = out.reference(e);
    if (pending && !box.holds(r.x, r.y)) std::abort();
  }
  return 0;
}
