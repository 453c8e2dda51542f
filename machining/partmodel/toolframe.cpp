/*
 * Sets up the tool for a run and converts points and directions between the part, calculation and
 * segment frames. inioutb fills the shared outbase_cmn and, through inimul, the calculation slot,
 * so it comes before the height queries that read them. The conversions take their matrix as an
 * argument: zpoint passes the stored one, projsegb one that matseg builds for its segment.
 */
#include "machining/partmodel/toolframe.h"

#include <cmath>
#include <string_view>

#include "machining/partmodel/dimbase.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/frames/matrix.h"
#include "support/frames/reperes.h"

namespace kvl::machining {

outbase outbase_cmn;

namespace {

// Only the first element is tested, so the other eight may hold anything when it is the mark.
bool rotated(const float* m) { return m[0] != kNoRotation; }

// The frame an identity frame file gives when loaded with scale s.
void load_identity(float s) {
  float forward[16], inverse[16];
  support::mat_identity(forward);
  support::mat_identity(inverse);
  const float inverse_scale = 1.0f / s;
  for (int k = 0; k < 3; ++k) {
    // Steps of 5 walk the diagonal of a 4x4 matrix, whose last element stays 1. With s = 2 the
    // forward diagonal is 0.5 and the inverse 2.
    forward[5 * k] = inverse_scale;
    inverse[5 * k] = s;
  }
  support::frame_set_matrices(support::kSlotCalcul, forward, inverse);
}

}  // namespace

void inioutb(const float& rho0, const float& flat, const int& tool) {
  outbase& t = outbase_cmn;
  t.rho0 = rho0;
  t.flat = flat > 0.0f ? flat : 0.0f;
  t.tool = tool;
  inimul(tool, t.m);
}

void inimul(const int& tool, float* m) {
  m[0] = kNoRotation;
  char name[kNameWork];
  nomoutil(tool, name, platform::ftext(".mul"));
  float s = 1.0f;
  facunit(s);
  int found = 0;
  existf(name, found);
  int slot = support::kSlotCalcul, status = 0;
  if (found == 1) {
    support::lirep_scaled(slot, s, name, status);
    if (status == 0) return;
  } else {
    platform::write_list(platform::kConsoleUnit, platform::FText(name).trimmed(), std::string_view("not found"));
  }
  // Also reached when the file exists but fails to load, in that case without a printed line.
  load_identity(s);
}

void rotloc(const float& x, const float& y, const float& z, float& u, float& v, float& w,
            const float* m) {
  // Copied before the first write, since callers such as rotate_points pass the same variables as
  // input and output.
  const float px = x, py = y, pz = z;
  if (!rotated(m)) {
    u = px, v = py, w = pz;
    return;
  }
  u = m[0] * px + m[1] * py + m[2] * pz;
  v = m[3] * px + m[4] * py + m[5] * pz;
  w = m[6] * px + m[7] * py + m[8] * pz;
}

void rotglo(const float& u, const float& v, const float& w, float& x, float& y, float& z,
            const float* m) {
  const float pu = u, pv = v, pw = w;
  if (!rotated(m)) {
    x = pu, y = pv, z = pw;
    return;
  }
  x = m[0] * pu + m[3] * pv + m[6] * pw;
  y = m[1] * pu + m[4] * pv + m[7] * pw;
  z = m[2] * pu + m[5] * pv + m[8] * pw;
}

void repbase(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
             const float* m) {
  const float in[3] = {x, y, z};
  float out[3];
  int status = 0;
  support::frame_point(support::kSlotCad, in, out, status);
  rotloc(out[0], out[1], out[2], xo, yo, zo, m);
}

void repbasei(const float& vx, const float& vy, const float& vz, float& xo, float& yo, float& zo,
              const float* m) {
  const float in[3] = {vx, vy, vz};
  float out[3];
  int status = 0;
  support::frame_vector(support::kSlotCad, in, out, status);
  const float s = basecmn_cmn.s;
  // The rotation comes last, so a direction converted with kNoRotation can be kept and turned
  // later by rotloc.
  rotloc(out[0] / s, out[1] / s, out[2] / s, xo, yo, zo, m);
}

void matseg(const float& x1, const float& y1, const float& x2, const float& y2, float* m) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  for (int i = 0; i < 9; ++i) m[i] = 0.0f;
  m[8] = 1.0f;
  if (!(len > 0.0f)) {
    m[0] = m[4] = 1.0f;
    return;
  }
  // For (0, 0) to (3, 4), len is 5 and the terms are 0.8, -0.6, 0.6, 0.8; rotloc then takes the
  // end point to u = 0, v = 5.
  m[0] = dy / len;   // M(1,1)
  m[1] = -dx / len;  // M(2,1)
  m[3] = dx / len;   // M(1,2)
  m[4] = dy / len;   // M(2,2)
}

}  // namespace kvl::machining
