#include "programs/levrough/run_end.h"

#include <cmath>
#include <string>
#include <vector>

#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levrough/run_state.h"
#include "programs/levrough/run_zone.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/readers.h"

namespace kvl::levrough {

namespace {

using platform::CFText;
using platform::FText;

constexpr const char* kJournal = "$TMP/journal.tmp";
constexpr const char* kJournalFailed = "journal.tmp: cannot be written";
constexpr std::string_view kEleven = "           ";
constexpr std::string_view kNine = "         ";
constexpr float kLevelGap = 0.05f;
constexpr const char* kTableFull = " Nombre de points ou nombre de niveaux trop grand !";

const platform::Format kValueLine("(a25,f9.2)");
const platform::Format kTableLine("(4f12.2)");

void check(int status) {
  if (status != platform::kOk) workfiles::stop_run(kJournalFailed);
}

std::string catalogue(int n) {
  char text[kTextLength];
  int length = 0;
  machining::txtg(n, FText(text), length);
  return std::string(CFText(text).trimmed());
}

void line(int unit, std::string_view text) { check(platform::write_formatted(unit, "(a)", platform::ftext(text))); }

void value_line(int unit, int n, float value) {
  char text[kTextLength];
  int length = 0;
  machining::txtg(n, FText(text), length);
  check(platform::write_formatted(unit, kValueLine, CFText(text), value));
}

void close_checked(int unit, std::string_view failure) {
  if (platform::unit_close(unit) != platform::kOk) workfiles::stop_run(failure);
}

bool tool_file_exists(int tool, std::string_view extension) {
  char name[machining::kNameWork];
  machining::nomoutil(tool, FText(name), platform::ftext(extension));
  int found = 0;
  machining::existf(CFText(name), found);
  return found == 1;
}

}  // namespace

void finish_toolpath() {
  RunState& s = run_state();
  if (!s.v.zone_mode) {
    write_end_moves(s.result_unit);
    char name[machining::kNameWork];
    machining::nomoutil(s.v.tool, FText(name), platform::ftext(".res"));
    const std::string file(workfiles::base_name(CFText(name).trimmed()));
    close_checked(s.result_unit, file + ": cannot be written");
    s.result_unit = -1;
  } else {
    close_zone_group();
  }
  delete_consumed();
}

void delete_consumed() {
  RunState& s = run_state();
  for (const std::string& file : s.consumed) {
    char expanded[machining::kNameWork];
    if (machining::expand_file_name(platform::ftext(file), FText(expanded)) == platform::kOk)
      (void)platform::remove_file(CFText(expanded).trimmed());
  }
  s.consumed.clear();
}

void jrnper(const int& unit) {
  const RunState& s = run_state();
  std::vector<workfiles::PlungeUse> uses;
  (void)workfiles::read_plunge_uses(uses);
  struct Row {
    float x, y, zmax, zmin;
    int uses;
  };
  std::vector<Row> rows;
  bool full = false;
  for (const auto& u : uses) {
    Row* row = nullptr;
    for (Row& r : rows)
      if (r.x == u.x && r.y == u.y) row = &r;
    if (row == nullptr) {
      if (static_cast<int>(rows.size()) == kJournalPoints) {
        full = true;
        break;
      }
      rows.push_back({u.x, u.y, u.z, u.z, 0});
      row = &rows.back();
    }
    row->zmax = std::fmax(row->zmax, u.z);
    row->zmin = std::fmin(row->zmin, u.z);
    if (++row->uses > kJournalUses) {
      full = true;
      break;
    }
  }
  if (full) {
    line(unit, kTableFull);
    return;
  }
  const float f = s.v.display;
  for (const Row& r : rows) check(platform::write_formatted(unit, kTableLine, r.x * f, r.y * f, r.zmax * f, r.zmin * f));
}

void write_journal() {
  RunState& s = run_state();
  const RunValues& v = s.v;
  const int unit = machining::iulibre();
  int error = 0;
  machining::opensq(unit, platform::ftext(kJournal), machining::kModeNew, error);
  if (error != 0) workfiles::stop_run(kJournalFailed);
  line(unit, catalogue(29));
  line(unit, kEleven);
  line(unit, catalogue(30));
  line(unit, catalogue(31));
  line(unit, kEleven);
  const workfiles::LevelTable& levels = s.levels;
  if (levels.count >= 1) {
    value_line(unit, 32, (levels.at(1) - kLevelGap) * v.display);
    value_line(unit, 33, levels.at(levels.count) * v.display);
  }
  value_line(unit, 34, v.clearance * v.display);
  if (!tool_file_exists(v.tool, ".niv") && levels.count >= 2)
    value_line(unit, 35, (std::fabs(levels.at(2) - levels.at(1)) - kLevelGap) * v.display);
  line(unit, kNine);
  line(unit, kNine);
  if (s.list_unit > 0) {
    close_checked(s.list_unit, "list.tmp: cannot be written");
    s.list_unit = -1;
    line(unit, kEleven);
    line(unit, catalogue(66));
    line(unit, kEleven);
    line(unit, catalogue(70));
    line(unit, catalogue(71));
    jrnper(unit);
  }
  close_checked(unit, kJournalFailed);
}

void end_run() {
  if (run_state().v.zone_mode) stop_zone_mode();
  machining::errfin();
}

}  // namespace kvl::levrough
