// Runs trtcrv on arbitrary bytes as the curve file, with a small and a
// large capacity: every curve of the file discretised, the points copied
// into the caller's array. A stop is an expected outcome; nothing may
// crash, hang, write past the capacity or give a point that is not a
// number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/scratch_file.h"
#include "fuzz/stop_hook.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/srfrtab.h"
#include "programs/flatlevel/surface/trtcrv.h"
#include "support/environment/expand.h"

namespace {

using namespace kvl::flatlevel::surface;

constexpr std::size_t kMaxInput = 16 * 1024;
constexpr float kGuard = -12345.0f;

// No variables and no directory lists: ?CFG finds nothing, and no
// environment file is loaded.
const char* no_name(const char*) { return nullptr; }
int no_origin(char*, std::size_t, const char*, const char*) { return -1; }
constexpr kvl::support::NameSource kNoNames{no_name, no_name, no_origin, no_origin};

void run(const std::string& name, int capacity, float tolerance) {
  std::vector<float> points(3 * static_cast<std::size_t>(capacity) + 3, kGuard);
  int count = 0, status = -1;
  const bool ended = kvl::fuzz::until_stop(
      [&] { trtcrv(1.0f, kvl::platform::ftext(name), capacity, points.data(), count, tolerance, status); });
  if (points.back() != kGuard) std::abort();  // written past the capacity
  if (!ended) return;
  if (count < 0 || count > capacity) std::abort();
  for (int k = 0; k < 3 * count; ++k)
    if (!std::isfinite(points[static_cast<std::size_t>(k)])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile file("curve");
  static const bool names = (kvl::support::set_name_source(&kNoNames), true);
  (void)names;
  if (size > kMaxInput) return 0;
  const kvl::fuzz::QuietConsole quiet;
  const kvl::fuzz::CatchStops stops;
  if (!file.write(data, size)) return 0;
  srfrtab = Srfrtab{};
  run(file.path(), 25, 0.005f);
  run(file.path(), 5000, 0.001f);
  if (kvl::platform::unit_is_open(15)) std::abort();  // closed on every return
  return 0;
}
