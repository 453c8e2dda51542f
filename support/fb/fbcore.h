// Shared inner workings of the fb layer: selecting a unit, keeping its
// status, and positioned reads and writes that track where the stream
// stands so that consecutive records need no seek. The information files
// use read_at and write_at for the bytes inside a record (status byte,
// code); these leave the unit's position alone, and the next record-level
// or list operation moves the stream back where it belongs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/fb/fbunit.h"

namespace kvl::support::fb {

// Stores a failure as the unit's kept status and in its registered status
// variable; returns the code.
int fail(FbUnit& u, int code);

// Makes the unit current: its descriptor, or none with -11 written to
// `status`.
FbUnit* make_current(int unit, int& status);

// Makes the unit current and registers the status variable: the unit, or
// none with -11 (no descriptor) or -12 (not open) written to `status` (and,
// for -12, kept).
FbUnit* select(int unit, int& status);

// Moves the stream to the unit's position when it is not there already.
bool sync(FbUnit& u);
// Moves the stream to `offset` (the unit's position is not changed).
bool seek_to(FbUnit& u, std::int64_t offset);

// Exact reads and writes at a file offset: 0, or -25 / -26.
int read_at(FbUnit& u, std::int64_t offset, void* buf, std::size_t n);
int write_at(FbUnit& u, std::int64_t offset, const void* buf, std::size_t n);

// Exact reads and writes at the stream's offset; false on a short count
// (the stream's offset is then unknown).
bool read_exact(FbUnit& u, void* buf, std::size_t n);
bool write_exact(FbUnit& u, const void* buf, std::size_t n);

// Reads the 4-byte frame (length, previous length) at the stream's offset:
// 0, or -25 when cut short. With `clean_end`, 0 bytes at the end of the
// file give 1 (the end of the records).
int read_frame(FbUnit& u, std::int16_t& length, std::int16_t& prev, bool clean_end = false);

// Offset of record n (from 1) of a direct file.
std::int64_t direct_offset(const FbUnit& u, std::int64_t n);

// Moves a sequential unit behind its last record (index = count, the
// previous length for the next record taken from the last frame): 0, -25
// when the frame is cut short, -23 when its length is 0 or less.
int move_to_end(FbUnit& u);

// Puts the item cursors at the start of the record and of its descriptor,
// with no run begun.
void rewind_items(FbUnit& u);

// Grows the record buffer to at least `size` bytes (content kept): 0 or -41.
int reserve(FbUnit& u, std::int32_t size);

// Reads the record whose frame is at the unit's position into the buffer,
// as the next record does (descriptor taken from the data when the file has
// descriptors): 0, -25 or -41. Position, record index and the previous
// length for the next record move on.
int read_sequential_record(FbUnit& u);

// The descriptor of a record held in the buffer: its text is the NUL-
// terminated start of the data, at most 63 characters, within `length`.
// Returns the text's length, or -1 when no NUL ends it in time.
int descriptor_length(const unsigned char* data, std::int32_t length);

}  // namespace kvl::support::fb
