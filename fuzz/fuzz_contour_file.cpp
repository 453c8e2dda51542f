// levrough's reader of contour files with its classification, on arbitrary
// bytes as pm1.1 beside small fixed level limits and stock-contact points.
// The first byte picks the rules (mode 205, stock-contact kinds, the
// residual sizes). The read ends done, with a contour table that fits the
// points (ctlidx's check) and the limits, or as a failure with its text;
// the file is never changed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "programs/levrough/run_contours.h"

namespace {

using namespace kvl::levrough;

bool known_failure(const std::string& f) {
  return f == "nb > 50000" || f == "nbres > 500 !" || f == "pm1.1: more than 1000 contours" ||
         (f.rfind("pm1.1: record ", 0) == 0 && f.size() >= 30 && f.substr(f.size() - 15) == " cannot be read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::NullConsole quiet;
  static const kvl::fuzz::TmpFolder folder("contour-file", {"pm1.1"});
  static ContourSet& set = *new ContourSet;
  static ResidualPoints& residuals = *new ResidualPoints;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!folder.write("pm1.1", bytes)) return 0;

  ClassifyRules rules;
  rules.mode205 = (pick & 1) != 0;
  rules.closing_count = rules.mode205 ? 2 : 3;
  rules.stock_kinds = (pick & 2) != 0;
  rules.stock_tolerance = (pick & 4) != 0 ? 6.8f : 0.01f;
  rules.box_difference = static_cast<float>((pick >> 3) & 7);
  rules.small_difference = rules.box_difference * 2.0f;
  rules.limit_step = rules.mode205 ? 9999.0f : 2.5f;
  LevelLimits limits;
  limits.x = {99999.0f, 0.0f, 50.0f, 50.0f, 0.0f, 0.0f, 99999.0f, 10.0f, 20.0f, 20.0f, 10.0f};
  limits.y = {99999.0f, 0.0f, 0.0f, 50.0f, 50.0f, 0.0f, 99999.0f, 10.0f, 10.0f, 20.0f, 20.0f};
  static StockContacts& stock = *[] {
    auto* s = new StockContacts;
    s->assign({{0.0f, 0.0f, 0.0f}, {25.0f, 60.0f, 0.0f}, {99999.0f, 99999.0f, 0.0f}, {-1e30f, 1e30f, 0.0f}}, 0.01f);
    return s;
  }();
  residuals.n = pick >= 0xF0 ? kMaxResiduals - 2 : 0;
  Box box;
  int marks[kMaxContours];
  const ClassifyInput in{rules, limits, stock, (pick & 0x40) != 0 ? &box : nullptr};
  const kvl::workfiles::Outcome o = load_contour_file("$TMP/pm1.1", in, set, marks, residuals, false);
  if (o.kind == kvl::workfiles::Outcome::absent) __builtin_trap();
  if (o.kind == kvl::workfiles::Outcome::failed && !known_failure(o.failure)) __builtin_trap();
  if (set.npts < 0 || set.npts > kMaxContourPoints || set.ncont < 0 || set.ncont > kMaxContours) __builtin_trap();
  if (residuals.n < 0 || residuals.n > kMaxResiduals) __builtin_trap();
  if (o.is_done()) {
    if (!contour_table_ok(set.npts, set.ncont, set.end)) __builtin_trap();
    for (int c = 0; c < set.ncont; ++c) {
      if (set.closed[c] != 0 && set.closed[c] != 1) __builtin_trap();
      if (set.kind[c] != 0 && set.kind[c] != 1) __builtin_trap();
      if (marks[c] != 0 && marks[c] != kContourHole) __builtin_trap();
      if (marks[c] != 0 && set.closed[c] == 0) __builtin_trap();
    }
    for (int i = 0; i < set.npts; ++i)
      if (!(set.x[static_cast<std::size_t>(i)] < 99990.0f)) __builtin_trap();
  }
  if (folder.read("pm1.1") != bytes) __builtin_trap();
  return 0;
}
