// List-directed reading of arbitrary bytes: as one internal record, and
// through a unit, record after record, until the end or an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "platform/status.h"
#include "platform/units.h"

using namespace kvl::platform;

namespace {

// The first byte chooses the variables of each read.
int read_with_layout(std::uint8_t layout, auto&& read) {
  int i[3] = {0, 0, 0};
  float f[3] = {0, 0, 0};
  double d[2] = {0, 0};
  switch (layout % 4) {
    case 0: return read(f[0], f[1], f[2], i[0]);
    case 1: return read(std::span<float>(f), std::span<int>(i));
    case 2: return read(d[0], i[0], std::span<double>(d));
    default: return read(i[0]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t layout = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  read_with_layout(layout, [&](auto&&... v) { return read_list_internal(ftext(text), v...); });

  static const kvl::fuzz::ScratchFile scratch("list");
  if (!scratch.write(data + 1, size - 1)) return 0;
  if (unit_open(3, scratch.path(), {FileStatus::old_file}) != kOk) return 0;
  int backspaces = 0;
  for (int k = 0; k < 100000; ++k) {
    const int st = read_with_layout(layout + k, [](auto&&... v) { return read_list(3, v...); });
    if (st == kEndOfFile) break;
    // Now and then step back over a bad record and read it again.
    if (st != kOk && (layout & 0x80) != 0 && backspaces++ < 16 && unit_backspace(3) != kOk) break;
  }
  (void)unit_close(3);
  return 0;
}
