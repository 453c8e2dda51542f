/*
 * Turns the flat record stream of a contour file into numbered contours and residual zones. The
 * loader appends points to the open contour and hands each break to the classifier, which settles
 * the finished contour and opens the next. Both work on the same store, so the point count and the
 * end table must agree whenever a break is handled. The end-index check stands apart and only
 * reads an end table.
 */
#include "programs/levpocket/run_contours.h"

#include <algorithm>
#include <cmath>

#include "programs/levpocket/contour_tests.h"
#include "programs/roughing/contour_tests.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"

namespace kvl::levpocket {

namespace {

constexpr float kResidualY = 99999.0f;
constexpr float kGroupYMax = 90000.0f;
constexpr int kIndexLimit = 5000;
constexpr const char* kControl = "control 5000";

// c is the open contour, counted from 1. The end and flag tables start at 0, hence their c - 1,
// while mark is indexed by c itself.
struct Classifier {
  const ClassifyRules& rules;
  Store& st;
  ResidualZones& zones;
  int* mark;
  int c = 1;

  bool empty() const { return st.npts < st.first(c); }

  void reverse_current() {
    auto b = st.x.begin() + (st.first(c) - 1), e = st.x.begin() + st.npts;
    std::reverse(b, e);
    std::reverse(st.y.begin() + (st.first(c) - 1), st.y.begin() + st.npts);
    std::reverse(st.z.begin() + (st.first(c) - 1), st.z.begin() + st.npts);
  }

  // Closes contour c at a break (y, z); false when the contour table is full.
  bool close(float by, float bz) {
    if (empty()) return true;
    if (rules.reverse) reverse_current();
    bool residual = false;
    if (by == kResidualY && st.groups != c) {
      const int first = st.first(c), last = st.last(c);
      int result = 0;
      float size = 0.0f, bx = 0.0f, byc = 0.0f;
      levrough::boitctr(st.npts, st.x.data(), st.y.data(), first, last, rules.Fh, result, size, bx, byc);
      if (bz != workfiles::kKeepContour && zones.n < kMaxZones && result == 1 &&
          distpas(st.npts, st.x.data(), st.y.data(), st.end.data(), c, rules.step) == 1) {
        float px = 0.0f, py = 0.0f, radius = 0.0f;
        levrough::petitctr(st.npts, st.x.data(), st.y.data(), first, last, rules.F, px, py, radius);
        // With F = 5 a radius of 1 keeps the centre found by petitctr, a radius of 3 takes the box
        // centre and a radius of 0 takes the last point.
        if (!(rules.F / 2.0f > radius && radius > 0.0f)) {
          if (radius <= 0.0f) {
            px = st.x[static_cast<std::size_t>(last - 1)], py = st.y[static_cast<std::size_t>(last - 1)];
          } else {
            px = bx, py = byc;
          }
        }
        zones.x[zones.n] = px, zones.y[zones.n] = py, zones.mark[zones.n] = kZoneFree;
        ++zones.n;
        // Moving the count back drops the points, and the next ones overwrite them.
        st.npts = first - 1;
        residual = true;
      } else if (size < 2.0f * rules.Fh) {
        mark[c] = kSmallContour;
      }
    }
    if (!residual) {
      if (c >= kMaxStoreContours) return false;
      ++c;
      mark[c] = 0;
    }
    // From here c is the contour being opened. Its end equals the point count, which makes it
    // empty, and its flag comes from this break, not from the one that opened the contour just
    // closed.
    st.end[static_cast<std::size_t>(c - 1)] = st.npts;
    st.flag[static_cast<std::size_t>(c - 1)] = by != 0.0f ? 1 : 0;
    if (by > 0.0f && by <= kGroupYMax) ++st.groups;
    return true;
  }
};

}  // namespace

int named_contour(float z, int c) {
  if (!(z >= 0.0f) || z > static_cast<float>(c) || z != std::floor(z)) return -1;
  return static_cast<int>(z);
}

workfiles::Outcome load_contour_file(std::string_view name, const ClassifyRules& rules, Store& store,
                                     ResidualZones& zones, int* mark, bool consume) {
  workfiles::RecordReader reader;
  if (!reader.open(name)) return workfiles::Outcome::missing();
  store.npts = 0;
  store.ncont = 0;
  store.groups = 1;
  store.end[0] = 0;
  store.flag[0] = 1;
  zones.n = 0;
  std::fill(mark, mark + kMaxContours + 1, 0);
  Classifier k{rules, store, zones, mark};
  const auto too_many = [&] {
    return workfiles::Outcome::fail(workfiles::more_than(reader.file(), kMaxStoreContours, "contours"));
  };
  float x = 0.0f, y = 0.0f, z = 0.0f;
  workfiles::Next n;
  while ((n = reader.next_finite(x, y, z)) == workfiles::Next::record) {
    if (workfiles::is_break(x)) {
      if (!k.close(y, z)) return too_many();
      continue;
    }
    // Only the open contour is looked at, so its first point may repeat the last point of the
    // contour before.
    if (!k.empty()) {
      const auto i = static_cast<std::size_t>(store.npts - 1);
      if (store.x[i] == x && store.y[i] == y && store.z[i] == z) continue;
    }
    if (store.npts >= kMaxStorePoints) return workfiles::Outcome::fail("nb > 30000 stop lvp");
    const auto i = static_cast<std::size_t>(store.npts);
    store.x[i] = x, store.y[i] = y, store.z[i] = z;
    ++store.npts;
    // Kept up to date with each point because close reads the last index and hands distpas the end
    // table.
    store.end[static_cast<std::size_t>(k.c - 1)] = store.npts;
  }
  if (n == workfiles::Next::failed) return workfiles::Outcome::fail(reader.failure());
  if (!k.empty() && !k.close(0.0f, 0.0f)) return too_many();
  store.ncont = k.c;
  // Closing opens an empty contour that must not be counted: after two kept loops c is 3 and ncont
  // becomes 2.
  if (store.ncont > 0 && (k.empty() || store.last(store.ncont) != store.npts)) --store.ncont;
  if (consume)
    (void)reader.close_and_delete();
  else
    (void)reader.close();
  return workfiles::Outcome::ok();
}

std::string_view ctlidx_failure(int ncont, const int* end) {
  if (ncont >= 1 && end[0] > kIndexLimit) return kControl;
  for (int c = 1; c <= ncont; ++c) {
    const int first = c == 1 ? 1 : end[c - 2] + 1;
    // With ends 10 and 5011 the second contour runs from 11 to 5011, which is 5001 points and one
    // too many.
    if (end[c - 1] - first + 1 > kIndexLimit) return kControl;
  }
  return {};
}

void ctlidx(const int& ncont, const int* end) {
  const std::string_view failure = ctlidx_failure(ncont, end);
  if (!failure.empty()) workfiles::stop_run(failure);
}

}  // namespace kvl::levpocket
