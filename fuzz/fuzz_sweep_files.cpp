// The sweep's work files from arbitrary bytes: the input read as pk.tmp
// (profiles), swept with parameters taken from its first bytes, the chords
// linked; then the input read as intsec.tmp (pieces) and linked. Every loop
// must end and no table may overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/scratch_file.h"
#include "machining/sweeps/intbal.h"
#include "machining/sweeps/optim0.h"
#include "platform/status.h"
#include "platform/units.h"

using namespace kvl;
using namespace kvl::platform;

namespace {

const OpenOptions kOld{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
const OpenOptions kFresh{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};

void link_from(int unit, const machining::LinkParams& params, const std::string& out_path) {
  machining::LinkPieces pieces;
  if (machining::read_pieces(unit, pieces).kind != machining::PieceRead::ok || pieces.first.empty()) return;
  if (unit_open(6, out_path, kFresh) != kOk) return;
  machining::link_pieces(pieces, params, machining::WorkFile{6, "pm.tmp"});
  (void)unit_close(6, CloseMode::remove);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile input("sweep_in");
  static const fuzz::ScratchFile chords("sweep_chords");
  static const fuzz::ScratchFile passes("sweep_passes");
  if (!input.write(data, size)) return 0;
  // Parameters from the last bytes: bytes after the file's end byte are not read.
  const std::uint8_t b0 = size > 0 ? data[size - 1] : 0, b1 = size > 1 ? data[size - 2] : 0;

  machining::SweepParams s;
  s.family = 1 + (b0 & 1);
  s.pass_mode = 1 + ((b0 >> 1) & 3);
  s.direction = (b0 & 8) ? -1 : 1;
  s.margin_mode = (b0 & 16) != 0;
  s.margin = static_cast<float>(b1 & 15);
  s.step = 0.25f * static_cast<float>(1 + (b1 >> 4));
  s.offset = 0.5f;

  machining::SweepProfiles profiles;
  if (unit_open(3, input.path(), kOld) != kOk) return 0;
  const machining::ProfileRead read = machining::read_profiles(3, profiles);
  (void)unit_close(3);
  // Sweeps of very many lines are left out: they only take time.
  const float width = s.family == 1 ? profiles.max_x - profiles.min_x : profiles.max_y - profiles.min_y;
  const bool bounded = width + 2 * s.margin < 20000.0f * s.step;
  if (read == machining::ProfileRead::ok && !profiles.last.empty() && bounded) {
    if (unit_open(4, chords.path(), kFresh) == kOk) {
      (void)machining::sweep_profiles(profiles, s, machining::WorkFile{4, "intsec.tmp"});
      (void)unit_close(4);
      const machining::LinkParams lp{s.step, profiles.z, s.pass_mode, s.family, 1.0f};
      if (unit_open(5, chords.path(), kOld) == kOk) {
        link_from(5, lp, passes.path());
        (void)unit_close(5);
      }
    }
  }

  if (unit_open(3, input.path(), kOld) == kOk) {
    link_from(3, machining::LinkParams{2.0f, 0.0f, 1 + (b0 & 3), 1 + ((b0 >> 2) & 1), 3.0f}, passes.path());
    (void)unit_close(3);
  }
  return 0;
}
