/*
 * Supplies the run's length unit and scale, and keeps the zone's gap as text. The three unit
 * queries share one cached answer, so whichever is called first fixes it for the process. The gap
 * functions go to the zone on every call and stop the run rather than return or store an unusable
 * value.
 */
#include "machining/trace/liunite.h"

#include <cmath>
#include <string>

#include "machining/trace/errtrace.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/environment/expand.h"
#include "support/info/zone.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;

constexpr float kInchPerMillimetre = 0.03937008f;
constexpr int kGapRecord = 31;
constexpr int kGapTextLength = 60;
constexpr int kUnitsText = 80;

const platform::Format kGapFormat("(f10.3,a20)");

struct UnitScale {
  bool known = false;
  int code = kMillimetre;
  float factor = 0.0f;
};
UnitScale g_units;

const UnitScale& unit_scale() {
  if (g_units.known) return g_units;
  g_units.code = kMillimetre;
  char units[kUnitsText];
  int st = 0;
  support::expfic2(platform::ftext("$KVLUNITS"), FText(units), st);
  if (CFText(units).trimmed() == "inch") g_units.code = kInch;
  int n = 0;
  float s = 0.0f;
  support::zgetec(n, s);
  g_units.factor = (n > 0 && s > 0.0f) ? s : 1.0f;
  g_units.known = true;
  return g_units;
}

}  // namespace

void unites(int& code) { code = unit_scale().code; }

void facunit(float& s) { s = unit_scale().factor; }

void convunit(float& f) {
  const UnitScale& u = unit_scale();
  // For inches and a scale of 2 this gives 0.03937008 / 2 = 0.01968504. The divisor cannot be
  // zero, as unit_scale replaces such a factor with 1.
  f = (u.code == kInch ? kInchPerMillimetre : 1.0f) / u.factor;
}

int codunit(const int& code) { return code == kInch ? kInch : kMillimetre; }

void ligap(float& gap) {
  char text[kGapTextLength];
  int n = 0;
  support::zlitf(n, kGapRecord, FText(text));
  gap = 0.0f;
  if (n <= 0) return;
  float value = 0.0f;
  if (platform::read_list_internal(CFText(text), value) != platform::kOk)
    fatal_text("ligap", "Zone record 31 does not read as a gap: \"" + std::string(CFText(text).trimmed()) + "\"");
  gap = value;
}

void ecgap(const float& gap) {
  char text[kGapTextLength];
  platform::pad(FText(text));
  // An overflowing field is filled with asterisks though the write succeeds, so the first
  // character is tested too: 10000000.000 needs 12 places and has 10.
  if (!std::isfinite(gap) || platform::write_internal(FText(text), kGapFormat, gap, "   gap") != platform::kOk ||
      text[0] == '*')
    fatal_text("ecgap", "The gap " + std::to_string(gap) + " does not fit zone record 31");
  char old[kGapTextLength];
  int n = 0;
  support::zlitf(n, kGapRecord, FText(old));
  // The lookup is made only for n, which selects the record to rewrite; 0 makes zecrit append one.
  if (n < 0) n = 0;
  support::zecrit(n, kGapRecord, CFText(text));
}

}  // namespace kvl::machining
