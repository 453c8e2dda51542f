// Reads arbitrary bytes as a surface data file, entity by entity: headers
// through litete, surfaces through lisrfa, curves through the composite
// dispatch and licrba, each entity's blocks released again; then the same
// bytes as entity headers of unit 15 through li15. A stop is an expected
// outcome; nothing may crash, hang or reach outside the pool or the tables.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "fuzz/stop_hook.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srflire.h"

namespace {

using namespace kvl::flatlevel::surface;

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr int kMaxEntities = 200;

void release(int result) {
  if (result > 0 && srfrtab.is_block(result)) libblc(result);
}

void read_entities() {
  for (int k = 0; k < kMaxEntities; ++k) {
    int n = 0, m = 0, t = 0, eof = 0;
    float r = 0.0f;
    litete(kTableUnit, n, m, t, r, eof);
    if (eof == 1) return;
    int result = 0;
    if (t == kRevolution || t == kRuled)
      lisrfa(kTableUnit, t, r, result);
    else
      read_curve(kTableUnit, n, m, t, r, result);
    release(result);
  }
}

void read_curves() {
  for (int k = 0; k < kMaxEntities; ++k) {
    int result = 0;
    licrba(kTableUnit, result);
    release(result);
  }
}

void read_headers() {
  for (int k = 0; k < kMaxEntities; ++k) {
    int n = 0, m = 0, t = 0, eof = 0;
    float r = 0.0f;
    li15(n, m, t, r, eof);
    if (eof == 1) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile file("surface");
  if (size > kMaxInput) return 0;
  const kvl::fuzz::QuietConsole quiet;
  const kvl::fuzz::CatchStops stops;
  if (!file.write(data, size)) return 0;
  srfrtab = Srfrtab{};
  surface_switches = SurfaceSwitches{};
  surface_switches.no_clamp = size % 2 == 0 ? 1 : 0;
  for (auto pass : {read_entities, read_curves, read_headers}) {
    if (kvl::platform::unit_open(kTableUnit, file.path()) != kvl::platform::kOk) return 0;
    (void)kvl::fuzz::until_stop(pass);
    (void)kvl::platform::unit_close(kTableUnit);
  }
  return 0;
}
