// contprep's piece reader (c0) on arbitrary bytes, selecting inside a fixed
// boundary of two squares: on success inter.tmp holds whole framed records
// of three words, opened and ended by (99999, 99999, 99999), or is gone
// when nothing was selected; on a failure the old inter.tmp stays. c0 is
// never changed and no scratch file stays behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/work_files.h"
#include "programs/contprep/ctppmm.h"

namespace {

using namespace kvl::contprep;
using kvl::workfiles::Outcome;

Boundary two_squares() {
  Boundary b;
  const float xs[] = {0, 10, 10, 0, 0, 99999, 20, 30, 30, 20, 20};
  const float ys[] = {0, 0, 10, 10, 0, 90000, 20, 20, 30, 30, 20};
  b.x.assign(std::begin(xs), std::end(xs));
  b.y.assign(std::begin(ys), std::end(ys));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::TmpFolder folder("contprep-pieces", {"c0", "inter.tmp"});
  static const Boundary boundary = two_squares();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!folder.write("c0", bytes) || !folder.write("inter.tmp", std::string("old"))) return 0;
  bool selected = false;
  const Outcome o = select_pieces(boundary, selected);
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed) {
    if (o.failure.rfind("c0: record ", 0) != 0) __builtin_trap();
    if (folder.read("inter.tmp") != "old") __builtin_trap();
  } else if (selected) {
    const auto words = kvl::fuzz::framed_words(folder.read("inter.tmp"));
    if (!words || words->size() < 3) __builtin_trap();
    for (const auto& r : *words)
      if (r.size() != 3) __builtin_trap();
    const std::uint32_t opening = 0x47c34f80;  // 99999.0
    if (words->front() != std::vector<std::uint32_t>(3, opening) || words->back() != std::vector<std::uint32_t>(3, opening))
      __builtin_trap();
  } else if (folder.entries() != 1) {
    __builtin_trap();  // no inter.tmp and no scratch
  }
  if (folder.read("c0") != bytes) __builtin_trap();
  if (folder.entries() > 2) __builtin_trap();
  return 0;
}
