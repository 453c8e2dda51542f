// Reads arbitrary bytes as a toolpath result file: the header, then points
// until the end or a damaged line.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "machining/trace/outilres.h"
#include "platform/text.h"
#include "platform/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ScratchFile scratch("result");
  if (!scratch.write(data, size)) return 0;
  constexpr int kUnit = 20;
  int count = 0;
  float value = 0.0f;
  ouvres(kUnit, kvl::platform::ftext(scratch.path()), count, value);
  if (!kvl::platform::unit_is_open(kUnit)) return 0;
  for (int n = 0; n < 1000000; ++n) {
    float x = 0, y = 0, z = 0;
    int code = 0, status = 0;
    lipres(kUnit, x, y, z, code, status);
    if (status != kPointRead) break;
  }
  (void)kvl::platform::unit_close(kUnit);
  return 0;
}
