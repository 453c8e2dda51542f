// flatlevel: one pass of a flat-face finishing operation per run, chosen by
// the marker files of $TMP (run.h): the level pass, the stock pass or the
// flat pass.
#include "platform/variant.h"
#include "programs/flatlevel/run.h"

int main() {
  using namespace kvl;
  platform::set_variant(platform::Variant::flatlevel);
  // Process-wide and never destroyed: the ordered shutdown may still run
  // after main's locals are gone.
  flatlevel::FlatlevelRun& run = *new flatlevel::FlatlevelRun;
  flatlevel::run_flatlevel(run);
  return 0;
}
