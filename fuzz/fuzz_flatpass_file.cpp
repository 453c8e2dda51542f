// The flat pass's first steps on arbitrary bytes as a pass file: the
// records read (at most 10000, breaks counted) and the inner loops that are
// no islands removed, over a small fixed height field (a face, a boss and a
// low pocket). The read ends done or as a failure with its known text; the
// loops keep the points read, never more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/null_console.h"
#include "fuzz/work_files.h"
#include "programs/flatlevel/flatpass/area.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/usplan.h"
#include "testing/flat_heights.h"

namespace {

bool known_failure(const std::string& f) {
  return f == "nb > 10000 !" ||
         (f.rfind("pm1.1: record ", 0) == 0 && f.size() > 15 && f.substr(f.size() - 15) == " cannot be read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::flatlevel;
  static const kvl::fuzz::NullConsole quiet;
  static const kvl::fuzz::TmpFolder folder("flatpass-file", {"pm1.1"});
  static kvl::testing::FlatHeights& field = *[] {
    auto* f = new kvl::testing::FlatHeights;
    f->rectangle(-50, -50, 50, 50, 5.0f);
    f->rectangle(0, 0, 5, 5, 9.0f);
    f->regions.push_back({{20, 30, 30, 20}, {20, 20, 30, 30}, -3.0f});
    return f;
  }();
  static HeightsScope scope(field);
  if (size == 0) return 0;
  const float o = 0.5f + static_cast<float>(data[0] & 15);
  if (!folder.write("pm1.1", data + 1, size - 1)) return 0;

  std::vector<Record3> records;
  const kvl::workfiles::Outcome read = load_pass_file("$TMP/pm1.1", records);
  if (read.kind == kvl::workfiles::Outcome::absent) __builtin_trap();
  if (read.kind == kvl::workfiles::Outcome::failed) {
    if (!known_failure(read.failure)) __builtin_trap();
    return 0;
  }
  if (records.size() > static_cast<std::size_t>(kMaxPassRecords)) __builtin_trap();
  PointList list;
  bool islands = false;
  area_loops(records, o, 5.275f, list, islands);
  int points = 0;
  for (const Record3& r : records)
    if (!(r[0] > 90000.0f)) ++points;
  if (list.points() > points) __builtin_trap();
  return 0;
}
