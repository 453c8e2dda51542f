// bandsweep's profile file from arbitrary bytes, read and clipped to one
// band (ordinary or alternative clipping by the last byte, the band from
// the file's Z range). A damaged file ends in a failed outcome.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "programs/bandsweep/pointstore.h"
#include "programs/bandsweep/profiles.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile input("bandsweep_usi");
  static fuzz::QuietConsole quiet;
  if (!input.write(data, size)) return 0;
  bandsweep::Profiles profiles;
  if (!bandsweep::load_profiles(input.path(), profiles).is_done() || !profiles.any_point) return 0;
  // The clipping at most triples the points; the store's memory part holds
  // what a fuzz input can give.
  if (profiles.points.size() * 3 >= static_cast<std::size_t>(bandsweep::kMemoryPoints)) return 0;
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  const float span = profiles.z_high - profiles.z_low;
  const float lower = profiles.z_low + span * static_cast<float>(last & 15) / 16.0f;
  const float upper = lower + span * static_cast<float>((last >> 4) & 7) / 8.0f;
  bandsweep::BandPieces band;
  (void)bandsweep::clip_band(profiles, lower, upper, (last & 128) != 0, band);
  return 0;
}
