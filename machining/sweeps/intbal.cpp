#include "machining/sweeps/intbal.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "machining/geometry/geometry.h"
#include "machining/sweeps/optim0.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr std::string_view kProfileFile = "pk.tmp";
constexpr std::string_view kChordFile = "intsec.tmp";
constexpr float kMinAcross = 0.000001f;  // an edge spanning less across the line is skipped
constexpr float kOddShift = 0.01f;       // line move on an odd crossing count
constexpr int kMaxOddShifts = 10;
constexpr float kMarginInside = 0.2f;    // moved last line: inside the box before it grew

// One crossing of the line with a profile edge.
struct Crossing {
  float along;  // coordinate along the line
  int profile;  // profile number, from 1
  int edge;     // index of the edge's second point
  int found;    // order of finding, for ties
  bool used;
};

struct Line {
  float pos;       // position written
  float eff_step;  // distance to the line before
};

float across_of(const SweepProfiles& p, int family, int i) { return family == 1 ? p.x[i] : p.y[i]; }
float along_of(const SweepProfiles& p, int family, int i) { return family == 1 ? p.y[i] : p.x[i]; }
int first_of(const SweepProfiles& p, int k) { return k == 0 ? 0 : p.last[k - 1] + 1; }

// The crossings of the line at `pos` with every edge of the profiles whose
// box strictly contains it (lower end <= pos < upper end; no closing edge).
void find_crossings(const SweepProfiles& p, int family, float pos, std::vector<Crossing>& out) {
  out.clear();
  const int lo = family == 1 ? 0 : 1, hi = family == 1 ? 2 : 3;
  for (int k = 0; k < static_cast<int>(p.last.size()); ++k) {
    if (!(p.box[4 * k + lo] < pos && pos < p.box[4 * k + hi])) continue;
    for (int i = first_of(p, k); i < p.last[k]; ++i) {
      const float ca = across_of(p, family, i), cb = across_of(p, family, i + 1);
      if (!(std::fabs(ca - cb) >= kMinAcross)) continue;
      if (!(std::min(ca, cb) <= pos && pos < std::max(ca, cb))) continue;
      const float la = along_of(p, family, i), lb = along_of(p, family, i + 1);
      // Bounded by the point count: a line crosses each edge at most once.
      if (static_cast<int>(out.size()) >= kSweepMaxPoints) sweep_stop("depassement !");
      const float along = la + (pos - ca) * (lb - la) / (cb - ca);
      out.push_back({along, k + 1, i + 1, static_cast<int>(out.size()), false});
    }
  }
}

// Ascending along the line; of equal values the one found last comes
// first (the repeated selection of the smallest). Values that are not a
// number go last, so that the order stays strict.
void sort_crossings(std::vector<Crossing>& c) {
  std::sort(c.begin(), c.end(), [](const Crossing& a, const Crossing& b) {
    const bool na = std::isnan(a.along), nb = std::isnan(b.along);
    if (na != nb) return nb;
    if (!na && a.along != b.along) return a.along < b.along;
    return a.found > b.found;
  });
}

struct Box {
  float min_x, min_y, max_x, max_y;
};

// The margin-mode move of a line near the far edge of the grown box.
Line place_line(const Box& p, const SweepParams& s, float h) {
  Line line{h, s.step};
  if (!s.margin_mode) return line;
  float moved;
  if (s.family == 1) {
    if (!(h > p.max_x - s.margin / 2 + 1)) return line;
    moved = p.max_x - s.margin - kMarginInside;
  } else {
    if (!(h < p.min_y + s.margin / 2 - 1)) return line;
    moved = p.min_y + s.margin + kMarginInside;
  }
  const float move = std::fabs(h - moved);
  if (move > std::max(s.margin, s.step / 2)) return line;
  return {moved, s.step - move};
}

class ChordWriter {
 public:
  ChordWriter(const SweepProfiles& p, int family, const WorkFile& out) : p_(p), family_(family), out_(out) {}

  void point(float along, float pos, int profile) const {
    if (family_ == 1)
      write_work_record(out_, pos, along, profile);
    else
      write_work_record(out_, along, pos, profile);
  }
  void vertex(int i, int profile) const { write_work_record(out_, p_.x[i], p_.y[i], profile); }
  void separator(int profile) const { write_work_record(out_, kNoPoint, kNoPoint, profile); }

  // The profile's vertices between the previous line's crossing on edge a
  // and this line's crossing on edge b, in the direction of travel.
  void vertices_between(int a, int b, int direction, int profile) const {
    if (a == b) return;
    const int first = first_of(p_, profile - 1), last = p_.last[profile - 1];
    if (direction == 1) {
      if (a < b) {
        for (int v = a; v <= b - 1; ++v) vertex(v, profile);
      } else {
        for (int v = a; v <= last; ++v) vertex(v, profile);
        for (int v = first; v <= b - 1; ++v) vertex(v, profile);
      }
    } else {
      if (a > b) {
        for (int v = a - 1; v >= b; --v) vertex(v, profile);
      } else {
        for (int v = a - 1; v >= first; --v) vertex(v, profile);
        for (int v = last; v >= b; --v) vertex(v, profile);
      }
    }
  }

 private:
  const SweepProfiles& p_;
  int family_;
  const WorkFile& out_;
};

// The record of the previous line that chord `ci` joins to, or -1.
int join_record(const std::vector<Crossing>& prev, const std::vector<const Crossing*>& starts, int ci) {
  const Crossing& s = *starts[ci];
  const int m = static_cast<int>(prev.size());
  for (int j = 0; j < m; j += 2) {
    const Crossing& r = prev[j];
    if (r.used || r.profile != s.profile) continue;
    const float d = std::fabs(r.along - s.along);
    if (j + 2 < m && prev[j + 2].profile == r.profile && std::fabs(prev[j + 2].along - s.along) < d)
      continue;
    bool later_closer = false;
    for (int k = ci + 1; k < static_cast<int>(starts.size()) && !later_closer; ++k)
      later_closer = std::fabs(starts[k]->along - r.along) < d;
    if (!later_closer) return j;
  }
  return -1;
}

}  // namespace

ProfileRead read_profiles(int unit, SweepProfiles& p) {
  p = SweepProfiles{};
  int current = 0;  // points of the profile being read
  auto close_profile = [&] {
    const int first = p.last.empty() ? 0 : p.last.back() + 1;
    const int last = static_cast<int>(p.x.size()) - 1;
    float b[4] = {p.x[first], p.y[first], p.x[first], p.y[first]};
    for (int i = first + 1; i <= last; ++i) {
      b[0] = std::min(b[0], p.x[i]), b[1] = std::min(b[1], p.y[i]);
      b[2] = std::max(b[2], p.x[i]), b[3] = std::max(b[3], p.y[i]);
    }
    if (p.last.empty()) {
      p.min_x = b[0], p.min_y = b[1], p.max_x = b[2], p.max_y = b[3];
    } else {
      p.min_x = std::min(p.min_x, b[0]), p.min_y = std::min(p.min_y, b[1]);
      p.max_x = std::max(p.max_x, b[2]), p.max_y = std::max(p.max_y, b[3]);
    }
    p.box.insert(p.box.end(), b, b + 4);
    p.last.push_back(last);
    current = 0;
  };
  for (;;) {
    float x = 0, y = 0, z = 0;
    const int st = platform::read_unformatted(unit, x, y, z);
    if (st == platform::kEndOfFile) break;
    if (st != platform::kOk) return ProfileRead::bad_record;
    if (x >= kAbsent) {
      if (current >= 1 && p.x.size() >= 3) close_profile();
      continue;
    }
    if (static_cast<int>(p.x.size()) >= kSweepMaxPoints) return ProfileRead::too_many;
    p.x.push_back(x), p.y.push_back(y), p.z = z;
    ++current;
  }
  if (current >= 1) close_profile();
  return ProfileRead::ok;
}

float sweep_profiles(const SweepProfiles& p, SweepParams& s, const WorkFile& out) {
  const ChordWriter writer(p, s.family, out);
  const float step = s.step;
  Box b{p.min_x, p.min_y, p.max_x, p.max_y};
  if (s.margin_mode) b = {b.min_x - s.margin, b.min_y - s.margin, b.max_x + s.margin, b.max_y + s.margin};
  float h;
  float lines;
  if (s.family == 1) {
    h = b.min_x + s.offset;
    lines = (b.max_x - (b.min_x + s.offset) + step) / step;
  } else {
    h = b.max_y - s.offset;
    lines = (b.max_y - s.offset - b.min_y + step) / step;
  }
  const int count = platform::saturating_int(lines);
  float longest = 0;
  std::vector<Crossing> cross, prev;
  std::vector<const Crossing*> starts, ends;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      const float next = s.family == 1 ? h + step : h - step;
      if (next == h) break;  // the step no longer moves the line
      h = next;
    }
    const Line line = place_line(b, s, h);
    float probe = line.pos;
    find_crossings(p, s.family, probe, cross);
    for (int shift = 0; cross.size() % 2 != 0 && shift < kMaxOddShifts; ++shift) {
      const float moved = probe + kOddShift;
      if (moved == probe) break;
      probe = moved;
      find_crossings(p, s.family, probe, cross);
    }
    if (cross.empty() || cross.size() % 2 != 0) {
      prev.clear();
      continue;
    }
    sort_crossings(cross);

    // Chords: pairs from the first with direction 1, from the last with -1.
    const int n = static_cast<int>(cross.size());
    starts.clear(), ends.clear();
    for (int k = 0; k < n; k += 2) {
      if (s.direction == 1) {
        starts.push_back(&cross[k]), ends.push_back(&cross[k + 1]);
      } else {
        starts.push_back(&cross[n - 1 - k]), ends.push_back(&cross[n - 2 - k]);
      }
    }
    for (int c = 0; c < static_cast<int>(starts.size()); ++c) {
      const Crossing& st = *starts[c];
      const Crossing& en = *ends[c];
      const int j = join_record(prev, starts, c);
      if (j >= 0) {
        Crossing& r = prev[j];
        r.used = true;
        const float prev_pos = s.family == 1 ? line.pos - line.eff_step : line.pos + line.eff_step;
        writer.point(r.along, prev_pos, r.profile);
        writer.vertices_between(r.edge, st.edge, s.direction, r.profile);
      }
      writer.point(st.along, line.pos, st.profile);
      writer.point(en.along, line.pos, en.profile);
      writer.separator(st.profile);
      longest = std::max(longest, std::fabs(en.along - st.along));
    }

    // This line's crossings, in the order of the next line's direction.
    if (s.pass_mode == 2 || s.pass_mode == 4) s.direction = -s.direction;
    prev.assign(cross.begin(), cross.end());
    if (s.direction != 1) std::reverse(prev.begin(), prev.end());
    for (Crossing& r : prev) r.used = false;
  }
  return longest;
}

void intbal(int& flag, const float& margin, const int& family, const int& pass_mode, const float& step,
            const float& join_limit, int& direction, const float& offset) {
  SweepParams s;
  s.margin_mode = flag != 0;
  s.margin = margin;
  s.family = family == 1 ? 1 : 2;
  s.pass_mode = pass_mode;
  s.step = step;
  s.offset = offset;
  s.direction = direction == -1 ? -1 : 1;
  const float limit = join_limit;
  flag = 0;

  WorkFile in = open_work_file(kProfileFile);
  if (in.unit < 0) return;
  SweepProfiles p;
  switch (read_profiles(in.unit, p)) {
    case ProfileRead::ok:
      break;
    case ProfileRead::too_many:
      sweep_stop("depassement !");
    case ProfileRead::bad_record:
      sweep_stop(std::string(kProfileFile) + ": read error");
  }
  if (p.last.empty() || !(s.step > 0)) {
    delete_work_file(in);
    return;
  }
  WorkFile out = create_work_file(kChordFile);
  const float longest = sweep_profiles(p, s, out);
  direction = s.direction;
  if (std::fabs(s.offset) > longest && s.pass_mode != 2) {
    delete_work_file(out);
    delete_work_file(in);
    return;
  }
  close_work_file(out);
  optim0(s.step, p.z, s.pass_mode, s.family, limit);
  delete_work_file(in);
  flag = 1;
}

}  // namespace kvl::machining
