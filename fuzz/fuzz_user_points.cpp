// levrough's reader of the tool's user plunge points (the .per file) on
// arbitrary bytes: it ends done, with at most its capacity of points kept,
// or as a failure naming the file and a line; the file is never changed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "programs/levrough/run_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::NullConsole quiet;
  static const kvl::fuzz::TmpFolder folder("user-points", {"outil3.per"});
  constexpr int kCapacity = 8;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!folder.write("outil3.per", bytes)) return 0;
  float ux[kCapacity], uy[kCapacity];
  int n = -1;
  const kvl::workfiles::Outcome o = kvl::levrough::load_user_points("$TMP/outil3.per", ux, uy, kCapacity, n);
  if (o.kind == kvl::workfiles::Outcome::absent) __builtin_trap();
  if (n < 0 || n > kCapacity) __builtin_trap();
  if (o.kind == kvl::workfiles::Outcome::failed &&
      (o.failure.rfind("outil3.per: record ", 0) != 0 || o.failure.find(" cannot be read") == std::string::npos))
    __builtin_trap();
  if (folder.read("outil3.per") != bytes) __builtin_trap();
  return 0;
}
