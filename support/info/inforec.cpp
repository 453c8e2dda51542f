/*
 * Finds, reads, writes, reuses and deletes typed records, either directly in an open fb unit or in
 * a memory copy that is written back later. Both ways turn a key or a two-character code into an
 * index of the InfoTable. The table's last entry, the slot, serves all numbered texts and carries
 * the code of the last number set, so that code must be right before a numbered record is searched
 * or written. The memory copy is loaded, changed by key and then saved; the key, state and fresh
 * mark of an entry decide whether the save skips, rewrites, deletes or appends it.
 */
#include "support/info/inforec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"
#include "support/fb/fbformat.h"
#include "support/environment/expand.h"
#include "support/fb/fbunit.h"
#include "support/core/handlers.h"
#include "support/info/inforec_io.h"

namespace kvl::support {

using namespace platform;

namespace {

constexpr int kTextStep = 80;

// A reserved record is no more live than a deleted one: searches pass over both. Only a deleted
// one can be picked by info_reuse.
bool is_free_status(char c) { return c == kInfoDeleted || c == kInfoReserved; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void console_too_short(int length, int size) {
  console_out("(MemZone : KF_TOOLONG) nbcar = " + std::to_string(length) +
              ", chaine_len = " + std::to_string(size) + "\n");
}

}  // namespace

// Rounds up to the next step strictly above the length, so at least one padding byte follows the
// text: 0 and 79 give 80, 80 gives 160, 239 gives 240.
int info_padded_length(int length) {
  if (length < 0) length = 0;
  if (length >= kInfoTextLimit) return kNameTooLong;
  return kTextStep * (length / kTextStep + 1);
}

int info_payload_size(InfoPayload p) {
  switch (p) {
    case InfoPayload::text: return kInfoTextArea;
    case InfoPayload::integer:
    case InfoPayload::real: return 4;
    case InfoPayload::pair: return 8;
    case InfoPayload::plunge: return 20;
    case InfoPayload::none: break;
  }
  return 0;
}

// The extra byte is the length byte in front of a text, so texts need 81, 161 or 241 bytes.
int info_needed_room(InfoPayload p, int text_length) {
  if (p != InfoPayload::text) return info_payload_size(p);
  const int padded = info_padded_length(text_length);
  return padded < 0 ? padded : padded + 1;
}

// The slot is compared with whatever code it holds now. With "33" in the slot, a record coded "34"
// gives 0, like an unknown one.
int info_type_of_code(const InfoTable& table, const char* code) {
  for (int t = 1; t < table.count; ++t) {
    if (table.types[t].code[0] == code[0] && table.types[t].code[1] == code[1]) return t;
  }
  return 0;
}

void info_set_number_code(InfoTable& table, int key) {
  // The remainder is taken before the sign is dropped, so even the smallest int is handled: 133
  // gives "33" and -7 gives "07".
  int v = key % 100;
  if (v < 0) v = -v;
  char* code = table.types[table.slot()].code;
  code[0] = static_cast<char>('0' + v / 10);
  code[1] = static_cast<char>('0' + v % 10);
  code[2] = '\0';
}

// With a slot at index 5, key 103 gives type 3, 105 gives the slot with its code untouched or a
// refusal, and 107 gives the slot recoded to "07". Key 100 also goes to the slot, as "00". The
// recoding changes the shared table, so calls for the same record must follow before another key
// is resolved.
int info_key_type(InfoTable& table, int key) {
  const int slot = table.slot();
  if (key > 100 && key < 100 + slot) return key - 100;
  if (key == 100 + slot) return table.last_key_is_slot ? slot : kBadSyntax;
  info_set_number_code(table, key);
  return slot;
}

int info_record_count(int unit) { return io_record_count(unit); }

// Starts at the record after n, so passing the returned n back in walks through all records of a
// type. Every failure resets n to 0 and leaves the reason in the return value only.
int info_search(int unit, const InfoTable& table, int type, int& n) {
  const int count = io_record_count(unit);
  if (count < 0) {
    n = 0;
    return count;
  }
  for (int k = std::max(n, 0) + 1; k <= count; ++k) {
    RecordHead head;
    const int st = io_read_head(unit, k, head);
    if (st != 0) {
      n = 0;
      return st;
    }
    if (is_free_status(head.status)) continue;
    if (info_type_of_code(table, head.code) == type) {
      n = k;
      return 0;
    }
  }
  n = 0;
  return kEndOfFile;
}

int info_head(int unit, const InfoTable& table, int type, int k, char& state, int& index) {
  if (type < 1 || type > table.slot()) return kWrongType;
  RecordHead head;
  if (const int st = io_read_head(unit, k, head); st != 0) return st;
  state = head.status;
  index = info_type_of_code(table, head.code);
  return 0;
}

// Unlike info_search, the caller sees a failure in n itself, since there is no return value. A
// starting record that cannot be positioned on ends the call before any search.
void info_get(int unit, const InfoTable& table, int type, int& n, InfoItem& item) {
  if (n >= 1) {
    const int st = io_position(unit, n);
    if (st != 0) {
      n = st;
      return;
    }
  }
  const int st = info_search(unit, table, type, n);
  if (st != 0) {
    n = st;
    return;
  }
  const InfoType& t = table.types[type];
  const int got = io_read_item(unit, n, t.descriptor, t.payload, item);
  if (got != 0) n = got;
}

void info_put(int unit, const InfoTable& table, int type, int& n, const InfoItem& item) {
  const InfoType& t = table.types[type];
  // The padded size is checked first, so a refused text reserves nothing.
  const int needed = info_needed_room(t.payload, static_cast<int>(item.text.size()));
  if (needed < 0) {
    n = needed;
    return;
  }
  if (n < 0) {
    // Maps -1 to 0 and -4 to 3, so the search for a deleted record begins at record 1 or record 4.
    int start = -(n + 1);
    int room = needed;
    // The record is marked reserved before it is written, which keeps a later reuse search from
    // picking it too.
    info_reuse(unit, table, type, room, start, true);
    if (start < 0) {
      n = start;
      return;
    }
    n = start;  // 0: none found, append
  }
  const int st = io_write_item(unit, n, t.descriptor, t.code, t.payload, item);
  if (st != 0) n = st;
}

// Takes the first record that fits, not the tightest one. When none fits, n becomes 0 and room
// keeps the requested size; on success room grows to what the record really holds.
void info_reuse(int unit, const InfoTable& table, int type, int& room, int& n, bool reserve) {
  const int count = io_record_count(unit);
  if (count < 0) {
    n = count;
    return;
  }
  // An index outside the typed entries leaves no descriptor to match; then one of the full 15
  // characters is enough.
  const char* wanted = type > 0 && type < table.count ? table.types[type].descriptor : nullptr;
  for (int k = std::max(n, 0) + 1; k <= count; ++k) {
    RecordHead head;
    const int st = io_read_head(unit, k, head);
    if (st != 0) {
      n = kReadShort;
      return;
    }
    if (head.status != kInfoDeleted) continue;
    if (wanted ? head.descriptor != wanted
               : head.descriptor.size() != static_cast<std::size_t>(kInfoDescriptorLength))
      continue;
    if (head.room < room) continue;
    if (reserve && io_write_status(unit, k, kInfoReserved) != 0) {
      n = kWriteShort;
      return;
    }
    n = k;
    room = head.room;
    return;
  }
  n = 0;
}

// Any n that is not positive means all live records of the type. For numbered texts this covers
// only the number now in the slot's code.
void info_delete(int unit, const InfoTable& table, int type, int& n) {
  if (n > 0) {
    char state = kInfoLive;
    int index = 0;
    const int st = info_head(unit, table, type, n, state, index);
    if (st != 0) {
      n = st;
      return;
    }
    // Deleting a record that is already free is no error, and n stays as given.
    if (is_free_status(state)) return;
    if (index != type) {
      n = kWrongType;
      return;
    }
    if (io_write_status(unit, n, kInfoDeleted) != 0) n = kWriteShort;
    return;
  }
  int k = 0;
  for (;;) {
    const int st = info_search(unit, table, type, k);
    // Reaching the end is the normal way out of this loop; every other status is a failure.
    // Records marked before a failure stay marked.
    if (st == kEndOfFile) break;
    if (st != 0) {
      n = st;
      return;
    }
    if (io_write_status(unit, k, kInfoDeleted) != 0) {
      n = kWriteShort;
      return;
    }
  }
  n = 0;
}

// On success n keeps its value. Records already deleted or reserved are marked again without
// looking at their heads.
void info_clear(int unit, int& n) {
  const int count = io_record_count(unit);
  if (count < 0) {
    n = count;
    return;
  }
  for (int k = std::max(n, 0) + 1; k <= count; ++k) {
    if (io_write_status(unit, k, kInfoDeleted) != 0) {
      n = kWriteShort;
      return;
    }
  }
}

void info_room(int unit, int n, int& room) {
  RecordHead head;
  const int st = io_read_head(unit, n, head);
  room = st != 0 ? st : head.room;
}

// ---- opening, closing, copying out ----

namespace {

// True when the file's first four bytes are the fb magic (in either order).
bool starts_with_magic(const char* name) {
  Stream in;
  unsigned char magic[4];
  return in.open(name, OpenMode::read) && in.read(magic, sizeof magic) == sizeof magic &&
         fb_is_magic(magic);
}

}  // namespace

// Mode 3 updates an existing file, 2 creates one and 1 only reads. The caller's unit and mode are
// set on success only, and mode then tells which of the three it got.
int info_open_file(const char* name, InfoOpenRules rules, int& unit, int& mode) {
  io_forget_frames();
  int u = 0;
  int st = 0;
  kfbunit(u, st);
  if (st != 0) return st;
  const CFText fname(name, static_cast<int>(std::strlen(name)));
  const bool exists = file_exists(name);
  int m = exists ? 3 : 2;
  fbopens(u, fname, m, st);
  if (st != 0 && m == 3) {
    // Only a file that is no fb file (no magic), or that is shorter than
    // the header, is replaced; a file vanished meanwhile is created. A
    // corrupt header behind the magic keeps the file as it is.
    const auto info = stat_file(name);
    const bool short_file = info && info->size < kFbHeaderSize;
    const bool bad = (st == kReadShort && short_file) ||
                     (st == kNotFb && (short_file || !starts_with_magic(name)));
    if ((rules.recreate_bad && bad) || (st == kCannotOpen && !info)) {
      st = 0;
      m = 2;
      fbopens(u, fname, m, st);
    } else if (rules.read_only_fallback) {
      int st1 = 0;
      m = 1;
      fbopens(u, fname, m, st1);
      // When the read-only open fails too, st still holds the status of the update open, which is
      // the one returned.
      if (st1 == 0) st = 0;
    }
  }
  if (st != 0) return st;
  unit = u;
  mode = m;
  return 0;
}

int info_close_file(int unit, const char* name, bool written) {
  io_forget_frames();
  FbUnit* u = fb_desc(unit);
  // Only a file that is the bare header is empty: bytes behind a header
  // that counts no record may be a record whose count was never written.
  const bool empty = u && u->in_use && u->header.count == 0 && u->file.size() == kFbHeaderSize;
  const int st = fb_close(unit);
  if (st == 0 && empty && !written) remove_file(name);
  return st;
}

std::string info_file_path(std::string_view directory, std::string_view file) {
  constexpr std::size_t kNameSize = 128;
  std::string name(directory);
  name += '\\';
  name += file;
  if (name.size() > kNameSize) name.resize(kNameSize);
  // Only names of up to 126 characters are expanded; longer ones are returned as cut.
  if (name.size() >= kNameSize - 1) return name;  // no room to expand
  char buf[kNameSize + 1];
  std::memcpy(buf, name.data(), name.size());
  buf[name.size()] = '\0';
  const int st = expfic_c(buf, static_cast<int>(kNameSize));
  // An undefined name still takes the expanded buffer; after any other failure the unexpanded path
  // is returned.
  if (st != 0 && st != kUndefinedName) return name;
  return buf;
}

void info_trace_lock(const std::string& name, int status) {
  trace_handler(("lock " + name + ": " + std::to_string(status)).c_str());
}

// Typed entries return false with out untouched, which leaves their line to the caller. A number
// is printed with two digits, 7 as '07'.
bool info_dump_common(const InfoEntry& e, int k, std::string& out) {
  char line[300];
  if (e.key == -1) {
    if (e.room < 1)
      std::snprintf(line, sizeof line, "[%3d]  --  : -\n", k);
    else
      std::snprintf(line, sizeof line, "[%3d]  --  : (%d bytes)\n", k, e.room);
  } else if (e.key < 100) {
    std::snprintf(line, sizeof line, "[%3d] '%.2d' : %s\n", k, e.key, e.data.c_str());
  } else {
    return false;
  }
  out += line;
  return true;
}

// The full length is returned even when the copy is cut, so a result of size or more tells the
// caller of the cut: "HELLO" with size 4 stores "HEL" and returns 5. With size 0 the buffer is not
// touched.
int info_copy_text(std::string_view text, char* buf, int size, bool blank_first) {
  const int len = static_cast<int>(text.size());
  if (size <= 0) return len;
  if (blank_first) std::memset(buf, ' ', static_cast<std::size_t>(size));
  const int n = std::min(len, size - 1);
  if (n > 0) std::memcpy(buf, text.data(), static_cast<std::size_t>(n));
  buf[n] = '\0';
  return len;
}

// No NUL is written: 3 bytes into a buffer of 5 give the 3 bytes and 2 blanks.
void info_fill_padded(std::string_view data, bool found, char* buf, int len) {
  if (len <= 0) return;
  int n = 0;
  if (found) {
    n = std::min(static_cast<int>(data.size()), len);
    if (n > 0) std::memcpy(buf, data.data(), static_cast<std::size_t>(n));
  }
  std::memset(buf + n, ' ', static_cast<std::size_t>(len - n));
}

// ---- by-key bytes ----

std::string info_item_bytes(InfoPayload p, const InfoItem& item) {
  // Numbers are appended as their raw bytes in memory order. A plunge point is 16 bytes of reals
  // followed by its 4-byte type; info_item_from_bytes must keep the same layout.
  std::string out;
  auto put = [&out](const void* v, std::size_t size) {
    out.append(static_cast<const char*>(v), size);
  };
  switch (p) {
    case InfoPayload::text: return item.text;
    case InfoPayload::integer: put(&item.ints[0], 4); break;
    case InfoPayload::real: put(&item.reals[0], 4); break;
    case InfoPayload::pair: put(item.ints, 8); break;
    case InfoPayload::plunge:
      put(item.reals, 16);
      put(&item.ints[0], 4);
      break;
    case InfoPayload::none: break;
  }
  return out;
}

// Surplus bytes are ignored for the fixed-size kinds. With too few bytes the item is left
// unchanged.
bool info_item_from_bytes(InfoPayload p, std::string_view bytes, InfoItem& item) {
  if (p == InfoPayload::text) {
    item.text.assign(bytes);
    return true;
  }
  const std::size_t size = static_cast<std::size_t>(info_payload_size(p));
  if (bytes.size() < size) return false;
  switch (p) {
    case InfoPayload::integer: std::memcpy(&item.ints[0], bytes.data(), 4); break;
    case InfoPayload::real: std::memcpy(&item.reals[0], bytes.data(), 4); break;
    case InfoPayload::pair: std::memcpy(item.ints, bytes.data(), 8); break;
    case InfoPayload::plunge:
      std::memcpy(item.reals, bytes.data(), 16);
      std::memcpy(&item.ints[0], bytes.data() + 16, 4);
      break;
    default: break;
  }
  return true;
}

// ---- in-memory copy ----

int info_key_of_code(const InfoTable& table, const char* code) {
  const int t = info_type_of_code(table, code);
  // The slot is left out here, so a numbered code is read from its digits and does not depend on
  // what the slot holds: "07" gives 7.
  if (t > 0 && t < table.slot()) return 100 + t;
  if (is_digit(code[0]) && is_digit(code[1])) return (code[0] - '0') * 10 + (code[1] - '0');
  return -1;
}

// Gives the same choice as info_key_type but never writes to the table. The result is never
// negative, so it cannot match the -1 of a deleted entry.
int info_memory_key(const InfoTable& table, int key) {
  const int slot = table.slot();
  if (key > 100 && key < 100 + slot) return key;
  if (key == 100 + slot && table.last_key_is_slot) {
    const char* code = table.types[slot].code;
    return (code[0] - '0') * 10 + (code[1] - '0');
  }
  const int v = key % 100;
  return v < 0 ? -v : v;
}

int info_memory_load(int unit, InfoTable& table, InfoMemory& mem) {
  mem = InfoMemory{};
  info_set_number_code(table, 0);
  const int count = io_record_count(unit);
  if (count < 0) return count;
  // The count comes from the file: a corrupt one must not drive the
  // allocation. Entries grow with the records actually read.
  mem.entries.reserve(static_cast<std::size_t>(std::min(count, 4096)));
  for (int k = 1; k <= count; ++k) {
    RecordHead head;
    const int st = io_read_head(unit, k, head);
    if (st != 0) return kReadShort;
    InfoEntry e;
    e.room = head.room;
    // A free record still gets an entry, with key -1 and its room. Skipping it would break the
    // rule that entry i stands for record i + 1.
    if (!is_free_status(head.status)) {
      const int key = info_key_of_code(table, head.code);
      // Key -1 also lands on the slot here, which only keeps the index valid; the test on key
      // below stops it from being read.
      const int type = key > 100 ? key - 100 : table.slot();
      const InfoType& t = table.types[type];
      // A record whose descriptor is not its type's is left out as unknown.
      if (key >= 0 && head.descriptor == t.descriptor) {
        InfoItem item;
        const int got = io_read_item(unit, k, t.descriptor, t.payload, item);
        if (got != 0) return got;
        e.key = key;
        e.data = info_item_bytes(t.payload, item);
      }
    }
    mem.entries.push_back(std::move(e));
  }
  return 0;
}

// The search starts after record n, so a returned n can be passed back to get the next match.
// Success must be judged by n, since an empty text also returns 0.
int info_memory_get(const InfoTable& table, const InfoMemory& mem, const InfoMemoryStatuses& st,
                    int& n, int key, char* buf, int size) {
  const int mkey = info_memory_key(table, key);
  const std::size_t count = mem.entries.size();
  for (std::size_t i = static_cast<std::size_t>(std::max(n, 0)); i < count; ++i) {
    const InfoEntry& e = mem.entries[i];
    if (e.key != mkey) continue;
    const int len = static_cast<int>(e.data.size());
    const bool text = mkey < 100 || table.types[mkey - 100].payload == InfoPayload::text;
    // The first match decides: a buffer too small for it ends the call, and later entries are not
    // tried.
    if (size < len) {
      if (text && st.report_too_short) {
        console_too_short(len, size);
      }
      n = st.too_short;
      return 0;
    }
    if (len > 0) std::memcpy(buf, e.data.data(), static_cast<std::size_t>(len));
    // A text that fills the buffer exactly is given without a NUL, so the caller must use the
    // returned length.
    if (text && size > len) buf[len] = '\0';
    n = static_cast<int>(i) + 1;
    return len;
  }
  n = st.missing;
  return 0;
}

void info_memory_next(const InfoTable& table, const InfoMemory& mem, const InfoMemoryStatuses& st,
                      int& n, int key) {
  const int mkey = info_memory_key(table, key);
  for (std::size_t i = static_cast<std::size_t>(std::max(n, 0)); i < mem.entries.size(); ++i) {
    if (mem.entries[i].key == mkey) {
      n = static_cast<int>(i) + 1;
      return;
    }
  }
  n = st.missing;
}

namespace {

InfoPayload memory_payload(const InfoTable& table, int mkey) {
  return mkey > 100 ? table.types[mkey - 100].payload : InfoPayload::text;
}

}  // namespace

bool info_memory_has_live(const InfoMemory& mem) {
  return std::any_of(mem.entries.begin(), mem.entries.end(),
                     [](const InfoEntry& e) { return e.key != -1; });
}

// A put with n > 0 replaces whatever entry n held, whatever its key, provided the room suffices. A
// number past the last entry appends instead. Nothing is changed when the call is refused, except
// that n takes the status.
void info_memory_put(const InfoTable& table, InfoMemory& mem, int& n, int key, std::string_view data) {
  if (key == 100) {
    n = kWrongType;
    return;
  }
  if (key == 100 + table.slot() && !table.last_key_is_slot) {
    n = kBadSyntax;
    return;
  }
  const int mkey = info_memory_key(table, key);
  const InfoPayload p = memory_payload(table, mkey);
  if (p != InfoPayload::text && data.size() < static_cast<std::size_t>(info_payload_size(p))) {
    n = kTooLong;
    return;
  }
  // Surplus bytes are cut off, so the entry holds exactly the size of its payload kind.
  if (p != InfoPayload::text) data = data.substr(0, static_cast<std::size_t>(info_payload_size(p)));
  const int needed = info_needed_room(p, static_cast<int>(data.size()));
  if (needed < 0) {
    n = needed;
    return;
  }
  const int count = static_cast<int>(mem.entries.size());
  int index = -1;
  if (n < 0) {
    // Counts down over the fitting deleted entries only: n = -2 passes the first one with enough
    // room and takes the second. When there are too few, index stays -1 and a new entry is added.
    int wanted = -n;
    for (int i = 0; i < count; ++i) {
      const InfoEntry& e = mem.entries[static_cast<std::size_t>(i)];
      if (e.key == -1 && e.room >= needed && --wanted == 0) {
        index = i;
        break;
      }
    }
  } else if (n > 0 && n <= count) {
    index = n - 1;
    if (mem.entries[static_cast<std::size_t>(index)].room < needed) {
      n = kTooLong;
      return;
    }
  }
  if (index < 0) {
    InfoEntry e;
    e.room = needed;
    e.state = -2;
    e.fresh = true;
    mem.entries.push_back(std::move(e));
    index = count;
  }
  InfoEntry& e = mem.entries[static_cast<std::size_t>(index)];
  e.key = mkey;
  e.data.assign(data);
  // A loaded entry gets a state other than -1, which tells the save to rewrite it. A fresh one
  // stays at -2, because it has no record to rewrite yet.
  if (!e.fresh) e.state = mkey;
  mem.changed = true;
  n = index + 1;
}

void info_memory_delete(const InfoTable& table, InfoMemory& mem, int& n, int key) {
  if (key == -1) {
    mem.entries.clear();
    mem.changed = true;
    mem.remove_first = true;
    n = 0;
    return;
  }
  const int mkey = info_memory_key(table, key);
  auto remove = [&mem](InfoEntry& e) {
    // The old key must go into state before key is overwritten: the save needs it to find the type
    // of the record to delete.
    e.state = e.fresh ? -2 : e.key;
    e.key = -1;
    e.data.clear();
    mem.changed = true;
  };
  if (n > 0) {
    if (n > static_cast<int>(mem.entries.size())) {
      n = kReadShort;
      return;
    }
    InfoEntry& e = mem.entries[static_cast<std::size_t>(n - 1)];
    if (e.key == -1) return;
    if (e.key != mkey) {
      n = kWrongType;
      return;
    }
    remove(e);
  } else {
    for (InfoEntry& e : mem.entries)
      if (e.key == mkey) remove(e);
    n = 0;
  }
  // With nothing live left, the save has nothing to write, so single deletes are replaced by a
  // fresh start of the file.
  if (!info_memory_has_live(mem)) mem.remove_first = true;
}

void info_memory_room(const InfoMemory& mem, int n, int& room) {
  if (n < 1 || n > static_cast<int>(mem.entries.size())) {
    room = kReadShort;
    return;
  }
  room = mem.entries[static_cast<std::size_t>(n - 1)].room;
}

// Unlike info_reuse it looks at room alone, not at the descriptor, and reserves nothing, so a
// repeated call with the same n finds the same entry.
void info_memory_reuse(const InfoMemory& mem, int& room, int& n) {
  for (std::size_t i = static_cast<std::size_t>(std::max(n, 0)); i < mem.entries.size(); ++i) {
    const InfoEntry& e = mem.entries[i];
    if (e.key == -1 && e.room >= room) {
      n = static_cast<int>(i) + 1;
      room = e.room;
      return;
    }
  }
  n = 0;
}

// Goes on after a failure, so one bad entry does not hold back the others, and returns the first
// failure met. The unit must be open for writing.
int info_memory_save(int unit, InfoTable& table, const InfoMemory& mem) {
  int first = 0;
  auto note = [&first](int st) {
    if (st < 0 && first == 0) first = st;
  };
  for (std::size_t i = 0; i < mem.entries.size(); ++i) {
    const InfoEntry& e = mem.entries[i];
    const bool live = e.key != -1;
    int n;
    if (mem.remove_first || e.fresh) {
      // An entry created and deleted in memory has no record on file, so nothing is to be done.
      // Fresh entries after it then get lower record numbers than they had in memory.
      if (!live) continue;
      n = 0;  // appended in order
    } else if (e.state == -1) {
      continue;
    } else {
      // Loaded entries come before all fresh ones, so their index still gives the record number: a
      // changed entry at index 2 rewrites record 3.
      n = static_cast<int>(i) + 1;
    }
    // For a numbered text this also puts its digits into the slot's code, which the put writes and
    // the delete compares. It therefore has to run for each entry just before the call.
    const int type = info_key_type(table, live ? e.key : e.state);
    if (type < 0) {
      note(type);
      continue;
    }
    if (live) {
      InfoItem item;
      info_item_from_bytes(table.types[type].payload, e.data, item);
      info_put(unit, table, type, n, item);
    } else {
      info_delete(unit, table, type, n);
    }
    note(n);
  }
  return first;
}

}  // namespace kvl::support
