/*
 * Loads a result file whole into memory, cuts its records into groups at the noted starts, plans a
 * new group order and writes the file again if the links get shorter. Parsed coordinates serve the
 * planning, while unchanged records are written from their saved text. The line and group lists
 * stay in file order; only a list of indexes is reordered. The file is closed before the rewrite
 * opens it.
 */
#include "programs/levpocket/reorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/levpocket/run_state.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/rewrite.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {

// The text is held as an offset and a length, not as a view, because the string it lies in may
// move while it grows during reading.
struct Line {
  std::size_t at = 0, length = 0;  // its text in the file's text
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int code = 0;
};

struct Group {
  std::size_t begin = 0, end = 0;  // records [begin, end)
  std::size_t body = 0;            // first record after the leading rapids
  float fx = 0.0f, fy = 0.0f, lx = 0.0f, ly = 0.0f;
  // The box starts inside out, so a group with no real point after its leading rapids overlaps
  // nothing: it neither waits for another group nor holds one back.
  float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
};

// A fixed-width field: a number with blanks around it and nothing else.
bool field(std::string_view text, std::size_t at, std::size_t width, double& value) {
  if (text.size() < at + width) return false;
  std::string_view f = text.substr(at, width);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  if (f.empty()) return false;
  if (f.front() == '+') f.remove_prefix(1);
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
  // The number must fill the field: in 1x0.000 the conversion succeeds with 1 but stops at the x,
  // so the field is refused.
  return ec == std::errc() && end == f.data() + f.size() && std::isfinite(value);
}

bool parse(std::string_view text, Line& l) {
  double x = 0, y = 0, z = 0, c = 0;
  if (!field(text, 0, 10, x) || !field(text, 10, 10, y) || !field(text, 20, 10, z) || !field(text, 30, 6, c))
    return false;
  // The code must be whole, and the limit of a million keeps the cast to int below in range.
  if (c != std::floor(c) || std::fabs(c) > 1e6) return false;
  l.x = static_cast<float>(x), l.y = static_cast<float>(y), l.z = static_cast<float>(z);
  l.code = static_cast<int>(c);
  return true;
}

bool real(const Line& l) { return l.x < kUndefinedBelow && l.code != kBlock; }

float gap(const Group& a, const Group& b) { return std::hypot(b.fx - a.lx, b.fy - a.ly); }

// Edges count: boxes from x 0 to 10 and from x 10 to 20 with a common y overlap, so their groups
// keep their order.
bool overlap(const Group& a, const Group& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// A point line as ecores writes it: three decimals within the working
// range, two outside it (an undefined 99999 among them).
int write_point(int unit, float x, float y, float z, int code) {
  const bool three = z < 90000.0f && z > -10000.0f && y > -10000.0f && x > -10000.0f;
  return platform::write_formatted(unit, three ? "(3F10.3,I6)" : "(3F10.2,I6)", x, y, z, code);
}

void say(ReorderResult& r, const std::string& text) {
  (void)platform::write_formatted(platform::kConsoleUnit, "(a)", platform::ftext(text));
  if (!r.message.empty()) r.message += '\n';
  r.message += text;
}

}  // namespace

ReorderResult reorder_passes(std::string_view name, float T, const std::vector<long long>& starts) {
  ReorderResult result;
  const std::string file(workfiles::base_name(name));
  const std::string failed = file + ": not reordered";
  const int unit = platform::free_unit();
  platform::OpenOptions o;
  o.status = platform::FileStatus::old_file;
  if (platform::unit_open(unit, name, o) != platform::kOk) {
    say(result, failed);
    return result;
  }
  std::string header, all;  // the header, the text of every other line
  std::vector<Line> lines;
  std::string_view rec;
  bool ok = true, too_many = false;
  int st = platform::read_record(unit, rec);
  if (st != platform::kOk) ok = false;
  if (ok) header = std::string(rec);
  while (ok && (st = platform::read_record(unit, rec)) == platform::kOk) {
    if (static_cast<long long>(lines.size()) >= kReorderRecords) {
      too_many = true;
      break;
    }
    Line l;
    if (!parse(rec, l)) {
      ok = false;
      break;
    }
    l.at = all.size(), l.length = rec.size();
    all.append(rec);
    lines.push_back(l);
  }
  if (ok && !too_many && st != platform::kEndOfFile) ok = false;
  (void)platform::unit_close(unit);
  if (too_many || starts.size() > static_cast<std::size_t>(kReorderGroups)) {
    say(result, "nb > 100000, no optimization !");
    return result;
  }
  if (!ok) {
    say(result, failed);
    return result;
  }
  // The tail: the final retract and the block marker.
  std::size_t tail = lines.size();
  // Taken off from the back, the marker first and then at most one rapid. When there is a retract,
  // lines[tail] is that record, and the rewrite relies on this.
  if (tail >= 1 && lines[tail - 1].code == kBlock) --tail;
  const bool retract = tail >= 1 && lines[tail - 1].code == kRapid;
  if (retract) --tail;

  std::vector<Group> groups;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A start counts records without the header, so it is directly an index into lines. Clamping
    // to tail keeps the retract and the marker out of the groups.
    const auto b = static_cast<std::size_t>(std::clamp<long long>(starts[i], 0, static_cast<long long>(tail)));
    if (!groups.empty() && b < groups.back().begin) continue;
    if (!groups.empty()) groups.back().end = b;
    Group g;
    g.begin = b;
    groups.push_back(g);
  }
  if (!groups.empty()) groups.back().end = tail;
  // A start given twice leaves an empty group, and so does one clamped to the tail. Once these are
  // gone each group has at least one record, which the read of lines[f] below needs.
  std::erase_if(groups, [](const Group& g) { return g.end <= g.begin; });
  for (Group& g : groups) {
    std::size_t i = g.begin;
    std::size_t last_rapid = g.end;
    while (i < g.end && (lines[i].code == kRapid || lines[i].code == kBlock)) {
      if (lines[i].code == kRapid && real(lines[i])) last_rapid = i;
      ++i;
    }
    g.body = i;
    const std::size_t f = last_rapid < g.end ? last_rapid : g.begin;
    g.fx = lines[f].x, g.fy = lines[f].y;
    g.lx = g.fx, g.ly = g.fy;
    for (std::size_t k = g.begin; k < g.end; ++k)
      if (real(lines[k])) g.lx = lines[k].x, g.ly = lines[k].y;
    // The leading rapids are left out of the box: they may start above the previous group's end
    // and would make neighbours overlap.
    for (std::size_t k = g.body; k < g.end; ++k)
      if (real(lines[k])) {
        g.xmin = std::min(g.xmin, lines[k].x), g.xmax = std::max(g.xmax, lines[k].x);
        g.ymin = std::min(g.ymin, lines[k].y), g.ymax = std::max(g.ymax, lines[k].y);
      }
  }
  const std::size_t n = groups.size();
  // blockers[j]: the earlier groups whose box overlaps that of j and that
  // are not placed yet; later[i]: the groups that i holds back.
  std::vector<int> blockers(n, 0);
  std::vector<std::vector<std::size_t>> later(n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < j; ++i)
      if (overlap(groups[i], groups[j])) ++blockers[j], later[i].push_back(j);
  std::vector<std::size_t> order;
  std::vector<bool> placed(n, false);
  // Placing a group releases those it held back; a group can be chosen once its count is down to
  // zero.
  const auto place = [&](std::size_t g) {
    placed[g] = true;
    order.push_back(g);
    for (std::size_t j : later[g]) --blockers[j];
  };
  if (n > 0) place(0);
  while (order.size() < n) {
    const Group& cur = groups[order.back()];
    std::size_t best = n;
    float bd = 0.0f;
    // The earliest group not placed is never held back, so one is found.
    for (std::size_t j = 0; j < n; ++j) {
      if (placed[j] || blockers[j] != 0) continue;
      const float d = gap(cur, groups[j]);
      if (best == n || d < bd) best = j, bd = d;
    }
    place(best);
  }
  double n1 = 0.0, n2 = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    n1 += gap(groups[i - 1], groups[i]);
    n2 += gap(groups[order[i - 1]], groups[order[i]]);
  }
  // The sums are cut to whole numbers before they are compared: 107.9 and 107.2 both become 107,
  // and the file is then not rewritten.
  result.n1 = static_cast<long long>(n1);
  result.n2 = static_cast<long long>(n2);
  result.percent = result.n1 == 0 ? 0 : 100 * (result.n1 - result.n2) / result.n1;
  char text[96];
  std::snprintf(text, sizeof text, " %lld , %lld , %lld", result.n1, result.n2, result.percent);
  say(result, text);
  // The greedy order can come out longer: totals of 50 and 60 give -20 percent and end here.
  if (!(result.n2 < result.n1)) return result;

  workfiles::Rewrite w;
  if (!w.begin(name, platform::RecordForm::formatted)) {
    say(result, workfiles::cannot_be_rewritten(file));
    return result;
  }
  const auto line_text = [&](const Line& l) { return std::string_view(all).substr(l.at, l.length); };
  bool good = w.wrote(platform::write_record(w.unit(), header));
  const auto copy = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && good; ++k) good = w.wrote(platform::write_record(w.unit(), line_text(lines[k])));
  };
  copy(0, n > 0 ? groups[0].begin : tail);
  for (std::size_t i = 0; i < n && good; ++i) {
    const Group& g = groups[order[i]];
    // Compares neighbours, not positions: with the order 0, 2, 3, 1 group 3 still follows group 2
    // and is copied whole with its own links, while 2 and 1 get new ones.
    const bool moved = i > 0 && order[i - 1] + 1 != order[i];
    if (!moved) {
      copy(g.begin, g.end);
      continue;
    }
    const Group& prev = groups[order[i - 1]];
    const auto put = [&](float x, float y, float z, int code) {
      good = good && w.wrote(write_point(w.unit(), x, y, z, code));
    };
    put(prev.lx, prev.ly, T, kRapid);
    put(g.fx, g.fy, T, kRapid);
    // g.body matches no index of the loops below, so without a real leading rapid only the block
    // markers are copied.
    std::size_t last_rapid = g.body;
    for (std::size_t k = g.begin; k < g.body; ++k)
      if (lines[k].code == kRapid && real(lines[k])) last_rapid = k;
    for (std::size_t k = g.begin; k < g.body && good; ++k)
      if (lines[k].code == kBlock || k == last_rapid) good = w.wrote(platform::write_record(w.unit(), line_text(lines[k])));
    copy(g.body, g.end);
  }
  // The final retract goes up above the new last point: copied as it was,
  // it would be a rapid from the level over to the old last point.
  std::size_t rest = tail;
  // When the last group of the file is still last, its retract already fits and goes through the
  // copy below; otherwise a new one is written and rest moves past the old one.
  if (retract && n > 0 && order.back() != n - 1 && good) {
    const Group& g = groups[order.back()];
    good = w.wrote(write_point(w.unit(), g.lx, g.ly, lines[tail].z, kRapid));
    ++rest;
  }
  copy(rest, lines.size());
  if (!good || !w.commit()) {
    w.discard();
    say(result, workfiles::cannot_be_rewritten(file));
    return result;
  }
  result.done = true;
  return result;
}

}  // namespace kvl::levpocket
