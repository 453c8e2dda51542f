#include "support/fb/fbunit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/heap.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "support/fb/fbcore.h"
#include "support/fb/fbio.h"

namespace kvl::support {

using namespace platform;

int fb_cur_unit = 0;
FbUnit* fb_cur_desc = nullptr;

// ---- record buffers ----

FbBuffer::~FbBuffer() { release(); }

bool FbBuffer::resize(std::int32_t size) {
  if (size <= 0) size = 1;
  void* p = heap_realloc(data_, static_cast<std::size_t>(size));
  if (p == nullptr) return false;
  data_ = static_cast<unsigned char*>(p);
  if (size > size_) std::memset(data_ + size_, 0, static_cast<std::size_t>(size - size_));
  size_ = size;
  return true;
}

void FbBuffer::release() {
  heap_free(data_);
  data_ = nullptr;
  size_ = 0;
}

// ---- the unit table ----

namespace {

constexpr int kChunkUnits = 16;

struct Chunk {
  int base = 0;
  FbUnit units[kChunkUnits];
};

struct FbTable {
  std::vector<Chunk*> chunks;  // newest first
};

FbTable& table() {
  static FbTable& t = *new FbTable;  // never destroyed: the shutdown sweep uses it
  return t;
}

void sweep() { fb_closeall(); }

Chunk* find_chunk(int base) {
  for (Chunk* c : table().chunks)
    if (c->base == base) return c;
  return nullptr;
}

Chunk* make_chunk(int base) {
  void* p = heap_alloc(sizeof(Chunk));
  if (p == nullptr) return nullptr;
  Chunk* c = new (p) Chunk;
  c->base = base;
  FbTable& t = table();
  if (t.chunks.empty()) register_shutdown(ShutdownStage::fb_units, sweep);
  t.chunks.insert(t.chunks.begin(), c);
  return c;
}

void free_chunk(Chunk* c) {
  c->~Chunk();
  heap_free(c);
}

}  // namespace

FbUnit* fb_desc(int unit) {
  if (unit <= 0) return nullptr;
  const int base = (unit - 1) / kChunkUnits * kChunkUnits;
  Chunk* c = find_chunk(base);
  if (c == nullptr) c = make_chunk(base);
  return c == nullptr ? nullptr : &c->units[(unit - 1) % kChunkUnits];
}

int fb_free_unit() {
  FbTable& t = table();
  if (t.chunks.empty() && make_chunk(0) == nullptr) return kNoMemory;
  for (Chunk* c : t.chunks)
    for (int i = 0; i < kChunkUnits; ++i)
      if (!c->units[i].in_use) return c->base + i + 1;
  for (int base = kChunkUnits;; base += kChunkUnits) {
    if (find_chunk(base) != nullptr) continue;
    if (base > 0x7FFFFFFF - kChunkUnits || make_chunk(base) == nullptr) return kNoMemory;
    return base + 1;
  }
}

void kfbunit(int& unit, int& status) {
  const int u = fb_free_unit();
  if (u > 0) {
    unit = u;
    status = 0;
  } else {
    unit = 0;
    status = u;
  }
}

// ---- opening ----

namespace {

// Trailing characters of codes 0 to 32 are dropped; more than 127 left is
// refused.
bool take_name(CFText name, std::string& out) {
  const int n = trimmed_length(name);
  if (n > 127) return false;
  out.assign(name.data, static_cast<std::size_t>(n));
  return true;
}

void reset_record_state(FbUnit& u) {
  u.pending = false;
  fb::rewind_items(u);
  u.next_prev = 0;
  u.kept = 0;
  u.seeks = 0;
  u.walk_record = 0;
  u.walk_offset = 0;
}

// Takes a unit for an open of the named file: 0 asks for a free one. The
// unit, made current with its name and mode and no record state, or none
// with the status written.
FbUnit* take_unit(int& unit, CFText name, int mode, int& status) {
  std::string file_name;
  if (!take_name(name, file_name)) {
    status = kWrongUse;
    return nullptr;
  }
  if (unit == 0) {
    const int u = fb_free_unit();
    if (u > 0) unit = u;
  }
  if (unit <= 0) {
    status = kNoUnit;
    return nullptr;
  }
  FbUnit* u = fb::make_current(unit, status);
  if (u == nullptr) return nullptr;
  // An open unit belongs to its opener: its kept status and registered
  // variable stay as they are.
  if (u->in_use) {
    status = kAlreadyOpen;
    return nullptr;
  }
  u->status_var = &status;
  u->name = file_name;
  u->mode = static_cast<unsigned char>(mode);
  reset_record_state(*u);
  return u;
}

// Ends a failed open: the file closed, the buffers released, the unit free.
void abandon(FbUnit& u, int code) {
  if (u.file.is_open()) u.file.close();
  u.buffer.release();
  u.template_record.release();
  u.in_use = false;
  u.pending = false;
  fb::fail(u, code);
  u.status_var = nullptr;
}

// Reads and checks the header at offset 0: 0, -25 or -27.
int read_header(FbUnit& u) {
  unsigned char raw[kFbHeaderSize];
  u.stream_offset = 0;
  if (!fb::read_exact(u, raw, sizeof raw)) return kReadShort;
  const int rc = fb_decode_header(raw, u.header, u.swapped);
  if (rc != 0) return rc;
  // A sequential file's count and end pointer are checked against its
  // frames by the open; a direct file has no frames to recount from.
  const FbHeader& h = u.header;
  if (h.first < kFbHeaderSize) return kNotFb;
  if (h.kind == kFbKindDirect && (h.count < 0 || h.last < h.first)) return kNotFb;
  return 0;
}

// The header (and a direct file's descriptor) at offset 0, in the file's
// order: true when every byte was taken. The bytes that do not count records
// go out first; the end pointer (word 8) and the record count (word 16) go
// out last, together in one write, so that a write cut short leaves either
// the old pair or a new word 8 with a count that disagrees with it, which
// the opens detect and recount.
bool write_header(FbUnit& u) {
  unsigned char raw[kFbHeaderSize];
  fb_encode_header(u.header, u.swapped, raw);
  const auto part = [&](int from, int to) {
    return fb::seek_to(u, from) && fb::write_exact(u, raw + from, static_cast<std::size_t>(to - from));
  };
  if (!part(20, kFbHeaderSize)) return false;
  if (!u.sequential() && u.has_descriptor() &&
      !fb::write_exact(u, u.descriptor.data(), u.descriptor.size()))
    return false;
  return part(0, 8) && part(8, 20);
}

// The frames of a sequential file walked from its first record.
struct FrameWalk {
  std::int32_t frames = 0;       // frames found, a cut or corrupt last one included
  std::int64_t last = 0;         // offset of the last frame found (the first record's when none)
  std::int16_t last_length = 0;  // its length
  std::int64_t end = 0;          // offset behind the last record found
  bool whole = true;             // false: the last frame found is cut short, corrupt,
                                 // or its record runs past the end of the file
};

// Walks at most `limit` frames from the first record, up to the end of the
// file (`size` bytes): 0, or -25 when the file cannot be read.
int walk_frames(FbUnit& u, std::int64_t size, std::int64_t limit, FrameWalk& w) {
  // With descriptors every record holds at least the descriptor's NUL.
  const int shortest = u.has_descriptor() ? 1 : 0;
  std::int64_t at = u.header.first;
  w = FrameWalk{};
  w.last = at;
  w.end = at;
  while (w.frames < limit && at < size) {
    ++w.frames;
    w.last = at;
    w.last_length = 0;
    if (at + 4 > size) {
      w.whole = false;
      break;
    }
    std::int16_t length, prev;
    if (!fb::seek_to(u, at) || fb::read_frame(u, length, prev) != 0) return kReadShort;
    w.last_length = length;
    if (length < shortest) {
      w.whole = false;
      break;
    }
    at += 4 + length;
    w.end = at;
    if (at > size || at > 0x7FFFFFFF) {
      w.whole = false;
      break;
    }
  }
  if (w.end > size) w.whole = false;  // a first record placed past the end
  return 0;
}

// Checks the record count and the end pointer against the frames. When a
// walk of the counted frames does not land on word 8 (a header write cut
// short, or a corrupt count), the records are counted anew by walking the
// frames to the end of the file and the header in memory takes the result.
// `w` describes the last record: 0, or -25 when the file cannot be read.
int check_count(FbUnit& u, FrameWalk& w) {
  FbHeader& h = u.header;
  const std::int64_t size = u.file.size();
  if (size < 0) return kReadShort;
  bool landed = false;
  if (h.count >= 0 && h.last >= h.first) {
    if (const int rc = walk_frames(u, size, h.count, w); rc != 0) return rc;
    landed = w.frames == h.count && (h.count == 0 ? h.last == h.first : w.last == h.last);
  }
  if (!landed) {
    if (const int rc = walk_frames(u, size, 0x7FFFFFFF, w); rc != 0) return rc;
    h.count = w.frames;
    h.last = static_cast<std::int32_t>(w.last);
  }
  return 0;
}

int sequential_mode1(FbUnit& u) {
  if (!u.file.open(u.name, OpenMode::read)) return kCannotOpen;
  if (const int rc = read_header(u); rc != 0) return rc;
  if (!u.sequential()) return kWrongUse;
  FrameWalk w;
  if (const int rc = check_count(u, w); rc != 0) return rc;
  u.descriptor.clear();
  u.position = u.header.first;
  u.record_index = 0;
  u.record_length = 0;
  if (!u.buffer.resize(kFbRecordZeroSize)) return kNoMemory;
  // A file without a first frame cannot be read (mode 3 opens it).
  std::int16_t length, prev;
  if (!fb::seek_to(u, u.position) || fb::read_frame(u, length, prev) != 0) return kReadShort;
  return 0;
}

int sequential_mode2(FbUnit& u) {
  if (!u.file.open(u.name, OpenMode::write_truncate)) return kCannotOpen;
  u.descriptor.clear();
  u.swapped = false;
  u.header = fb_new_header(kFbKindSequential, kFbFirstRecord, kFbFirstRecord);
  if (!write_header(u)) return kWriteShort;
  u.position = kFbFirstRecord;
  u.record_index = 0;
  u.record_length = 0;
  if (!u.buffer.resize(kFbRecordZeroSize)) return kNoMemory;
  return 0;
}

int sequential_mode3(FbUnit& u) {
  if (!u.file.open(u.name, OpenMode::read_write)) return kCannotOpen;
  if (const int rc = read_header(u); rc != 0) return rc;
  if (!u.sequential()) return kWrongUse;
  FrameWalk w;
  if (const int rc = check_count(u, w); rc != 0) return rc;
  // A last record cut short or corrupt is never written over or behind:
  // the file opens for reading only. Bytes behind a whole last record (an
  // append that failed before its header was written) are written over.
  if (!w.whole) return kReadShort;
  u.descriptor.clear();
  u.record_index = u.header.count;
  u.record_length = 0;
  u.next_prev = w.last_length;
  u.position = static_cast<std::int32_t>(w.end);
  if (!u.buffer.resize(kFbRecordZeroSize)) return kNoMemory;
  return 0;
}

}  // namespace

void fbopens(int& unit, CFText name, const int& mode, int& status) {
  FbUnit* u = take_unit(unit, name, mode, status);
  if (u == nullptr) return;
  u->template_record.release();
  int rc;
  switch (mode) {
    case 1: rc = sequential_mode1(*u); break;
    case 2: rc = sequential_mode2(*u); break;
    case 3: rc = sequential_mode3(*u); break;
    default: rc = kWrongUse; break;
  }
  if (rc != 0) {
    abandon(*u, rc);
    return;
  }
  u->in_use = true;
  u->status_var = nullptr;  // no record is begun: nothing may report there later
}

namespace {

// Checks a direct file's header against the descriptor given: 0, -13, -25,
// -27 or -33.
int check_direct(FbUnit& u, const std::string& normal) {
  if (const int rc = read_header(u); rc != 0) return rc;
  if (u.sequential()) return kWrongUse;
  const std::int32_t d = static_cast<std::int32_t>(normal.size());
  if (u.has_descriptor()) {
    char stored[64];
    if (!fb::read_exact(u, stored, sizeof stored)) return kReadShort;
    // The stored text must be the given one and end where it ends.
    if (std::memcmp(stored, normal.data(), normal.size()) != 0 || stored[d] != '\0') return kWrongType;
    if (u.header.first < kFbHeaderSize + d + 1) return kNotFb;
  }
  return 0;
}

int direct_create(FbUnit& u) {
  if (!u.file.open(u.name, OpenMode::write_truncate)) return kCannotOpen;
  const std::int32_t r0 = kFbHeaderSize + static_cast<std::int32_t>(u.descriptor.size()) + 1;
  u.swapped = false;
  u.header = fb_new_header(kFbKindDirect, r0, r0 + kFbRecordZeroSize);
  const unsigned char zeros[1 + kFbRecordZeroSize] = {};
  if (!write_header(u) || !fb::seek_to(u, r0 - 1) || !fb::write_exact(u, zeros, sizeof zeros))
    return kWriteShort;
  u.position = r0 + kFbRecordZeroSize;
  u.record_index = 0;
  return 0;
}

int direct_open(FbUnit& u, int mode, const std::string& normal) {
  if (mode < 1 || mode > 3) return kWrongUse;
  if (mode == 2) remove_file(u.name);
  const OpenMode how = mode == 1 ? OpenMode::read : OpenMode::read_write;
  if (!u.file.open(u.name, how)) {
    if (mode == 1) return kCannotOpen;
    return direct_create(u);
  }
  if (const int rc = check_direct(u, normal); rc != 0) return rc;
  // Every record must lie within the offsets the header can hold.
  if (fb::direct_offset(u, u.header.count + 1) > 0x7FFFFFFF) return kNotFb;
  if (mode == 3) {
    u.record_index = u.header.count;
    u.position = static_cast<std::int32_t>(fb::direct_offset(u, u.header.count + 1));
  } else {
    u.record_index = 0;
    u.position = static_cast<std::int32_t>(fb::direct_offset(u, 1));
  }
  return fb::seek_to(u, u.position) ? 0 : kReadShort;
}

// Fills the template with the unset value of every item, run by run.
void fill_template(FbUnit& u) {
  unsigned char* p = u.template_record.data();
  for (std::size_t r = 0; r + kFbRunWidth <= u.descriptor.size(); r += kFbRunWidth) {
    int count;
    char letter;
    fb_parse_run(u.descriptor.data() + r, count, letter);
    const int w = fb_item_width(letter);
    for (int i = 0; i < count; ++i, p += w) fb_store_unset(p, letter, u.swapped);
  }
}

}  // namespace

void fbopend(int& unit, CFText name, const int& mode, CFText descriptor, int& status) {
  if (trimmed_length(name) > 127) {
    status = kWrongUse;
    return;
  }
  std::string normal;
  int record_length = 0;
  const std::string_view given(descriptor.data, static_cast<std::size_t>(trimmed_length(descriptor)));
  if (fb_normalise_direct(given, normal, record_length) != 0) {
    status = kBadSyntax;
    return;
  }
  FbUnit* u = take_unit(unit, name, mode, status);
  if (u == nullptr) return;
  u->descriptor = normal;
  u->record_length = record_length;
  int rc = direct_open(*u, mode, normal);
  if (rc == 0) {
    const std::int32_t size = std::max(record_length, kFbRecordZeroSize);
    if (!u->buffer.resize(size) || !u->template_record.resize(record_length)) rc = kNoMemory;
  }
  if (rc != 0) {
    abandon(*u, rc);
    return;
  }
  u->descriptor = normal;
  fill_template(*u);
  std::memcpy(u->buffer.data(), u->template_record.data(), static_cast<std::size_t>(record_length));
  u->in_use = true;
  u->status_var = nullptr;
}

// ---- closing ----

int fb_close(int unit) {
  FbUnit* u = fb_desc(unit);
  if (u == nullptr) return kNoUnit;
  if (!u->in_use) return kNotOpen;
  if (u->pending) {
    const int rc = fb_flush(*u);
    if (rc != 0) {
      u->kept = rc;
      return rc;
    }
  }
  bool ok = true;
  if (u->mode != 1) {
    u->header.byte152 = 1;
    u->header.byte153 = 1;
    // The records reach the file before the header that counts them.
    ok = u->file.flush() && write_header(*u) && u->file.flush();
  }
  if (!u->file.close()) ok = false;
  u->buffer.release();
  u->template_record.release();
  u->in_use = false;
  u->status_var = nullptr;
  u->stream_offset = -1;
  if (!ok) {
    u->kept = kWriteShort;
    return kWriteShort;
  }
  return 0;
}

void kfbclose(const int& unit, int& status) { status = fb_close(unit); }

void fb_closeall() {
  FbTable& t = table();
  for (Chunk* c : t.chunks) {
    for (int i = 0; i < kChunkUnits; ++i) {
      FbUnit& u = c->units[i];
      if (!u.in_use) continue;
      u.header.end_flag = 1;
      if (fb_close(c->base + i + 1) != 0 && u.in_use) {
        // The begun record could not be written: close without it.
        u.pending = false;
        fb_close(c->base + i + 1);
      }
    }
  }
  for (Chunk* c : t.chunks) free_chunk(c);
  t.chunks.clear();
  fb_cur_desc = nullptr;
}

void fb_abort() { exit_process(1); }

}  // namespace kvl::support
