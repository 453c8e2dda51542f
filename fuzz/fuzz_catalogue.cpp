// Reads arbitrary bytes as a catalogue: as a line file, and each line as a
// label line, whose length must stay within its 70-character text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "machining/trace/chtexg.h"
#include "platform/text.h"

namespace {
constexpr int kCapacity = 64;
char g_lines[kCapacity][kvl::machining::kCatalogueTextLength];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ScratchFile scratch("catalogue");
  if (!scratch.write(data, size)) return 0;
  int count = 0, status = 0;
  lifitxt(kvl::platform::ftext(scratch.path()), &g_lines[0][0], kCatalogueTextLength, kCapacity, count, status);
  if (count < 0 || count > kCapacity) __builtin_trap();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(at, end - at);
    char text[kCatalogueTextLength];
    int length = -1;
    if (label_line(kvl::platform::ftext(line), text, length) && (length < 0 || length > kCatalogueTextLength))
      __builtin_trap();
    at = end + 1;
  }
  return 0;
}
