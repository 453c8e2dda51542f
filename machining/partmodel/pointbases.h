// Point bases 8 to 11 (basevisu.bas, baseusib.bas, baseusis.bas,
// baseface.bas) and the box base 12 (basedim.bas) of the part model (see
// basefiles.h for the files and their counts).
//
// An entity's points are written as: debent (a separator, and the record
// where its points start stored as the entity's value b), ecrpt for each
// point, then ecnb (the base's count into the part header). A failed point
// write does not raise the count and is reported by the base's closer.
//
// Statuses: 0 success, 1 failure.
#pragma once

namespace kvl::machining {

// Appends a point record to base b (8 to 11).
void ecrpt(const int& b, const float& x, const float& y, const float& z);
void ecrvisu(const float& x, const float& y, const float& z);
void ecrusib(const float& x, const float& y, const float& z);
void ecrusis(const float& x, const float& y, const float& z);
void ecrface(const float& x, const float& y, const float& z);

// Appends a separator to base b and stores count + 1 as the entity's value b
// (b = 10: two-part in values 10 and 12).
void debent(const int& entity, const int& b, int& status);
void debvisu(const int& entity, int& status);
void debusib(const int& entity, int& status);
void debusis(const int& entity, int& status);
void debface(const int& entity, int& status);

// Stores the count of base b as part header value b (b = 10: two-part).
void ecnb(const int& b);
void ecnbvisu();
void ecnbusib();
void ecnbusis();
void ecnbface();

// Reads record k (1 to the base's count) of base b.
void lirpt(const int& b, const int& k, float& x, float& y, float& z, int& status);
void lipvisu(const int& k, float& x, float& y, float& z, int& status);
void lipusib(const int& k, float& x, float& y, float& z, int& status);
void lipusis(const int& k, float& x, float& y, float& z, int& status);
void lipface(const int& k, float& x, float& y, float& z, int& status);

// Reads (lirdim) or writes (ecrdim) the box of entity k in base 12. A box
// whose first value exceeds 90000 in magnitude is empty: ecrdim first sets
// the entity's state to 2.
inline constexpr float kEmptyBoxMark = 90000.0f;
void lirdim(const int& k, float* box, int& status);
void ecrdim(const int& k, const float* box, int& status);

}  // namespace kvl::machining
