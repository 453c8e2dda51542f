// Reads arbitrary bytes as a tool parameter file. A read that fails must
// say so in the first parameter; texts of non-text parameters stay blank.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/scratch_file.h"
#include "machining/toolfiles/outildat.h"
#include "platform/text.h"

namespace {
constexpr int kText = 80;
float g_rdata[kvl::machining::kToolParameters];
char g_texts[kvl::machining::kToolParameters][kText];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ScratchFile scratch("toolpar");
  if (!scratch.write(data, size)) return 0;
  std::memset(g_texts, '#', sizeof g_texts);
  liparf(kvl::platform::ftext(scratch.path()), g_rdata, &g_texts[0][0], kText);
  if (g_rdata[0] == 0.0f) return 0;
  for (int i = 1; i <= kToolParameters; ++i) {
    if (parameter_kind(i) == ParameterKind::text) continue;
    for (char c : g_texts[i - 1])
      if (c != ' ') __builtin_trap();
  }
  return 0;
}
