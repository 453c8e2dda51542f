/*
 * Decides which pass files the stock has made needless, then edits the operation's files in $TMP
 * to match. usbrut() loads the tool values and frame, has plan_stock_pass() gather the inputs into
 * a StockPlan, and hands that plan to apply_stock_plan(), which changes the files. In the plan,
 * pass files share one index across file_level, file_zone and areas, while renumber, limits and
 * has_limits are indexed by level from 1. Outcome keeps absent apart from failed, so a missing
 * pass file can be skipped while an unreadable one ends the work.
 */
#include "programs/flatlevel/usbrut.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

#include "machining/toolfiles/outildat.h"
#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/flatlevel/toolfiles.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/rewrite.h"
#include "support/fb/fbname.h"

namespace kvl::flatlevel {

namespace {

using workfiles::Next;
using workfiles::Outcome;

constexpr int kTextLength = 80;
constexpr float kClearedY = 90000.0f;  // the break of a cleared pass file: (99999, 90000, 99998)
constexpr float kClearedThird = 99998.0f;
constexpr const char* kLevelListFile = "$TMP/level.tmp";

std::string pass_name(int level, int zone) {
  char name[workfiles::kNameLength];
  (void)workfiles::nompm(level, zone, platform::FText(name));
  return std::string(platform::FText(name).trimmed());
}

std::string limit_name(int level) {
  char name[workfiles::kNameLength];
  (void)workfiles::nomniv(level, platform::FText(name));
  return std::string(platform::FText(name).trimmed());
}

// The expanded system name.
std::string expanded(const std::string& name) {
  char out[machining::kNameWork];
  const int st = machining::expand_file_name(platform::ftext(name), platform::FText(out));
  // A name whose file does not open still expands, which callers need for files that may be
  // missing. Other errors give an empty string, the mark for no usable path.
  if (st != platform::kOk && st != platform::kCannotOpen) return {};
  return std::string(platform::FText(out).trimmed());
}

// A file that does not open but exists cannot be read.
Outcome unopened(const std::string& name) {
  const std::string path = expanded(name);
  // Reporting such a file as missing would leave it out of its level's count, and a level whose
  // other files are all cleared would then pass for surplus.
  if (!path.empty() && platform::file_exists(path))
    return Outcome::fail(workfiles::cannot_be_read(workfiles::base_name(name), 1));
  return Outcome::missing();
}

std::string folded(std::string_view name) {
  std::string out(name);
  // tolower() is undefined for negative values other than EOF, so a char above 127 must go through
  // unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names in $TMP, case folded as the file search folds them; nothing when
// the folder cannot be listed. A lookup of a name that is not there lists
// the folder itself, and the pass files that may exist are 100 a level, so
// the stock pass lists it once and looks up only the names it holds.
std::optional<std::unordered_set<std::string>> tmp_names() {
  // Only the folder part of this path is used; level.tmp merely serves as a name that sits in
  // $TMP.
  const std::string list = expanded(kLevelListFile);
  const std::size_t slash = list.find_last_of("/\\");
  if (slash == std::string::npos) return std::nullopt;
  const auto names = platform::list_directory(list.substr(0, slash));
  if (!names) return std::nullopt;
  std::unordered_set<std::string> out;
  for (const std::string& n : *names) out.insert(folded(n));
  return out;
}

// The points of a pass file (absent when it does not exist).
Outcome read_pass_file(const std::string& name, std::vector<float>& x, std::vector<float>& y) {
  x.clear();
  y.clear();
  workfiles::RecordReader reader;
  if (!reader.open(name)) return unopened(name);
  float px = 0.0f, py = 0.0f;
  int third = 0;
  // The third word is read but not kept. The loop also ends on a bad record, with the points
  // before it left in x and y, so callers must check the outcome before using them.
  while (reader.next_finite(px, py, third) == Next::record) {
    x.push_back(px);
    y.push_back(py);
  }
  const Outcome o = reader.outcome();
  (void)reader.close();
  return o;
}

Outcome read_limits(const std::string& name, std::vector<LimitRecord>& records) {
  records.clear();
  workfiles::RecordReader reader;
  if (!reader.open(name)) return unopened(name);
  LimitRecord r;
  while (reader.next_finite(r.x, r.y, r.z, r.k) == Next::record) records.push_back(r);
  const Outcome o = reader.outcome();
  (void)reader.close();
  return o;
}

Outcome read_order(const workfiles::LevelTable& levels, std::vector<workfiles::PassRecord>& order, bool& has) {
  order.clear();
  has = false;
  workfiles::RecordReader reader;
  // Unlike in read_limits(), a pass order that does not open counts as success; has stays false
  // and write_order() is then not called.
  if (!reader.open(workfiles::kPassOrderFile)) return Outcome::ok();
  workfiles::PassRecord r;
  while (workfiles::next_pass_record(reader, r, levels) == Next::record) order.push_back(r);
  const Outcome o = reader.outcome();
  (void)reader.close();
  has = o.is_done();
  return o;
}

// ---- carrying the plan out ----

Outcome write_break(const std::string& name) {
  workfiles::Rewrite rw;
  if (!rw.begin(name, platform::RecordForm::unformatted)) return rw.failure();
  rw.wrote(workfiles::write_contour_record(rw.unit(), kBreak, kClearedY, kClearedThird));
  if (!rw.commit()) return rw.failure();
  return Outcome::ok();
}

Outcome delete_file(const std::string& name) {
  const std::string path = expanded(name);
  // A file that is not there counts as deleted, so a surplus level's level file can be named here
  // without checking for it first.
  if (path.empty() || !platform::file_exists(path)) return Outcome::ok();
  int status = 0;
  support::kfbdel(platform::ftext(name), status);
  if (status != 0) return Outcome::fail(std::string(workfiles::base_name(name)) + ": cannot be deleted");
  return Outcome::ok();
}

// Renames a file of $TMP to another name of $TMP. The new name is put
// beside the old one rather than looked up: the lookup of a name that is
// not there yet lists the whole folder.
Outcome rename_file(const std::string& from, const std::string& to) {
  const std::string a = expanded(from);
  const std::size_t slash = a.find_last_of("/\\");
  // With a = /w/pm3.7 and to = $TMP/pm2.7, b becomes /w/pm2.7.
  const std::string b = slash == std::string::npos ? expanded(to) : a.substr(0, slash + 1) + std::string(workfiles::base_name(to));
  if (a.empty() || b.empty() || !platform::rename_file(a, b))
    return Outcome::fail(std::string(workfiles::base_name(from)) + ": cannot be renamed");
  return Outcome::ok();
}

Outcome write_limits(const std::string& name, const std::vector<LimitRecord>& records, int level) {
  workfiles::Rewrite rw;
  if (!rw.begin(name, platform::RecordForm::unformatted)) return rw.failure();
  for (const LimitRecord& r : records) {
    // In a break the fourth word is no level number and must survive; in a point of level 4 moving
    // to 3 it becomes 3.
    const int k = workfiles::is_break(r.x) ? r.k : level;
    if (!rw.wrote(workfiles::write_limit_record(rw.unit(), r.x, r.y, r.z, k))) break;
  }
  if (!rw.commit()) return rw.failure();
  return Outcome::ok();
}

Outcome write_level_list(const StockPlan& plan) {
  workfiles::Rewrite rw;
  if (!rw.begin(kLevelListFile, platform::RecordForm::formatted)) return rw.failure();
  for (int l = 1; l <= plan.levels.count; ++l) {
    // With level 2 of 4 surplus, renumber is 0, 1, 0, 2, 3 from slot 0 on, and the lines written
    // are 1 with Z(1), 2 with Z(3) and 3 with Z(4).
    const int n = plan.renumber[static_cast<std::size_t>(l)];
    if (n != 0 && !rw.wrote(workfiles::write_level_line(rw.unit(), n, plan.levels.at(l)))) break;
  }
  if (!rw.commit()) return rw.failure();
  return Outcome::ok();
}

Outcome write_order(const StockPlan& plan) {
  workfiles::Rewrite rw;
  if (!rw.begin(workfiles::kPassOrderFile, platform::RecordForm::unformatted)) return rw.failure();
  // r is a copy, so the plan keeps the old numbers. Group ends skip the look-up; a pass of a
  // surplus level gets 0 and is dropped.
  for (workfiles::PassRecord r : plan.order) {
    if (!r.is_group_end()) {
      r.level = plan.renumber[static_cast<std::size_t>(r.level)];
      if (r.level == 0) continue;
    }
    if (!rw.wrote(workfiles::write_pass_record(rw.unit(), r))) break;
  }
  if (!rw.commit()) return rw.failure();
  return Outcome::ok();
}

}  // namespace

// Resets the plan, then fills it in steps that rest on each other: levels, areas, stock,
// numbering. After a return that is not done the plan may be half filled and must not be applied.
Outcome plan_stock_pass(const StockValues& values, StockPlan& plan, const std::string& sections) {
  plan = StockPlan{};
  if (const Outcome o = workfiles::load_levels(plan.levels); !o.is_done()) return o;
  const int count = plan.levels.count;

  // The areas of every pass file.
  std::vector<float> x, y;
  const auto present = tmp_names();
  for (int l = 1; l <= count; ++l) {
    // The tolerance is already part of top: Z 50 with offset 5 and tolerance 0.02 gives 45.02.
    const float top = plan.levels.at(l) - values.offset + values.tolerance;
    for (int z = 0; z <= workfiles::kMaxZone; ++z) {
      // Without a listing each level and zone is tried by opening its file, which is slower but
      // leads to the same areas.
      if (present && present->count(folded(pass_name(l, z))) == 0) continue;
      const Outcome o = read_pass_file(workfiles::tmp_path(pass_name(l, z)), x, y);
      if (o.kind == Outcome::absent) continue;
      if (!o.is_done()) return o;
      StockArea area;
      area_loops(x, y, area);
      area.top = top;
      // These three vectors must grow together, since one index names the same pass file in all of
      // them.
      plan.file_level.push_back(l);
      plan.file_zone.push_back(z);
      plan.areas.push_back(std::move(area));
    }
  }

  // Only a failure ends the plan here; an absent section file is let through.
  if (const Outcome o = stock_into_areas(sections, plan.areas); o.kind == Outcome::failed) return o;

  // Surplus levels: pass files, all cleared.
  std::vector<int> files(static_cast<std::size_t>(count) + 1, 0), cleared(files.size(), 0);
  for (std::size_t f = 0; f < plan.areas.size(); ++f) {
    const auto l = static_cast<std::size_t>(plan.file_level[f]);
    ++files[l];
    if (plan.cleared(f)) ++cleared[l];
  }
  plan.renumber.assign(files.size(), 0);
  int next = 0;
  for (int l = 1; l <= count; ++l) {
    const auto i = static_cast<std::size_t>(l);
    if (files[i] > 0 && cleared[i] == files[i]) {
      ++plan.surplus;
      continue;
    }
    plan.renumber[i] = ++next;
  }
  // Sized before the early return, so that both can be indexed by level whether or not a level
  // goes.
  plan.limits.assign(files.size(), {});
  plan.has_limits.assign(files.size(), 0);
  if (plan.surplus == 0) return Outcome::ok();

  // What moves with the renumbered levels.
  for (int l = 1; l <= count; ++l) {
    const auto i = static_cast<std::size_t>(l);
    // Surplus levels lose their level file and unmoved levels keep theirs untouched, so neither
    // needs reading.
    if (plan.renumber[i] == 0 || plan.renumber[i] == l) continue;
    const Outcome o = read_limits(workfiles::tmp_path(limit_name(l)), plan.limits[i]);
    if (o.kind == Outcome::failed) return o;
    plan.has_limits[i] = o.is_done() ? 1 : 0;
  }
  return read_order(plan.levels, plan.order, plan.has_order);
}

Outcome apply_stock_plan(const StockPlan& plan) {
  // Gives 0 for a surplus level. As levels count from 1, the test below then fails, and files
  // about to be deleted are not rewritten first.
  auto new_number = [&](std::size_t f) { return plan.renumber[static_cast<std::size_t>(plan.file_level[f])]; };
  // Cleared areas of levels that keep their number.
  for (std::size_t f = 0; f < plan.areas.size(); ++f)
    if (plan.cleared(f) && new_number(f) == plan.file_level[f])
      if (const Outcome o = write_break(workfiles::tmp_path(pass_name(plan.file_level[f], plan.file_zone[f])));
          !o.is_done())
        return o;
  // With no surplus level every number is unchanged, so nothing needs renaming and both lists stay
  // as they are.
  if (plan.surplus == 0) return Outcome::ok();

  // The surplus levels go.
  for (int l = 1; l <= plan.levels.count; ++l) {
    // These deletions must come before the moves: if level 2 goes, level 3 takes its names, and a
    // later deletion would remove the moved files.
    if (plan.renumber[static_cast<std::size_t>(l)] != 0) continue;
    for (std::size_t f = 0; f < plan.areas.size(); ++f)
      if (plan.file_level[f] == l)
        if (const Outcome o = delete_file(workfiles::tmp_path(pass_name(l, plan.file_zone[f]))); !o.is_done())
          return o;
    if (const Outcome o = delete_file(workfiles::tmp_path(limit_name(l))); !o.is_done()) return o;
  }

  // The levels after them move down, the lowest first.
  for (int l = 1; l <= plan.levels.count; ++l) {
    // The new number is never above the old one, and the level that held it was either deleted
    // above or moved in an earlier turn, so its names are free.
    const int n = plan.renumber[static_cast<std::size_t>(l)];
    if (n == 0 || n == l) continue;
    for (std::size_t f = 0; f < plan.areas.size(); ++f) {
      if (plan.file_level[f] != l) continue;
      const std::string from = workfiles::tmp_path(pass_name(l, plan.file_zone[f]));
      const std::string to = workfiles::tmp_path(pass_name(n, plan.file_zone[f]));
      Outcome o = plan.cleared(f) ? write_break(to) : rename_file(from, to);
      // The old file goes only once the new break is written; a rename leaves nothing to delete.
      if (o.is_done() && plan.cleared(f)) o = delete_file(from);
      if (!o.is_done()) return o;
    }
    if (!plan.has_limits[static_cast<std::size_t>(l)]) continue;
    // A plain rename would not do, because the point records carry the level number inside them.
    if (const Outcome o = write_limits(workfiles::tmp_path(limit_name(n)), plan.limits[static_cast<std::size_t>(l)], n);
        !o.is_done())
      return o;
    if (const Outcome o = delete_file(workfiles::tmp_path(limit_name(l))); !o.is_done()) return o;
  }

  if (const Outcome o = write_level_list(plan); !o.is_done()) return o;
  if (plan.has_order) return write_order(plan);
  return Outcome::ok();
}

void usbrut(int& status) {
  status = 0;
  int found = 0;
  machining::existf(platform::ftext(workfiles::kStockSectionsX), found);
  if (found != 1) return;
  float rdata[machining::kToolParameters] = {};
  // One block of kTextLength characters per tool parameter; lioutil() is given the same length.
  std::vector<char> texts(static_cast<std::size_t>(machining::kToolParameters) * kTextLength);
  machining::lioutil(rdata, texts.data(), kTextLength);
  if (rdata[0] == 0.0f) workfiles::stop_run("rdata(1)=0 !");
  // Must come before the plan, which brings the stock points into the machining frame through the
  // frame loaded here.
  load_tool_frame(platform::saturating_int(rdata[1]));
  StockValues values;
  // Parameters count from 1 and the array from 0, so r3 is rdata[2] and r10 is rdata[9]; 0.5 and
  // 4.5 give an offset of 5.
  values.offset = rdata[2] + rdata[9];
  values.tolerance = std::max(rdata[10], kMinStockStep);

  StockPlan plan;
  const Outcome o = plan_stock_pass(values, plan);
  // Absent can only mean the level list here, since missing pass files, sections and level files
  // are absorbed inside the plan.
  if (o.kind == Outcome::absent) {
    (void)platform::write_list(platform::kConsoleUnit, std::string_view("level.tmp not found"));
    status = 1;
    return;
  }
  (void)workfiles::settle(o);
  if (const Outcome a = apply_stock_plan(plan); !a.is_done()) {
    (void)platform::write_list(platform::kConsoleUnit, a.failure);
    status = 1;
  }
}

}  // namespace kvl::flatlevel
