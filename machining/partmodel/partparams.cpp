/*
 * Keeps four parameters in two places, a zone text and record 2 of the part base, and reconciles
 * them on reading. ecpar writes the zone text first and then the part base, and reports success
 * when both were written. lipar starts from the zone text, uses the part base to confirm it, and
 * marks each value on which the two disagree. Without a zone record it can only tell whether the
 * part base holds parameters, not return them.
 */
#include "machining/partmodel/partparams.h"

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "support/info/zone.h"

namespace kvl::machining {

namespace {

constexpr int kZoneRecord = 32;
constexpr int kTextLength = 80;
constexpr int kParamRecord = 2;
constexpr int kFifthValue = 100;

void set_defaults(int& a, int& b, int& c, int& d) {
  a = kParamA;
  b = kParamB;
  c = kParamC;
  d = kParamD;
}

// Record 2 of an existing part base.
bool part_params(float (&r)[kPartBaseValues]) {
  // A missing part base counts as having no parameters, so lirbase is not called at all.
  if (!part_exists()) return false;
  int status = 0;
  lirbase(kParamRecord, r, status);
  return status == 0;
}

// a, b, c, d from the zone text: five integers, else three and d = 3000.
bool read_zone_text(platform::CFText text, int& a, int& b, int& c, int& d) {
  int v[5] = {};
  // Text written by ecpar has five integers and ends here; "  1 2 3" fails this reading and takes
  // the next, with d = 3000.
  if (platform::read_list_internal(text, v[0], v[1], v[2], v[3], v[4]) == platform::kOk) {
    a = v[0], b = v[1], c = v[2], d = v[3];
    return true;
  }
  if (platform::read_list_internal(text, v[0], v[1], v[2]) == platform::kOk) {
    a = v[0], b = v[1], c = v[2], d = kParamD;
    return true;
  }
  return false;
}

}  // namespace

void ecpar(const int& a, const int& b, const int& c, const int& d, int& status) {
  const int va = a, vb = b, vc = c, vd = d;
  char text[kTextLength];
  platform::pad(text);
  bool ok = platform::write_internal(text, "(5i10)", va, vb, vc, vd, kFifthValue) == platform::kOk;
  if (ok) {
    char found[kTextLength];
    int n = 0;
    support::zlitf(n, kZoneRecord, found);
    // A negative n means that no record was found; 0 makes zecrit append one, a positive n
    // rewrites that record.
    if (n < 0) n = 0;
    support::zecrit(n, kZoneRecord, platform::CFText(text, kTextLength));
    ok = n > 0;
  }
  float record[kPartBaseValues] = {static_cast<float>(va), static_cast<float>(vb),
                                   static_cast<float>(vc), static_cast<float>(vd),
                                   static_cast<float>(kFifthValue)};
  int written = 1;
  // Tried even when the zone copy failed; status is 0 only if both succeeded.
  ecrbase(kParamRecord, record, written);
  status = ok && written == 0 ? 0 : 1;
}

void lipar(int& a, int& b, int& c, int& d) {
  char text[kTextLength];
  int n = 0;
  support::zlitf(n, kZoneRecord, text);
  float r[kPartBaseValues];
  if (n > 0) {
    int za, zb, zc, zd;
    // The part base is read only after the text was understood, so r is filled whenever the
    // comparison below is reached.
    if (!read_zone_text(platform::CFText(text, kTextLength), za, zb, zc, zd) || !part_params(r)) {
      set_defaults(a, b, c, d);
      return;
    }
    // Compares nearest integers, so a stored 2.0 agrees with 2.
    auto differs = [&](int i, int v) { return platform::saturating_nearest(r[i]) != v; };
    a = differs(0, za) ? kParamDiffers : za;
    b = differs(1, zb) ? kParamDiffers : zb;
    c = differs(2, zc) ? 0 : zc;
    d = differs(3, zd) ? 0 : zd;
    return;
  }
  // a and b are not assigned on this path, so the caller must have set them beforehand.
  if (part_params(r) && r[0] != 0.0f) {
    c = 0;
    d = 0;
    return;
  }
  set_defaults(a, b, c, d);
}

}  // namespace kvl::machining
