/*
 * Turns a curve file into points in the caller's array. trtcrv checks the factor, opens the file
 * and lets copy_curves loop: discretise_next_entity leaves one curve's points in the shared
 * discretiser_state, and copy_point moves them out divided by the factor. compress_points runs in
 * place, both when the array gets nearly full and once at the end. The tolerance and the curve
 * scale are shared state too, so they are set before the first entity is read.
 */
#include "programs/flatlevel/surface/trtcrv.h"

#include <cmath>
#include <string>

#include "machining/trace/chars.h"
#include "machining/trace/fileunits.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/discretiser.h"
#include "programs/flatlevel/surface/srfeval.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"
#include "support/environment/fsearch.h"

namespace kvl::flatlevel::surface {

TrtcrvState trtcrv_state;

namespace {

ModuleVersion g_version("@(#) trtcrv 3.1 curve treatment");

constexpr int kNameLength = 200;
constexpr int kReadMode = 1;

bool joins(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) <= kJoinDistance && std::fabs(a[1] - b[1]) <= kJoinDistance &&
         std::fabs(a[2] - b[2]) <= kJoinDistance;
}

// Copies one point of the output list to the caller's array.
void copy_point(float f, float x, float y, float z, float* to) {
  // A marker divided by f could fall below the threshold and pass for a point: 90000 / 10 is 9000.
  if (std::fabs(z) >= kCopiedMarker) {
    to[0] = x;
    to[1] = y;
    to[2] = z;
    return;
  }
  to[0] = x / f;
  to[1] = y / f;
  to[2] = z / f;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(to[i])) stop_fatal("trtcrv", "Point beyond the floats after the scale factor");
}

// Reads the curves and copies their points; false when the capacity was
// reached.
bool copy_curves(float f, int capacity, float* points, int& count) {
  DiscretiserState& s = discretiser_state;
  for (;;) {
    // The lists are emptied for each entity, so that the loop below does not copy earlier points
    // again.
    s.x.clear();
    s.y.clear();
    s.z.clear();
    int eof = 0;
    discretise_next_entity(f, eof);
    if (eof == 1) return true;
    for (std::size_t j = 0; j < s.x.size(); ++j) {
      ++count;
      // With a capacity of 100 the 91st point triggers a compression of the 90 held. Reading goes
      // on if at most 79 remain; otherwise those held are kept and the new point is dropped.
      if (count > capacity - kCompressMargin) {
        int held = count - 1;
        compress_points(points, held);
        count = held + 1;
        if (count > capacity - kCapacityMargin) {
          count = held;
          return false;
        }
      }
      copy_point(f, s.x[j], s.y[j], s.z[j], points + 3 * static_cast<std::size_t>(count - 1));
    }
  }
}

}  // namespace

void lookup_curve_options() {
  if (trtcrv_state.options == kOptionsLooked) return;
  // Marked before the lookup, so that it is not repeated whatever its outcome.
  trtcrv_state.options = kOptionsLooked;
  char found[kNameLength];
  int status = 0;
  support::fornom(platform::ftext("?CFG/nurbsopt.dat"), platform::FText(found), status);
  surface_switches.no_clamp = status == 0 ? 1 : 0;
}

void discretise_next_entity(const float& f, int& eof) {
  int n = 0, m = 0, type = 0;
  float value = 0.0f;
  li15(n, m, type, value, eof);
  while (eof != 1 && type == kScaleRecord) {
    float scale = 0.0f;
    read_real(kTableUnit, scale);
    // Each scale record starts again from f: records 2.5 and 3 with f = 2 give 5 and then 6, not
    // 15.
    set_curve_scale(f * scale);
    li15(n, m, type, value, eof);
  }
  if (eof == 1) return;
  if (type == 1 || type == 2) type = 6;
  discretise_curve(n, type, 0, 0);
}

// With M a marker, A B M B C M becomes A B C M: at the first M the earlier B is dropped and the
// next point takes its slot. Writing never gets ahead of reading, so no second array is needed.
// The last point is kept without a test, having no successor to compare.
void compress_points(float* points, int& count) {
  const int n = count;
  if (n <= 1) return;
  auto p = [&](int i) { return points + 3 * static_cast<std::size_t>(i); };
  auto put = [&](int to, int from) {
    if (to != from) std::copy_n(p(from), 3, p(to));
  };
  int kept = 1;  // the first point stays
  for (int i = 1; i < n - 1; ++i) {
    if (p(i)[2] > kMarkerAbove && kept > 0 && joins(p(i + 1), p(kept - 1))) {
      --kept;  // the end of the first piece goes with the marker
      continue;
    }
    put(kept++, i);
  }
  put(kept++, n - 1);
  count = kept;
}

void trtcrv(const float& f, platform::CFText name, const int& capacity, float* points, int& count,
            const float& tolerance, int& status) {
  g_version.check();
  if (f == 0.0f || !std::isfinite(f)) stop_fatal("trtcrv", "Scale factor 0 or not a number");
  lookup_curve_options();
  count = 0;
  discretiser_state.tolerance = tolerance;
  status = 0;
  std::string file(name.view());
  machining::cadrg(platform::ftext(file));
  int error = 0;
  machining::opensq(kTableUnit, platform::ftext(file), kReadMode, error);
  if (error != 0) {
    status = 1;
    return;
  }
  // Set afresh for each file, so that a scale record of an earlier one does not carry over.
  set_curve_scale(f);
  // Declared after the successful open, so the destructor closes the unit on both returns below
  // and a failed open closes nothing.
  struct CloseOnReturn {
    ~CloseOnReturn() { (void)platform::unit_close(kTableUnit); }
  } closer;
  if (!copy_curves(f, capacity, points, count)) {
    status = 2;
    return;
  }
  if (count > kCompressMargin) compress_points(points, count);
}

void trtcrv_default(const float& f, platform::CFText name, const int& capacity, float* points, int& count,
                    int& status) {
  trtcrv(f, name, capacity, points, count, kDefaultTolerance, status);
}

}  // namespace kvl::flatlevel::surface
