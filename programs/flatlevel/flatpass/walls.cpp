/*
 * These functions find where a flat area's loops meet the part, by comparing heights sampled from
 * it with a limit. debbcl turns whole loops to start at a contact, while bordlib splits one
 * boundary segment into the stretches that are free by height and by tstbord's distance test.
 * tstpass, tstmil and fltbcl only judge heights, along segments, at some mid-points and at the
 * points. No state is kept between calls, and results go to lists the caller supplies, which are
 * cleared first and so must not be the input list.
 */
#include "programs/flatlevel/flatpass/walls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "programs/flatlevel/flatpass/heights.h"

namespace kvl::flatlevel {

namespace {

constexpr float kContactStep = 0.01f;   // debbcl samples at 1% of a segment
constexpr float kRunStep = 0.2f;        // bordlib's smallest step
constexpr float kRunStepShare = 0.001f;
constexpr float kShortRunStep = 0.1f;   // a short segment: a tenth of its length
constexpr int kRunTrim = 2;             // samples trimmed off a run's ends
constexpr float kWallReach = 3.0f;      // tstbord: offset - 3
constexpr float kPassStep = 0.02f;      // tstpass: 0.02 (|dx| + |dy|)
constexpr int kMidStride = 3;           // tstmil: every third segment

float segment_length(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// The index of the loop's first contact point, or -1.
int contact_point(const PointList& in, const LoopRange& loop, float h, std::vector<Sample>& samples) {
  // A hit anywhere on a segment returns the index of the segment's start, so the contact itself
  // may lie further along. The last point has no segment after it and is tested alone.
  for (int i = loop.first; i <= loop.last; ++i) {
    float top;
    if (i < loop.last) {
      const float len = segment_length(in.px(i), in.py(i), in.px(i + 1), in.py(i + 1));
      projsegb_along(in.px(i), in.py(i), in.px(i + 1), in.py(i + 1), kContactStep * len, samples);
      top = zhaut(samples);
    } else {
      top = zpoint_at(in.px(i), in.py(i));
    }
    if (top > h) return i;
  }
  return -1;
}

// The loop as a closed cycle from its point k, forwards or backwards.
void add_cycle(const PointList& in, const LoopRange& loop, int k, bool forwards, PointList& out) {
  const bool closed = loop.count() > 1 && in.px(loop.first) == in.px(loop.last) &&
                      in.py(loop.first) == in.py(loop.last);
  // A closed square stores 5 points but has m = 4. The loop below writes m + 1 points, so an open
  // loop comes out closed as well.
  const int m = closed ? loop.count() - 1 : loop.count();  // distinct points of the cycle
  int pos = k - loop.first;
  if (pos >= m) pos = 0;  // the closing point is the first one
  for (int step = 0; step <= m; ++step) {
    // C++ keeps the sign of the dividend in %, hence the added m. With m = 4 and pos = 1,
    // backwards gives 1, 0, 3, 2, 1.
    const int offset = forwards ? (pos + step) % m : ((pos - step) % m + m) % m;
    out.add(in.px(loop.first + offset), in.py(loop.first + offset));
  }
}

}  // namespace

void debbcl(const PointList& in, float z, float dz, PointList& out, int& c) {
  out.clear();
  c = 0;
  const bool plain = is_break(z);
  const float h = z + dz + kContactMargin;
  std::vector<Sample> samples;
  out.add_break();
  int number = 0;
  for (const LoopRange& loop : loops_of(in)) {
    ++number;
    const int k = plain ? -1 : contact_point(in, loop, h, samples);
    if (plain) {
      for (int i = loop.first; i <= loop.last; ++i) out.add(in.px(i), in.py(i));
    } else if (k < 0) {
      for (int i = loop.last; i >= loop.first; --i) out.add(in.px(i), in.py(i));
    } else {
      // c doubles as the flag for a contact already found, so it must be read before it is set. If
      // loops 2 and 3 touch, c stays 2, loop 2 runs backwards and loop 3 forwards.
      const bool first_contact = c == 0;
      if (first_contact) c = number;
      add_cycle(in, loop, k, !first_contact, out);
    }
    out.add_break();
  }
}

int tstbord(const PointList& boundary, int start, float offset, float px, float py) {
  const float reach = offset - kWallReach;
  // An offset of 3 or less leaves no reach, so nothing counts as near: 2.1 gives -0.9.
  if (!(reach > 0.0f)) return 0;
  for (int i = std::max(start, 0); i + 1 < boundary.size(); ++i) {
    if (!boundary.is_point(i) || !boundary.is_point(i + 1)) continue;
    if (foot_or_start_distance(px, py, boundary.px(i), boundary.py(i), boundary.px(i + 1), boundary.py(i + 1)) <
        reach)
      return 1;
  }
  return 0;
}

void bordlib(const PointList& boundary, int inner, float offset, float x1, float y1, float x2, float y2,
             float z, float dz, PointList& runs, int& from_start) {
  runs.clear();
  from_start = 0;
  const float len = segment_length(x1, y1, x2, y2);
  float step = std::max(kRunStep, kRunStepShare * len);
  // A length of 20 is sampled every 0.2, 500 every 0.5, and 0.1 every 0.01.
  if (len < step) step = kShortRunStep * len;
  std::vector<Sample> samples;
  projsegb_along(x1, y1, x2, y2, step, samples);
  const float h = z + dz + kContactMargin;
  const int n = static_cast<int>(samples.size());
  std::vector<char> free(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Sample& s = samples[static_cast<std::size_t>(i)];
    // The height is tested first, which spares the walk over the boundary for samples already too
    // high.
    free[static_cast<std::size_t>(i)] = s.z <= h && tstbord(boundary, inner, offset, s.x, s.y) == 0;
  }
  bool first = true;
  for (int i = 0; i < n;) {
    if (!free[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    int a = i, b = i;
    while (b + 1 < n && free[static_cast<std::size_t>(b + 1)]) ++b;
    // The scan position is set before trimming; otherwise the trimmed samples, still free, would
    // be taken for a new run.
    i = b + 1;
    // The start is trimmed first and the end gets what is left, so a never passes b. Samples 5 to
    // 9 shrink to 7 alone and are dropped; 5 to 10 leave 7 to 8.
    if (a > 0) a += std::min(kRunTrim, b - a);
    b -= std::min(kRunTrim, b - a);
    if (a == b) continue;
    if (first) {
      // Only the first run kept sets this, so it stays 0 when every run is dropped.
      from_start = a == 0 ? 1 : 0;
      first = false;
    } else {
      runs.add_break();
    }
    const Sample& s = samples[static_cast<std::size_t>(a)];
    const Sample& e = samples[static_cast<std::size_t>(b)];
    runs.add(s.x, s.y);
    runs.add(e.x, e.y);
  }
}

int tstpass(const PointList& list, float h) {
  std::vector<Sample> samples;
  const float top = h + kRingCutMargin;
  for (int i = 0; i + 1 < list.size(); ++i) {
    if (!list.is_point(i) || !list.is_point(i + 1)) continue;
    // The step grows with direction: a move of (10, 0) gives 0.2, one of (10, 10) gives 0.4.
    const float step = kPassStep * (std::fabs(list.px(i + 1) - list.px(i)) + std::fabs(list.py(i + 1) - list.py(i)));
    projsegb_along(list.px(i), list.py(i), list.px(i + 1), list.py(i + 1), step, samples);
    for (const Sample& s : samples)
      if (s.z > top) return 1;
  }
  return 0;
}

int tstmil(const PointList& loop, float h) {
  const int half = loop.size() / 2;
  // Breaks count in the size. With 9 entries half is 4, so the segments from 0 and 3 are tested
  // and the rest of the loop is not.
  for (int i = 0; i + 1 <= half && i + 1 < loop.size(); i += kMidStride) {
    if (!loop.is_point(i) || !loop.is_point(i + 1)) continue;
    const float mx = (loop.px(i) + loop.px(i + 1)) / 2.0f, my = (loop.py(i) + loop.py(i + 1)) / 2.0f;
    if (zpoint_at(mx, my) > h) return 1;
  }
  return 0;
}

void fltbcl(const PointList& list, float h, PointList& out) {
  out.clear();
  for (const LoopRange& loop : loops_of(list)) {
    bool low = true;
    for (int i = loop.first; i <= loop.last && low; ++i) low = zpoint_at(list.px(i), list.py(i)) <= h;
    if (!low) continue;
    out.add_break();
    for (int i = loop.first; i <= loop.last; ++i) out.add(list.px(i), list.py(i));
  }
  // Written even when no loop is kept, so the result is then a single break.
  out.add_break();
}

}  // namespace kvl::flatlevel
