// contprep's contour-file readers on arbitrary bytes, the reader chosen by
// the first byte: the bridging reader (break rule, 10000 points, 499
// contours) and the stock-ring reader (on-the-fly clean-up, 10000 records).
// Each must end as done or as a failure with its text, keep to its limits
// and leave the file as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/work_files.h"
#include "programs/contprep/contours.h"
#include "programs/contprep/ctpbrut.h"

namespace {

using namespace kvl::contprep;
using kvl::workfiles::Outcome;

bool known_failure(const Outcome& o, const char* limit) {
  return o.failure == limit || o.failure.rfind("pm3.7: record ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::TmpFolder folder("contprep-contours", {"pm3.7"});
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!folder.write("pm3.7", bytes)) return 0;

  if (data[0] % 2 == 0) {
    ContourStore store;
    const Outcome o = load_contours("$TMP/pm3.7", store);
    if (o.kind == Outcome::absent) __builtin_trap();
    if (o.kind == Outcome::failed && !known_failure(o, kTooManyPoints) && o.failure != kTooManyContours)
      __builtin_trap();
    if (o.is_done()) {
      if (store.count() > kMaxContours || store.x.size() > static_cast<std::size_t>(kMaxContourPoints))
        __builtin_trap();
      int previous = 0;
      for (const int end : store.ends) {
        if (end <= previous) __builtin_trap();
        previous = end;
      }
      if (previous != static_cast<int>(store.x.size()) || store.x.size() != store.y.size()) __builtin_trap();
    }
  } else {
    RingContours c;
    const Outcome o = load_ring_contours("$TMP/pm3.7", c);
    if (o.kind == Outcome::absent) __builtin_trap();
    if (o.kind == Outcome::failed && !known_failure(o, kTooManyRecords)) __builtin_trap();
    if (o.is_done() && (c.count() > kMaxRingRecords || c.y.size() != c.x.size() || c.w.size() != c.x.size()))
      __builtin_trap();
    for (const float w : c.w)
      if (w == 99999.0f) __builtin_trap();
  }
  if (folder.read("pm3.7") != bytes) __builtin_trap();
  return 0;
}
