// bandsweep: finishes by section profiles confined to Z bands, writing the
// passes to $TMP/kvlfin.res with the chain table $TMP/kvlfin.tab (run.h).
#include "platform/variant.h"
#include "programs/bandsweep/run.h"

int main() {
  using namespace kvl;
  platform::set_variant(platform::Variant::bandsweep);
  // Process-wide and never destroyed: the ordered shutdown may still run
  // after main's locals are gone.
  bandsweep::BandsweepRun& run = *new bandsweep::BandsweepRun;
  bandsweep::start_trace(run);
  bandsweep::read_options(run);
  bandsweep::open_work_files(run);
  bandsweep::read_tool(run);
  bandsweep::read_profiles(run);
  bandsweep::show_mode(run);
  bandsweep::compute_levels(run);
  bandsweep::sweep_bands(run);
  bandsweep::finish(run);
  return 0;
}
