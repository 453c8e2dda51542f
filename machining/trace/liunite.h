// Units and scale: the job's length unit ($KVLUNITS "inch" means inches,
// anything else millimetres, compared case-sensitively) and the zone's unit
// scale factor (the EC record of zone.inf; missing, 0 or negative counts as
// 1), both found on the first request and kept for the run; the display
// factor; and the zone gap, zone record 31: a 60-character text written
// "(f10.3,a20)" as the value and the label "   gap".
#pragma once

namespace kvl::machining {

inline constexpr int kMillimetre = 1;
inline constexpr int kInch = 2;

// The job's unit code (kMillimetre or kInch).
void unites(int& code);
// The zone's unit scale factor s (always positive).
void facunit(float& s);
// The display factor: 1 for millimetres, 0.03937008 for inches, divided by s.
void convunit(float& f);
// 2 when the code is 2, else 1.
int codunit(const int& code);

// The gap of zone record 31; 0 when the record is absent. A record that does
// not read as a number stops the run (fatal, routine "ligap").
void ligap(float& gap);
// Writes zone record 31, rewriting the record that holds it (appended when
// there is none). A gap that does not fit F10.3 stops the run (fatal,
// routine "ecgap") and the record stays as it was.
void ecgap(const float& gap);

}  // namespace kvl::machining
