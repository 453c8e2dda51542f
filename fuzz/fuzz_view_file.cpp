// View and axis-system files of any content: reads never crash and a
// record that reads writes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch_file.h"
#include "support/frames/viewfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl;
  static const fuzz::ScratchFile scratch("view"), copy("view_copy");
  if (!scratch.write(data, size)) return 0;
  support::ViewRecord view;
  if (support::view_read_file(scratch.path().c_str(), &view) == 0) support::view_write_file(copy.path().c_str(), &view);
  support::AxisRecord axis;
  if (support::axis_read_file(scratch.path().c_str(), &axis) == 0) support::axis_write_file(copy.path().c_str(), &axis);
  return 0;
}
