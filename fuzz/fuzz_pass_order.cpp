// The pass order file through trioptim and triz205: arbitrary bytes as
// optimiz.tmp, beside a fixed set of small contour files. Each rewriter must
// leave the file as it was (always so when it fails) or have rewritten it as
// a valid pass order, and never leave a scratch file behind:
// - trioptim: whole 3-word records, no group ends, keys ascending, every
//   record in range;
// - triz205: records in range within its table, each zone once and only
//   zones whose contour file has points, every group closed by its group
//   end, and each record of a group one level step below the one before.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/work_files.h"
#include "programs/workfiles/passorder.h"

namespace {

using kvl::workfiles::LevelTable;
using kvl::workfiles::Outcome;

constexpr int kLevels = 5;  // levels 1 to 5 at Z = -1 to -5
constexpr float kStep = 1.0f;

std::string word(std::uint32_t w) {
  std::string s;
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((w >> (8 * k)) & 0xFF));
  return s;
}
std::string fword(float v) {
  std::uint32_t b;
  static_assert(sizeof b == sizeof v);
  __builtin_memcpy(&b, &v, 4);
  return word(b);
}

// A contour file of (x, y, w) records, framed.
std::string contour_file(const std::vector<std::vector<float>>& records, bool cut = false) {
  std::string out(1, '\x4B');
  for (const auto& r : records) {
    std::string data;
    for (float v : r) data += fword(v);
    out += static_cast<char>(data.size()) + data + static_cast<char>(data.size());
  }
  if (cut) return out.substr(0, out.size() - 5);
  return out + '\x82';
}

std::vector<std::vector<float>> rectangle(float x0, float x1, float y0, float y1) {
  return {{99999.0f, 1.0f, 1.0f}, {x0, y0, 1.0f}, {x1, y0, 1.0f}, {x1, y1, 1.0f},
          {x0, y1, 1.0f},         {x0, y0, 1.0f}, {99999.0f, 0.0f, 0.0f}};
}

struct ContourFiles {
  const char* name;
  std::string bytes;
  bool has_points;
};

const std::vector<ContourFiles>& contour_files() {
  static const std::vector<ContourFiles> files = {
      {"pm1.0", contour_file(rectangle(0, 10, 0, 10)), true},
      {"pm1.1", contour_file(rectangle(20, 30, 0, 10)), true},
      {"pm1.2", contour_file(rectangle(40, 50, 0, 10)), true},
      {"pm2.1", contour_file(rectangle(0, 10, 0, 10.004f)), true},
      {"pm2.2", contour_file(rectangle(18, 30, 0, 10)), true},
      {"pm2.3", contour_file({{99999.0f, 2.0f, 3.0f}, {99999.0f, 0.0f, 0.0f}}), false},
      {"pm2.4", contour_file(rectangle(40, 50, 0, 10.008f)), true},
      {"pm3.1", contour_file(rectangle(0, 10, 0, 10)), true},
      {"pm3.2", contour_file(rectangle(20, 30, 0, 10), true), false},  // cut short: a failure
      {"pm4.0", contour_file(rectangle(100, 110, 100, 110)), true},
      {"pm4.1", contour_file(rectangle(0, 10, 0, 3.0e38f)), true},
  };
  return files;
}

// $TMP with the contour files, written once.
const kvl::fuzz::TmpFolder& tmp() {
  static const kvl::fuzz::TmpFolder folder("pass-order", {"optimiz.tmp", "pm1.0", "pm1.1", "pm1.2", "pm2.1", "pm2.2",
                                                          "pm2.3", "pm2.4", "pm3.1", "pm3.2", "pm4.0", "pm4.1"});
  static const bool written = [] {
    for (const ContourFiles& f : contour_files()) folder.write(f.name, f.bytes);
    return true;
  }();
  (void)written;
  return folder;
}

bool has_points(int level, int zone) {
  const std::string name = "pm" + std::to_string(level) + "." + std::to_string(zone);
  for (const ContourFiles& f : contour_files())
    if (name == f.name) return f.has_points;
  return false;
}

const LevelTable& levels() {
  static const LevelTable t = [] {
    LevelTable l;
    l.count = kLevels;
    for (int k = 1; k <= kLevels; ++k) l.z[static_cast<std::size_t>(k - 1)] = static_cast<float>(-k);
    return l;
  }();
  return t;
}

int as_int(std::uint32_t w) { return static_cast<int>(w); }

bool in_range(int level, int zone, int group) {
  return level >= 1 && level <= kLevels && zone >= 0 && zone <= 99 && group >= 0 && group <= 999;
}

void check_sorted(const std::string& before, const std::string& after) {
  if (after == before) return;
  const auto records = kvl::fuzz::framed_words(after);
  if (!records) __builtin_trap();
  int last_key = -1;
  for (const auto& r : *records) {
    if (r.size() != 3) __builtin_trap();
    const int l = as_int(r[0]), z = as_int(r[1]), k = as_int(r[2]);
    if (!in_range(l, z, k)) __builtin_trap();
    if (l * 100 + z < last_key) __builtin_trap();
    last_key = l * 100 + z;
  }
  if (records->size() > 10000) __builtin_trap();
}

void check_regrouped(const std::string& before, const std::string& after) {
  if (after == before) return;
  const auto records = kvl::fuzz::framed_words(after);
  if (!records) __builtin_trap();
  std::set<std::pair<int, int>> seen;
  bool in_group = false;
  int previous_level = 0;
  for (const auto& r : *records) {
    if (r.size() != 3) __builtin_trap();
    const int l = as_int(r[0]), z = as_int(r[1]), k = as_int(r[2]);
    if (l == 9999) {
      if (z != 9999 || k != 9999 || !in_group) __builtin_trap();
      in_group = false;
      continue;
    }
    if (!in_range(l, z, k) || z > 50 || !has_points(l, z)) __builtin_trap();
    if (!seen.insert({l, z}).second) __builtin_trap();
    if (in_group) {
      const float drop = levels().z[static_cast<std::size_t>(previous_level - 1)] -
                         levels().z[static_cast<std::size_t>(l - 1)];
      if (!(std::fabs(drop - kStep) <= 0.01f)) __builtin_trap();
    }
    in_group = true;
    previous_level = l;
  }
  if (in_group) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kvl::fuzz::TmpFolder& folder = tmp();
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!folder.write("optimiz.tmp", input)) return 0;
  const int entries = folder.entries();
  const Outcome sorted = kvl::workfiles::sort_pass_order(levels());
  const std::string after_sort = folder.read("optimiz.tmp");
  if (sorted.kind == Outcome::absent) __builtin_trap();
  if (sorted.kind == Outcome::failed && (after_sort != input || sorted.failure.empty())) __builtin_trap();
  check_sorted(input, after_sort);
  if (folder.entries() != entries) __builtin_trap();

  if (!folder.write("optimiz.tmp", input)) return 0;
  const Outcome regrouped = kvl::workfiles::regroup_pass_order("$TMP/optimiz.tmp", kStep, levels());
  const std::string after_regroup = folder.read("optimiz.tmp");
  if (regrouped.kind == Outcome::absent) __builtin_trap();
  if (regrouped.kind == Outcome::failed && (after_regroup != input || regrouped.failure.empty())) __builtin_trap();
  check_regrouped(input, after_regroup);
  if (folder.entries() != entries) __builtin_trap();
  for (const auto& f : contour_files())
    if (folder.read(f.name) != f.bytes) __builtin_trap();
  return 0;
}
