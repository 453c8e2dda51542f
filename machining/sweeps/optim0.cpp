#include "machining/sweeps/optim0.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "machining/geometry/geometry.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr std::string_view kChordFile = "intsec.tmp";
constexpr std::string_view kPassFile = "pm.tmp";
constexpr int kMaxIterations = 500000;  // one piece each: never reached with 4999 pieces
constexpr float kLineTolerance = 0.001f;
constexpr int kSeparatorProfile = 999;
constexpr int kOverflowCode = 20;

struct Linker {
  const LinkPieces& p;
  const LinkParams& s;
  std::vector<bool> done;

  int pieces() const { return static_cast<int>(p.first.size()); }
  // Position of a point across the lines, and along them.
  float across(int i) const { return s.family == 1 ? p.x[i] : p.y[i]; }
  float along(int i) const { return s.family == 1 ? p.y[i] : p.x[i]; }

  // The joining length of piece k and the index of its line start: the
  // segments from its first point up to the first point on the chord's line,
  // at the latest the chord's start (the point before its last).
  float joining_length(int k, int& line_start) const {
    const int first = p.first[k], last = p.last[k];
    line_start = std::max(first, last - 1);
    float len = 0;
    for (int i = first; i < last - 1; ++i) {
      float d;
      dist3(p.x[i], p.y[i], 0.0f, p.x[i + 1], p.y[i + 1], 0.0f, d);
      len += d;
      line_start = i + 1;
      if (across(i + 1) == across(last)) break;
    }
    return len;
  }

  // The unwritten piece of the next line whose first point is nearest to the
  // end E just written (ties to the higher number), or -1.
  int choose_next(int e) const {
    int best = -1;
    float best_d = 0;
    for (int k = 0; k < pieces(); ++k) {
      if (done[k]) continue;
      const float d = std::fabs(across(p.last[k]) - across(e));
      if (!(d >= kLineTolerance && d <= s.step + kLineTolerance)) continue;
      if (s.pass_mode == 1 && !(along(p.first[k]) <= along(e))) continue;
      const float dist = std::fabs(p.x[p.first[k]] - p.x[e]) + std::fabs(p.y[p.first[k]] - p.y[e]);
      if (best < 0 || dist <= best_d) best = k, best_d = dist;
    }
    return best;
  }

  // Whether an unwritten piece of the line one step before c's line overlaps
  // c along the line (end points included).
  bool blocked(int c) const {
    const float c0 = along(p.first[c]), c1 = along(p.last[c]);
    const float clo = std::min(c0, c1), chi = std::max(c0, c1);
    for (int h = 0; h < pieces(); ++h) {
      if (done[h] || h == c) continue;
      const float gap = s.family == 1 ? across(p.last[c]) - across(p.last[h])
                                      : across(p.last[h]) - across(p.last[c]);
      if (!(std::fabs(gap - s.step) <= kLineTolerance)) continue;
      const float h0 = along(p.first[h]), h1 = along(p.last[h]);
      const float hlo = std::min(h0, h1), hhi = std::max(h0, h1);
      auto in = [](float v, float lo, float hi) { return lo <= v && v <= hi; };
      if (in(c0, hlo, hhi) || in(c1, hlo, hhi) || in(h0, clo, chi) || in(h1, clo, chi)) return true;
    }
    return false;
  }
};

}  // namespace

PieceRead read_pieces(int unit, LinkPieces& p) {
  p = LinkPieces{};
  bool open = false;  // the current piece holds a point
  for (;;) {
    float x = 0, y = 0;
    int profile = 0;
    const int st = platform::read_unformatted(unit, x, y, profile);
    if (st == platform::kEndOfFile) break;
    if (st != platform::kOk) return {PieceRead::bad_record};
    if (x >= kAbsent) {
      open = false;
      continue;
    }
    const int points = static_cast<int>(p.x.size()) + 1;
    const int piece = static_cast<int>(p.first.size()) + (open ? 0 : 1);
    if (points > kLinkMaxPoints || piece > kLinkMaxPieces) return {PieceRead::overflow, points, piece};
    if (!open) p.first.push_back(points - 1), p.last.push_back(points - 1), open = true;
    p.x.push_back(x), p.y.push_back(y), p.profile.push_back(profile);
    p.last.back() = points - 1;
  }
  return {};
}

void link_pieces(const LinkPieces& p, const LinkParams& s, const WorkFile& out) {
  Linker link{p, s, std::vector<bool>(p.first.size(), false)};
  int next = 0;
  for (int iter = 0; iter < kMaxIterations; ++iter) {
    int k = next;
    if (k < 0) {
      const auto it = std::find(link.done.begin(), link.done.end(), false);
      if (it == link.done.end()) break;
      k = static_cast<int>(it - link.done.begin());
    }
    int line_start;
    const float len = link.joining_length(k, line_start);
    const int from = len > s.join_limit ? line_start : p.first[k];
    for (int i = from; i <= p.last[k]; ++i) write_work_record(out, p.x[i], p.y[i], s.z, p.profile[i]);
    write_work_record(out, kNoPoint, kNoPoint, kNoPoint, kSeparatorProfile);
    link.done[k] = true;

    next = -1;
    if (s.pass_mode < 3) {
      next = link.choose_next(p.last[k]);
      if (next >= 0 && link.blocked(next)) next = -1;
    }
  }
}

void optim0(const float& step, const float& z, const int& pass_mode, const int& family,
            const float& join_limit) {
  const LinkParams s{step, z, pass_mode, family == 1 ? 1 : 2, join_limit};
  WorkFile in = open_work_file(kChordFile);
  if (in.unit < 0) return;
  LinkPieces p;
  const PieceRead r = read_pieces(in.unit, p);
  if (r.kind == PieceRead::overflow) {
    (void)platform::write_list(platform::kConsoleUnit, "nb,nbb", r.points, r.piece);
    sweep_stop("depassement optim0 !", kOverflowCode);
  }
  if (r.kind == PieceRead::bad_record) sweep_stop(std::string(kChordFile) + ": read error");
  if (p.first.empty()) {
    delete_work_file(in);
    return;
  }
  WorkFile out = create_work_file(kPassFile);
  link_pieces(p, s, out);
  close_work_file(out);
  delete_work_file(in);
}

}  // namespace kvl::machining
