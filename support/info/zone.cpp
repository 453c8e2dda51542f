/*
 * Reads and writes the records of zone.inf, one file per zone directory, under the lock zone.lck.
 * An entry turns its key or its fixed type number into an index of zone_types, then opens the
 * file, lets the info_ functions work on the record and closes again, unless zouvre holds the file
 * open. Between zmemouvre and zmemferme the record entries work on a copy in memory instead, and
 * zmemferme writes the changes back. All of this shares the single ZoneState, so there is one zone
 * file at a time for the whole process. The argument n carries a record number in and a record
 * number or negative status out.
 */
#include "support/info/zone.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/variant.h"
#include "support/fb/fbunit.h"
#include "support/core/handlers.h"
#include "support/info/inforec.h"
#include "support/streams/lock.h"

namespace kvl::support {

using namespace platform;

namespace {

// Longest zone directory, in characters: setzone refuses a longer one, resetzone cuts it.
constexpr int kNameSize = 128;
// Index of the last row of zone_types, the one that serves all numbered texts.
constexpr int kSlot = 13;

// The position of a row is its type number, and its key is 100 plus that number: CN is row 5 and
// key 105. The typed entries at the end use these numbers directly, so rows must not be moved. The
// array is not const because the last row's code stands for whichever numbered key is in use.
InfoType zone_types[] = {
    {"??", "", InfoPayload::none},
    {"PJ", "001C 002C 001S ", InfoPayload::text},
    {"PG", "001C 002C 001S ", InfoPayload::text},
    {"CM", "001C 002C 001S ", InfoPayload::text},
    {"SU", "001C 002C 001S ", InfoPayload::text},
    {"CN", "001C 002C 001I ", InfoPayload::integer},
    {"EC", "001C 002C 001R ", InfoPayload::real},
    {"TB", "001C 002C 001I ", InfoPayload::integer},
    {"GE", "001C 002C 001S ", InfoPayload::text},
    {"CB", "001C 002C 002I ", InfoPayload::pair},
    {"RE", "001C 002C 002I ", InfoPayload::pair},
    {"DS", "001C 002C 001I ", InfoPayload::integer},
    {"CH", "001C 002C 001I ", InfoPayload::integer},
    {"00", "001C 002C 001S ", InfoPayload::text},
};

constexpr InfoMemoryStatuses kMemoryStatuses{kMemoryCopyStatusA, kMemoryCopyStatusB, true};

// Everything the entries share. open says that unit is valid; held says that the file stays open
// when a call ends. Either can change without the other, so close_file leaves held to its callers.
struct ZoneState {
  InfoTable table{zone_types, kSlot + 1, true};
  std::string override_dir;
  bool forced = false;
  std::string current_dir;  // what getzone last gave
  int unit = 0;
  int mode = 0;
  bool open = false;
  bool held = false;
  // Set by the writing paths and handed to info_close_file, which needs it to decide whether an
  // empty file may be removed.
  bool written = false;
  // What lock_take gave for the lock; lock_check compares it to tell whether the lock is still
  // ours. It is 0 after a release.
  std::int64_t stamp = 0;
  bool exit_registered = false;
  std::string file_name;
  std::string lock_name;
  bool memory = false;
  // Filled while memory is true and emptied when the mode ends or the load fails.
  InfoMemory mem;
};

// Never destroyed: the exit handler runs after static destructors may have.
ZoneState& zone() {
  static ZoneState& z = *new ZoneState;
  return z;
}

// A directory given to setzone wins over KVLZONE, which wins over the current directory. The
// environment is read at each call, so a changed variable counts from the next opening.
std::string zone_directory() {
  ZoneState& z = zone();
  if (z.forced) return z.override_dir;
  if (auto v = env_lookup("KVLZONE")) return *v;
  return ".";
}

std::string build_name(const char* suffix) {
  return info_file_path(zone_directory(), std::string("zone") + suffix);
}

void zone_exit();

// An empty name means that no opening was ever tried, so there is nothing to release. The name
// itself is kept; only the stamp is reset.
void release_lock(ZoneState& z) {
  if (z.lock_name.empty()) return;
  int result = 0;
  lock_release(z.lock_name.c_str(), result);
  z.stamp = 0;
}

// Closes the unit, removes an empty unwritten file, releases the lock.
int close_file(ZoneState& z) {
  const int st = info_close_file(z.unit, z.file_name.c_str(), z.written);
  z.open = false;
  z.unit = 0;
  z.written = false;
  z.file_name.clear();
  release_lock(z);
  return st;
}

// Makes sure the file is open and locked. On success status is left alone, because callers pass
// the record number in it and still need it; on failure it receives the reason and the lock is
// released again.
bool open_file(int& status) {
  ZoneState& z = zone();
  if (z.open) {
    if (!z.held || lock_check(z.lock_name.c_str(), z.stamp) != 0) return true;
    // The lock was lost meanwhile: reopen, which takes it again.
    const bool held = z.held;
    close_file(z);
    z.held = held;
  }
  z.file_name = build_name(".inf");
  z.lock_name = build_name(".lck");
  // The lock comes before the file is opened. It may already be ours when zmemferme has removed
  // the file and is making it anew, and then it is not taken a second time.
  if (lock_check(z.lock_name.c_str(), z.stamp) == 0) {
    int lst = 0;
    z.stamp = lock_take(z.lock_name.c_str(), lst);
    info_trace_lock(z.lock_name, lst);
  }
  // contchain has no read-only attempt.
  const InfoOpenRules rules{true, variant() != Variant::contchain};
  const int st = info_open_file(z.file_name.c_str(), rules, z.unit, z.mode);
  if (st != 0) {
    release_lock(z);
    z.file_name.clear();
    status = st;
    return false;
  }
  z.open = true;
  if (!z.exit_registered) {
    // Registered once per process, at the first successful opening, however often the file is
    // opened later.
    register_shutdown(ShutdownStage::information_files, zone_exit);
    z.exit_registered = true;
  }
  return true;
}

// Ends a call: closes unless held; the close's failure is reported when the
// call itself succeeded.
void end_call(int& n) {
  ZoneState& z = zone();
  if (z.held || !z.open) return;
  const int st = close_file(z);
  if (st != 0 && n >= 0) n = st;
}

// Closes a file still held at the end of the process. Changes in the memory copy are not written
// here; zmemferme has to run for that.
void zone_exit() {
  ZoneState& z = zone();
  if (z.open) close_file(z);
  z.held = false;
}

// The key under which the memory copy keeps a record of the type.
int memory_key(int type) {
  // Type 5 gives key 105. For the last row the digits of its code are read back, "41" giving 41,
  // so info_key_type must have run for the wanted key just before.
  ZoneState& z = zone();
  if (type < kSlot) return 100 + type;
  const char* code = z.table.types[kSlot].code;
  return (code[0] - '0') * 10 + (code[1] - '0');
}

// Common path of the gets. n goes in as the record after which to look, and item is filled only
// when n comes out positive.
void get_item(int type, int& n, InfoItem& item) {
  ZoneState& z = zone();
  const InfoPayload p = z.table.types[type].payload;
  if (z.memory) {
    char buf[kInfoTextArea];
    const int got = info_memory_get(z.table, z.mem, kMemoryStatuses, n, memory_key(type), buf,
                                    sizeof buf);
    if (n > 0) info_item_from_bytes(p, std::string_view(buf, static_cast<std::size_t>(got)), item);
    return;
  }
  if (!open_file(n)) return;
  info_get(z.unit, z.table, type, n, item);
  end_call(n);
}

void put_item(int type, int& n, const InfoItem& item) {
  ZoneState& z = zone();
  if (z.memory) {
    info_memory_put(z.table, z.mem, n, memory_key(type),
                    info_item_bytes(z.table.types[type].payload, item));
    return;
  }
  if (!open_file(n)) return;
  // Set before the write, so that even a put that fails counts as written when the file is closed.
  z.written = true;
  info_put(z.unit, z.table, type, n, item);
  end_call(n);
}

void delete_item(int type, int& n) {
  ZoneState& z = zone();
  if (z.memory) {
    info_memory_delete(z.table, z.mem, n, memory_key(type));
    return;
  }
  // written is not set here: a delete adds no record, so a file that exists only because this call
  // opened it can still be removed at the close.
  if (!open_file(n)) return;
  info_delete(z.unit, z.table, type, n);
  end_call(n);
}

// In memory mode this only marks the copy, and the file goes when zmemferme runs. Otherwise the
// file is opened first to get its lock, closed, removed, and only then unlocked. It also ends a
// hold made by zouvre.
void delete_file(int& n) {
  ZoneState& z = zone();
  if (z.memory) {
    info_memory_delete(z.table, z.mem, n, -1);
    return;
  }
  // The incoming record number has no meaning here; clearing it makes 0 the result of a success.
  n = 0;
  if (!open_file(n)) return;
  int st = fb_close(z.unit);
  if (!remove_file(z.file_name) && st == 0) st = kCannotOpen;
  z.open = false;
  z.held = false;
  z.unit = 0;
  z.written = false;
  z.file_name.clear();
  release_lock(z);
  n = st;
}

// Text get of a type into a C buffer.
int get_text_c(int type, int& n, char* buf, int size) {
  InfoItem item;
  get_item(type, n, item);
  const bool blanks = variant() == Variant::contchain;
  // When nothing is found the buffer stays untouched, except under contchain, which blanks all of
  // it and puts no NUL.
  if (n <= 0) {
    if (blanks && size > 0) std::memset(buf, ' ', static_cast<std::size_t>(size));
    return 0;
  }
  return info_copy_text(item.text, buf, size, blanks);
}

void get_text_f(int type, int& n, FText buf) {
  InfoItem item;
  get_item(type, n, item);
  info_fill_padded(item.text, n > 0, buf.data, buf.len);
}

void put_text(int type, int& n, std::string_view text) {
  InfoItem item;
  item.text.assign(text);
  put_item(type, n, item);
}

void get_int(int type, int& n, int& value) {
  InfoItem item;
  get_item(type, n, item);
  // The caller's value is kept when no record was found, so a default set beforehand survives. The
  // pair and real gets do the same.
  if (n > 0) value = item.ints[0];
}

void put_int(int type, int& n, int value) {
  InfoItem item;
  item.ints[0] = value;
  put_item(type, n, item);
}

void get_pair(int type, int& n, int& a, int& b) {
  InfoItem item;
  get_item(type, n, item);
  if (n > 0) {
    a = item.ints[0];
    b = item.ints[1];
  }
}

void put_pair(int type, int& n, int a, int b) {
  InfoItem item;
  item.ints[0] = a;
  item.ints[1] = b;
  put_item(type, n, item);
}

// The by-key get: the record's bytes in `out`.
void get_by_key(int& n, int key, std::string& out) {
  ZoneState& z = zone();
  const int type = info_key_type(z.table, key);
  InfoItem item;
  get_item(type, n, item);
  if (n > 0) out = info_item_bytes(z.table.types[type].payload, item);
}

}  // namespace

// ---- zone directory ----

int setzone(const char* directory) {
  // 128 characters are accepted and 129 refused, with the former setting kept. A file that is
  // already open stays where it is; the new directory counts from the next opening.
  const std::string_view dir = cstring_view(directory);
  if (dir.size() > kNameSize) return kNameTooLong;
  ZoneState& z = zone();
  z.override_dir.assign(dir);
  z.forced = true;
  return 0;
}

std::string_view getzone() {
  ZoneState& z = zone();
  // The name is kept in the state because a view is returned. The view holds until the next call
  // of getzone.
  z.current_dir = zone_directory();
  return z.current_dir;
}

void resetzone() {
  ZoneState& z = zone();
  // Must come first, since zone_directory would otherwise give the override back instead of the
  // environment's directory.
  z.forced = false;
  z.override_dir = zone_directory();
  if (z.override_dir.size() > kNameSize) z.override_dir.resize(kNameSize);
}

bool zoneforcee() { return zone().forced; }

std::string zone_file_name() { return build_name(".inf"); }
std::string zone_lock_name() { return build_name(".lck"); }

// ---- holding ----

void zouvre(int& status) {
  status = 0;
  ZoneState& z = zone();
  if (!open_file(status)) return;
  // Set only after a successful opening. From here on end_call leaves the file and its lock alone
  // until zferme.
  z.held = true;
}

void zferme(int& status) {
  status = 0;
  ZoneState& z = zone();
  z.held = false;
  if (!z.open) return;
  status = close_file(z);
}

// ---- by key ----

int zlit(int& n, int key, char* buf, int size) {
  ZoneState& z = zone();
  const int type = info_key_type(z.table, key);
  if (z.memory) return info_memory_get(z.table, z.mem, kMemoryStatuses, n, memory_key(type), buf, size);
  const InfoPayload p = z.table.types[type].payload;
  // The size is checked before anything is opened. A pair takes 8 bytes, so a size of 7 is
  // refused; texts are not checked here because info_copy_text gets the size.
  if (p != InfoPayload::text && size < info_payload_size(p)) {
    n = kTooLong;
    return 0;
  }
  std::string bytes;
  get_by_key(n, key, bytes);
  if (n <= 0) {
    if (p == InfoPayload::text && variant() == Variant::contchain && size > 0)
      std::memset(buf, ' ', static_cast<std::size_t>(size));
    return 0;
  }
  if (p == InfoPayload::text) return info_copy_text(bytes, buf, size, variant() == Variant::contchain);
  // Numbers are given as raw bytes without a NUL, so the buffer may be exactly as large as the
  // payload.
  std::memcpy(buf, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

int zlitf(int& n, const int& key, FText buf) {
  ZoneState& z = zone();
  const int type = info_key_type(z.table, key);
  if (z.memory) {
    const int got =
        info_memory_get(z.table, z.mem, kMemoryStatuses, n, memory_key(type), buf.data, buf.len);
    // The text already lies at the start of buf, so source and target are the same memory and only
    // the blanks behind the text are new. With n not positive the whole buffer is blanked.
    info_fill_padded(std::string_view(buf.data, static_cast<std::size_t>(got)), n > 0, buf.data,
                     buf.len);
    return got;
  }
  const InfoPayload p = z.table.types[type].payload;
  if (p != InfoPayload::text && buf.len < info_payload_size(p)) {
    n = kTooLong;
    info_fill_padded({}, false, buf.data, buf.len);
    return 0;
  }
  std::string bytes;
  get_by_key(n, key, bytes);
  info_fill_padded(bytes, n > 0, buf.data, buf.len);
  // The length returned is that of the record, not of the buffer.
  return n > 0 ? static_cast<int>(bytes.size()) : 0;
}

void zecrit(int& n, const int& key, CFText data) {
  ZoneState& z = zone();
  const int type = info_key_type(z.table, key);
  const InfoPayload p = z.table.types[type].payload;
  InfoItem item;
  // Data that does not convert to the type's payload is refused before the file is opened, so file
  // and lock are not touched.
  if (!info_item_from_bytes(p, data.view(), item)) {
    n = kTooLong;
    return;
  }
  put_item(type, n, item);
}

void zecritc(int& n, int key, const char* text) {
  const std::string_view t = cstring_view(text);
  zecrit(n, key, CFText(t.data(), static_cast<int>(t.size())));
}

void zdetruit(int& n, const int& key) {
  // Tested before the key lookup because -1 names the whole file and not a type.
  if (key == -1) {
    delete_file(n);
    return;
  }
  ZoneState& z = zone();
  delete_item(info_key_type(z.table, key), n);
}

void zsuivant(int& n, const int& key) {
  ZoneState& z = zone();
  const int type = info_key_type(z.table, key);
  if (z.memory) {
    info_memory_next(z.table, z.mem, kMemoryStatuses, n, memory_key(type));
    return;
  }
  if (!open_file(n)) return;
  const int st = info_search(z.unit, z.table, type, n);
  // The search returns its failure apart from n. It is moved into n before end_call, which then
  // does not replace it with a close status.
  if (st != 0) n = st;
  end_call(n);
}

void ztaille(int& n, int& size) {
  ZoneState& z = zone();
  if (z.memory) {
    info_memory_room(z.mem, n, size);
    return;
  }
  // A separate status keeps n as the record asked about. A failed opening is reported through size
  // instead.
  int st = 0;
  if (!open_file(st)) {
    size = st;
    return;
  }
  info_room(z.unit, n, size);
  end_call(st);
}

void zlibre(const int& key, int& room, int& n, const int& reserve) {
  ZoneState& z = zone();
  if (z.memory) {
    info_memory_reuse(z.mem, room, n);
    return;
  }
  // Type 0 accepts any descriptor. Key 5 is the numbered text "05", while key 105 is type 5.
  const int type = key == 0 || key == 100 ? 0 : info_key_type(z.table, key);
  if (!open_file(n)) return;
  info_reuse(z.unit, z.table, type, room, n, reserve != 0);
  end_call(n);
}

// ---- in-memory mode ----

void zmemouvre(int& status) {
  ZoneState& z = zone();
  status = 0;
  // A second call changes nothing, so changes already made in the copy are not lost to a new load.
  if (z.memory) return;
  zouvre(status);
  if (status != 0) return;
  // The file is held during the whole mode, which keeps its lock until the copy is written back.
  // If the load fails, the hold is undone and the load's status is the one reported.
  status = info_memory_load(z.unit, z.table, z.mem);
  if (status != 0) {
    z.mem = InfoMemory{};
    int ignored = 0;
    zferme(ignored);
    return;
  }
  z.memory = true;
}

void zmemferme(int& status) {
  ZoneState& z = zone();
  status = 0;
  // Without a copy this is a plain zferme.
  if (!z.memory) {
    zferme(status);
    return;
  }
  z.memory = false;
  if (z.mem.changed) {
    int st = 0;
    if (z.mem.remove_first) {
      // Written anew from the live entries, or removed when none is left.
      // The lock stays held between the removal and the new file.
      if (z.open) {
        // Closed by hand and not with close_file, which would release the lock and forget the file
        // name that the removal needs.
        fb_close(z.unit);
        z.open = false;
        z.unit = 0;
      }
      remove_file(z.file_name);
      if (!info_memory_has_live(z.mem)) {
        release_lock(z);  // no file follows: nothing else would release it
      } else if (open_file(st)) {
        z.written = true;
        st = info_memory_save(z.unit, z.table, z.mem);
      }
    } else if (open_file(st)) {
      // Covers the case without a removal, where the changed copy is saved into the existing file.
      // open_file has nothing to do when the file is still held and opens it again when zferme
      // closed it during the mode.
      z.written = true;
      st = info_memory_save(z.unit, z.table, z.mem);
    }
    status = st;
  }
  // The copy is dropped even if the save failed. The status of the save then takes precedence over
  // that of the close.
  z.mem = InfoMemory{};
  int st = 0;
  zferme(st);
  if (status == 0) status = st;
}

void zdump() {
  ZoneState& z = zone();
  // Lists the memory copy, not the file, so outside memory mode it shows 0 records.
  std::string out = "\nzone.inf : " + std::to_string(z.mem.entries.size()) + " records\n\n";
  char line[400];
  int k = 0;
  for (const InfoEntry& e : z.mem.entries) {
    ++k;
    if (info_dump_common(e, k, out)) continue;
    // Works for typed keys only: 105 gives row 5, but a numbered key such as 41 would give -59.
    // info_dump_common has to deal with those before this line.
    const InfoType& t = z.table.types[e.key - 100];
    InfoItem item;
    info_item_from_bytes(t.payload, e.data, item);
    switch (t.payload) {
      case InfoPayload::integer:
        std::snprintf(line, sizeof line, "[%3d] '%s' : %d\n", k, t.code, item.ints[0]);
        break;
      case InfoPayload::pair:
        std::snprintf(line, sizeof line, "[%3d] '%s' : %d %d\n", k, t.code, item.ints[0],
                      item.ints[1]);
        break;
      case InfoPayload::real:
        // Four decimals are shown, so 2.0 in record 1 prints as [  1] 'EC' : 2.0000.
        std::snprintf(line, sizeof line, "[%3d] '%s' : %.4f\n", k, t.code,
                      static_cast<double>(item.reals[0]));
        break;
      case InfoPayload::text:
        std::snprintf(line, sizeof line, "[%3d] '%s' : %s\n", k, t.code, e.data.c_str());
        break;
      default:
        std::snprintf(line, sizeof line, "[%3d] '%s' (%d)\n", k, t.code, e.key);
        break;
    }
    out += line;
  }
  console_out(out);
}

// ---- typed entries ----

#define KVL_ZONE_TEXT(lower, type)                                                     \
  int zget##lower(int& n, char* buf, int size) { return get_text_c(type, n, buf, size); } \
  void zget##lower##f(int& n, FText buf) { get_text_f(type, n, buf); }                 \
  void zput##lower(int& n, CFText text) { put_text(type, n, text.view()); }            \
  void zput##lower##c(int& n, const char* text) { put_text(type, n, cstring_view(text)); } \
  void zdel##lower(int& n) { delete_item(type, n); }

// KVL_ZONE_INT(cn, 5) defines zgetcn, zputcn and zdelcn on row 5 of zone_types.
#define KVL_ZONE_INT(lower, type)                                       \
  void zget##lower(int& n, int& value) { get_int(type, n, value); }     \
  void zput##lower(int& n, const int& value) { put_int(type, n, value); } \
  void zdel##lower(int& n) { delete_item(type, n); }

// As for the integers, with two values: KVL_ZONE_PAIR(cb, 9) gives zgetcb, zputcb and zdelcb.
#define KVL_ZONE_PAIR(lower, type)                                                   \
  void zget##lower(int& n, int& a, int& b) { get_pair(type, n, a, b); }              \
  void zput##lower(int& n, const int& a, const int& b) { put_pair(type, n, a, b); }  \
  void zdel##lower(int& n) { delete_item(type, n); }

// The name and the number must belong to the same row of zone_types, and the macro must suit that
// row's payload. KVL_ZONE_TEXT(pj, 1) defines zgetpj, zgetpjf, zputpj, zputpjc and zdelpj.
KVL_ZONE_TEXT(pj, 1)
KVL_ZONE_TEXT(pg, 2)
KVL_ZONE_TEXT(cm, 3)
KVL_ZONE_TEXT(su, 4)
KVL_ZONE_TEXT(ge, 8)
KVL_ZONE_INT(cn, 5)
KVL_ZONE_INT(tb, 7)
KVL_ZONE_INT(ds, 11)
KVL_ZONE_INT(ch, 12)
KVL_ZONE_PAIR(cb, 9)
KVL_ZONE_PAIR(re, 10)

#undef KVL_ZONE_TEXT
#undef KVL_ZONE_INT
#undef KVL_ZONE_PAIR

void zgetec(int& n, float& value) {
  // EC, row 6, is the only row with a real payload, so its three entries are written out without a
  // macro.
  InfoItem item;
  get_item(6, n, item);
  if (n > 0) value = item.reals[0];
}

void zputec(int& n, const float& value) {
  InfoItem item;
  item.reals[0] = value;
  put_item(6, n, item);
}

void zdelec(int& n) { delete_item(6, n); }

}  // namespace kvl::support
