// The point store of bandsweep: numbered points (from 1) with x, y, z and an
// integer flag. Points 1 to 300000 live in memory; a point with a higher
// number lives in two direct-access scratch files of $TMP addressed by the
// point number itself: record i of kvlfin.new (12 bytes) holds x, y, z of
// point i, record i of kvlfin.pen (4 bytes) its flag as a float. Records 1
// to 300000 of the scratch files are never written; a record inside a file
// that was never written reads as zeros.
//
// The run opens and deletes the scratch files (set_store_units names their
// units); the four routines only transfer records. A number below 1 is a
// failed read and writes nothing. A read of a point beyond 300000 that
// fails sets x to 99999 and leaves the flag as it was; a failed write stops
// the run with "kvlfin.new: cannot be written" or "kvlfin.pen: cannot be
// written".
//
// The scratch records pass through a small write-back cache of
// kCachedBlocks blocks of kBlockRecords consecutive records (the least
// recently used block goes first), so that a sweep along a piece costs no
// file transfer per point. Every record the routines write reaches the
// files as it would unbuffered: a block's written records go out in record
// order when the block leaves the cache, at flush_store, when the units
// change (set_store_units, the run's end included) and at every stop of the
// process (before the units close). Records in between that were never
// written hold what the file gave, zeros past its end, so the files end
// with the same bytes. A failed write of a block stops the run with the
// same text, once the block leaves the cache; at a stop from elsewhere the
// text is shown after the stop's own.
#pragma once

namespace kvl::bandsweep {

inline constexpr int kMemoryPoints = 300000;
inline constexpr float kFailedX = 99999.0f;

// The memory table (the flag held as a float, as in the scratch file).
struct PointTable {
  float x[kMemoryPoints];
  float y[kMemoryPoints];
  float z[kMemoryPoints];
  float flag[kMemoryPoints];
};

inline constexpr int kBlockRecords = 1024;
inline constexpr int kCachedBlocks = 8;

// Units of kvlfin.new and kvlfin.pen; -1 while not open. The cache of the
// previous units is written out first. With cache false every record is
// transferred on its own (the tests compare both).
void set_store_units(int points_unit, int flags_unit, bool cache = true);

// Writes the cached records out (before other code reads the files).
void flush_store();

void litpt(const int& i, float& x, float& y, float& z, int& flag);
void litpen(const int& i, int& flag);
void ecrpen(const int& i, const int& flag);
void ecrpt(const int& i, const float& x, const float& y, const float& z, const int& flag);

}  // namespace kvl::bandsweep
