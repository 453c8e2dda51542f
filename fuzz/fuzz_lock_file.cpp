// Releases a lock file of arbitrary content: it must be removed exactly when
// it is empty or names this process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/streams/lock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("lock");
  const std::string& name = scratch.path();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!scratch.write(data, size)) return 0;
  // The text up to the first NUL of the first 256 bytes, its leading digits.
  const std::string text = bytes.substr(0, 256).substr(0, bytes.substr(0, 256).find('\0'));
  std::uint64_t value = 0;
  bool too_big = false;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFull) too_big = true;
    if (too_big) value = 0xFFFFFFFFFull;  // stays above any id
  }
  const bool ours = text.empty() || (!too_big && value == kvl::platform::process_id());
  int result = 0;
  kvl::support::lock_release(name.c_str(), result);
  if ((result == 1) != ours) __builtin_trap();
  if (kvl::platform::file_exists(name) == ours) __builtin_trap();
  (void)kvl::platform::remove_file(name);
  return 0;
}
