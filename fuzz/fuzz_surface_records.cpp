// Reads arbitrary bytes as surface data records (sdrsep, sdrni, sdrnr with
// comment lines skipped) and as written blocks read back by libloc into
// blocks of every type. A stop is an expected outcome; nothing may crash,
// hang or store past the block it reads into.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "fuzz/stop_hook.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/iosrfdat.h"
#include "programs/flatlevel/surface/srfblall.h"

namespace {

using namespace kvl::flatlevel::surface;

constexpr std::size_t kMaxInput = 16 * 1024;
constexpr int kUnit = 16;
constexpr int kMaxReads = 300;

void read_records(std::uint8_t pattern) {
  for (int k = 0; k < kMaxReads; ++k) {
    int i[4] = {};
    float f[4] = {};
    switch ((pattern >> (k % 4 * 2)) & 3) {
      case 0: {
        int eof = 0;
        sdrsep(kUnit, i[0], i[1], i[2], f[0], eof);
        if (eof == 1) return;
        break;
      }
      case 1: sdrni(kUnit, i, 1 + k % 4); break;
      case 2: sdrnr(kUnit, f, 1 + k % 4); break;
      default: sdrnr4(kUnit, f[0], f[1], f[2], f[3]); break;
    }
  }
}

// Blocks of each type in a fresh pool, read back from the unit in turn.
void read_blocks() {
  srfrtab = Srfrtab{};
  const int types[] = {kRevolution, kRuled, kArc, kSegment, kFrame};
  int blocks[6];
  for (int k = 0; k < 5; ++k) alltyp(types[k], blocks[k]);
  allpil(40, blocks[5]);
  for (int k = 0; k < kMaxReads; ++k) {
    int type = 0;
    if (kvl::platform::read_list(kUnit, type) != kvl::platform::kOk) return;
    const int slot = type == kComposite ? 5 : k % 6;
    libloc(kUnit, blocks[slot], type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile file("records");
  if (size > kMaxInput) return 0;
  const kvl::fuzz::QuietConsole quiet;
  const kvl::fuzz::CatchStops stops;
  if (!file.write(data, size)) return 0;
  const std::uint8_t pattern = size > 0 ? data[0] : 0;
  if (kvl::platform::unit_open(kUnit, file.path()) != kvl::platform::kOk) return 0;
  (void)kvl::fuzz::until_stop([&] { read_records(pattern); });
  (void)kvl::platform::unit_rewind(kUnit);
  (void)kvl::fuzz::until_stop(read_blocks);
  (void)kvl::platform::unit_close(kUnit);
  return 0;
}
