// Unformatted sequential reading of arbitrary bytes through a unit: reads
// of varying word counts until the end or an error, with backspaces and a
// rewind along the way.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/scratch_file.h"
#include "platform/status.h"
#include "platform/units.h"

using namespace kvl::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("unformatted");
  if (!scratch.write(data, size)) return 0;
  const OpenOptions old{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
  if (unit_open(3, scratch.path(), old) != kOk) return 0;
  int words[80];
  int backspaces = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 100000; ++k) {
      const std::size_t n = size == 0 ? 1 : data[static_cast<std::size_t>(k) % size] % 41;
      const int st = read_unformatted(3, std::span<int>(words, n));
      if (st == kEndOfFile) break;
      if (st != kOk && st != kReadShort) break;
      if (n % 7 == 3 && backspaces < 64) {
        ++backspaces;
        if (unit_backspace(3) != kOk) break;
      }
    }
    if (unit_rewind(3) != kOk) break;
  }
  (void)unit_close(3);
  return 0;
}
