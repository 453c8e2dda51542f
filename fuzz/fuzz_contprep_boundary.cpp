// contprep's boundary reader (pmm.tmp) on arbitrary bytes: done or a
// failure (a record that cannot be read, the 10000-record limit), no
// boundary beyond its limit and no end record held, the file as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/work_files.h"
#include "programs/contprep/ctppmm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::contprep;
  using kvl::workfiles::Outcome;
  static const kvl::fuzz::TmpFolder folder("contprep-boundary", {"pmm.tmp"});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!folder.write("pmm.tmp", bytes)) return 0;
  Boundary b;
  const Outcome o = load_boundary(b);
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed &&
      ((o.failure != kTooManyBoundaryRecords && o.failure.rfind("pmm.tmp: record ", 0) != 0) || b.count() != 0))
    __builtin_trap();
  if (b.count() > kMaxBoundaryRecords || b.y.size() != b.x.size()) __builtin_trap();
  for (int i = 0; i < b.count(); ++i)
    if (b.x[static_cast<std::size_t>(i)] > 99990.0f && b.y[static_cast<std::size_t>(i)] != 90000.0f) __builtin_trap();
  if (folder.read("pmm.tmp") != bytes) __builtin_trap();
  return 0;
}
