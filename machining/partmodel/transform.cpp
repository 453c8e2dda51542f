/*
 * Loads a pair of 3x3 matrices into one shared global and applies them to points, and carries
 * points and boxes through the numbered frames of the frame table. Until litrans has read a
 * complete active file, trans and transi only copy, and notrans makes them copy again. The frame
 * routines never look at that global. boitrep builds its result from repglo and boitmrg, starting
 * from the inverted box of empty_box.
 */
#include "machining/partmodel/transform.h"

#include <algorithm>
#include <cmath>

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/units.h"
#include "support/frames/reperes.h"

namespace kvl::machining {

transfrm transfrm_cmn;

namespace {

// The frame tilts when it moves the top of a vertical line sideways by more
// than this.
constexpr float kTiltTolerance = 0.001f;
constexpr float kTiltProbeHeight = 10.0f;

// Reads three lines of three reals into m: false when any read fails.
bool read_matrix(int unit, float (&m)[3][3]) {
  for (auto& row : m)
    if (platform::read_list(unit, row[0], row[1], row[2]) != platform::kOk) return false;
  return true;
}

void apply(const float (&m)[3][3], const float& x, const float& y, const float& z, float& xo,
           float& yo, float& zo) {
  // Copied before xo is written, because x and xo may be the same variable and the later sums
  // still need the old x. With rows (0 1 0), (-1 0 0), (0 0 1) the point (2, 3, 4) gives (-3, 2,
  // 4).
  const float px = x, py = y, pz = z;
  xo = px * m[0][0] + py * m[1][0] + pz * m[2][0];
  yo = px * m[0][1] + py * m[1][1] + pz * m[2][1];
  zo = px * m[0][2] + py * m[1][2] + pz * m[2][2];
}

}  // namespace

void litrans() {
  transfrm& t = transfrm_cmn;
  // Cleared first, so each early return below leaves points unchanged even after an earlier
  // successful load.
  t.active = 0;
  char name[kNameWork];
  if (expand_file_name(platform::ftext("$KVLZONE/transfrm.dat"), name) != 0) return;
  const int unit = iulibre();
  if (unit < 0) return;
  platform::OpenOptions options;
  options.status = platform::FileStatus::old_file;
  if (platform::unit_open(unit, platform::CFText(name).trimmed(), options) != platform::kOk) return;
  int flag = 0;
  // A file that cannot be read to its end leaves the transformation off.
  if (platform::read_list(unit, flag) == platform::kOk && flag == 1) {
    // Read into a scratch value and copied over whole, so a file that breaks off in the inverse
    // cannot leave half-replaced matrices in the global.
    transfrm read;
    if (read_matrix(unit, read.forward) && read_matrix(unit, read.inverse)) {
      read.active = 1;
      t = read;
    }
  }
  platform::unit_close(unit);
}

void trans(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo) {
  if (transfrm_cmn.active == 1) {
    apply(transfrm_cmn.forward, x, y, z, xo, yo, zo);
  } else {
    xo = x, yo = y, zo = z;
  }
}

void transi(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo) {
  if (transfrm_cmn.active == 1) {
    apply(transfrm_cmn.inverse, x, y, z, xo, yo, zo);
  } else {
    xo = x, yo = y, zo = z;
  }
}

void notrans() { transfrm_cmn.active = 0; }

void reploc(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
            const int& k) {
  const float in[3] = {x, y, z};
  float out[3];
  int status = 0;
  support::frame_point_inv(k, in, out, status);
  xo = out[0], yo = out[1], zo = out[2];
}

void repglo(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
            const int& k) {
  const float in[3] = {x, y, z};
  float out[3];
  int status = 0;
  support::frame_point(k, in, out, status);
  xo = out[0], yo = out[1], zo = out[2];
}

void empty_box(float* box, float extent) {
  for (int i = 0; i < 6; i += 2) {
    box[i] = extent;
    box[i + 1] = -extent;
  }
}

// A coordinate that is not a number fails both comparisons and leaves its two bounds as they were.
void boitmrg(const float& x, const float& y, const float& z, float* box) {
  const float p[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = std::min(box[2 * i], p[i]);
    box[2 * i + 1] = std::max(box[2 * i + 1], p[i]);
  }
}

void boitrep(const float* box, float* out, const int& k) {
  const float b[6] = {box[0], box[1], box[2], box[3], box[4], box[5]};
  float x0, y0, z0, x1, y1, z1;
  repglo(0.0f, 0.0f, 0.0f, x0, y0, z0, k);
  repglo(0.0f, 0.0f, kTiltProbeHeight, x1, y1, z1, k);
  // The subtraction cancels the frame's translation and leaves ten times the sideways part of its
  // z axis: a 40 degree tilt about x gives about 6.4.
  const bool tilts = std::fabs(x1 - x0) > kTiltTolerance || std::fabs(y1 - y0) > kTiltTolerance;
  float merged[6];
  empty_box(merged);
  auto corner = [&](float x, float y, float z) {
    float px, py, pz;
    repglo(x, y, z, px, py, pz, k);
    boitmrg(px, py, pz, merged);
  };
  // Without tilt the top face maps onto the bottom face shifted in z, so one
  // top corner gives the z extent.
  corner(b[0], b[2], b[4]);
  corner(b[1], b[2], b[4]);
  corner(b[1], b[3], b[4]);
  corner(b[0], b[3], b[4]);
  corner(b[0], b[2], b[5]);
  if (tilts) {
    corner(b[1], b[2], b[5]);
    corner(b[1], b[3], b[5]);
    corner(b[0], b[3], b[5]);
  }
  // Written only after the last corner has been read, so out may be box itself.
  std::copy(merged, merged + 6, out);
}

}  // namespace kvl::machining
