// levpocket: Z-level roughing of the pockets of one tool without a stock
// model, from the work files of $TMP to the tool's result file
// $KVLZONE/outil<N>.res and the journal $TMP/journal.tmp. The steps of the
// run: run.h.
#include "platform/variant.h"
#include "programs/levpocket/run.h"

int main() {
  kvl::platform::set_variant(kvl::platform::Variant::standard);
  kvl::levpocket::run_levpocket();
  return 0;
}
