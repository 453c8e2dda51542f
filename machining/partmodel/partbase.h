// Records and entity values of the part base basepart.bas (see basefiles.h
// for the files, the header and the open mode).
//
// An entity record holds 12 reals:
//   1  type, 1 or 2
//   3  state: 1 in use; 2 no box (its basedim.bas record was written empty);
//      3 switched off with its group. Only state 1 counts in the boxes and
//      in the dimension items.
//   4  integer
//   5  integer; value 5 div 1000 is the entity's group
//   6  integer; entities with 3 here can be left out of the boxes
//   7  real, set for a whole group
//   8, 9, 11  first record of the entity's points in bases 8, 9 and 11 (0 none)
//   10, 12    first record in base 10 as a two-part number
// Integer values are read as the nearest integer of the stored real
// (saturating); two-part values are decoded with decnum.
//
// Two-part numbers hold record numbers that a single real cannot hold
// exactly: n below 5000000 is stored as (n, 0), a larger one as
// (-(n div 1000), n mod 1000).
//
// Statuses: 0 success, 1 failure, unless said otherwise.
#pragma once

namespace kvl::machining {

inline constexpr int kTwoPartFrom = 5000000;

// (a, b) of the two-part number n.
void encnum(const int& n, float& a, float& b);
// The number of (a, b): trunc(a) when a >= 0, else trunc(-a) * 1000 +
// trunc(b), saturating.
void decnum(const float& a, const float& b, int& n);

// Reads record k (1 to the last record) into the buffer of 12: status 0, the
// fb layer's negative status when the read fails, 1 when k is out of range
// or the base cannot be opened; the buffer is untouched on failure.
void lirbase(const int& k, float* buffer, int& status);
// Writes record k (1 to the last record): 0, else 1.
void ecrbase(const int& k, const float* buffer, int& status);
// Adds an entity of type 1 or 2 after the last record (all values 0 but the
// type) and rewrites the header's last record and type counts. Any other
// type: "Unknown entity type " on the console, status 1, nothing written.
void creent(const int& type, int& record, int& status);

// Value j (1 to 12) of an entity: j = 10 gives the two-part number of values
// 10 and 12 and the real 0; any other j the real and its nearest integer.
void lival(const int& entity, const int& j, int& ivalue, float& rvalue, int& status);
// Sets value j of an entity (read, set, write back).
void ecval(const int& entity, const int& j, const float& rvalue, int& status);

void ecval3(const int& entity, const int& value, int& status);
void ecval4(const int& entity, const int& value, int& status);
void ecval5(const int& entity, const int& value, int& status);
void ecval6(const int& entity, const int& value, int& status);
void ecval7(const int& entity, const float& value, int& status);
void ecval10(const int& entity, const int& value, int& status);
void lival3(const int& entity, int& value, int& status);
void lival4(const int& entity, int& value, int& status);
void lival5(const int& entity, int& value, int& status);
void lival6(const int& entity, int& value, int& status);
void lival7(const int& entity, float& value, int& status);
void lival8(const int& entity, int& value, int& status);
void lival9(const int& entity, int& value, int& status);
void lival10(const int& entity, int& value, int& status);
void lival11(const int& entity, int& value, int& status);
// Header value j (j = 10: the two-part number of values 10 and 12).
void lihval(const int& j, int& value, int& status);
// Stores a base's record count as header value b (b = 10: two-part); false
// when it cannot be written.
bool store_header_count(int b, int count);

// Value 7 := value (ecgroup7) or value 3 := state (ecgroup3) for every
// entity whose value 5 div 1000 is the group; offgroup sets state 3, ongroup
// state 1. Each closes the part base and base 12 at the end.
void ecgroup7(const int& group, const float& value);
void ecgroup3(const int& group, const int& state);
void offgroup(const int& group);
void ongroup(const int& group);

}  // namespace kvl::machining
