// Reads arbitrary bytes as a line-stream file, with the entry's buffer and
// with small plain buffers, until the first non-zero status.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "support/streams/lstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("lstream");
  const std::string& name = scratch.path();
  if (size == 0) return 0;
  const int small = 1 + data[0] % 16;  // buffer size of the plain reads
  if (!scratch.write(data + 1, size - 1)) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    int slot = -1, status = 0;
    const int mode = 1;
    kvl::support::c2open(slot, kvl::platform::ftext(name), mode, status);
    if (status != 0) break;
    char line[100];
    char plain[16];
    for (int reads = 0; reads < 100000; ++reads) {
      if (pass == 0) {
        kvl::support::c2readf(slot, kvl::platform::FText(line), status);
      } else {
        kvl::support::c2read(slot, plain, small, status);
        if (std::strlen(plain) >= static_cast<std::size_t>(small)) __builtin_trap();
      }
      // -42 means the rest of the line follows.
      if (status != 0 && status != -42) break;
    }
    kvl::support::c2close(slot, status);
  }
  return 0;
}
