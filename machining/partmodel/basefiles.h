// The files of the part model record bases in the zone directory, and their
// opening, creation and closing.
//
//   part base  basepart.bas  12 R   one record per model entity
//   base 8     basevisu.bas   3 R   display points
//   base 9     baseusib.bas   3 R   points
//   base 10    baseusis.bas   3 R   points
//   base 11    baseface.bas   3 R   face points (grid and group blocks)
//   base 12    basedim.bas    6 R   box of entity k in record k
//
// All are direct fb files, opened on free fb units. Each base opens on first
// use and stays open until its closer (or ferbases). The open mode (modpiece)
// decides what an opening may do: mode 1 opens read-only and never creates a
// missing base; any other mode creates a missing base and opens an existing
// one for update. An existing base is never deleted or re-created. A base
// open read-only is reopened for update when a write needs it; the writing
// routines set mode 3 first (and leave it set).
//
// Part base record 1 is the header: value 1 the last record, values 2 and 3
// the counts of type-1 and type-2 entities, values 8, 9 and 11 the record
// counts of bases 8, 9 and 11, values 10 and 12 that of base 10 as a two-part
// number. Record 2 holds the part-base parameters, records 3 to 9 are
// reserved, entities start at record 10. An existing part base whose header
// names a last record below 9 is refused (entities written there would
// overwrite the reserved records); one beyond the file's records is cut to
// them.
//
// Bases 8 to 11: record 1 is the header (99998, 99998, 99998); the runs of
// the entities follow, each after a separator record (99998, 99998, 99998).
// Their record count is kept in the part header; when that count is not a
// record of the file, the file's own count holds. A base opened for update
// whose last record is not a separator gets one.
//
// Routines whose last argument is a status set it to 0 on success, 1 on
// failure, unless said otherwise.
#pragma once

namespace kvl::machining {

inline constexpr int kPartBaseValues = 12;
inline constexpr int kFirstEntity = 10;
inline constexpr int kPartBaseReserved = 9;  // header, parameters, reserved
inline constexpr int kFirstPointBase = 8;
inline constexpr int kBoxBase = 12;
inline constexpr float kSeparator = 99998.0f;
inline constexpr float kPenUp = 90000.0f;  // a point with x or z from here on is pen-up

// One base file: open flag, fb unit, record count, the fb mode it was
// opened with, and a write failure kept until its closer reports it.
struct BaseFile {
  bool open = false;
  int unit = 0;
  int count = 0;
  int fb_mode = 0;
  bool write_failed = false;
};

// The module state of the part model record bases.
struct gbpiece {
  int mode = 1;           // open mode of every base
  BaseFile part;          // basepart.bas
  int last = 0;           // last record of the part base
  int type_count[2] = {};  // entities of type 1 and 2 (records 10 to last)
  BaseFile bases[5];      // bases 8 to 12
};
extern gbpiece gbpiece_cmn;

// Sets the open mode of every base.
void modpiece(const int& mode);

// Opens basepart.bas (creating it unless the mode is 1: nine records, the
// header (9, 0, ...)) and recounts the entity types.
void ouvpiece(int& status);
// Opens base b (8 to 12); a new base 8 to 11 gets its header and its count
// 1 in the part header.
void ouvbase(const int& b, int& status);
void ouvvisu(int& status);
void ouvusib(int& status);
void ouvusis(int& status);
void ouvface(int& status);
void ouvdim(int& status);

// Close one base when open; status 1 when the close failed or a write to the
// base failed since it was opened.
void ferbase(const int& b, int& status);
void fervisu(int& status);
void ferusib(int& status);
void ferusis(int& status);
void ferface(int& status);
void ferdim(int& status);
void ferpiece();
// Closes the part base and bases 8 to 12.
void ferbases();

// ---- shared by the record routines of the bases ----

// The state of base b (8 to 12), or nullptr.
BaseFile* base_file(int b);
// True when basepart.bas exists (its name expands and the file is there).
bool part_exists();
// Opens the part base (or base b) for reading in the current mode: true
// when it is open.
bool part_open();
bool base_open(int b);
// Sets mode 3 and makes the part base (or base b) open for update.
bool part_writable();
bool base_writable(int b);
// Reads n values of record k (1 to the file's record count) into vals,
// untouched on failure: 0, or the fb status (1 for a record out of range).
int read_values(const BaseFile& f, int k, int n, float* vals);
// Writes n values as record k; a failure is kept as the base's write
// failure: 0 or the fb status.
int write_values(BaseFile& f, int k, int n, const float* vals);
// Records in the file of an open base.
int file_records(const BaseFile& f);

}  // namespace kvl::machining
