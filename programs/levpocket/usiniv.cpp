#include "programs/levpocket/usiniv.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/sweeps/rampe.h"
#include "machining/trace/outilres.h"
#include "programs/levpocket/horszon.h"
#include "programs/levpocket/liaison.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/usipt.h"
#include "programs/roughing/contour_tests.h"
#include "programs/roughing/detours.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {

constexpr float kFar = 1000000.0f;      // start of the nearest searches
constexpr float kUndefined = 99990.0f;  // an x from here on is no point
constexpr float kNearExtra = 0.1f;      // within p + 0.1: reached without a link
constexpr float kSamePlace = 0.001f;    // records this near the current or last point are skipped
constexpr float kNarrowAngle = 1.0f;    // below it ramps need 4H instead of 2H
constexpr float kHopTested = 3.0f;      // horszon tests feet closer than 3p

struct Run {
  int first, last;
};

float plane_distance(float ax, float ay, float bx, float by) {
  float d = 0.0f;
  machining::dist3(ax, ay, 0.0f, bx, by, 0.0f, d);
  return d;
}

bool within(float ax, float ay, float bx, float by, float tol) {
  return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

std::function<void()>& entry_observer() {
  static auto* observer = new std::function<void()>;  // process lifetime, never destroyed
  return *observer;
}

void check_table(const PocketZone& in) {
  bool ok = in.ncont >= 0 && in.ncont <= kMaxContours && in.npts >= 0 && (in.ncont == 0 || in.flag != nullptr);
  int previous = 0;
  for (int c = 1; ok && c <= in.ncont; ++c) {
    ok = in.end[c - 1] > previous && in.end[c - 1] <= in.npts;
    previous = in.end[c - 1];
  }
  if (!ok) workfiles::stop_run("usiniv: bad contour table");
}

enum class Entry { none, pass, ramp };

class ZoneMachining {
 public:
  ZoneMachining(const PocketZone& in, float& cx, float& cy)
      : in_(in), cx_(cx), cy_(cy), groups_(std::clamp(in.groups, 0, in.ncont)), px_(in.px), py_(in.py) {}

  void run() {
    if (in_.ncont == 0) return;
    for (;;) {
      ramp_ = false;
      forced_link_ = false;
      enter_at_foot_ = false;
      q_ = -1;
      const Entry entry = choose();
      if (entry == Entry::none) return;
      if (entry == Entry::pass) entry_pass();
      moves();
    }
  }

 private:
  Run run_of(int c) const { return {c == 1 ? 1 : in_.end[c - 2] + 1, in_.end[c - 1]}; }
  bool done(int c) const { return lvp.done[c] != 0; }
  void set_done(int c) { lvp.done[c] = 1; }
  bool flagged(int c) const { return in_.flag[c - 1] == 1; }
  bool defined(float x) const { return x < kUndefined; }
  float px(int i) const { return in_.x[i - 1]; }
  float py(int i) const { return in_.y[i - 1]; }

  // ---- The choice of the next contour m ----------------------------------

  Entry choose() {
    m_ = 0;
    if (j_ != 0) return nearest_to_current() ? (nearest_done_point(), Entry::pass) : Entry::none;
    if (defined(px_)) return nearest_to_plunge_point() ? Entry::pass : Entry::none;
    return ramp_contour() ? Entry::ramp : Entry::none;
  }

  // The undone contour of flag 1 nearest the current position, and its
  // foot F; the search ends as soon as the best is at most p + 0.1.
  bool nearest_to_current() {
    const float limit = in_.step + kNearExtra;
    levrough::RunFoot best;
    best.d = kFar;
    for (int i = 1; i <= in_.ncont; ++i) {
      if (!flagged(i) || done(i)) continue;
      const Run r = run_of(i);
      for (int k = r.first; k < r.last; ++k) {
        float fx = 0.0f, fy = 0.0f, d = 0.0f;
        levrough::segment_foot(cx_, cy_, px(k), py(k), px(k + 1), py(k + 1), fx, fy, d);
        if (d <= best.d) {
          best.d = d, best.x = fx, best.y = fy;
          m_ = i;
          if (best.d <= limit) break;
        }
      }
      if (m_ != 0 && best.d <= limit) break;
    }
    fx_ = best.x, fy_ = best.y;
    return m_ != 0;
  }

  // The point P of the done contours of flag 1 nearest F, and its contour
  // q. None found (no done contour has a segment): P is F itself and q
  // names no contour, so the hop is linked.
  void nearest_done_point() {
    levrough::RunFoot best;
    best.d = kFar;
    for (int i = 1; i <= in_.ncont; ++i) {
      if (!flagged(i) || !done(i)) continue;
      const Run r = run_of(i);
      if (levrough::nearest_on_run(fx_, fy_, in_.x, in_.y, r.first, r.last, best)) q_ = i;
    }
    if (q_ > 0)
      px_ = best.x, py_ = best.y;
    else
      px_ = fx_, py_ = fy_;
  }

  // The undone contour of flag 1 nearest P by ecrfirst's measure.
  bool nearest_to_plunge_point() {
    float best = 0.0f;
    for (int i = 1; i <= in_.ncont; ++i) {
      if (!flagged(i) || done(i)) continue;
      float d = 0.0f, fx = 0.0f, fy = 0.0f;
      levrough::ecrfirst(0, 1, in_.npts, in_.x, in_.y, in_.ncont, in_.end, i, px_, py_, d, fx, fy);
      if (m_ == 0 || d <= best) best = d, m_ = i;
    }
    return m_ != 0;
  }

  // Without a previous contour and without a plunge point: contour 1, or
  // the smallest contour of g + 1..c wide enough for a ramp; the ramp along
  // it into first.tmp.
  bool ramp_contour() {
    m_ = done(1) ? 0 : 1;
    const float limit = (in_.angle < kNarrowAngle ? 4.0f : 2.0f) * in_.half_width;
    float best = 0.0f;
    int found = 0;
    for (int i = groups_ + 1; i <= in_.ncont; ++i) {
      if (!flagged(i) || done(i) || lvp.mark[i] == kSmallContour) continue;
      const Run r = run_of(i);
      int result = 0;
      float size = 0.0f, bx = 0.0f, by = 0.0f;
      levrough::boitctr(in_.npts, in_.x, in_.y, r.first, r.last, in_.half_width, result, size, bx, by);
      if (result != 1 && size > limit && (found == 0 || size <= best)) best = size, found = i;
    }
    if (found != 0) m_ = found;
    if (m_ == 0) return false;

    const Run r = run_of(m_);
    float sx = px(r.first), sy = py(r.first);
    int flag0 = 0;
    for (int i = 2; i <= in_.ncont && flag0 == 0; ++i)
      if (in_.flag[i - 1] == 0) flag0 = i;
    if (flagged(in_.ncont) || flag0 == 0) {
      float longest = -1.0f;
      for (int i = r.first + 1; i <= r.last; ++i) {
        const float d = plane_distance(px(i - 1), py(i - 1), px(i), py(i));
        if (d >= longest) longest = d, sx = px(i), sy = py(i);
      }
    } else {
      // The ramp reaches the level on its own contour: at the point of m
      // nearest the first point of that contour (a start off the profile
      // would make the ramp's last leg, and the cut back to the lap, run
      // straight across the zone).
      levrough::RunFoot best;
      best.d = kFar;
      const float fx = px(run_of(flag0).first), fy = py(run_of(flag0).first);
      if (levrough::nearest_on_run(fx, fy, in_.x, in_.y, r.first, r.last, best)) sx = best.x, sy = best.y;
    }
    machining::rampe(in_.sense, in_.angle, in_.npts, in_.x, in_.y, r.first, r.last, sx, sy, in_.zstart, in_.zlevel);
    ramp_ = true;
    set_done(m_);
    return true;
  }

  // ---- The entry pass of m ----------------------------------------------

  void entry_pass() {
    set_done(m_);
    dmin_ = plane_distance(px_, py_, cx_, cy_);
    int sense = in_.sense;
    if (m_ == 1 && j_ == 0) {
      int inside = 0;
      machining::ptdans(0, px_, py_, inside, in_.end[0], in_.x, in_.y);
      if (inside != 1) sense = in_.entry_sense * in_.sense;
    }
    float dist = 0.0f, fx = 0.0f, fy = 0.0f;
    levrough::ecrfirst(1, sense, in_.npts, in_.x, in_.y, in_.ncont, in_.end, m_, px_, py_, dist, fx, fy);
    if (groups_ > 0 && j_ != 0 && plane_distance(fx, fy, cx_, cy_) < kHopTested * in_.step) {
      const int leaves = horszon(in_.npts, in_.x, in_.y, in_.end, groups_, fx, fy, cx_, cy_);
      if (leaves == 0 && q_ == j_) {
        dmin_ = in_.step;
      } else {
        dmin_ = 2.0f * in_.step;
        forced_link_ = true;
      }
    }
    if (j_ == 0 || groups_ <= 0) return;
    // The pass runs from P (its first record) to the foot at the level. P,
    // the done point nearest the chosen contour, may see the foot across
    // an island not yet cut: then the pass is entered at its foot, by a
    // link.
    if (horszon(in_.npts, in_.x, in_.y, in_.end, groups_, px_, py_, fx, fy) != 0) {
      enter_at_foot_ = forced_link_ = true;
      return;
    }
    // Without a link the tool goes from where it stands to P at the level:
    // P may lie across a done island from the current position.
    if (!forced_link_ && dmin_ <= in_.step + kNearExtra &&
        horszon(in_.npts, in_.x, in_.y, in_.end, groups_, px_, py_, cx_, cy_) != 0)
      forced_link_ = true;
  }

  // ---- The moves of the pass ---------------------------------------------

  void link_to(const levrough::EntryRecord& r, float level) {
    int stay = 0;
    liaison(in_.unit, cx_, cy_, r.x, r.y, in_.clearance, in_.margin, level, in_.clearance, in_.approach, in_.rapid,
            in_.plunge, in_.angle, stay);
  }

  // Writes a move when it goes anywhere; a cutting hop from a known point
  // first goes round a small contour it passes.
  void move_to(float x, float y, float z, int code, bool detour) {
    if (x == cx_ && y == cy_) return;
    if (detour && code == in_.cut && defined(cx_))
      levrough::contourn(in_.unit, in_.npts, in_.x, in_.y, in_.ncont, in_.end, in_.step, cx_, cy_, x, y, z, code,
                         lvp.done + 1, lvp.mark + 1);
    machining::ecores(in_.unit, x, y, z, code);
    cx_ = x, cy_ = y;
  }

  // The residual visits of the entries attached to the pass vertex (x, y).
  void visit_zones(float x, float y, float z, int code) {
    ResidualZones& zones = lvp.zones;
    const int count = std::min(zones.n, kMaxZones);
    for (;;) {
      int e = 0;
      levrough::ptproche(table_.n, table_.vx, table_.vy, table_.fx, table_.fy, table_.index, x, y, e);
      if (e == 0) return;
      const float fx = table_.fx[e - 1], fy = table_.fy[e - 1];
      const int k = table_.index[e - 1];
      move_to(fx, fy, z, code, true);
      move_to(zones.x[k - 1], zones.y[k - 1], z, code, false);
      zones.mark[k - 1] = kZoneVisited;
      bool any = false;
      for (;;) {
        int next = 0;
        for (int i = 1; i <= count && next == 0; ++i)
          if (zones.mark[i - 1] == kZoneFree && plane_distance(cx_, cy_, zones.x[i - 1], zones.y[i - 1]) < in_.step)
            next = i;
        if (next == 0) break;
        move_to(zones.x[next - 1], zones.y[next - 1], z, code, false);
        zones.mark[next - 1] = kZoneVisited;
        any = true;
      }
      if (any) move_to(zones.x[k - 1], zones.y[k - 1], z, code, false);
      move_to(fx, fy, z, code, false);
      table_.index[e - 1] = 0;
    }
  }

  void cut_pass(levrough::EntryReader& file) {
    levrough::EntryRecord r;
    if (!file.next(r)) return;
    if (enter_at_foot_ && !file.next(r)) return;  // P left out: the pass starts at its foot
    if (ramp_)
      link_to(r, std::max(r.z, in_.zlevel));
    else if (j_ == 0 || dmin_ > in_.step + kNearExtra || forced_link_)
      link_to(r, in_.zlevel);

    const bool no_plunge_point = j_ == 0 && !defined(px_);
    float previous = in_.margin + std::max(r.z, in_.zlevel);
    cx_ = cy_ = kNoPoint;
    float lx = kNoPoint, ly = kNoPoint;  // the last record taken
    bool first = true;
    for (;;) {
      if (!first && !file.next(r)) break;
      first = false;
      last_ = r;
      if (within(r.x, r.y, cx_, cy_, kSamePlace) || within(r.x, r.y, lx, ly, kSamePlace)) continue;
      lx = r.x, ly = r.y;
      const float z = std::max(r.z, in_.zlevel);
      int code = in_.cut;
      if (no_plunge_point && (z > in_.zlevel || previous > in_.zlevel)) code = in_.plunge;
      previous = z;
      move_to(r.x, r.y, z, code, true);
      if (code == in_.cut) visit_zones(r.x, r.y, z, code);
    }
    px_ = last_.x, py_ = last_.y;
  }

  void moves() {
    if (entry_observer()) entry_observer()();
    usipt(in_.step, table_);
    {
      levrough::EntryReader file;
      cut_pass(file);
      file.close(true);
    }
    release_reserved();
    j_ = m_;
  }

  // Zones of entries that the pass did not reach are free again.
  void release_reserved() {
    ResidualZones& zones = lvp.zones;
    for (int e = 0; e < table_.n; ++e) {
      const int k = table_.index[e];
      if (k != 0 && zones.mark[k - 1] == kZoneReserved) zones.mark[k - 1] = kZoneFree;
    }
    table_.n = 0;
  }

  const PocketZone& in_;
  float& cx_;
  float& cy_;
  const int groups_;
  float px_, py_;          // the plunge point P
  int j_ = 0;              // the contour machined last in this call
  int m_ = 0;              // the contour chosen
  int q_ = -1;             // the done contour nearest the chosen one
  float fx_ = 0.0f, fy_ = 0.0f;  // the chosen contour's foot F
  bool ramp_ = false;      // K
  bool forced_link_ = false;
  bool enter_at_foot_ = false;  // the pass is entered at its foot, P left out
  float dmin_ = 0.0f;
  levrough::EntryRecord last_;
  levrough::VisitTable table_;
};

}  // namespace

void set_entry_observer(std::function<void()> observer) { entry_observer() = std::move(observer); }

void usiniv(const PocketZone& in, float& cx, float& cy) {
  check_table(in);
  ZoneMachining(in, cx, cy).run();
}

}  // namespace kvl::levpocket
