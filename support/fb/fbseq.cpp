#include "support/fb/fbseq.h"

#include <cstring>

#include "platform/status.h"
#include "support/fb/fbcore.h"
#include "support/fb/fbio.h"
#include "support/fb/fbitems.h"

namespace kvl::support {

using namespace platform;

int seqdesc(std::string_view list, std::string& normal) {
  normal.clear();
  std::size_t i = 0;
  const auto separator = [](char c) { return c == ' ' || c == ','; };
  while (true) {
    while (i < list.size() && separator(list[i])) ++i;
    if (i == list.size()) return 0;
    long count = 0;
    while (i < list.size() && list[i] >= '0' && list[i] <= '9') {
      if (count <= kFbMaxRunCount) count = count * 10 + (list[i] - '0');
      ++i;
    }
    if (count == 0) count = 1;
    if (i == list.size() || std::string_view("LCIWRDS").find(list[i]) == std::string_view::npos)
      return kBadSyntax;
    const char letter = list[i++];
    if (i < list.size() && !separator(list[i])) return kBadSyntax;
    if (count > kFbMaxRunCount) return kBadSyntax;
    if (normal.size() + kFbRunWidth > 64) return kTooLong;
    fb_append_run(normal, static_cast<int>(count), letter);
  }
}

namespace {

// The caller type that suits a letter.
bool suits(char letter, SeqType t) {
  switch (letter) {
    case 'L':
    case 'I': return t == SeqType::int32;
    case 'C': return t == SeqType::character;
    case 'W': return t == SeqType::int16;
    case 'R': return t == SeqType::real;
    case 'D': return t == SeqType::real64;
    case 'S': return t == SeqType::text;
    default: return false;
  }
}

// Selects a sequential unit for a list operation: the unit, or none with
// the status written (-11, -12, -13).
FbUnit* select_sequential(int unit, int& status, bool writing) {
  FbUnit* u = fb::select(unit, status);
  if (u == nullptr) return nullptr;
  if (!u->sequential() || !u->has_descriptor() || (writing && u->mode != 2 && u->mode != 3)) {
    fb::fail(*u, kWrongUse);
    return nullptr;
  }
  if (u->pending) {
    if (const int rc = fb_flush(*u); rc != 0) {
      fb::fail(*u, rc);
      return nullptr;
    }
  }
  return u;
}

// Positions on the frame of record n: 0 with the record length (0 for the
// end, record count + 1), -23 or -25 (-41 when the buffer cannot grow).
// The walk ends at the record count, at a length of 0 or less and at a
// clean end of the file, so a corrupt length never loops or reads back.
int position_on(FbUnit& u, int n) {
  if (n < 1) return kEndOfFile;
  std::int64_t at = u.header.first;
  std::int32_t current = 1;
  if (u.walk_record >= 1 && u.walk_record <= n) {
    at = u.walk_offset;
    current = u.walk_record;
  }
  std::int16_t length = 0, prev = 0;
  while (true) {
    if (current > u.header.count) {
      length = 0;
    } else {
      if (!fb::seek_to(u, at)) return kReadShort;
      const int rc = fb::read_frame(u, length, prev, true);
      if (rc < 0) return rc;
      if (rc == 1) length = 0;
    }
    if (current == n || length <= 0) break;
    at += 4 + length;
    if (at > 0x7FFFFFFF) return kReadShort;
    ++current;
  }
  if (current != n) return kEndOfFile;
  // A counted record must have a frame that holds its descriptor.
  if (current <= u.header.count && length < 1) return kReadShort;
  if (fb::reserve(u, length + 4) != 0) return kNoMemory;
  if (current <= u.header.count) {
    u.walk_record = current;
    u.walk_offset = at;
  }
  u.position = static_cast<std::int32_t>(at);
  u.record_index = n - 1;
  u.record_length = length;
  return 0;
}

// Reads record n after positioning: 0, -23 at the end, -25, -41.
int read_record(FbUnit& u, int n, std::int32_t& frame_at) {
  if (const int rc = position_on(u, n); rc != 0) return rc;
  if (u.record_length == 0) return kEndOfFile;
  frame_at = u.position;
  return fb::read_sequential_record(u);
}

// Encodes the values of the normal list at `offset` of the unit's buffer,
// growing it: 0 and the data length, or -31 (values and list differ in
// number), -32 (text too long, or beyond `limit` bytes), -33 (a value of
// another type), -41.
int encode_values(FbUnit& u, const std::string& normal, std::span<const SeqIn> values,
                  std::int32_t offset, std::int64_t limit, std::int32_t& length) {
  std::int64_t end = offset;
  std::size_t k = 0;
  for (std::size_t r = 0; r + kFbRunWidth <= normal.size(); r += kFbRunWidth) {
    int count;
    char letter;
    fb_parse_run(normal.data() + r, count, letter);
    for (int e = 0; e < count; ++e, ++k) {
      if (k >= values.size()) return kBadSyntax;
      const SeqIn& v = values[k];
      if (!suits(letter, v.type)) return kWrongType;
      int n = 0;
      std::int64_t bytes = fb_item_width(letter);
      if (letter == 'S') {
        const char* t = static_cast<const char*>(v.p);
        n = v.size;
        while (n > 1 && t[n - 1] == '\x01') --n;
        if (n > 255) return kTooLong;
        bytes = 1 + static_cast<std::int64_t>(v.size);
      }
      if (end + bytes - offset > limit) return kTooLong;
      if (fb::reserve(u, static_cast<std::int32_t>(end + bytes)) != 0) return kNoMemory;
      unsigned char* at = u.buffer.data() + end;
      switch (letter) {
        case 'L': at[0] = static_cast<unsigned char>(*static_cast<const std::int32_t*>(v.p) & 1); break;
        case 'C': at[0] = static_cast<unsigned char>(*static_cast<const char*>(v.p)); break;
        case 'W': fb::store(at, *static_cast<const std::int16_t*>(v.p), u.swapped); break;
        case 'I': fb::store(at, *static_cast<const std::int32_t*>(v.p), u.swapped); break;
        case 'R': fb::store(at, *static_cast<const float*>(v.p), u.swapped); break;
        case 'D': fb::store(at, *static_cast<const double*>(v.p), u.swapped); break;
        case 'S':
          at[0] = static_cast<unsigned char>(n);
          std::memcpy(at + 1, v.p, static_cast<std::size_t>(v.size));
          break;
        default: return kWrongType;
      }
      end += bytes;
    }
  }
  if (k != values.size()) return kBadSyntax;
  length = static_cast<std::int32_t>(end - offset);
  return 0;
}

// Reads the elements of the record in the buffer into the variables.
int decode_values(FbUnit& u, std::span<const SeqOut> vars) {
  std::size_t k = 0;
  for (std::size_t r = 0; r + kFbRunWidth <= u.descriptor.size(); r += kFbRunWidth) {
    int count;
    char letter;
    if (!fb_parse_run(u.descriptor.data() + r, count, letter)) return kBadSyntax;
    if (std::string_view("LCIWRDS").find(letter) == std::string_view::npos) return kWrongType;
    for (int e = 0; e < count; ++e, ++k) {
      if (k >= vars.size()) return kBadSyntax;
      const SeqOut& v = vars[k];
      if (!suits(letter, v.type)) return kWrongType;
      std::int64_t bytes = letter == 'S' ? -1 : fb_item_width(letter);
      const unsigned char* at = nullptr;
      if (const int rc = fb::get_room(u, letter, 1, bytes, at); rc != 0) return rc;
      switch (letter) {
        case 'L': *static_cast<std::int32_t*>(v.p) = at[0] != 0 ? 1 : 0; break;
        case 'C': *static_cast<char*>(v.p) = static_cast<char>(at[0]); break;
        case 'W': fb::load(at, *static_cast<std::int16_t*>(v.p), u.swapped); break;
        case 'I': fb::load(at, *static_cast<std::int32_t*>(v.p), u.swapped); break;
        case 'R': fb::load(at, *static_cast<float*>(v.p), u.swapped); break;
        case 'D': fb::load(at, *static_cast<double*>(v.p), u.swapped); break;
        case 'S': {
          const int n = at[0];
          if (n + 1 > v.size) return kTooLong;
          std::memcpy(v.p, at + 1, static_cast<std::size_t>(n));
          static_cast<char*>(v.p)[n] = '\0';
          break;
        }
        default: break;
      }
      u.cursor += static_cast<std::int32_t>(bytes);
    }
  }
  return k == vars.size() ? 0 : kBadSyntax;
}

}  // namespace

void seqpos(const int& unit, const int& n, int& status) {
  FbUnit* u = select_sequential(unit, status, false);
  if (u == nullptr) return;
  if (const int rc = position_on(*u, n); rc != 0) fb::fail(*u, rc);
}

void seqget(const int& unit, const int& n, std::string_view list, int& status,
            std::span<const SeqOut> vars) {
  FbUnit* u = select_sequential(unit, status, false);
  if (u == nullptr) return;
  std::int32_t frame_at = 0;
  if (const int rc = read_record(*u, n, frame_at); rc != 0) {
    fb::fail(*u, rc);
    return;
  }
  if (list != u->descriptor) {
    fb::fail(*u, kBadSyntax);
    return;
  }
  const std::int32_t data_start = u->cursor;
  const int rc = decode_values(*u, vars);
  u->cursor = data_start;
  u->desc_cursor = 0;
  u->run_letter = 'X';
  u->run_count = 0;
  if (rc != 0) fb::fail(*u, rc);
}

void seqfin(const int& unit, int& status) {
  FbUnit* u = select_sequential(unit, status, false);
  if (u == nullptr) return;
  if (const int rc = fb::move_to_end(*u); rc != 0) fb::fail(*u, rc);
}

void seqput(const int& unit, int& n, std::string_view list, int& status,
            std::span<const SeqIn> values) {
  FbUnit* u = select_sequential(unit, status, true);
  if (u == nullptr) return;
  std::string normal;
  if (const int rc = seqdesc(list, normal); rc != 0) {
    fb::fail(*u, rc);
    return;
  }
  const auto d = static_cast<std::int32_t>(normal.size());
  if (n > 0) {
    std::int32_t frame_at = 0;
    if (const int rc = read_record(*u, n, frame_at); rc != 0) {
      fb::fail(*u, rc);
      return;
    }
    if (u->descriptor.size() != normal.size()) {
      fb::fail(*u, kWrongType);
      return;
    }
    // The body is rebuilt in the buffer: descriptor, NUL, data and zeros up
    // to the record's length, which does not change.
    const std::int32_t length = u->record_length;
    const std::int32_t room = length - d - 1;
    std::int32_t data = 0;
    if (const int rc = encode_values(*u, normal, values, d + 1, room, data); rc != 0) {
      fb::fail(*u, rc);
      return;
    }
    unsigned char* body = u->buffer.data();
    std::memcpy(body, normal.data(), normal.size());
    body[d] = 0;
    std::memset(body + d + 1 + data, 0, static_cast<std::size_t>(room - data));
    u->descriptor = normal;
    if (!fb::seek_to(*u, frame_at + 4) || !fb::write_exact(*u, body, static_cast<std::size_t>(length))) {
      fb::fail(*u, kWriteShort);
      return;
    }
    u->position = frame_at + 4 + length;
    u->cursor = d + 1;
    return;
  }
  if (const int rc = fb::move_to_end(*u); rc != 0) {
    fb::fail(*u, rc);
    return;
  }
  std::int32_t data = 0;
  if (const int rc = encode_values(*u, normal, values, 0, kFbMaxRecord - d - 1, data); rc != 0) {
    fb::fail(*u, rc);
    return;
  }
  u->descriptor = normal;
  u->run_letter = 'X';
  u->run_count = 0;
  u->cursor = data;
  if (const int rc = fb_flush(*u); rc != 0) {
    fb::fail(*u, rc);
    return;
  }
  u->record_index = u->header.count;
  n = u->header.count;
}

void seqtaille(const int& unit, const int& n, int& size) {
  int status = 0;
  FbUnit* u = select_sequential(unit, status, false);
  if (FbUnit* d = fb_desc(unit); d != nullptr) d->status_var = nullptr;  // a local: never kept
  if (u == nullptr) {
    size = status;
    return;
  }
  std::int32_t frame_at = 0;
  const int rc = read_record(*u, n, frame_at);
  if (rc != 0) {
    size = fb::fail(*u, rc);
    return;
  }
  size = u->record_length - static_cast<std::int32_t>(u->descriptor.size()) - 4;
  u->position = frame_at;
  u->record_index = n - 1;
}

}  // namespace kvl::support
