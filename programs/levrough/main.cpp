// levrough: Z-level roughing of one tool, level by level, from the work
// files of $TMP to the tool's result file $KVLZONE/outil<N>.res and the
// journal $TMP/journal.tmp. The steps of the run: run.h.
#include "platform/variant.h"
#include "programs/levrough/run.h"

int main() {
  kvl::platform::set_variant(kvl::platform::Variant::standard);
  kvl::levrough::run_levrough();
  return 0;
}
