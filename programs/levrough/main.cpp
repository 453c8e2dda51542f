// levrough: Z-level roughing of one tool, level by level, from the work
// files of $TMP to the tool's result file $KVLZONE/outil<N>.res and the
// journal $TMP/journal.tmp.
#include "platform/variant.h"
#include "programs/levrough/run_end.h"
#include "programs/levrough/run_records.h"
#include "programs/levrough/run_startup.h"

namespace {

constexpr const char* kVersion = "@(#) levrough 1.0 Korvel toolpath back end";

}  // namespace

int main() {
  using namespace kvl::levrough;
  kvl::platform::set_variant(kvl::platform::Variant::standard);
  open_trace(kVersion);
  read_tool_parameters();
  read_contact_points();
  load_part_model();
  read_step_width();
  read_user_points();
  read_levels_and_plunge_points();
  prepare_pass_order();
  walk_pass_order();
  finish_toolpath();
  write_journal();
  end_run();
  return 0;
}
