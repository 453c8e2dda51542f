// bandsweep's level zone file (.niv) from arbitrary bytes: its lines read
// and the levels computed between a top and a bottom taken from the last
// bytes. A damaged line ends in a failed outcome; the level loops always
// end and never pass the list's capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/units.h"
#include "programs/bandsweep/levels.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile input("bandsweep_niv");
  static fuzz::QuietConsole quiet;
  if (!input.write(data, size)) return 0;
  if (platform::unit_open(40, input.path(), {platform::FileStatus::old_file}) != 0) return 0;
  std::vector<bandsweep::LevelZone> zones;
  const workfiles::Outcome read = bandsweep::read_level_zones(40, "x.niv", 1.0f, zones);
  (void)platform::unit_close(40);
  const std::uint8_t b0 = size > 0 ? data[size - 1] : 0, b1 = size > 1 ? data[size - 2] : 0;
  const float top = static_cast<float>(b0), bottom = static_cast<float>(b0) - static_cast<float>(b1);
  std::vector<float> levels(bandsweep::kLevelCapacity + 1, 0.0f);
  int count = 0;
  if (read.is_done())
    (void)bandsweep::zone_levels(top, bottom, zones, 0.1f, count, levels.data(), bandsweep::kLevelCapacity);
  (void)bandsweep::uniform_levels(top, bottom, static_cast<float>(b1) / 16.0f, count, levels.data(),
                                  bandsweep::kLevelCapacity);
  return 0;
}
