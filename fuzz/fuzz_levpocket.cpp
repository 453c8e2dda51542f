// levpocket's readers on arbitrary bytes, the reader chosen by the first
// byte: a contour file through the reading and classification of the
// run's step 4 (with the end-index check), percage.tmp through the drilled
// points' reader, optimiz.tmp through the counting pass, usict.tmp through
// the stock-contact reader, the tool's result file through the pass
// reordering, and list.tmp through the plunge-point table. Each ends done
// or as a failure with its text, keeps to its tables, leaves its file as
// it was (the result file: or rewritten whole) and no scratch file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "programs/levpocket/reorder.h"
#include "programs/levpocket/run_contours.h"
#include "programs/levpocket/run_startup.h"
#include "programs/workfiles/plunges.h"
#include "programs/workfiles/readers.h"

namespace {

using namespace kvl::levpocket;
using kvl::workfiles::Outcome;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool names_file(const Outcome& o, const std::string& file) { return o.failure.rfind(file + ": ", 0) == 0; }

void contour_file(std::uint8_t pick) {
  static Store& store = *new Store;
  static ResidualZones& zones = *new ResidualZones;
  static int mark[kMaxContours + 1];
  ClassifyRules rules;
  rules.reverse = (pick & 1) != 0;
  rules.Fh = rules.F = static_cast<float>((pick >> 1) & 7);
  rules.step = (pick & 0x10) != 0 ? 7.2f : 0.0f;
  const Outcome o = load_contour_file("$TMP/pm1.1", rules, store, zones, mark, false);
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed) {
    if (o.failure != "nb > 30000 stop lvp" && o.failure != "pm1.1: more than 1000 contours" &&
        !(names_file(o, "pm1.1") && ends_with(o.failure, " cannot be read")))
      __builtin_trap();
    return;
  }
  if (store.npts < 0 || store.npts > kMaxStorePoints || store.ncont < 0 || store.ncont > kMaxStoreContours) __builtin_trap();
  if (zones.n < 0 || zones.n > kMaxZones) __builtin_trap();
  int previous = 0;
  for (int c = 1; c <= store.ncont; ++c) {
    if (store.last(c) <= previous) __builtin_trap();
    previous = store.last(c);
  }
  if (store.ncont > 0 && previous != store.npts) __builtin_trap();
  (void)ctlidx_failure(store.ncont, store.end.data());
}

void drilled_points() {
  static std::array<kvl::workfiles::Point2, kDrilledZones> drilled;
  int count = 0;
  const Outcome o = load_drilled_points(drilled, [&](float, float) { ++count; });
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed && o.failure != "nb > 2000" && !names_file(o, "percage.tmp")) __builtin_trap();
}

void pass_order() {
  kvl::workfiles::LevelTable levels;
  levels.count = 3;
  levels.z = {-1.0f, -2.0f, -3.0f};
  int total = -1;
  const Outcome o = count_pass_records(levels, total);
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed && !names_file(o, "optimiz.tmp")) __builtin_trap();
  if (total < 0) __builtin_trap();
}

void contact_points() {
  std::vector<kvl::workfiles::Point3> points;
  const Outcome o = kvl::workfiles::load_contact_points(points);
  if (o.kind == Outcome::failed && !names_file(o, "usict.tmp")) __builtin_trap();
  if (points.size() > 20000) __builtin_trap();
}

void result_file(std::uint8_t pick, const std::string& bytes, const kvl::fuzz::TmpFolder& folder) {
  // Zone starts every few records, as many as the pick asks.
  std::vector<long long> starts;
  for (int i = 0; i < (pick & 15); ++i) starts.push_back(static_cast<long long>(i) * ((pick >> 4) + 1));
  const ReorderResult r = reorder_passes(folder.path("outil3.res"), 25.0f, starts);
  const std::string after = folder.read("outil3.res");
  if (!r.done && after != bytes) __builtin_trap();
  if (r.done && (r.n2 >= r.n1 || after.empty())) __builtin_trap();
  if (folder.entries() > 6) __builtin_trap();  // a scratch file left
}

void plunge_list() {
  std::vector<kvl::workfiles::PlungeUse> uses;
  const Outcome o = kvl::workfiles::load_plunge_uses(uses);
  if (o.kind == Outcome::failed && !names_file(o, "list.tmp")) __builtin_trap();
  const std::vector<std::string> lines = kvl::workfiles::plunge_table(uses, 1.0f);
  if (lines.size() > static_cast<std::size_t>(kvl::workfiles::kTablePoints)) __builtin_trap();
  for (const std::string& l : lines)
    if (l.size() != 48 && l != kvl::workfiles::kTableFull) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::NullConsole quiet;
  static const char* const kFiles[] = {"pm1.1", "percage.tmp", "optimiz.tmp", "usict.tmp", "outil3.res", "list.tmp"};
  if (size < 2) return 0;
  const int which = data[0] % 6;
  const std::uint8_t pick = data[1];
  const std::string file = kFiles[which];
  static const kvl::fuzz::TmpFolder folder(
      "levpocket", {"pm1.1", "percage.tmp", "optimiz.tmp", "usict.tmp", "outil3.res", "list.tmp"});
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  if (!folder.write(file, bytes)) return 0;
  switch (which) {
    case 0: contour_file(pick); break;
    case 1: drilled_points(); break;
    case 2: pass_order(); break;
    case 3: contact_points(); break;
    case 4: result_file(pick, bytes, folder); break;
    default: plunge_list(); break;
  }
  if (which != 4 && folder.read(file) != bytes) __builtin_trap();
  return 0;
}
