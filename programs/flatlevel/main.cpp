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
  flatlevel::show_start();
  flatlevel::start_trace(run);
  flatlevel::read_tool(run);
  if (!flatlevel::pass_order_exists()) {
    flatlevel::level_run(run);
  } else {
    flatlevel::load_part_model(run);
    if (flatlevel::stock_marker_exists())
      flatlevel::stock_run(run);
    else
      flatlevel::flat_run(run);
  }
  flatlevel::finish(run);
  return 0;
}
