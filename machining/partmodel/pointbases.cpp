/*
 * Appends and reads the point runs of bases 8 to 11 and the entity boxes of base 12. A run is
 * built in a fixed order: debent writes a separator and links the entity to the record after it,
 * ecrpt appends the points, and ecnb stores the count in the part base header. The count in each
 * BaseFile ties these steps together, as it gives the place of the next record and the limit for
 * reading.
 */
#include "machining/partmodel/pointbases.h"

#include <cmath>

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"

namespace kvl::machining {

namespace {

constexpr int kTwoPartBase = 10;
constexpr int kEmptyBoxState = 2;

// Guards the routines that take a base number: base_file is dereferenced only for a number that
// passes here.
bool point_base(int b) { return b >= kFirstPointBase && b < kBoxBase; }

// Appends a record to base b, raising its count when it was written.
bool append(int b, float x, float y, float z) {
  if (!point_base(b) || !base_writable(b)) return false;
  BaseFile& f = *base_file(b);
  const float record[3] = {x, y, z};
  // The record goes to count + 1 and the count rises after success only, so a failed write is
  // overwritten by the next append.
  if (write_values(f, f.count + 1, 3, record) != 0) return false;
  ++f.count;
  return true;
}

}  // namespace

// The result of append is dropped; a caller sees a failure in the unchanged count.
void ecrpt(const int& b, const float& x, const float& y, const float& z) { append(b, x, y, z); }
void ecrvisu(const float& x, const float& y, const float& z) { ecrpt(8, x, y, z); }
void ecrusib(const float& x, const float& y, const float& z) { ecrpt(9, x, y, z); }
void ecrusis(const float& x, const float& y, const float& z) { ecrpt(10, x, y, z); }
void ecrface(const float& x, const float& y, const float& z) { ecrpt(11, x, y, z); }

void debent(const int& entity, const int& b, int& status) {
  status = 1;
  // The entity is checked before anything is appended, so a wrong number leaves no stray separator
  // in the point base.
  if (!point_base(b) || !part_writable() || entity < kFirstEntity || entity > gbpiece_cmn.last) return;
  if (!append(b, kSeparator, kSeparator, kSeparator)) return;
  // append has counted the separator already: with 2 records now in the base, the run starts at 3.
  const int start = base_file(b)->count + 1;
  // Base 10 keeps its start as a two-part number in values 10 and 12; for bases 8, 9 and 11 the
  // value number equals the base number.
  if (b == kTwoPartBase) {
    ecval10(entity, start, status);
  } else {
    ecval(entity, b, static_cast<float>(start), status);
  }
}
void debvisu(const int& entity, int& status) { debent(entity, 8, status); }
void debusib(const int& entity, int& status) { debent(entity, 9, status); }
void debusis(const int& entity, int& status) { debent(entity, 10, status); }
void debface(const int& entity, int& status) { debent(entity, 11, status); }

void ecnb(const int& b) {
  if (!point_base(b)) return;
  BaseFile& f = *base_file(b);
  // A closed base has no current count to store, so the header keeps what it has.
  if (!f.open) return;
  // There is no status to return, so the failure is noted on the base itself.
  if (!store_header_count(b, f.count)) f.write_failed = true;
}
void ecnbvisu() { ecnb(8); }
void ecnbusib() { ecnb(9); }
void ecnbusis() { ecnb(10); }
void ecnbface() { ecnb(11); }

void lirpt(const int& b, const int& k, float& x, float& y, float& z, int& status) {
  status = 1;
  if (!point_base(b) || !base_open(b)) return;
  const BaseFile& f = *base_file(b);
  float record[3];
  // x, y and z are assigned only after a complete read, so they keep their values on failure.
  if (k > f.count || read_values(f, k, 3, record) != 0) return;
  x = record[0], y = record[1], z = record[2];
  status = 0;
}
void lipvisu(const int& k, float& x, float& y, float& z, int& status) { lirpt(8, k, x, y, z, status); }
void lipusib(const int& k, float& x, float& y, float& z, int& status) { lirpt(9, k, x, y, z, status); }
void lipusis(const int& k, float& x, float& y, float& z, int& status) { lirpt(10, k, x, y, z, status); }
void lipface(const int& k, float& x, float& y, float& z, int& status) { lirpt(11, k, x, y, z, status); }

void lirdim(const int& k, float* box, int& status) {
  status = base_open(kBoxBase) && read_values(*base_file(kBoxBase), k, 6, box) == 0 ? 0 : 1;
}

void ecrdim(const int& k, const float* box, int& status) {
  const float record[6] = {box[0], box[1], box[2], box[3], box[4], box[5]};
  int state_status = 0;
  // An empty box also takes the entity out of the scans by setting state 2. The box record is
  // still written afterwards, and a failure of either step gives status 1.
  if (std::fabs(record[0]) > kEmptyBoxMark) ecval3(k, kEmptyBoxState, state_status);
  const bool ok = base_writable(kBoxBase) && write_values(*base_file(kBoxBase), k, 6, record) == 0;
  status = ok && state_status == 0 ? 0 : 1;
}

}  // namespace kvl::machining
