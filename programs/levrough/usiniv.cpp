#include "programs/levrough/usiniv.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/sweeps/rampe.h"
#include "machining/trace/outilres.h"
#include "programs/levrough/limits.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/rampcour.h"
#include "programs/levrough/usipt.h"
#include "programs/roughing/contour_tests.h"
#include "programs/roughing/detours.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/liaison.h"
#include "programs/roughing/nearest.h"
#include "programs/roughing/part_queries.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

namespace {

constexpr float kFar = 1000000.0f;        // start of the nearest searches
constexpr float kNoCurrent = 99990.0f;    // an x from here on is no point
constexpr float kFarCurrent = 90000.0f;   // entry tests want a current x below this
constexpr float kNearExtra = 0.1f;        // within step + 0.1: reached without a link
constexpr float kPartAbove = 0.3f;        // the part above level Z + 0.3 blocks a hop
constexpr float kSenseOffset = 0.2f;      // senscon
constexpr float kNoLinkDistance = 100000.0f;
constexpr float kSamePlace = 0.001f;      // records this near the current or last point are skipped
constexpr float kMoved = 0.00001f;        // a move is written when x or y changes by more
constexpr float kAtStopPoint = 0.01f;
constexpr float kMinRampAngle = 1.0f;
constexpr float kSkipFirstAbove = 89.0f;  // steeper ramp entries skip their first record
constexpr float kFlatHeight = 0.02f;      // rampcour writes no ramp this low
constexpr float kEarlyBox = 1.0f;         // mode 205: boitctr of the early stop
constexpr int kMin205Points = 10;

struct Run {
  int first, last;
  int n() const { return last - first + 1; }
};

enum class Entry { none, ramp, common, first_ramp };

// The box of a contour's points, to pass over contours that cannot hold a
// nearer point in the nearest searches.
struct Box {
  float xmin, xmax, ymin, ymax;
};

// Whether no point of the box can come within `best` of P. The margin
// covers the rounding of the distances that the searches compute, so a
// contour passed over could never have replaced the best one, and the
// searches keep their results, ties included.
bool beyond(const Box& b, float px, float py, float extra, float best) {
  const float dx = std::max({b.xmin - px, 0.0f, px - b.xmax});
  const float dy = std::max({b.ymin - py, 0.0f, py - b.ymax});
  const float scale = std::fabs(px) + std::fabs(py) + std::max({std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin),
                                                                 std::fabs(b.ymax)});
  const float margin = 0.001f + 0.00001f * (scale + best);
  return std::sqrt(dx * dx + dy * dy) + extra > best + margin;
}

bool within(float ax, float ay, float bx, float by, float tol) {
  return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

void check_table(const LevelZone& in) {
  bool ok = in.ncont >= 0 && in.ncont <= kMaxContours && in.npts >= 0;
  int previous = 0;
  for (int c = 1; ok && c <= in.ncont; ++c) {
    ok = in.end[c - 1] > previous && in.end[c - 1] <= in.npts;
    previous = in.end[c - 1];
  }
  if (!ok) workfiles::stop_run("usiniv: bad contour table");
}

class LevelMachining {
 public:
  LevelMachining(const LevelZone& in, float& cx, float& cy, int& found)
      : in_(in), cx_(cx), cy_(cy), found_(found), touches_(static_cast<std::size_t>(in.ncont), -1) {
    for (int c = 1; c <= in.ncont; ++c) {
      const Run r = run_of(c);
      Box b{in.x[r.first - 1], in.x[r.first - 1], in.y[r.first - 1], in.y[r.first - 1]};
      for (int i = r.first; i <= r.last; ++i) {
        b.xmin = std::min(b.xmin, in.x[i - 1]), b.xmax = std::max(b.xmax, in.x[i - 1]);
        b.ymin = std::min(b.ymin, in.y[i - 1]), b.ymax = std::max(b.ymax, in.y[i - 1]);
      }
      boxes_.push_back(b);
    }
    T_ = 2.0f * in.small;
    if (in.angle < 1.0f) T_ *= 2.0f;
    N_ = (in.mode205 != 0 ? 5.0f : 3.0f) * in.step;
    ex_ = in.ex;
    ey_ = in.ey;
  }

  void run() {
    for (;;) {
      const Entry entry = choose();
      if (entry == Entry::none) return;
      switch (entry) {
        case Entry::ramp: ramp_entry(c_); break;
        case Entry::common: common_entry(c_); break;
        default: first_ramp(c_); break;
      }
      moves(c_);
    }
  }

 private:
  Run run_of(int c) const { return {c == 1 ? 1 : in_.end[c - 2] + 1, in_.end[c - 1]}; }
  bool done(int c) const { return lrrdr.done[c - 1] != 0; }
  void set_done(int c) { lrrdr.done[c - 1] = 1; }
  float px(int i) const { return in_.x[i - 1]; }
  float py(int i) const { return in_.y[i - 1]; }
  bool touches(int c) {
    int& t = touches_[static_cast<std::size_t>(c - 1)];
    if (t < 0) {
      const Run r = run_of(c);
      t = ptdouble(in_.npts, in_.x, in_.y, r.first, r.last);
    }
    return t == 1;
  }
  float box_size(int c, float h) const {
    const Run r = run_of(c);
    int result = 0;
    float size = 0.0f, bx = 0.0f, by = 0.0f;
    boitctr(in_.npts, in_.x, in_.y, r.first, r.last, h, result, size, bx, by);
    return size;
  }
  bool any_done() const {
    for (int c = 1; c <= in_.ncont; ++c)
      if (done(c)) return true;
    return false;
  }
  bool part_blocks(float ax, float ay, float bx, float by) const {
    return highest_along(ax, ay, bx, by) > in_.zlevel + kPartAbove;
  }

  // ---- Step 1: the next contour ------------------------------------------

  Entry choose() {
    for (;;) {
      if (p_ != 0) {
        if (!nearest_undone()) return Entry::none;
        nearest_done_point();
        if (in_.mode205 != 0 && ex_ < kNoCurrent && cx_ < kNoCurrent && part_blocks(fpx_, fpy_, ex_, ey_)) {
          if (box_size(c_, in_.small) < T_) {
            set_done(c_);
            continue;
          }
          D_ = 3.0f * in_.step;
        }
        return D_ > 2.0f * in_.step ? Entry::ramp : Entry::common;
      }
      if (ex_ != kNoEntry) {
        if (!nearest_from_entry()) return Entry::none;
        if (in_.mode205 != 0 && any_done() && ex_ < kNoCurrent && cx_ < kNoCurrent &&
            part_blocks(cx_, cy_, ex_, ey_)) {
          if (box_size(c_, in_.small) >= T_) return Entry::ramp;
          set_done(c_);
          ex_ = ey_ = kNoEntry;
          continue;
        }
        return Entry::common;
      }
      return first_contour() ? Entry::first_ramp : Entry::none;
    }
  }

  // The undone contour nearest the current point, and its foot P.
  bool nearest_undone() {
    const float limit = in_.step + kNearExtra;
    float best = kFar;
    int found = 0;
    for (int c = 1; c <= in_.ncont && !(found != 0 && best <= limit); ++c) {
      if (done(c)) continue;
      const float extra = in_.mode205 != 0 && !touches(c) ? N_ : 0.0f;
      if (found != 0 && beyond(boxes_[static_cast<std::size_t>(c - 1)], cx_, cy_, extra, best)) continue;
      const Run r = run_of(c);
      const bool few = r.n() < 3;
      for (int k = r.first; k <= std::max(r.first, r.last - 1); ++k) {
        float fx = px(k), fy = py(k), d = 0.0f;
        if (few)
          d = plane_distance(cx_, cy_, fx, fy);
        else
          segment_foot(cx_, cy_, px(k), py(k), px(k + 1), py(k + 1), fx, fy, d);
        d += extra;
        if (d <= best) {
          best = d, found = c, fpx_ = fx, fpy_ = fy;
          if (best <= limit) break;
        }
      }
    }
    c_ = found;
    return found != 0;
  }

  // The point of the done contours nearest P: the new E, its contour m and
  // its distance D.
  void nearest_done_point() {
    RunFoot best;
    best.d = kFar;
    best.x = best.y = kNoEntry;
    int m = -1;
    for (int c = 1; c <= in_.ncont; ++c) {
      if (!done(c)) continue;
      if (m != -1 && beyond(boxes_[static_cast<std::size_t>(c - 1)], fpx_, fpy_, 0.0f, best.d)) continue;
      const Run r = run_of(c);
      if (nearest_on_run(fpx_, fpy_, in_.x, in_.y, r.first, r.last, best)) m = c;
    }
    ex_ = best.x, ey_ = best.y, m_ = m, D_ = best.d;
  }

  // The undone contour nearest the entry point E (ecrfirst's measure).
  bool nearest_from_entry() {
    float best = 0.0f;
    int found = 0;
    for (int c = 1; c <= in_.ncont; ++c) {
      if (done(c)) continue;
      float d = 0.0f, fx = 0.0f, fy = 0.0f;
      ecrfirst(0, 1, in_.npts, in_.x, in_.y, in_.ncont, in_.end, c, ex_, ey_, d, fx, fy);
      if (found == 0 || d <= best) best = d, found = c;
    }
    c_ = found;
    return found != 0;
  }

  // Without an entry point: contour 1, or the smallest of the contours from
  // 2 on that are wide enough to be ramped into.
  bool first_contour() {
    int chosen = done(1) ? 0 : 1;
    float best = 0.0f;
    int found = 0;
    for (int c = 2; c <= in_.ncont; ++c) {
      if (done(c) || !(lrrdr.mark[c - 1] == 0 || in_.open_cut != 0)) continue;
      const Run r = run_of(c);
      if (in_.mode205 != 0 && r.n() < kMin205Points) continue;
      int result = 0;
      float size = 0.0f, bx = 0.0f, by = 0.0f;
      boitctr(in_.npts, in_.x, in_.y, r.first, r.last, in_.small, result, size, bx, by);
      if (result < 1 && size > T_ && (found == 0 || size <= best)) best = size, found = c;
    }
    if (found != 0) chosen = found;
    c_ = chosen;
    return chosen != 0;
  }

  // ---- Step 2: the entry ---------------------------------------------------

  void ramp_entry(int c) {
    const int sense = in_.traversal == 2 ? -1 : 1;
    const float angle = std::max(in_.angle, kMinRampAngle);
    const Run r = run_of(c);
    machining::rampe(sense, angle, in_.npts, in_.x, in_.y, r.first, r.last, px(r.first), py(r.first), in_.ztop,
                     in_.zlevel);
    ramp_ = ramp_entry_ = true;
    ex_ = ey_ = kNoEntry;
    set_done(c);
    p_ = 0;
  }

  void common_entry(int c) {
    set_done(c);
    D_ = plane_distance(ex_, ey_, cx_, cy_);
    int sigma = 1;
    if (c == 1 && p_ == 0) {
      const Run r = run_of(1);
      float tol = kSenseOffset;
      int turning = 0;
      machining::senscon(r.n(), in_.x, in_.y, tol, turning);
      if (turning == 1) {
        if (touches(1)) sigma = -sigma;
        int outside = 0;
        machining::ptdans(1, ex_, ey_, outside, r.n(), in_.x, in_.y);
        if (outside == 1) sigma = -sigma;
      }
    }
    if (in_.traversal == 2) sigma = -sigma;
    if (c == in_.remembered && c != 1) sigma = -sigma;
    float dist = 0.0f, fx = 0.0f, fy = 0.0f;
    ecrfirst(1, sigma, in_.npts, in_.x, in_.y, in_.ncont, in_.end, c, ex_, ey_, dist, fx, fy);

    const float step = in_.step;
    float d = std::min(plane_distance(fx, fy, cx_, cy_),
                       in_.mode205 != 0 ? plane_distance(ex_, ey_, cx_, cy_) : kNoLinkDistance);
    if (in_.mode205 == 0 && D_ > 2.0f * step && cx_ < kFarCurrent) {
      found_ = 1;
      d = 0.0f;
    }
    if (!((p_ != 0 || found_ != 0) && (d < N_ || in_.mode205 != 0) && cx_ < kFarCurrent)) return;
    found_ = 0;
    int k = 0;
    coupniv(in_.nlim, in_.lx, in_.ly, fx, fy, cx_, cy_, k);
    if (D_ > 4.0f * step) k = 1;
    if (in_.mode205 != 0 || (k == 1 && p_ == 0)) {
      if (part_blocks(fx, fy, cx_, cy_)) {
        k = 1;
        if (part_blocks(fx, fy, ex_, ey_)) {
          ramp_entry(c);
          return;
        }
      }
    }
    if (k > 0)
      D_ = 2.0f * step;
    else if (p_ == m_ || in_.mode205 != 0)
      D_ = d < N_ ? step : 2.0f * step;
    else
      D_ = 2.0f * step;
  }

  void first_ramp(int c) {
    const Run r = run_of(c);
    int k = r.first;
    float longest = -1.0f;
    for (int i = r.first + 1; i <= r.last; ++i) {
      const float d = plane_distance(px(i - 1), py(i - 1), px(i), py(i));
      if (d >= longest) longest = d, k = i;
    }
    const int sense = in_.traversal == 2 ? -1 : 1;
    set_done(c);
    if (in_.ncont != 1 || lrrdr.link.pass_count < 2 || cx_ >= kNoEntry) {
      machining::rampe(sense, in_.angle, in_.npts, in_.x, in_.y, r.first, r.last, px(k), py(k), in_.ztop,
                       in_.zlevel);
      ramp_ = true;
      return;
    }
    const float height = std::fabs(in_.ztop - in_.zlevel);
    if (height > kFlatHeight) {
      rampcour(r.last, in_.x, in_.y, height, in_.angle, cx_, cy_, in_.zlevel);
      ramp_ = true;
      return;
    }
    // Too low for a ramp: an entry pass from where the tool stands.
    const float sx = cx_, sy = cy_;
    float dist = 0.0f, fx = 0.0f, fy = 0.0f;
    ecrfirst(1, sense, in_.npts, in_.x, in_.y, in_.ncont, in_.end, c, sx, sy, dist, fx, fy);
  }

  // ---- Steps 3 and 4: the moves --------------------------------------------

  bool read(EntryReader& file, EntryRecord& r) {
    if (!file.next(r)) return false;
    last_read_ = r;
    have_read_ = true;
    return true;
  }

  // A hop at the level from the current point that meets neither the level
  // limits nor the part.
  bool hop_clear(float bx, float by) const {
    if (!(cx_ < kNoCurrent)) return false;
    int crossing = 0;
    coupniv(in_.nlim, in_.lx, in_.ly, cx_, cy_, bx, by, crossing);
    return crossing == 0 && !part_blocks(cx_, cy_, bx, by);
  }

  int link_to(const EntryRecord& r, float level) {
    int stay = 0;
    liaison(in_.unit, cx_, cy_, r.x, r.y, in_.clearance, in_.margin, level, in_.link_clearance, in_.approach,
            in_.rapid, in_.plunge, in_.angle, lrrdr.link, stay);
    return stay;
  }

  // Writes a move when it goes anywhere; a cutting hop from a known point
  // first goes round a plunge hole it passes (outside mode 205).
  void move_to(float x, float y, float z, int code, bool detour) {
    if (!(std::fabs(x - cx_) > kMoved || std::fabs(y - cy_) > kMoved)) return;
    if (detour && in_.mode205 == 0 && cx_ < kNoCurrent && code == in_.cut)
      contourn(in_.unit, in_.npts, in_.x, in_.y, in_.ncont, in_.end, in_.step, cx_, cy_, x, y, z, code, lrrdr.done,
               lrrdr.mark);
    machining::ecores(in_.unit, x, y, z, code);
    cx_ = x, cy_ = y, prev_height_ = z;
  }

  // The residual visits of the entries attached to the pass vertex (x, y).
  void visit_residuals(float x, float y, float z, int code) {
    ResidualPoints& res = lrrdr.residuals;
    const int count = std::min(res.n, kMaxResiduals);
    for (;;) {
      int e = 0;
      ptproche(table_.n, table_.vx, table_.vy, table_.fx, table_.fy, table_.index, x, y, e);
      if (e == 0) return;
      const float fx = table_.fx[e - 1], fy = table_.fy[e - 1];
      const int r = table_.index[e - 1];
      move_to(fx, fy, z, code, true);
      move_to(res.x[r - 1], res.y[r - 1], z, code, false);
      res.used[r - 1] = kResidualVisited;
      bool any = false;
      for (;;) {
        int next = 0;
        for (int j = 1; j <= count && next == 0; ++j)
          if (res.used[j - 1] == kResidualFree && plane_distance(cx_, cy_, res.x[j - 1], res.y[j - 1]) <= in_.step)
            next = j;
        if (next == 0) break;
        move_to(res.x[next - 1], res.y[next - 1], z, code, false);
        res.used[next - 1] = kResidualVisited;
        any = true;
      }
      if (any) move_to(res.x[r - 1], res.y[r - 1], z, code, false);
      move_to(fx, fy, z, code, false);
      table_.index[e - 1] = 0;
    }
  }

  void cut_pass(EntryReader& file, bool early, float sx, float sy) {
    EntryRecord r;
    if (!read(file, r)) return;
    bool pending = false;
    if (ramp_) {
      if (in_.angle > kSkipFirstAbove && ramp_entry_ && !read(file, r)) return;
      pending = link_to(r, std::max(r.z, in_.zlevel)) == 1;
    } else if (p_ == 0 || D_ > in_.step + kNearExtra) {
      pending = link_to(r, in_.zlevel) == 1;
    } else {
      // Reached at the level: the first record is not written and the tool
      // goes on from where it stands to the second one, unless that hop is
      // not clear.
      if (!read(file, r)) return;
      pending = hop_clear(r.x, r.y) || link_to(r, in_.zlevel) == 1;
    }

    prev_height_ = in_.margin + std::max(r.z, in_.zlevel);
    cx_ = cy_ = kNoEntry;
    float lx = kNoEntry, ly = kNoEntry;  // the last record taken
    for (;;) {
      if (pending)
        pending = false;
      else if (!read(file, r))
        return;
      if (within(r.x, r.y, cx_, cy_, kSamePlace) || within(r.x, r.y, lx, ly, kSamePlace)) continue;
      lx = r.x, ly = r.y;
      const float z = std::max(r.z, in_.zlevel);
      int code = in_.cut;
      if (p_ == 0 && ex_ == kNoEntry && std::max(prev_height_, z) > in_.zlevel) code = in_.plunge;
      move_to(r.x, r.y, z, code, true);
      if (code == in_.cut) visit_residuals(r.x, r.y, z, code);
      if (early) return;
      if (within(r.x, r.y, sx, sy, kAtStopPoint)) return;
    }
  }

  void moves(int c) {
    usipt(in_.step, table_);
    bool early = false;
    if (in_.mode205 != 0 && c != 1 && !ramp_) early = box_size(c, kEarlyBox) < in_.step / 2.0f;
    float sx = kNoEntry, sy = kNoEntry;
    if (in_.mode205 != 0 && c != 1 && !early) ptarret(platform::ftext(kEntryFileName), sx, sy);

    have_read_ = false;
    {
      EntryReader file;
      cut_pass(file, early, sx, sy);
      file.close(true);
    }
    release_reserved();
    if (have_read_) ex_ = last_read_.x, ey_ = last_read_.y;
    p_ = c;
    m_ = -1;
    ramp_ = ramp_entry_ = false;
  }

  // Residual points of entries that the moves did not reach are free again.
  void release_reserved() {
    ResidualPoints& res = lrrdr.residuals;
    for (int e = 0; e < table_.n; ++e) {
      const int r = table_.index[e];
      if (r != 0 && res.used[r - 1] == kResidualReserved) res.used[r - 1] = kResidualFree;
    }
    table_.n = 0;
  }

  const LevelZone& in_;
  float& cx_;
  float& cy_;
  int& found_;
  float T_ = 0.0f, N_ = 0.0f;
  float ex_ = kNoEntry, ey_ = kNoEntry;  // the entry point E
  int p_ = 0;                            // the contour machined last in this call
  int m_ = -1;                           // the done contour nearest the next one
  int c_ = 0;                            // the contour chosen
  float fpx_ = 0.0f, fpy_ = 0.0f;        // its foot P
  bool ramp_ = false, ramp_entry_ = false;
  float D_ = 0.0f;                       // link distance
  float prev_height_ = 0.0f;
  EntryRecord last_read_;
  bool have_read_ = false;
  std::vector<int> touches_;             // ptdouble of each contour, -1 not yet known
  std::vector<Box> boxes_;               // the box of each contour
  VisitTable table_;
};

}  // namespace

void usiniv(const LevelZone& in, float& cx, float& cy, int& entry_found) {
  check_table(in);
  if (in.ncont == 0) return;
  LevelMachining(in, cx, cy, entry_found).run();
}

}  // namespace kvl::levrough
