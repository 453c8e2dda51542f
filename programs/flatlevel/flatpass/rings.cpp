/*
 * Offsets sets of loops and sorts the loops of a walled area by the heights inside them. For an
 * offset, decbcl has offset_once normalise and offset the loops one by one, gather the contours as
 * pieces and clean them together, since contours of different loops may meet. decbcl_or_stop adds
 * a wider retry and ends the run if that fails too. trbcl builds on both this and interior_point,
 * and its result depends on the height source in force when it is called.
 */
#include "programs/flatlevel/flatpass/rings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "machining/offsetting/cleanup.h"
#include "machining/offsetting/offset.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

namespace {

constexpr float kSenseTolerance = 0.2f;
constexpr float kClosingGap = 0.2f;       // a loop open by this much or more fails
constexpr int kMaxPieces = 500;
constexpr int kMinTrimmedPiece = 3;       // a cut piece keeps more points than this
constexpr float kTrimApart = 0.001f;      // a cut lies farther than this from both joint points
constexpr float kCleanupRetry = 0.05f;    // nettcon failed: the offset again this much farther
constexpr float kOffsetRetry = 0.3f;      // decbcl failed: once more this much farther
constexpr float kSunkenStep = 0.02f;      // trbcl samples at 2% of the line
constexpr int kMaxIslandRing = 2000;      // a sunken island's ring is kept below this many points
constexpr int kPtcontPoints = 5000;

// Takes the loop whole or not at all. The index is recorded before the push so that it names the
// piece about to be added, which trim_joint must leave alone.
void add_copy(const std::vector<float>& cx, const std::vector<float>& cy, OffsetPieces& p, bool& ok) {
  if (static_cast<int>(p.ends.size()) >= kMaxPieces || p.points() + static_cast<int>(cx.size()) > kListCapacity) {
    ok = false;
    return;
  }
  p.copy = static_cast<int>(p.ends.size());
  p.x.insert(p.x.end(), cx.begin(), cx.end());
  p.y.insert(p.y.end(), cy.begin(), cy.end());
  p.ends.push_back(p.points());
}

// cleanup_failed is kept apart because decbcl repeats the offset for it alone; a plain failure is
// final at that distance.
enum class Attempt { done, failed, cleanup_failed };

Attempt offset_once(bool merge, float d, const PointList& loops, PointList& out) {
  out.clear();
  OffsetPieces pieces;
  PointList copy;  // the first loop of sense 1, in merge mode
  bool copied = false;
  std::vector<float> cx, cy, xo(kListCapacity), yo(kListCapacity);
  for (const LoopRange& loop : loops_of(loops)) {
    cx.clear(), cy.clear();
    for (int i = loop.first; i <= loop.last; ++i) {
      if (!cx.empty() && cx.back() == loops.px(i) && cy.back() == loops.py(i)) continue;
      // Stopping at 19999 leaves room for the closing point that may be added below, so a loop
      // never exceeds the capacity.
      if (static_cast<int>(cx.size()) >= kListCapacity - 1) return Attempt::failed;
      cx.push_back(loops.px(i)), cy.push_back(loops.py(i));
    }
    if (cx.size() < 3) continue;
    // Ends 0.1 apart are joined by repeating the first point, ends 0.2 apart fail, and ends that
    // coincide need nothing added. Loops under 3 points were passed over before this, so their gap
    // does not matter.
    const float gap = std::hypot(cx.back() - cx.front(), cy.back() - cy.front());
    if (gap >= kClosingGap) return Attempt::failed;
    if (gap > 0.0f) cx.push_back(cx.front()), cy.push_back(cy.front());
    int np = static_cast<int>(cx.size());
    float tol = kSenseTolerance;
    int sense = 1;
    machining::senscon(np, cx.data(), cy.data(), tol, sense);

    if (merge && copied) {
      PointList island;
      island.x = cx, island.y = cy;
      // Passing d as the limit is enough: once the distance is below d the island is kept whatever
      // the exact value. With d = 1, an island 1.5 away is dropped and one 5 away is offset.
      const float apart = distbcl(island, 0, copy, d);
      if (apart >= d && apart < 2.0f * d) continue;
    }
    // Only loops read after the copy are compared with it, so the outer loop has to come before
    // its islands.
    if (merge && !copied && sense == 1) {
      copy.x = cx, copy.y = cy;
      copied = true;
      bool ok = true;
      add_copy(cx, cy, pieces, ok);
      if (!ok) return Attempt::failed;
      continue;
    }
    int nout = 0, ierr = 0;
    machining::decalcon(sense, d, np, cx.data(), cy.data(), nout, xo.data(), yo.data(), ierr, kListCapacity);
    if (ierr != 0) return Attempt::failed;
    // Pieces gathered so far are discarded and `out` stays empty, yet this counts as success: a 10
    // by 10 square offset by 6 ends here. Callers must expect an empty result with kDecbclOk.
    if (sense == 1 && nout == 0) return Attempt::done;  // the outer loop vanished
    if (!add_offset_pieces(nout, xo.data(), yo.data(), pieces)) return Attempt::failed;
  }
  if (pieces.ends.empty()) return Attempt::done;

  const int npt = pieces.points(), nc = static_cast<int>(pieces.ends.size());
  int nres = 0, istat = 0;
  machining::nettcon(npt, nc, pieces.x.data(), pieces.y.data(), pieces.ends.data(), nres, xo.data(), yo.data(),
                     istat, machining::kFlatCleanup);
  if (istat != 0) return Attempt::cleanup_failed;
  for (int i = 0; i < nres; ++i) {
    if (is_break(xo[static_cast<std::size_t>(i)])) {
      // Writing a break only after a point prevents leading and doubled breaks. try_add makes a
      // full list a failed attempt, where add() would end the run.
      if (!out.empty() && out.is_point(out.size() - 1) && !out.try_add(kBreak, kBreak)) return Attempt::failed;
    } else if (!out.try_add(xo[static_cast<std::size_t>(i)], yo[static_cast<std::size_t>(i)])) {
      return Attempt::failed;
    }
  }
  if (!out.empty() && out.is_point(out.size() - 1) && !out.try_add(kBreak, kBreak)) return Attempt::failed;
  return Attempt::done;
}

}  // namespace

bool trim_joint(OffsetPieces& p, int k) {
  // The first piece has no predecessor, and a joint touching the copy on either side is refused.
  if (k < 1 || k >= static_cast<int>(p.ends.size()) || k == p.copy || k - 1 == p.copy) return false;
  const int a1 = p.start(k - 1), a2 = p.ends[static_cast<std::size_t>(k) - 1] - 1;  // the first piece
  const int b1 = p.start(k), b2 = p.ends[static_cast<std::size_t>(k)] - 1;          // the second
  if (a2 - a1 + 1 <= kMinTrimmedPiece || b2 - b1 + 1 <= kMinTrimmedPiece) return false;
  const auto X = [&](int i) -> float& { return p.x[static_cast<std::size_t>(i)]; };
  const auto Y = [&](int i) -> float& { return p.y[static_cast<std::size_t>(i)]; };
  int flag = 0;
  float xi = 0.0f, yi = 0.0f;
  machining::intseg(flag, X(a2 - 1), Y(a2 - 1), X(a2), Y(a2), X(b1), Y(b1), X(b1 + 1), Y(b1 + 1), xi, yi);
  if (flag != 1 || is_break(xi)) return false;
  // The crossing is (5, 10) when the first piece ends leftward on y = 10 and the second goes down
  // x = 5. A second piece starting at (5, 10.01) is cut, one starting at (5, 10.0005) is left
  // alone.
  if (!(std::hypot(xi - X(a2), yi - Y(a2)) > kTrimApart) || !(std::hypot(xi - X(b1), yi - Y(b1)) > kTrimApart))
    return false;
  // Existing points are moved and none is inserted or removed, so `ends` stays valid.
  X(a2) = xi, Y(a2) = yi;
  X(b1) = xi, Y(b1) = yi;
  return true;
}

bool add_offset_pieces(int n, const float* xo, const float* yo, OffsetPieces& p) {
  bool open = false;
  // Trimming waits until the piece is complete, because trim_joint needs its final point count.
  // For the very first piece the call does nothing.
  const auto close_piece = [&] {
    open = false;
    trim_joint(p, static_cast<int>(p.ends.size()) - 1);
  };
  for (int i = 0; i < n; ++i) {
    if (is_break(xo[i])) {
      if (open) close_piece();
      continue;
    }
    if (!open) {
      if (static_cast<int>(p.ends.size()) >= kMaxPieces) return false;
      // The new piece starts empty, and its end is moved forward after each point, so start() and
      // points() agree throughout. On a false return the pieces already added remain in `p`.
      p.ends.push_back(p.points());
      open = true;
    }
    if (p.points() >= kListCapacity) return false;
    p.x.push_back(xo[i]), p.y.push_back(yo[i]);
    p.ends.back() = p.points();
  }
  if (open) close_piece();
  return true;
}

void decbcl(bool merge, float d, const PointList& loops, PointList& out, int& status) {
  Attempt a = offset_once(merge, d, loops, out);
  // Together with decbcl_or_stop this allows up to four attempts: for d = 1 at 1, 1.05, 1.3 and
  // 1.35, those at 1.05 and 1.35 only after a failed clean-up.
  if (a == Attempt::cleanup_failed) a = offset_once(merge, d + kCleanupRetry, loops, out);
  status = a == Attempt::done ? kDecbclOk : kDecbclFailed;
  // A failed attempt may have written part of its result.
  if (status != kDecbclOk) out.clear();
}

void decbcl_or_stop(bool merge, float d, const PointList& loops, PointList& out) {
  int status = kDecbclOk;
  decbcl(merge, d, loops, out, status);
  if (status != kDecbclOk) decbcl(merge, d + kOffsetRetry, loops, out, status);
  if (status != kDecbclOk) workfiles::stop_run("decbcl failed !");
}

void interior_point(const PointList& list, float& x, float& y, float& d) {
  if (list.size() <= kPtcontPoints) {
    machining::ptcont(list.size(), list.x.data(), list.y.data(), x, y, d);
    return;
  }
  // ptcontm is given points without breaks, so the loops are packed together and separated by
  // their end indices instead.
  std::vector<float> px, py;
  std::vector<int> ends;
  for (const LoopRange& r : loops_of(list)) {
    for (int i = r.first; i <= r.last; ++i) px.push_back(list.px(i)), py.push_back(list.py(i));
    ends.push_back(static_cast<int>(px.size()));
  }
  const int n = static_cast<int>(px.size()), nc = static_cast<int>(ends.size());
  machining::ptcontm(n, px.data(), py.data(), nc, ends.data(), x, y, d);
}

void trbcl(const PointList& loops, float z, float o, PointList& out, int& outer, int& outer_end, int& count) {
  out.clear();
  out.add_break();
  outer = 0;
  std::vector<LoopRange> sunken;
  std::vector<float> clearance;
  std::vector<Sample> samples;
  const std::vector<LoopRange> all = loops_of(loops);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const LoopRange& r = all[k];
    // The first loop is taken as the outer one and is never tested for being sunken.
    if (k > 0) {
      PointList island;
      cpbcl(loops, r, island);
      float ix = 0.0f, iy = 0.0f, d = 0.0f;
      interior_point(island, ix, iy, d);
      const float len = std::hypot(loops.px(r.first) - ix, loops.py(r.first) - iy);
      // The line ends on the island's own edge, but zhaut does not read the last sample, so the
      // height at that point does not decide. A line that meets no part yields kNoPart, which puts
      // a pocket without a floor among the sunken islands.
      projsegb_along(ix, iy, loops.px(r.first), loops.py(r.first), kSunkenStep * len, samples);
      if (zhaut(samples) < z) {
        sunken.push_back(r);
        clearance.push_back(d);
        continue;
      }
    }
    ++outer;
    cpbcl(loops, r, out);
  }
  // Taken before the sunken islands are appended, so entries below this index belong to the loops
  // counted in `outer`.
  outer_end = out.size();
  for (std::size_t k = 0; k < sunken.size(); ++k) {
    // An island too narrow for the distance is left out entirely, its own loop included.
    if (!(clearance[k] > o)) continue;
    PointList island;
    cpbcl(loops, sunken[k], island);
    out.append(island);
    PointList ring;
    // A clockwise island has its outside on the left, so its ring grows: a pocket from 20 to 30
    // with o = 2 gives 18 to 32.
    decbcl_or_stop(false, o, island, ring);
    // The size includes breaks. The island's loop is already in `out` and stays there without a
    // ring.
    if (ring.size() >= kMaxIslandRing) continue;
    if (out.is_point(out.size() - 1)) out.add_break();
    // Walking backwards reverses the ring's turning. The break that ends the ring is met first and
    // skipped, since `out` already ends in one.
    for (int i = ring.size() - 1; i >= 0; --i) {
      if (ring.is_point(i))
        out.add(ring.px(i), ring.py(i));
      else if (out.is_point(out.size() - 1))
        out.add_break();
    }
    if (out.is_point(out.size() - 1)) out.add_break();
  }
  if (out.is_point(out.size() - 1)) out.add_break();
  count = out.size();
}

}  // namespace kvl::flatlevel
