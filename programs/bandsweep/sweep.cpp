/*
 * Links the clipped pieces of one band into passes and writes them out. A chainer made afresh for
 * each band picks a start, tests its link to the previous pass, writes the pass and moves on to
 * the next piece. Used flags live in the point store, so writing a pass changes what later
 * searches find. Record and band counts belong to the caller's objects and carry over between
 * bands; the header has to be written before the first point.
 */
#include "programs/bandsweep/sweep.h"

#include <cmath>
#include <string>

#include "machining/geometry/geometry.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/bandsweep/pointstore.h"
#include "programs/workfiles/stops.h"

namespace kvl::bandsweep {

namespace {

struct StorePoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int flag = 0;
  bool used() const { return flag != 0; }
  bool cutting() const { return z <= kNotCutting; }
};

StorePoint get(int i) {
  StorePoint p;
  litpt(i, p.x, p.y, p.z, p.flag);
  return p;
}

float yz_distance(const StorePoint& a, const StorePoint& b) {
  const float zero = 0.0f;
  float d = 0.0f;
  machining::dist3(zero, a.y, a.z, zero, b.y, b.z, d);
  return d;
}

class BandChainer {
 public:
  BandChainer(const BandPieces& band, const SweepParams& params, ResultFiles& out, ChainTable& table)
      : band_(band), params_(params), out_(out), table_(table) {}

  // The loop ends because a first pass starts at an unused cutting point and write_pass flags at
  // least that one. A band without points still gets a table line and a band number.
  void run() {
    for (;;) {
      const int s = first_pass_ ? first_start() : later_start();
      if (s == -1) {
        table_line();
        close();
        ++table_.band;
        return;
      }
      if (s == 0) {
        close();
        continue;
      }
      if (!first_pass_ && !linked(s)) {
        (void)platform::write_list(platform::kConsoleUnit, "*");
        table_line();
        close();
        continue;
      }
      write_pass(s);
    }
  }

 private:
  int first_of(int position) const { return band_.first[static_cast<std::size_t>(position - 1)]; }
  int last_of(int position) const { return band_.last[static_cast<std::size_t>(position - 1)]; }
  bool in_piece(int i) const { return i >= first_of(position_) && i <= last_of(position_); }

  // current_ and the previous_ fields keep stale values, which a first pass does not read and
  // write_pass replaces. The cursor stays as well, since used points stay used.
  void close() {
    first_pass_ = true;
    direction_ = 1;
    position_ = 1;
    chain_open_ = false;
  }

  void table_line() {
    out_.table_line(table_.next_first, out_.records(), table_.band);
    table_.next_first = out_.records() + 1;
  }

  // The first point not used yet and cutting, over the pieces in order;
  // the points before the cursor are all used or not cutting.
  int first_start() {
    for (; cursor_ <= band_.points; ++cursor_) {
      const StorePoint p = get(cursor_);
      if (!p.used() && p.cutting()) break;
    }
    if (cursor_ > band_.points) return -1;
    while (band_.last[static_cast<std::size_t>(cursor_piece_)] < cursor_) ++cursor_piece_;
    // The cursor's piece counts from 0, the position from 1: with last = 10, 25 and the cursor at
    // 12, the position becomes 2.
    position_ = cursor_piece_ + 1;
    return cursor_;
  }

  int later_start() {
    const int f = first_of(position_), l = last_of(position_);
    float best = kFarCandidate;
    int start = 0;
    auto offer = [&](int i, const StorePoint& p) {
      const float d = yz_distance(current_, p);
      if (d < best) best = d, start = i;
    };
    const StorePoint pf = get(f);
    if (direction_ != -1 && !pf.used() && pf.cutting()) offer(f, pf);
    const StorePoint pl = get(l);
    if (direction_ != 1 && !pl.used() && pl.cutting()) offer(l, pl);
    StorePoint previous = pf;
    for (int j = f + 1; j <= l; ++j) {
      const StorePoint p = get(j);
      if (direction_ == -1) {
        // The marker at j ends the run, so the candidate is the point before it, where a backward
        // pass enters.
        if (p.z > kNotCutting && previous.z < kNotCutting && !previous.used()) offer(j - 1, previous);
      } else if (p.z < kMarkerZ && previous.z > kNotCutting && !p.used() && p.cutting()) {
        offer(j, p);
      }
      previous = p;
    }
    return start;
  }

  bool linked(int s) {
    const StorePoint ps = get(s);
    const float step = params_.step;
    bool next_ok = false;
    if (in_piece(s + direction_)) {
      const StorePoint pn = get(s + direction_);
      next_ok = std::fabs(pn.x - ps.x) <= kSameSection && pn.cutting();
    }
    const bool near_x = std::fabs(current_.x - ps.x) <= params_.link;
    const float dy = std::fabs(current_.y - ps.y), dz = std::fabs(current_.z - ps.z);
    const float a = std::fabs(previous_first_.y - ps.y), b = std::fabs(previous_first_.z - ps.z);
    // With step 2, dy + dz = 5 fails the first test but is below 8; a = 1 and b = 3 then give 1 <
    // 6 and 2 < 3, which is close enough.
    const bool close_enough = dy + dz < step || (dy + dz < 4.0f * step && a < 3.0f * step && 2.0f * a < b);
    if (next_ok && near_x && close_enough) return true;

    float end_y = ps.y;
    for (int i = s; in_piece(i); i += direction_) {
      const StorePoint p = get(i);
      if (p.z > kRunEnd) break;
      end_y = p.y;
    }
    // The tests below accept passes whose y ranges meet. One way with sign 1, after a pass from y
    // 0 to 10, a new one from 12 to 20 is rejected (12 > 10) and one from 10 to 20 is linked.
    // Zigzag takes the previous pass as run the other way, so its first point is the high end.
    const int sign = params_.sweep_sign * direction_;
    bool reject;
    if (params_.zigzag)
      reject = sign == 1 ? previous_first_.y < ps.y || current_.y > end_y : previous_first_.y > ps.y || current_.y < end_y;
    else
      reject = sign == 1 ? ps.y > previous_last_.y || current_.y > end_y : ps.y < previous_last_.y || current_.y < end_y;
    return !reject;
  }

  void write_pass(int s) {
    StorePoint first, last;
    float high = 0.0f;
    bool at_first = true;
    for (int i = s; in_piece(i); i += direction_) {
      const StorePoint p = get(i);
      if (p.z > kRunEnd) break;
      if (at_first) {
        if (!chain_open_) {
          // Comes before the first point is written, so that the range closes at the previous
          // chain's last record.
          table_line();
          chain_open_ = true;
          out_.point(p.x, p.y, p.z, kCutCode);
        } else {
          // previous_high_ still belongs to the pass before: a high of 12 and a margin of 5 lift
          // to 22.
          const float lift = previous_high_ + 2.0f * params_.lift_margin;
          out_.point(kBreakValue, kBreakValue, lift, kBreakCode);
          out_.point(p.x, p.y, p.z, kLinkCode);
        }
        first = p;
        high = p.z;
        at_first = false;
      } else {
        out_.point(p.x, p.y, p.z, kCutCode);
        if (p.z > high) high = p.z;
      }
      ecrpen(i, 1);
      last = p;
    }
    previous_first_ = first;
    previous_last_ = last;
    previous_high_ = high;
    if (params_.zigzag) {
      direction_ = -direction_;
      current_ = last;
    } else {
      current_ = first;
    }
    // Has to precede close(), which sets the flag back to true after the last piece.
    first_pass_ = false;
    if (++position_ > band_.count()) close();
  }

  const BandPieces& band_;
  const SweepParams& params_;
  ResultFiles& out_;
  ChainTable& table_;

  bool first_pass_ = true;
  int direction_ = 1;
  int position_ = 1;
  bool chain_open_ = false;
  StorePoint current_, previous_first_, previous_last_;
  float previous_high_ = 0.0f;
  int cursor_ = 1;        // first-pass search
  int cursor_piece_ = 0;  // the piece of the cursor, from 0
};

}  // namespace

// For example, 0 and 2 give -1, while 1 and 2 give 1.
int sweep_sign(float p8, float p21) {
  const int a = platform::saturating_int(p8), b = platform::saturating_int(p21);
  const bool reversed = (a == 0 && (b == 2 || b == 3)) || (a == 1 && (b == 3 || b == 4));
  return reversed ? -1 : 1;
}

void ResultFiles::header(float h1, float h2) {
  const int zero = 0;
  if (platform::write_direct(result_, 1, h1, h2, zero, zero) != platform::kOk)
    workfiles::stop_run("kvlfin.res: cannot be written");
  records_ = 1;
}

// The count grows after the write, so it names the last record written; without header() the first
// point would land on record 1.
void ResultFiles::point(float x, float y, float z, int code) {
  if (platform::write_direct(result_, records_ + 1, x, y, z, code) != platform::kOk)
    workfiles::stop_run("kvlfin.res: cannot be written");
  ++records_;
}

void ResultFiles::table_line(int first, int last, int band) {
  const int zero = 0;
  if (platform::write_list(table_, first, last, band, zero) != platform::kOk)
    workfiles::stop_run("kvlfin.tab: cannot be written");
}

void chain_band(const BandPieces& band, const SweepParams& params, ResultFiles& out, ChainTable& table) {
  BandChainer(band, params, out, table).run();
}

}  // namespace kvl::bandsweep
