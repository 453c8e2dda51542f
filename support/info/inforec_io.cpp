/*
 * Turns a unit number and a 1-based record number into accesses to one record of an open
 * sequential fb unit. The raw steps check the unit, find the record's frame by walking the lengths
 * stored in the frames, and read or write bytes directly through the unit's file. The typed steps
 * instead build a list of variables in descriptor order and leave the transfer to seqget or
 * seqput. The raw steps share one cache of frame offsets, which serves a single unit at a time and
 * must be forgotten when a file is opened or closed.
 */
#include "support/info/inforec_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/status.h"
#include "support/fb/fbformat.h"
#include "support/fb/fbseq.h"
#include "support/fb/fbunit.h"

namespace kvl::support {

using namespace platform;

namespace {

// Frame offsets of the records of the unit last walked: records never move
// while a file is open (appends go to the end, rewrites keep their size), so
// a walk over the records costs one pass. Opening or closing an information
// file forgets them.
struct FrameCache {
  // Only compared, never followed. The name is compared as well, because the same descriptor
  // address may later serve another file.
  const FbUnit* unit = nullptr;
  std::string name;
  std::vector<std::int64_t> offsets;  // offsets[k - 1]: frame of record k
};

FrameCache& cache() {
  static FrameCache& c = *new FrameCache;  // used by the exit handlers
  return c;
}

// Writes status only when it refuses the unit, so callers start from 0 and test the returned
// pointer.
FbUnit* open_unit(int unit, int& status) {
  FbUnit* u = fb_desc(unit);
  if (!u) {
    status = kNoUnit;
    return nullptr;
  }
  if (!u->in_use) {
    status = kNotOpen;
    return nullptr;
  }
  if (!u->sequential()) {
    status = kWrongUse;
    return nullptr;
  }
  return u;
}

// Reads n bytes at `offset` from the unit's file behind the fb layer's back;
// the layer seeks again before its next transfer.
void forget_stream_offset(FbUnit& u) { u.stream_offset = -1; }

bool read_at(FbUnit& u, std::int64_t offset, void* buf, std::size_t n) {
  // Done before the seek, so that a failed seek or a short read also leaves the layer without a
  // stale position.
  forget_stream_offset(u);
  if (!u.file.seek(offset)) return false;
  return u.file.read(buf, n) == n;
}

// Offset of record k's frame (1 <= k <= count), or a negative status.
std::int64_t frame_offset(FbUnit& u, int k) {
  FrameCache& c = cache();
  if (c.unit != &u || c.name != u.name) {
    c.unit = &u;
    c.name = u.name;
    c.offsets.clear();
  }
  // Errors share the return value with offsets: a result below 0 is a status, anything else a
  // place in the file.
  if (k < 1 || k > u.header.count) return kEndOfFile;
  // Extends the walk from the last known frame. With the first frame at 160 and lengths 96 and 30,
  // record 2 is at 160 + 4 + 96 = 260 and record 3 at 260 + 4 + 30 = 294. Asking for record 2
  // again reads nothing.
  while (static_cast<int>(c.offsets.size()) < k) {
    std::int64_t next;
    if (c.offsets.empty()) {
      next = u.header.first;
    } else {
      unsigned char frame[4];
      const std::int64_t prev = c.offsets.back();
      if (!read_at(u, prev, frame, 4)) return kReadShort;
      // The length is taken as signed, so stored values of 32768 and above turn negative and are
      // refused below along with 0; a negative length would lead the walk backwards.
      const int length = static_cast<std::int16_t>(fb_load16(frame, u.swapped));
      if (length <= 0) return kReadShort;
      next = prev + 4 + length;
    }
    c.offsets.push_back(next);
  }
  return c.offsets[static_cast<std::size_t>(k - 1)];
}

// Reads record k's frame and the start of its body (at most `want` bytes).
int read_body(FbUnit& u, int k, std::int64_t& offset, int& length, unsigned char* body, int want,
              int& got) {
  offset = frame_offset(u, k);
  if (offset < 0) return static_cast<int>(offset);
  unsigned char frame[4];
  if (!read_at(u, offset, frame, 4)) return kReadShort;
  length = static_cast<std::int16_t>(fb_load16(frame, u.swapped));
  if (length <= 0) return kReadShort;
  // A short record limits the read, so bytes of the next frame never pass for this body. The read
  // goes on right after the frame, with no second seek.
  got = std::min(length, want);
  if (u.file.read(body, static_cast<std::size_t>(got)) != static_cast<std::size_t>(got))
    return kReadShort;
  return 0;
}

}  // namespace

void io_forget_frames() { cache() = FrameCache{}; }

int io_record_count(int unit) {
  int st = 0;
  FbUnit* u = open_unit(unit, st);
  return u ? u->header.count : st;
}

// The place just after the last record is accepted for appending: with 3 records, n = 4 gives 0
// and n = 5 gives kEndOfFile. For an existing record the walk only proves that its frame can be
// reached.
int io_position(int unit, int n) {
  int st = 0;
  FbUnit* u = open_unit(unit, st);
  if (!u) return st;
  if (n < 1 || n > u->header.count + 1) return kEndOfFile;
  if (n == u->header.count + 1) return 0;
  const std::int64_t off = frame_offset(*u, n);
  return off < 0 ? static_cast<int>(off) : 0;
}

int io_read_head(int unit, int k, RecordHead& head) {
  int st = 0;
  FbUnit* u = open_unit(unit, st);
  if (!u) return st;
  // Room for the longest descriptor, its ending null, the status byte and the two code characters.
  unsigned char body[kFbMaxDescriptor + 1 + 3];
  std::int64_t offset = 0;
  int length = 0, got = 0;
  st = read_body(*u, k, offset, length, body, static_cast<int>(sizeof body), got);
  if (st != 0) return st;
  const auto* nul = static_cast<const unsigned char*>(std::memchr(body, 0, static_cast<std::size_t>(got)));
  if (!nul) return kReadShort;
  const int dlen = static_cast<int>(nul - body);
  // The null and the three bytes after it must lie within what was read, or the indexing below
  // would pick up unset bytes.
  if (dlen + 4 > got) return kReadShort;
  head.descriptor.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(dlen));
  head.status = static_cast<char>(body[dlen + 1]);
  head.code[0] = static_cast<char>(body[dlen + 2]);
  head.code[1] = static_cast<char>(body[dlen + 3]);
  head.code[2] = '\0';
  // For a body of 100 bytes with a 15-character descriptor this leaves 100 - 15 - 4 = 81 bytes of
  // payload.
  head.room = length - dlen - 4;
  return 0;
}

int io_write_status(int unit, int k, char status) {
  int st = 0;
  FbUnit* u = open_unit(unit, st);
  if (!u) return st;
  if (u->mode == 1) return kWrongUse;
  RecordHead head;
  st = io_read_head(unit, k, head);
  if (st != 0) return st;
  // Skips the frame, the descriptor and its null: a frame at 160 with a 15-character descriptor
  // puts the status byte at 160 + 4 + 15 + 1 = 180. io_read_head has already walked to record k,
  // so the offset comes from the cache.
  const std::int64_t at = frame_offset(*u, k) + 4 + static_cast<std::int64_t>(head.descriptor.size()) + 1;
  forget_stream_offset(*u);
  if (!u->file.seek(at) || !u->file.write_all(&status, 1) || !u->file.flush()) return kWriteShort;
  return 0;
}

int io_read_item(int unit, int k, const char* descriptor, InfoPayload p, InfoItem& item) {
  char status = 0, c0 = 0, c1 = 0;
  char text[kInfoTextArea + 1];
  // The status and code come first in the descriptors and need a place to land, but are dropped
  // afterwards. Callers that care whether the record is live must check that themselves. The
  // plunge payload fills the array exactly: 3 + 1 + 4 = 8.
  SeqOut vars[8] = {seq::out(status), seq::out(c0), seq::out(c1)};
  std::size_t count = 3;
  switch (p) {
    case InfoPayload::text: vars[count++] = seq::out_text(text, sizeof text); break;
    case InfoPayload::integer: vars[count++] = seq::out(item.ints[0]); break;
    case InfoPayload::real: vars[count++] = seq::out(item.reals[0]); break;
    case InfoPayload::pair:
      vars[count++] = seq::out(item.ints[0]);
      vars[count++] = seq::out(item.ints[1]);
      break;
    case InfoPayload::plunge:
      vars[count++] = seq::out(item.ints[0]);
      for (float& r : item.reals) vars[count++] = seq::out(r);
      break;
    case InfoPayload::none: return kWrongType;
  }
  int st = 0;
  seqget(unit, k, descriptor, st, std::span<const SeqOut>(vars, count));
  if (st != 0) return st;
  if (p == InfoPayload::text) {
    // Only the padding at the end is cut; a 0x01 followed by another character stays in the text.
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '\x01') --n;
    item.text.assign(text, n);
  }
  return 0;
}

int io_write_item(int unit, int& k, const char* descriptor, const char* code, InfoPayload p,
                  const InfoItem& item) {
  const char status = kInfoLive;
  const char c0 = code[0], c1 = code[1];
  // Declared outside the switch so that the padded text still exists when seqput runs.
  std::string text;
  SeqIn values[8] = {seq::in(status), seq::in(c0), seq::in(c1)};
  std::size_t count = 3;
  switch (p) {
    case InfoPayload::text: {
      // The text with every byte given, padded with 0x01 to its padded size.
      const int padded = info_padded_length(static_cast<int>(item.text.size()));
      if (padded < 0) return padded;
      text = item.text;
      // A text of 5 characters gets 75 bytes of padding, one of 80 gets another 80. At least one
      // padding byte follows even a text of 79 or 239.
      text.append(static_cast<std::size_t>(padded) - item.text.size(), '\x01');
      values[count++] = seq::in_text(text);
      break;
    }
    case InfoPayload::integer: values[count++] = seq::in(item.ints[0]); break;
    case InfoPayload::real: values[count++] = seq::in(item.reals[0]); break;
    case InfoPayload::pair:
      values[count++] = seq::in(item.ints[0]);
      values[count++] = seq::in(item.ints[1]);
      break;
    case InfoPayload::plunge:
      values[count++] = seq::in(item.ints[0]);
      for (const float& r : item.reals) values[count++] = seq::in(r);
      break;
    case InfoPayload::none: return kWrongType;
  }
  // Zero and negative numbers both mean append. The work is done on a copy, so k keeps its value
  // when the write fails.
  int n = k > 0 ? k : 0;
  int st = 0;
  seqput(unit, n, descriptor, st, std::span<const SeqIn>(values, count));
  if (st != 0) return st;
  k = n;
  return 0;
}

}  // namespace kvl::support
