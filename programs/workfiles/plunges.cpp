/*
 * Sums up the recorded uses per plunge point in plunge_table and lets jrnper write the resulting
 * lines to the journal.
 */
#include "programs/workfiles/plunges.h"

#include <cmath>

#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/workfiles/journal.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

namespace {

constexpr int kLineWidth = 48;
const platform::Format kTableLine("(4f12.2)");

}  // namespace

std::vector<std::string> plunge_table(const std::vector<PlungeUse>& uses, float f) {
  struct Row {
    float x, y, zmax, zmin;
    int uses;
  };
  std::vector<Row> rows;
  for (const auto& u : uses) {
    Row* row = nullptr;
    // Points match only on exactly equal coordinates, so 10.0 and 10.001 get a row each although
    // both print as 10.00 with f = 1.
    for (Row& r : rows)
      if (r.x == u.x && r.y == u.y) row = &r;
    if (row == nullptr) {
      // The 501st distinct point drops the rows gathered so far and returns the one message line.
      if (static_cast<int>(rows.size()) == kTablePoints) return {kTableFull};
      // The count starts at 0 because the increment below also counts this first use.
      rows.push_back({u.x, u.y, u.z, u.z, 0});
      row = &rows.back();
    }
    row->zmax = std::fmax(row->zmax, u.z);
    row->zmin = std::fmin(row->zmin, u.z);
    if (++row->uses > kTableUses) return {kTableFull};
  }
  std::vector<std::string> out;
  char text[kLineWidth];
  for (const Row& r : rows) {
    (void)platform::write_internal(platform::FText(text, kLineWidth), kTableLine, r.x * f, r.y * f, r.zmax * f,
                                   r.zmin * f);
    out.emplace_back(text, kLineWidth);
  }
  return out;
}

void jrnper(const int& unit, const int& tool, const float& f) {
  (void)tool;
  std::vector<PlungeUse> uses;
  (void)read_plunge_uses(uses);
  for (const std::string& l : plunge_table(uses, f)) journal_line(unit, l);
}

}  // namespace kvl::workfiles
