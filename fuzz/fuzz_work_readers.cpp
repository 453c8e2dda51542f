// The small work-file readers on arbitrary bytes, the reader chosen by the
// first byte: level.tmp, opt02 (four or five items), percage.tmp,
// niv<L>.tmp, usict.tmp and list.tmp. Each must end as done or as a failure
// with its text, keep to its limits, and leave the file as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/work_files.h"
#include "programs/workfiles/readers.h"

namespace {

using namespace kvl::workfiles;

// The array handed to load_percage has this size, and the text "nb > 16" passed with it repeats
// the number, so the two change together.
constexpr std::size_t kGroups = 16;

bool names_file(const Outcome& o, const std::string& file) { return o.failure.rfind(file + ": ", 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and reused after that. Every name in kFiles has to be listed here
  // too, because the folder removes only listed files when it goes.
  static const kvl::fuzz::TmpFolder folder(
      "work-readers", {"level.tmp", "opt02", "percage.tmp", "niv7.tmp", "usict.tmp", "list.tmp"});
  // Indexed by the same number as the switch, so opt02 stands twice: a first byte of 9 gives 9 % 7
  // = 2, opt02 read with five items.
  static const char* const kFiles[] = {"level.tmp", "opt02", "opt02", "percage.tmp", "niv7.tmp", "usict.tmp", "list.tmp"};
  // Without a first byte there is no reader to choose, and size - 1 below would wrap.
  if (size == 0) return 0;
  const int which = data[0] % 7;
  const std::string file = kFiles[which];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!folder.write(file, bytes)) return 0;

  Outcome o;
  switch (which) {
    case 0: {
      LevelTable t;
      // A mark no successful load may leave: a failed load must not have touched the count.
      t.count = -1;
      o = load_levels(t);
      if (o.is_done() && (t.count < 0 || t.count > kMaxLevel)) __builtin_trap();
      if (!o.is_done() && t.count != -1) __builtin_trap();
      if (!o.is_done() && !names_file(o, file)) __builtin_trap();
      break;
    }
    case 1:
    case 2: {
      Opt02 v;
      o = load_opt02(v, which == 1 ? 4 : 5);
      if (!o.is_done() && !names_file(o, file)) __builtin_trap();
      break;
    }
    case 3: {
      std::array<Point2, kGroups> groups{};
      o = load_percage(groups, "nb > 16");
      if (!o.is_done() && o.failure != "nb > 16" && !names_file(o, file)) __builtin_trap();
      break;
    }
    case 4: {
      std::vector<Point2> points;
      o = load_level_limits(7, points);
      std::size_t count = 0;
      // Breaks do not count towards the limit, and two in a row trap; point, break, point passes
      // with a count of 2.
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (!is_break(points[i].x)) ++count;
        else if (i > 0 && is_break(points[i - 1].x)) __builtin_trap();
      }
      if (count > static_cast<std::size_t>(kMaxLimitPoints)) __builtin_trap();
      if (!o.is_done() && !names_file(o, file)) __builtin_trap();
      break;
    }
    case 5: {
      std::vector<Point3> points;
      o = load_contact_points(points);
      if (points.size() > static_cast<std::size_t>(kMaxContactPoints)) __builtin_trap();
      if (!o.is_done() && !names_file(o, file)) __builtin_trap();
      break;
    }
    default: {
      std::vector<PlungeUse> uses;
      o = load_plunge_uses(uses);
      if (!o.is_done() && !names_file(o, file)) __builtin_trap();
      break;
    }
  }
  // The file was written just above, so a reader that reports it absent is wrong.
  if (o.kind == Outcome::absent) __builtin_trap();
  if (o.kind == Outcome::failed && o.failure.empty()) __builtin_trap();
  if (folder.read(file) != bytes) __builtin_trap();
  return 0;
}
