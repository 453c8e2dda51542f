// contprep's stock profile reader (brut.usi) on arbitrary bytes: done or a
// failure naming a record, at most 500000 samples, none from a profile
// beyond 90000, the file as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/work_files.h"
#include "programs/contprep/ctpbrut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::contprep;
  using kvl::workfiles::Outcome;
  static const kvl::fuzz::TmpFolder folder("contprep-stock", {"brut.usi"});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!folder.write("brut.usi", bytes)) return 0;
  StockSamples s;
  const Outcome o = load_stock(s);
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed && (o.failure.rfind("brut.usi: record ", 0) != 0 || s.on())) __builtin_trap();
  if (s.x.size() > static_cast<std::size_t>(kMaxStockSamples) || s.y.size() != s.x.size() || s.z.size() != s.x.size())
    __builtin_trap();
  for (std::size_t i = 0; i < s.x.size(); ++i)
    if (!(s.x[i] <= 90000.0f) || !(s.y[i] <= 90000.0f)) __builtin_trap();
  if (folder.read("brut.usi") != bytes) __builtin_trap();
  return 0;
}
