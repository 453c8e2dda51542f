/*
 * Keeps two offsets per unit apart: position, where the next record operation belongs, and
 * stream_offset, where the file really stands, or -1 when that is unknown. Reads and writes
 * advance stream_offset, failures reset it to -1, and sync seeks only when the two differ, so
 * records read in sequence need no seek. read_sequential_record builds on this: it syncs, reads
 * the frame, then the data, and moves position on at the end. Unit selection also sets the global
 * current unit and descriptor.
 */
#include "support/fb/fbcore.h"

#include <cstring>

#include "platform/status.h"

namespace kvl::support::fb {

using platform::kEndOfFile;
using platform::kNoMemory;
using platform::kNotOpen;
using platform::kNoUnit;
using platform::kReadShort;
using platform::kWriteShort;

int fail(FbUnit& u, int code) {
  u.kept = code;
  if (u.status_var != nullptr) *u.status_var = code;
  return code;
}

FbUnit* make_current(int unit, int& status) {
  FbUnit* u = fb_desc(unit);
  // Both globals change even when the unit has no descriptor, so after a failure the current
  // descriptor is null and not the previous one.
  fb_cur_unit = unit;
  fb_cur_desc = u;
  if (u == nullptr) status = kNoUnit;
  return u;
}

FbUnit* select(int unit, int& status) {
  FbUnit* u = make_current(unit, status);
  if (u == nullptr) return nullptr;
  // Registered before the open check, because fail reports through this pointer. The unit keeps
  // the address, so the variable must still exist when a later call on the unit fails.
  u->status_var = &status;
  if (!u->in_use) {
    fail(*u, kNotOpen);
    return nullptr;
  }
  return u;
}

bool seek_to(FbUnit& u, std::int64_t offset) {
  ++u.seeks;
  if (!u.file.seek(offset)) {
    u.stream_offset = -1;
    return false;
  }
  u.stream_offset = offset;
  return true;
}

bool sync(FbUnit& u) {
  if (u.stream_offset == u.position) return true;
  return seek_to(u, u.position);
}

bool read_exact(FbUnit& u, void* buf, std::size_t n) {
  if (u.file.read(buf, n) != n) {
    u.stream_offset = -1;
    return false;
  }
  // An unknown offset stays unknown after a successful read; only a successful seek makes it known
  // again.
  if (u.stream_offset >= 0) u.stream_offset += static_cast<std::int64_t>(n);
  return true;
}

bool write_exact(FbUnit& u, const void* buf, std::size_t n) {
  if (!u.file.write_all(buf, n)) {
    u.stream_offset = -1;
    return false;
  }
  if (u.stream_offset >= 0) u.stream_offset += static_cast<std::int64_t>(n);
  return true;
}

int read_frame(FbUnit& u, std::int16_t& length, std::int16_t& prev, bool clean_end) {
  unsigned char b[4];
  const std::size_t got = u.file.read(b, 4);
  if (got != 4) {
    u.stream_offset = -1;
    // The end of the records is clean only with no byte at all and no stream error; 1 to 3 bytes
    // are a frame cut short.
    return clean_end && got == 0 && !u.file.failed() ? 1 : kReadShort;
  }
  if (u.stream_offset >= 0) u.stream_offset += 4;
  length = static_cast<std::int16_t>(fb_load16(b, u.swapped));
  prev = static_cast<std::int16_t>(fb_load16(b + 2, u.swapped));
  return 0;
}

std::int64_t direct_offset(const FbUnit& u, std::int64_t n) {
  // Record 0 has its own fixed size, so the record length counts only from record 1. With first
  // 200 and a record length of 60, record 3 starts at 200 + 128 + 2 * 60 = 448.
  return static_cast<std::int64_t>(u.header.first) + kFbRecordZeroSize + (n - 1) * u.record_length;
}

int move_to_end(FbUnit& u) {
  std::int16_t length = 0, prev;
  if (u.header.count != 0) {
    if (!seek_to(u, u.header.last) || read_frame(u, length, prev) != 0) return kReadShort;
    if (length <= 0) return kEndOfFile;
  }
  u.record_index = u.header.count;
  u.next_prev = length;
  // The 4 is the frame. A last frame at 160 with length 20 gives 184; an empty file gives the
  // first record's offset and a previous length of 0. The stream itself still stands behind the
  // frame, so the next sync seeks.
  u.position = u.header.count == 0 ? u.header.first : u.header.last + 4 + length;
  return 0;
}

int read_at(FbUnit& u, std::int64_t offset, void* buf, std::size_t n) {
  return seek_to(u, offset) && read_exact(u, buf, n) ? 0 : kReadShort;
}

int write_at(FbUnit& u, std::int64_t offset, const void* buf, std::size_t n) {
  return seek_to(u, offset) && write_exact(u, buf, n) ? 0 : kWriteShort;
}

void rewind_items(FbUnit& u) {
  u.cursor = 0;
  u.desc_cursor = 0;
  u.run_letter = 'X';
  u.run_count = 0;
}

int reserve(FbUnit& u, std::int32_t size) {
  if (u.buffer.size() >= size) return 0;
  return u.buffer.resize(size) ? 0 : kNoMemory;
}

int descriptor_length(const unsigned char* data, std::int32_t length) {
  // The limit is one more than the longest text, to leave room for the NUL. A negative length
  // searches nothing and gives -1.
  const std::int32_t limit = length < kFbMaxDescriptor + 1 ? length : kFbMaxDescriptor + 1;
  const void* nul = std::memchr(data, 0, static_cast<std::size_t>(limit < 0 ? 0 : limit));
  return nul == nullptr ? -1 : static_cast<int>(static_cast<const unsigned char*>(nul) - data);
}

int read_sequential_record(FbUnit& u) {
  std::int16_t length = 0, prev = 0;
  if (!sync(u)) return kReadShort;
  // clean_end is not asked for, so the end of the file is a short read here as well.
  if (const int rc = read_frame(u, length, prev); rc != 0) return kReadShort;
  // A negative length, or one too short for the descriptor's NUL, is a
  // corrupt frame: never a read of a negative count.
  if (length < 0 || (u.has_descriptor() && length < 1)) {
    u.stream_offset = -1;
    return kReadShort;
  }
  if (length > u.buffer.size() && reserve(u, length + 4) != 0) {
    u.stream_offset = -1;
    return kNoMemory;
  }
  if (!read_exact(u, u.buffer.data(), static_cast<std::size_t>(length))) return kReadShort;
  std::int32_t cursor = 0;
  if (u.has_descriptor()) {
    const int d = descriptor_length(u.buffer.data(), length);
    if (d < 0) {
      u.stream_offset = -1;
      return kReadShort;
    }
    u.descriptor.assign(reinterpret_cast<const char*>(u.buffer.data()), static_cast<std::size_t>(d));
    cursor = d + 1;
  }
  // Position and record index move only now that the whole record is accepted, so after any
  // failure above they still name the same record. A record at 160 with length 20 moves the
  // position to 184.
  u.next_prev = length;
  u.position += 4 + length;
  u.record_length = length;
  u.cursor = cursor;
  u.desc_cursor = 0;
  u.run_letter = 'X';
  u.run_count = 0;
  u.record_index += 1;
  return 0;
}

}  // namespace kvl::support::fb
