// The machining of one level and zone from arbitrary bytes: a small contour
// set with its marks, done flags, residual points, entry and current
// points, level limits, a part model of boxes and user plunge points,
// machined by usiniv into a scratch result file, then the user point chosen
// by choixper. Every loop must end, no table may overflow and every point
// written must be finite.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "programs/levrough/fuzz_case.h"
#include "testing/name_table_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchDir dir("levrough", {"first.tmp", "level.res"});
  static kvl::support::NameTable* names = [] {
    auto* t = new kvl::support::NameTable;  // kept for the process
    t->vars["TMP"] = dir.path();
    return t;
  }();
  (void)names;
  kvl::fuzz::QuietConsole quiet;
  if (!kvl::levrough::fuzzcase::run(data, size, dir.path("level.res"), 21)) __builtin_trap();
  return 0;
}
