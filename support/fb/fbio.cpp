/*
 * Moves records between an fb unit's buffer and its file, and items between the caller and that
 * buffer. A record-level entry selects the unit, writes out a record still pending, then begins or
 * reads another; typed puts and gets then work on the current unit's buffer at its cursor.
 * put_room and get_room check an item against the descriptor and the record bounds before anything
 * is changed, and their callers copy the data and move the cursor. A begun record reaches the file
 * later, when fb_flush runs, and the header counts it only after that write succeeded.
 */
#include "support/fb/fbio.h"

#include <algorithm>
#include <cstring>

#include "platform/status.h"
#include "support/fb/fbcore.h"
#include "support/fb/fbitems.h"

namespace kvl::support {

using namespace platform;

namespace fb {

// Closing a unit can leave fb_cur_desc pointing at it, so in_use is tested too; puts and gets
// after a close then give kNotOpen.
FbUnit* current() {
  return fb_cur_desc != nullptr && fb_cur_desc->in_use ? fb_cur_desc : nullptr;
}

namespace {

// The next run of the descriptor text when the current one is used up.
// 0, -34 (no run left) or -31 (not a run).
int next_run(const FbUnit& u, std::int32_t& desc_cursor, char& letter, std::int64_t& count) {
  if (count != 0) return 0;
  if (desc_cursor + kFbRunWidth > static_cast<std::int32_t>(u.descriptor.size())) return kPastEnd;
  int c;
  if (!fb_parse_run(u.descriptor.data() + desc_cursor, c, letter)) return kBadSyntax;
  desc_cursor += kFbRunWidth;
  count = c;
  return 0;
}

}  // namespace

// Reserves room for count items of one letter at the cursor and sets at to their place. It updates
// the run state but not the cursor, which the caller moves by the same number of bytes after
// storing. On failure the unit is unchanged, so a smaller or correctly typed put can follow.
int put_room(FbUnit& u, char letter, std::int64_t count, std::int64_t bytes, unsigned char*& at) {
  const std::int64_t end = u.cursor + bytes;
  if (!u.sequential() && u.record_index == 0) {
    // Record 0 is an untyped block of 128 bytes.
    if (end > kFbRecordZeroSize) return kPastEnd;
    at = u.buffer.data() + u.cursor;
    return 0;
  }
  // A sequential record builds its descriptor as items arrive. The last run stays open in
  // run_letter and run_count, outside the text, so that equal letters can extend it; 'X' means
  // that no run is open.
  if (u.sequential()) {
    bool close_run = false;
    std::int64_t new_count = count;
    std::int64_t record = end;
    if (u.has_descriptor()) {
      std::int64_t desc = static_cast<std::int64_t>(u.descriptor.size());
      if (u.run_letter == letter) {
        new_count = u.run_count + count;
      } else if (u.run_letter != 'X') {
        // A new letter closes the open run, which will then take five more characters of
        // descriptor text.
        close_run = true;
        desc += kFbRunWidth;
      }
      // The runs already in the text plus the one that stays open. With 11 runs in the text and a
      // twelfth open, a new letter gives 60 / 5 + 1 = 13, above the limit of 12.
      if (desc / kFbRunWidth + 1 > kFbMaxRuns || new_count > kFbMaxRunCount) return kBadSyntax;
      // The limit covers data, closed runs, the open run and the terminating zero: 23 data bytes
      // with runs 003C 001I 004R make 23 + 10 + 5 + 1 = 39.
      record += desc + kFbRunWidth + 1;
    }
    if (record > kFbMaxRecord) return kTooLong;
    // The buffer grows before the run state changes, so a refused allocation leaves the record as
    // it was.
    if (end > u.buffer.size() && !u.buffer.resize(static_cast<std::int32_t>(end))) return kNoMemory;
    if (u.has_descriptor()) {
      if (close_run) fb_append_run(u.descriptor, u.run_count, u.run_letter);
      u.run_letter = letter;
      u.run_count = static_cast<std::int32_t>(new_count);
    }
    at = u.buffer.data() + u.cursor;
    return 0;
  }
  // A fixed record of a direct file.
  if (u.has_descriptor()) {
    // Works on copies, since next_run may already step to a new run before a later check refuses
    // the put.
    std::int32_t desc_cursor = u.desc_cursor;
    char run_letter = u.run_letter;
    std::int64_t run_count = u.run_count;
    if (const int rc = next_run(u, desc_cursor, run_letter, run_count); rc != 0) return rc;
    if (run_letter != letter) return kWrongType;
    // One put may use part of a run but may not reach into the next one.
    if (run_count < count) return kTooLong;
    if (end > u.record_length) return kPastEnd;
    u.desc_cursor = desc_cursor;
    u.run_letter = run_letter;
    u.run_count = static_cast<std::int32_t>(run_count - count);
  } else if (end > u.record_length) {
    return kPastEnd;
  }
  at = u.buffer.data() + u.cursor;
  return 0;
}

// Finds count items of one letter at the cursor for reading. A negative bytes asks for the size of
// an S item, which is taken from its length byte and handed back. Run state is stored only after
// the bounds hold, and the cursor is left to the caller. Unlike put_room, it reports a run that is
// too short as kWrongType.
int get_room(FbUnit& u, char letter, std::int64_t count, std::int64_t& bytes,
             const unsigned char*& at) {
  const bool record_zero = !u.sequential() && u.record_index == 0;
  std::int64_t bound = record_zero ? kFbRecordZeroSize : u.record_length;
  // The descriptor may promise more than the record holds, so the bound also respects the buffer's
  // real size.
  bound = std::min<std::int64_t>(bound, u.buffer.size());
  std::int32_t desc_cursor = u.desc_cursor;
  char run_letter = u.run_letter;
  std::int64_t run_count = u.run_count;
  const bool typed = !record_zero && u.has_descriptor();
  if (typed) {
    if (const int rc = next_run(u, desc_cursor, run_letter, run_count); rc != 0) return rc;
    if (run_letter != letter || run_count < count) return kWrongType;
  }
  if (bytes < 0) {
    // The length byte itself must lie within the record before it is read.
    if (u.cursor + 1 > bound) return kPastEnd;
    bytes = 1 + u.buffer.data()[u.cursor];
  }
  if (u.cursor + bytes > bound) return kPastEnd;
  if (typed) {
    u.desc_cursor = desc_cursor;
    u.run_letter = run_letter;
    u.run_count = static_cast<std::int32_t>(run_count - count);
  }
  at = u.buffer.data() + u.cursor;
  return 0;
}

}  // namespace fb

// ---- record-level entries ----

namespace {

// Marks the record as begun; the next record-level entry or the close writes it.
void begin_items(FbUnit& u) {
  u.pending = true;
  fb::rewind_items(u);
}

// Items that are not put keep their template values in the record written.
void fill_from_template(FbUnit& u) {
  std::memcpy(u.buffer.data(), u.template_record.data(), static_cast<std::size_t>(u.record_length));
}

bool writing_mode(const FbUnit& u) { return u.mode == 2 || u.mode == 3; }

// Writes a pending record, reporting its failure: true when the call may go on.
bool flush_pending(FbUnit& u) {
  if (!u.pending) return true;
  const int rc = fb_flush(u);
  if (rc == 0) return true;
  fb::fail(u, rc);
  return false;
}

}  // namespace

int fb_flush(FbUnit& u) {
  // Cleared before the write, so a record that failed is not written again by a later call.
  u.pending = false;
  if (u.sequential()) {
    // The open run exists only in run_letter and run_count until now; without this step the last
    // run would be absent from the descriptor.
    if (u.has_descriptor() && u.run_letter != 'X') {
      if (static_cast<int>(u.descriptor.size()) / kFbRunWidth >= kFbMaxRuns) return kBadSyntax;
      fb_append_run(u.descriptor, u.run_count, u.run_letter);
      u.run_letter = 'X';
      u.run_count = 0;
    }
    // The zero after the text counts too, so an empty record with a descriptor still has length 1.
    const std::int64_t desc = u.has_descriptor() ? static_cast<std::int64_t>(u.descriptor.size()) + 1 : 0;
    const std::int64_t length = u.cursor + desc;
    if (length > kFbMaxRecord) return kTooLong;
    unsigned char frame[4];
    fb_store16(frame, static_cast<std::uint16_t>(length), u.swapped);
    // The second half of the frame is the length of the record before, 0 for the first one.
    fb_store16(frame + 2, static_cast<std::uint16_t>(u.next_prev), u.swapped);
    if (!fb::sync(u) || !fb::write_exact(u, frame, 4) ||
        (desc > 0 && !fb::write_exact(u, u.descriptor.c_str(), static_cast<std::size_t>(desc))) ||
        !fb::write_exact(u, u.buffer.data(), static_cast<std::size_t>(u.cursor))) {
      // A partial write leaves the stream at an unknown place; -1 matches no real offset.
      u.stream_offset = -1;
      return kWriteShort;
    }
    // The header counts the record only once all of it was taken.
    u.header.last = u.position;
    u.position += static_cast<std::int32_t>(4 + length);
    // Kept for the frame of the record that follows.
    u.next_prev = static_cast<std::int16_t>(length);
    u.header.count += 1;
    return 0;
  }
  const std::int32_t n = u.record_index;
  const std::int64_t offset = n == 0 ? u.header.first : fb::direct_offset(u, n);
  const std::int32_t size = n == 0 ? kFbRecordZeroSize : u.record_length;
  // Consecutive records find the stream already in place and need no seek.
  if ((u.stream_offset != offset && !fb::seek_to(u, offset)) ||
      !fb::write_exact(u, u.buffer.data(), static_cast<std::size_t>(size))) {
    u.stream_offset = -1;
    return kWriteShort;
  }
  u.position = static_cast<std::int32_t>(offset + size);
  // Rewriting an existing record or record 0 leaves the header alone. A new highest record moves
  // last to the offset just behind it: five 48-byte records from 294 give 534.
  if (n > u.header.count) {
    u.header.count = n;
    u.header.last = static_cast<std::int32_t>(fb::direct_offset(u, n + 1));
  }
  return 0;
}

// Begins the next record. The pending one is flushed first because that write still needs the old
// descriptor and buffer and advances header.count.
void fbwrite(const int& unit, int& status) {
  FbUnit* u = fb::select(unit, status);
  if (u == nullptr) return;
  if (!writing_mode(*u)) {
    fb::fail(*u, kWrongUse);
    return;
  }
  if (!flush_pending(*u)) return;
  if (u->sequential()) {
    // Test the index before it moves: a write after a read goes to the end.
    if (u->record_index < u->header.count) {
      if (const int rc = fb::move_to_end(*u); rc != 0) {
        fb::fail(*u, rc);
        return;
      }
    }
    u->descriptor.clear();
  } else {
    fill_from_template(*u);
  }
  u->record_index += 1;
  begin_items(*u);
  status = u->kept;
}

void fbwrited(const int& unit, const int& n, int& status) {
  FbUnit* u = fb::select(unit, status);
  if (u == nullptr) return;
  if (!writing_mode(*u) || u->sequential()) {
    fb::fail(*u, kWrongUse);
    return;
  }
  if (!flush_pending(*u)) return;
  // Every record must stay within the offsets of the file.
  if (n < 0 || fb::direct_offset(*u, static_cast<std::int64_t>(n) + 1) > 0x7FFFFFFF) {
    fb::fail(*u, kEndOfFile);
    return;
  }
  // An existing record is begun from the template as well, so items not put again lose their
  // stored values.
  fill_from_template(*u);
  if (n == 0) {
    u->record_index = 0;
    u->position = u->header.first;
  } else if (n > u->header.count + 1) {
    if (u->record_index != u->header.count) {
      u->record_index = u->header.count;
      u->position = static_cast<std::int32_t>(fb::direct_offset(*u, u->header.count + 1));
    }
    // Gap records hold the template; the first failure ends the fill.
    while (u->header.count < n - 1) {
      // fb_flush raises header.count on success, which ends the loop. With 2 records and n = 5, it
      // writes records 3 and 4, and the step after the loop selects 5.
      u->record_index += 1;
      if (const int rc = fb_flush(*u); rc != 0) {
        // Steps back to the last record that was really written.
        u->record_index -= 1;
        fb::fail(*u, rc);
        return;
      }
    }
    u->record_index += 1;
  } else {
    if (u->record_index != n - 1) {
      u->record_index = n - 1;
      u->position = static_cast<std::int32_t>(fb::direct_offset(*u, n));
    }
    u->record_index += 1;
  }
  begin_items(*u);
  status = u->kept;
}

namespace {

// fbread after the unit was selected.
void read_next(FbUnit& u, int& status) {
  // Tested before the flush: a read straight after beginning a record at the end gives kEndOfFile
  // and leaves that record pending.
  if (u.record_index >= u.header.count) {
    fb::fail(u, kEndOfFile);
    return;
  }
  if (!flush_pending(u)) return;
  if (u.sequential()) {
    if (const int rc = fb::read_sequential_record(u); rc != 0) {
      fb::fail(u, rc);
      return;
    }
  } else {
    // Index -1 stands before record 0, which has its own size.
    const std::int32_t size = u.record_index == -1 ? kFbRecordZeroSize : u.record_length;
    if (!fb::sync(u) || !fb::read_exact(u, u.buffer.data(), static_cast<std::size_t>(size))) {
      fb::fail(u, kReadShort);
      return;
    }
    u.position += size;
    u.cursor = 0;
    u.desc_cursor = 0;
    // No run with a count of 0 makes the first get parse the descriptor from its start.
    u.run_letter = 'X';
    u.run_count = 0;
    u.record_index += 1;
  }
  status = u.kept;
}

}  // namespace

void fbread(const int& unit, int& status) {
  FbUnit* u = fb::select(unit, status);
  if (u != nullptr) read_next(*u, status);
}

void fbreadd(const int& unit, const int& n, int& status) {
  FbUnit* u = fb::select(unit, status);
  if (u == nullptr) return;
  if (u->sequential()) {
    fb::fail(*u, kWrongUse);
    return;
  }
  // Flushed before n is checked, so a begun record that extends the file can be read back by its
  // number.
  if (!flush_pending(*u)) return;
  if (n == 0) {
    // read_next advances the index by one, so -1 selects record 0, even in a file with no numbered
    // records.
    u->record_index = -1;
    u->position = u->header.first;
  } else if (n < 0 || n > u->header.count) {
    fb::fail(*u, kEndOfFile);
    return;
  } else if (u->record_index != n - 1) {
    u->record_index = n - 1;
    u->position = static_cast<std::int32_t>(fb::direct_offset(*u, n));
  }
  read_next(*u, status);
}

// ---- typed put and get ----

namespace {

// Just returned, since there is no unit to keep the failure.
int no_unit() { return kNotOpen; }

template <typename T>
int put_numbers(char letter, int n, const T* values) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  if (n < 0) return fb::fail(*u, kWrongUse);
  // Leaves before put_room, which would otherwise open a run of 0 items.
  if (n == 0) return 0;
  const int w = fb_item_width(letter);
  unsigned char* at = nullptr;
  if (const int rc = fb::put_room(*u, letter, n, static_cast<std::int64_t>(n) * w, at); rc != 0)
    return fb::fail(*u, rc);
  for (int i = 0; i < n; ++i) fb::store(at + i * w, values[i], u->swapped);
  // Moves past the items only after they are stored; put_room has bounded the product.
  u->cursor += n * w;
  return 0;
}

template <typename T>
int get_numbers(char letter, int n, T* values) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  if (n < 0) return fb::fail(*u, kWrongUse);
  if (n == 0) return 0;
  const int w = fb_item_width(letter);
  std::int64_t bytes = static_cast<std::int64_t>(n) * w;
  const unsigned char* at = nullptr;
  if (const int rc = fb::get_room(*u, letter, n, bytes, at); rc != 0) return fb::fail(*u, rc);
  for (int i = 0; i < n; ++i) fb::load(at + i * w, values[i], u->swapped);
  u->cursor += n * w;
  return 0;
}

// L and C items: one byte each.
template <typename Make>
int put_bytes(char letter, int n, Make byte_of) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  if (n < 0) return fb::fail(*u, kWrongUse);
  if (n == 0) return 0;
  unsigned char* at = nullptr;
  if (const int rc = fb::put_room(*u, letter, n, n, at); rc != 0) return fb::fail(*u, rc);
  // byte_of runs only once the room is granted.
  for (int i = 0; i < n; ++i) at[i] = byte_of(i);
  u->cursor += n;
  return 0;
}

template <typename Take>
int get_bytes(char letter, int n, Take take) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  if (n < 0) return fb::fail(*u, kWrongUse);
  if (n == 0) return 0;
  std::int64_t bytes = n;
  const unsigned char* at = nullptr;
  if (const int rc = fb::get_room(*u, letter, n, bytes, at); rc != 0) return fb::fail(*u, rc);
  for (int i = 0; i < n; ++i) take(i, at[i]);
  u->cursor += n;
  return 0;
}

}  // namespace

int fbputln(const int& n, const std::int32_t* values) {
  // The lowest bit decides: 2 is stored as 0 and -1 as 1.
  return put_bytes('L', n, [&](int i) { return static_cast<unsigned char>(values[i] & 1); });
}
int fbputwn(const int& n, const std::int16_t* values) { return put_numbers('W', n, values); }
int fbputin(const int& n, const std::int32_t* values) { return put_numbers('I', n, values); }
int fbputrn(const int& n, const float* values) { return put_numbers('R', n, values); }
int fbputdn(const int& n, const double* values) { return put_numbers('D', n, values); }
int fbputl(const std::int32_t& value) { return fbputln(1, &value); }
int fbputw(const std::int16_t& value) { return fbputwn(1, &value); }
int fbputi(const std::int32_t& value) { return fbputin(1, &value); }
int fbputr(const float& value) { return fbputrn(1, &value); }
int fbputd(const double& value) { return fbputdn(1, &value); }

int fbputc(CFText text) {
  // An empty text still puts one item, a blank.
  const unsigned char c = text.len > 0 ? static_cast<unsigned char>(text.data[0]) : ' ';
  return put_bytes('C', 1, [&](int) { return c; });
}

int fbputcn(CFText text) {
  return put_bytes('C', text.len, [&](int i) { return static_cast<unsigned char>(text.data[i]); });
}

int fbputs(CFText text) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  // The length is tested as passed, before trimming, so 300 blanks are refused too. It also keeps
  // n within the one length byte.
  if (text.len > 255) return fb::fail(*u, kTooLong);
  const int n = trimmed_length(text);
  unsigned char* at = nullptr;
  if (const int rc = fb::put_room(*u, 'S', 1, 1 + n, at); rc != 0) return fb::fail(*u, rc);
  at[0] = static_cast<unsigned char>(n);
  std::memcpy(at + 1, text.data, static_cast<std::size_t>(n));
  u->cursor += 1 + n;
  return 0;
}

int fbgetln(const int& n, std::int32_t* values) {
  // Any nonzero byte reads as 1.
  return get_bytes('L', n, [&](int i, unsigned char b) { values[i] = b != 0 ? 1 : 0; });
}
int fbgetwn(const int& n, std::int16_t* values) { return get_numbers('W', n, values); }
int fbgetin(const int& n, std::int32_t* values) { return get_numbers('I', n, values); }
int fbgetrn(const int& n, float* values) { return get_numbers('R', n, values); }
int fbgetdn(const int& n, double* values) { return get_numbers('D', n, values); }
int fbgetl(std::int32_t& value) { return fbgetln(1, &value); }
int fbgetw(std::int16_t& value) { return fbgetwn(1, &value); }
int fbgeti(std::int32_t& value) { return fbgetin(1, &value); }
int fbgetr(float& value) { return fbgetrn(1, &value); }
int fbgetd(double& value) { return fbgetdn(1, &value); }

int fbgetc(FText text) {
  // The item is consumed even when the text has no position to receive it.
  return get_bytes('C', 1, [&](int, unsigned char b) {
    if (text.len > 0) text.data[0] = static_cast<char>(b);
  });
}

int fbgetcn(FText text) {
  return get_bytes('C', text.len, [&](int i, unsigned char b) { text.data[i] = static_cast<char>(b); });
}

int fbgets(FText text) {
  FbUnit* u = fb::current();
  if (u == nullptr) return no_unit();
  // Negative, so get_room takes the size from the length byte.
  std::int64_t bytes = -1;
  const unsigned char* at = nullptr;
  if (const int rc = fb::get_room(*u, 'S', 1, bytes, at); rc != 0) return fb::fail(*u, rc);
  const int n = at[0];
  const int copied = std::min(n, text.len);
  std::memcpy(text.data, at + 1, static_cast<std::size_t>(copied));
  pad(text, copied);
  // Moves by the stored length, not the copied one, so the next get starts at the next item even
  // after a text cut short.
  u->cursor += 1 + n;
  return n > text.len ? fb::fail(*u, kTooLong) : 0;
}

}  // namespace kvl::support
