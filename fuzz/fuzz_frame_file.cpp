// Frame files of any content: loads never crash, and a loaded frame
// transforms points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "support/core/handlers.h"
#include "support/frames/reperes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl;
  // The machine frame is looked for in a zone that has none.
  static const int zone_set = ::setenv("KVLZONE", "/nonexistent/kvl_fuzz_zone", 1);
  (void)zone_set;
  support::error_handler = [](const char*) {};
  static const fuzz::ScratchFile scratch("frame");
  if (!scratch.write(data, size)) return 0;
  support::frame_load(support::kSlotCalcul, "CAD");
  if (support::frame_load_scaled(4, 2.0f, scratch.path().c_str()) == 0) {
    float points[6] = {1, 2, 3, 90000, 0, 0};
    int status = 0;
    support::frame_points(4, 2, points, points, status);
    support::frame_points_inv(4, 2, points, points, status);
  }
  support::frame_load(support::kSlotCalcul, scratch.path().c_str());
  return 0;
}
