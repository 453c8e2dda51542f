// contprep: prepares the level contour files before the roughing programs
// read them (run.h).
#include "platform/variant.h"
#include "programs/contprep/run.h"

int main() {
  using namespace kvl;
  platform::set_variant(platform::Variant::standard);
  // Static storage (the tables are large); nothing in it needs destroying.
  static contprep::ContprepRun run;
  contprep::start_trace(run);
  contprep::read_tool(run);
  if (contprep::only_delete_opt08(run) || contprep::select_in_boundary(run)) {
    contprep::finish(run);
    return 0;
  }
  contprep::read_sweep_values(run);
  contprep::read_level_list(run);
  contprep::announce_branch(run);
  contprep::prepare_zone_files(run);
  contprep::finish(run);
  return 0;
}
