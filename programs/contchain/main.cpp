// contchain: chains the contour pieces of kvlcon.tab, level by level, into
// the plan files $TMP/plan<N>.tmp (run.h).
#include "platform/variant.h"
#include "programs/contchain/run.h"

int main() {
  using namespace kvl;
  platform::set_variant(platform::Variant::contchain);
  // Process-wide and never destroyed: the ordered shutdown may still run
  // after main's locals are gone.
  contchain::ContchainRun& run = *new contchain::ContchainRun;
  contchain::start_trace(run);
  contchain::read_switches(run);
  contchain::show_banner(run);
  contchain::open_inputs(run);
  while (contchain::chain_next_level(run)) {
  }
  contchain::finish(run);
  return 0;
}
