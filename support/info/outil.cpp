/*
 * Reads, writes, searches and deletes the records of one information file per tool number. A call
 * first asks route whether the tool's records are served from memory or from disk. On disk, jopen
 * takes the tool's lock and opens the file, the inforec functions do the work, and jferme closes
 * the file again unless jouvre asked to keep it. Calls share one state holding at most one open
 * file and one memory copy, so work on another tool closes or switches what was there. In most
 * calls status carries a record number in and out, with negative values for errors.
 */
#include "support/info/outil.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/variant.h"
#include "support/environment/dirfuns.h"
#include "support/fb/fbunit.h"
#include "support/core/handlers.h"
#include "support/info/inforec.h"
#include "support/streams/lock.h"
#include "support/info/zone.h"

namespace kvl::support {

using namespace platform;

namespace {

constexpr int kLockSlots = 999;
// Row of the numbered items in tool_types; their code is rewritten from the key at run time, so
// the table cannot be constant.
constexpr int kSlot = 7;
// These values are rows of tool_types and also give the public keys as 100 + row, so kCO is key
// 104. The order here and in the table must change together.
enum : int { kPP = 1, kIP = 2, kER = 3, kCO = 4, kCS = 5, kCR = 6 };

InfoType tool_types[] = {
    {"??", "", InfoPayload::none},
    {"PP", "003C 001I 004R ", InfoPayload::plunge},
    {"IP", "001C 002C 001S ", InfoPayload::text},
    {"ER", "001C 002C 001S ", InfoPayload::text},
    {"CO", "001C 002C 002I ", InfoPayload::pair},
    {"CS", "001C 002C 002I ", InfoPayload::pair},
    {"CR", "001C 002C 002I ", InfoPayload::pair},
    {"00", "001C 002C 001S ", InfoPayload::text},
};

constexpr InfoMemoryStatuses kMemoryStatuses{kNameTooLong, kEndOfFile, false};

// A slot with tool -1 is free. The stamp is what lock_take returned and is what later checks
// compare, to tell our lock from one taken since.
struct LockSlot {
  int tool = -1;
  std::string name;
  std::int64_t stamp = 0;
  int status = 0;
};

struct ToolState {
  InfoTable table{tool_types, kSlot + 1, false};
  bool exit_registered = false;
  // Refreshed by file_name_of and read by lock_name_of, so the file name must be built before the
  // lock name.
  std::string zone_dir;  // as last used by jnom
  std::vector<LockSlot> slots;
  // Open state.
  int unit = 0;
  bool open = false;
  int open_tool = 0;
  int mode = 0;
  // Set by jouvre: jferme then leaves the file open between calls.
  bool kept = false;
  // Handed to the close, so it must be set before the file is changed.
  bool written = false;
  int open_count = 0;
  std::string file_name;
  // In-memory state.
  bool mem_read = false;   // gets read from memory
  // True only while mem_read is also true. With mem_read alone, gets come from memory while puts
  // and deletes still go to disk.
  bool mem_write = false;  // puts and deletes go to memory
  int mem_tool = 0;
  InfoMemory mem;
};

// Never destroyed: the exit handler runs after static destructors may have.
ToolState& tools() {
  static ToolState& t = *new ToolState;
  return t;
}

void tool_exit();

std::string file_name_of(int tool) {
  ToolState& t = tools();
  t.zone_dir.assign(getzone());
  std::string base;
  if (variant() == Variant::contchain)
    base = "outil" + std::to_string(tool) + ".inf";
  else
    base = tool_file_name(tool, ".inf");
  return info_file_path(t.zone_dir, base);
}

// The lock name is the same in every variant, unlike the file name: tool 12 gives outil12.lck.
std::string lock_name_of(int tool) {
  ToolState& t = tools();
  return info_file_path(t.zone_dir, "outil" + std::to_string(tool) + ".lck");
}

LockSlot* slot_of(int tool) {
  ToolState& t = tools();
  if (t.slots.empty()) return nullptr;
  if (variant() == Variant::contchain && tool >= 0 && tool < kLockSlots) {
    LockSlot& s = t.slots[static_cast<std::size_t>(tool)];
    // The slot may belong to a tool number outside 0 to 998, which takes whichever slot is free,
    // so the owner is compared too.
    return s.tool == tool ? &s : nullptr;
  }
  for (LockSlot& s : t.slots)
    if (s.tool == tool) return &s;
  return nullptr;
}

void jlock(int tool) {
  ToolState& t = tools();
  if (t.slots.empty()) t.slots.resize(kLockSlots);
  LockSlot* slot = slot_of(tool);
  if (!slot) {
    if (variant() == Variant::contchain && tool >= 0 && tool < kLockSlots) {
      slot = &t.slots[static_cast<std::size_t>(tool)];
    } else {
      for (LockSlot& s : t.slots) {
        if (s.tool == -1) {
          slot = &s;
          break;
        }
      }
      if (!slot) slot = &t.slots[0];  // every slot taken: slot 0 is used again
    }
  }
  const std::string name = lock_name_of(tool);
  // The slot still names another lock, because the zone directory changed or slot 0 is being used
  // again. That lock is released before its name is overwritten, since nothing else remembers it.
  if (!slot->name.empty() && slot->name != name) {
    int result = 0;
    lock_release(slot->name.c_str(), result);
    slot->stamp = 0;
  }
  slot->name = name;
  slot->tool = tool;
  // A check of 0 means the lock is not ours, so a lock still held is not taken twice. The outcome
  // stays in the slot; jopen goes on to open the file whatever it is.
  if (lock_check(slot->name.c_str(), slot->stamp) == 0) {
    slot->stamp = lock_take(slot->name.c_str(), slot->status);
    info_trace_lock(slot->name, slot->status);
  }
}

void junlock(int tool) {
  LockSlot* slot = slot_of(tool);
  if (!slot) return;
  lock_release(slot->name.c_str(), slot->status);
  slot->name.clear();
  slot->stamp = 0;
  slot->tool = -1;
}

// Having no slot counts as lost, which makes jopen close and open again.
bool lock_lost(int tool) {
  LockSlot* slot = slot_of(tool);
  return !slot || lock_check(slot->name.c_str(), slot->stamp) == 0;
}

// Closes the open file for good (kept or not).
int close_for_good() {
  ToolState& t = tools();
  // Cleared even when no file is open, so a caller that wants to keep the next file must save the
  // flag first.
  t.kept = false;
  if (!t.open) return kNotOpen;
  const int st = info_close_file(t.unit, t.file_name.c_str(), t.written);
  t.open = false;
  t.unit = 0;
  t.written = false;
  t.file_name.clear();
  // Released after the close, so the file's last writes are still covered by the lock.
  junlock(t.open_tool);
  --t.open_count;
  return st;
}

bool jopen(int tool, int& status);

// jopen for calls whose status carries a record number: it is written only
// when the open fails.
bool jopen_keeping(int tool, int& status) {
  // jopen sets its status to 0 at once, which would wipe out the record number a search starts
  // from; a local takes that instead.
  int st = 0;
  if (jopen(tool, st)) return true;
  status = st;
  return false;
}

bool jopen(int tool, int& status) {
  ToolState& t = tools();
  status = 0;
  if (t.open) {
    if (t.open_tool == tool && !lock_lost(tool)) return true;
    // Another tool's file, or our lock was lost: close it, keep this one.
    const bool keep = t.kept;
    close_for_good();
    // The wish to keep passes on to the new file: after jouvre on tool 1, a get on tool 2 closes
    // file 1 and leaves file 2 open.
    t.kept = keep;
  }
  // Must come before jlock, which builds the lock name from the zone directory refreshed here.
  t.file_name = file_name_of(tool);
  jlock(tool);
  // contchain retries only a file found missing, and never for reading.
  const bool others = variant() != Variant::contchain;
  const int st = info_open_file(t.file_name.c_str(), InfoOpenRules{others, others}, t.unit, t.mode);
  if (st != 0) {
    // Undoes the lock and the name, so a failed open leaves nothing held and nothing marked as
    // kept.
    junlock(tool);
    t.file_name.clear();
    t.kept = false;
    status = st;
    return false;
  }
  t.open = true;
  t.open_tool = tool;
  ++t.open_count;
  if (!t.exit_registered) {
    register_shutdown(ShutdownStage::information_files, tool_exit);
    t.exit_registered = true;
  }
  return true;
}

// Ends a call: closes unless kept; the close's status is reported when the
// call itself succeeded.
void jferme(int& status) {
  ToolState& t = tools();
  if (t.kept || !t.open) return;
  const int st = close_for_good();
  // An error from the call itself wins. Otherwise a failed close replaces the record number, so
  // the caller does not take the write as done.
  if (st != 0 && status >= 0) status = st;
}

// Closes the open file and its lock only. Changes held in memory are written by jmemoff, not here.
void tool_exit() {
  ToolState& t = tools();
  if (t.open) close_for_good();
}

// ---- memory routing ----

enum class Route { disk, memory, failed };

void memory_switch(int tool, int& status);

// Chooses where a call is served. When memory holds another tool, the copy is first switched to
// this one; status is touched only if that fails.
Route route(int tool, bool write, int& status) {
  ToolState& t = tools();
  if (!t.mem_read || (write && !t.mem_write)) return Route::disk;
  if (t.mem_tool != tool) {
    int st = 0;
    memory_switch(tool, st);
    if (st < 0) {
      status = st;
      return Route::failed;
    }
  }
  return Route::memory;
}

// The key under which memory keeps a record of the type.
int memory_key(int type) {
  if (type < kSlot) return 100 + type;
  const char* code = tools().table.types[kSlot].code;
  return (code[0] - '0') * 10 + (code[1] - '0');
}

void get_item(int tool, int type, int& status, InfoItem& item) {
  ToolState& t = tools();
  switch (route(tool, false, status)) {
    case Route::failed: return;
    case Route::memory: {
      // The bytes are not treated as a terminated string; the count returned marks their end.
      char buf[kInfoTextArea];
      const int got = info_memory_get(t.table, t.mem, kMemoryStatuses, status, memory_key(type),
                                      buf, sizeof buf);
      if (status > 0)
        info_item_from_bytes(t.table.types[type].payload,
                             std::string_view(buf, static_cast<std::size_t>(got)), item);
      return;
    }
    case Route::disk: break;
  }
  if (!jopen_keeping(tool, status)) return;
  info_get(t.unit, t.table, type, status, item);
  jferme(status);
}

void put_item(int tool, int type, int& status, const InfoItem& item) {
  ToolState& t = tools();
  switch (route(tool, true, status)) {
    case Route::failed: return;
    case Route::memory:
      info_memory_put(t.table, t.mem, status, memory_key(type),
                      info_item_bytes(t.table.types[type].payload, item));
      return;
    case Route::disk: break;
  }
  if (!jopen_keeping(tool, status)) return;
  // Set before the put, so a put that fails halfway is still closed as a written file.
  t.written = true;
  info_put(t.unit, t.table, type, status, item);
  jferme(status);
}

void delete_item(int tool, int type, int& status) {
  ToolState& t = tools();
  switch (route(tool, true, status)) {
    case Route::failed: return;
    case Route::memory: info_memory_delete(t.table, t.mem, status, memory_key(type)); return;
    case Route::disk: break;
  }
  if (!jopen_keeping(tool, status)) return;
  info_delete(t.unit, t.table, type, status);
  jferme(status);
}

void delete_file(int tool, int& status) {
  ToolState& t = tools();
  switch (route(tool, true, status)) {
    case Route::failed: return;
    // Key -1 stands for the whole file, as it does in jdetruit.
    case Route::memory: info_memory_delete(t.table, t.mem, status, -1); return;
    case Route::disk: break;
  }
  if (!jopen(tool, status)) return;
  t.kept = false;
  // The file is closed before it is removed, and the lock is held until after both. An error from
  // the close is reported ahead of a failed removal.
  int st = fb_close(t.unit);
  if (!remove_file(t.file_name) && st == 0) st = kCannotOpen;
  t.open = false;
  t.unit = 0;
  t.written = false;
  t.file_name.clear();
  junlock(tool);
  --t.open_count;
  status = st;
}

// The type of a by-key call: 101 to 106 typed, 107 refused, any other key
// a numbered item.
int key_type(int key) { return info_key_type(tools().table, key); }

// The type of a search key: 101 to 106 typed, every other key numbered.
int search_type(int key) {
  // A search may use key 107 although key_type refuses it; here it selects the numbered items like
  // other untyped keys.
  if (key == 100 + kSlot) {
    info_set_number_code(tools().table, key);
    return kSlot;
  }
  return key_type(key);
}

void get_text_c(int tool, int type, int& status, char* buf, int size) {
  InfoItem item;
  get_item(tool, type, status, item);
  const bool blanks = variant() == Variant::contchain;
  if (status <= 0) {
    // In the contchain variant the caller's buffer is blanked when nothing was found; elsewhere it
    // keeps its contents.
    if (blanks && size > 0) std::memset(buf, ' ', static_cast<std::size_t>(size));
    return;
  }
  info_copy_text(item.text, buf, size, blanks);
}

void get_text_f(int tool, int type, int& status, FText buf) {
  InfoItem item;
  get_item(tool, type, status, item);
  info_fill_padded(item.text, status > 0, buf.data, buf.len);
}

void put_text(int tool, int type, int& status, std::string_view text) {
  InfoItem item;
  item.text.assign(text);
  put_item(tool, type, status, item);
}

// The outputs change only when a record was found, so callers may preset defaults.
void get_pair(int tool, int type, int& status, int& a, int& b) {
  InfoItem item;
  get_item(tool, type, status, item);
  if (status > 0) {
    a = item.ints[0];
    b = item.ints[1];
  }
}

void put_pair(int tool, int type, int& status, int a, int b) {
  InfoItem item;
  item.ints[0] = a;
  item.ints[1] = b;
  put_item(tool, type, status, item);
}

// The by-key bytes of the record found: 20 for PP, 8 for pairs, the text.
bool get_by_key(int tool, int& status, int key, std::string& out, int& type) {
  ToolState& t = tools();
  type = key_type(key);
  if (type < 0) {
    status = type;
    return false;
  }
  InfoItem item;
  get_item(tool, type, status, item);
  if (status <= 0) return false;
  out = info_item_bytes(t.table.types[type].payload, item);
  return true;
}

int memory_get(int& status, int key, char* buf, int size) {
  ToolState& t = tools();
  // Key 100 yields an empty string and leaves status alone.
  if (key == 100) {
    if (size > 0) buf[0] = '\0';
    return 0;
  }
  if (key == 100 + kSlot) {
    status = kBadSyntax;
    return 0;
  }
  return info_memory_get(t.table, t.mem, kMemoryStatuses, status, key, buf, size);
}

// Write-back of the memory copy to the memory tool's file.
int memory_save() {
  ToolState& t = tools();
  if (!t.mem.changed) return 0;
  const int tool = t.mem_tool;
  // With nothing left to store, the file is removed instead of being written empty.
  if (t.mem.entries.empty() || (t.mem.remove_first && !info_memory_has_live(t.mem))) {
    remove_file(file_name_of(tool));
    return 0;
  }
  // The old file goes first, so none of its records can remain beside the saved ones.
  if (t.mem.remove_first) remove_file(file_name_of(tool));
  int st = 0;
  jouvre(tool, st);
  if (st < 0) return st;
  // Set by hand, because this save does not pass through put_item.
  t.written = true;
  st = info_memory_save(t.unit, t.table, t.mem);
  int cst = close_for_good();
  // A failed save is reported ahead of a failed close.
  return st != 0 ? st : cst;
}

void memory_switch(int tool, int& status) {
  ToolState& t = tools();
  // With writes in memory, the old tool's changes are saved before the new tool is loaded, and a
  // failed save stops the switch. A read-only copy has nothing to save and is simply dropped.
  if (t.mem_write) {
    jmemoff(status);
    if (status < 0) return;
    jmemon(tool, status);
  } else {
    close_for_good();
    int ignored = 0;
    jmemfree(ignored);
    jmemload(tool, status);
  }
}

}  // namespace

std::string jnom(int tool) { return file_name_of(tool); }

std::string jlock_name(int tool) {
  // Called for its effect on the zone directory, which the lock name is built from; the result is
  // not needed.
  file_name_of(tool);
  return lock_name_of(tool);
}

void jouvre(const int& tool, int& status) {
  ToolState& t = tools();
  if (!jopen(tool, status)) return;
  // Set only after a successful open, so a failed jouvre keeps nothing.
  t.kept = true;
}

void jclose(int& status) {
  ToolState& t = tools();
  status = 0;
  // A file left open without jouvre is not closed here, and the call then reports 0.
  if (!t.kept) return;
  status = close_for_good();
}

// ---- typed entries ----

void jgetpp(const int& tool, int& status, float& x, float& y, float& zmax, float& zmin, int& type) {
  InfoItem item;
  get_item(tool, kPP, status, item);
  if (status <= 0) return;
  // The order of the reals must match jputpp, as the record stores four unnamed values.
  x = item.reals[0];
  y = item.reals[1];
  zmax = item.reals[2];
  zmin = item.reals[3];
  type = item.ints[0];
}

void jputpp(const int& tool, int& status, const float& x, const float& y, const float& zmax,
            const float& zmin, const int& type) {
  InfoItem item;
  item.reals[0] = x;
  item.reals[1] = y;
  item.reals[2] = zmax;
  item.reals[3] = zmin;
  item.ints[0] = type;
  put_item(tool, kPP, status, item);
}

// The plain text gets fill a C buffer of a given size, and those ending in f a counted buffer. The
// puts ending in c take a null-terminated string, and the others a counted text.
void jgetip(const int& tool, int& status, char* buf, const int& size) { get_text_c(tool, kIP, status, buf, size); }
void jgeter(const int& tool, int& status, char* buf, const int& size) { get_text_c(tool, kER, status, buf, size); }
void jgetipf(const int& tool, int& status, FText buf) { get_text_f(tool, kIP, status, buf); }
void jgeterf(const int& tool, int& status, FText buf) { get_text_f(tool, kER, status, buf); }
void jputip(const int& tool, int& status, CFText text) { put_text(tool, kIP, status, text.view()); }
void jputer(const int& tool, int& status, CFText text) { put_text(tool, kER, status, text.view()); }
void jputipc(const int& tool, int& status, const char* text) { put_text(tool, kIP, status, cstring_view(text)); }
void jputerc(const int& tool, int& status, const char* text) { put_text(tool, kER, status, cstring_view(text)); }
void jgetco(const int& tool, int& status, int& a, int& b) { get_pair(tool, kCO, status, a, b); }
void jgetcs(const int& tool, int& status, int& a, int& b) { get_pair(tool, kCS, status, a, b); }
void jgetcr(const int& tool, int& status, int& a, int& b) { get_pair(tool, kCR, status, a, b); }
void jputco(const int& tool, int& status, const int& a, const int& b) { put_pair(tool, kCO, status, a, b); }
void jputcs(const int& tool, int& status, const int& a, const int& b) { put_pair(tool, kCS, status, a, b); }
void jputcr(const int& tool, int& status, const int& a, const int& b) { put_pair(tool, kCR, status, a, b); }
void jdelpp(const int& tool, int& status) { delete_item(tool, kPP, status); }
void jdelip(const int& tool, int& status) { delete_item(tool, kIP, status); }
void jdeler(const int& tool, int& status) { delete_item(tool, kER, status); }
void jdelco(const int& tool, int& status) { delete_item(tool, kCO, status); }
void jdelcs(const int& tool, int& status) { delete_item(tool, kCS, status); }
void jdelcr(const int& tool, int& status) { delete_item(tool, kCR, status); }

// ---- by key ----

int jlit(const int& tool, int& status, const int& key, char* buf, const int& size) {
  ToolState& t = tools();
  if (key == 100 + kSlot) {
    status = kBadSyntax;
    return 0;
  }
  switch (route(tool, false, status)) {
    case Route::failed: return 0;
    case Route::memory: return memory_get(status, key, buf, size);
    case Route::disk: break;
  }
  const int type = key_type(key);
  const InfoPayload p = t.table.types[type].payload;
  // The buffer must be larger than the payload, not just equal to it: a pair of 8 bytes needs a
  // size of at least 9, and PP with 20 needs 21.
  if (p != InfoPayload::text && size <= info_payload_size(p)) {
    status = kTooLong;
    return 0;
  }
  std::string bytes;
  int found_type = 0;
  const bool found = get_by_key(tool, status, key, bytes, found_type);
  const bool blanks = variant() == Variant::contchain;
  if (p == InfoPayload::text) {
    if (!found) {
      if (blanks && size > 0) std::memset(buf, ' ', static_cast<std::size_t>(size));
      return 0;
    }
    return info_copy_text(bytes, buf, size, blanks);
  }
  if (!found) return 0;
  // Raw bytes with no terminator; the size was checked above, so the copy fits.
  std::memcpy(buf, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

int jlitf(const int& tool, int& status, const int& key, FText buf) {
  ToolState& t = tools();
  if (key == 100 + kSlot) {
    status = kBadSyntax;
    // The caller's buffer is filled on refusals too, so it never keeps old contents.
    info_fill_padded({}, false, buf.data, buf.len);
    return 0;
  }
  std::string bytes;
  bool found = false;
  switch (route(tool, false, status)) {
    case Route::failed: break;
    case Route::memory: {
      char tmp[kInfoTextArea + 1];
      // Limited by both buffers: the smaller one decides how much text comes back.
      const int got = memory_get(status, key, tmp, std::min(buf.len, static_cast<int>(sizeof tmp)));
      bytes.assign(tmp, static_cast<std::size_t>(got));
      found = status > 0;
      break;
    }
    case Route::disk: {
      const InfoPayload p = t.table.types[key_type(key)].payload;
      int type = 0;
      if (p != InfoPayload::text && buf.len <= info_payload_size(p))
        status = kTooLong;
      else
        found = get_by_key(tool, status, key, bytes, type);
      break;
    }
  }
  info_fill_padded(bytes, found && status > 0, buf.data, buf.len);
  return found ? static_cast<int>(bytes.size()) : 0;
}

void jecrit(const int& tool, int& status, const int& key, CFText data) {
  ToolState& t = tools();
  const int type = key_type(key);
  if (type < 0) {
    status = type;
    return;
  }
  InfoItem item;
  // The bytes are converted before any file is opened, so data that does not fit the type leaves
  // the file untouched.
  if (!info_item_from_bytes(t.table.types[type].payload, data.view(), item)) {
    status = kTooLong;
    return;
  }
  put_item(tool, type, status, item);
}

void jecritc(const int& tool, int& status, const int& key, const char* text) {
  const std::string_view s = cstring_view(text);
  jecrit(tool, status, key, CFText(s.data(), static_cast<int>(s.size())));
}

void jdetruit(const int& tool, int& status, const int& key) {
  // Tested before key_type, which would otherwise take -1 for a numbered item.
  if (key == -1) {
    delete_file(tool, status);
    return;
  }
  const int type = key_type(key);
  if (type < 0) {
    status = type;
    return;
  }
  delete_item(tool, type, status);
}

void jsuivant(const int& tool, int& status, const int& key) {
  ToolState& t = tools();
  // Runs before the routing, because for a numbered key it stores the code that memory_key reads
  // back. On entry status is the record to search after, on return the one found.
  const int type = search_type(key);
  switch (route(tool, false, status)) {
    case Route::failed: return;
    case Route::memory:
      info_memory_next(t.table, t.mem, kMemoryStatuses, status, memory_key(type));
      return;
    case Route::disk: break;
  }
  if (!jopen_keeping(tool, status)) return;
  jcherche(type, status);
  jferme(status);
}

void jtaille(const int& tool, int& status, int& size) {
  ToolState& t = tools();
  switch (route(tool, false, status)) {
    case Route::failed: return;
    case Route::memory: info_memory_room(t.mem, status, size); return;
    case Route::disk: break;
  }
  if (!jopen_keeping(tool, status)) return;
  info_room(t.unit, status, size);
  // A negative size is itself the error, so it is copied to status.
  if (size < 0) status = size;
  jferme(status);
}

void jlibre(const int& tool, const int& key, int& size, int& status, const int& reserve) {
  ToolState& t = tools();
  switch (route(tool, false, status)) {
    case Route::failed: return;
    case Route::memory: info_memory_reuse(t.mem, size, status); return;
    case Route::disk: break;
  }
  // Keys 0 and 100 choose row 0, which stands for no particular type. In memory mode neither the
  // key nor reserve is used.
  const int type = key == 0 || key == 100 ? 0 : search_type(key);
  if (!jopen_keeping(tool, status)) return;
  info_reuse(t.unit, t.table, type, size, status, reserve != 0);
  jferme(status);
}

// Works only on a file that is already open and takes a type, not a key. The record found is both
// returned and left in status; on failure the result is 0.
int jcherche(const int& type, int& status) {
  ToolState& t = tools();
  if (!t.open) {
    status = kNotOpen;
    return 0;
  }
  const int st = info_search(t.unit, t.table, type, status);
  if (st != 0) {
    status = st;
    return 0;
  }
  return status;
}

int jentete(const int& type, const int& n, char& state, int& index) {
  ToolState& t = tools();
  if (!t.open) return kNotOpen;
  return info_head(t.unit, t.table, type, n, state, index);
}

int jtype(const char* code) { return info_type_of_code(tools().table, code); }

void jvide(const int& tool, int& status) {
  ToolState& t = tools();
  if (!jopen_keeping(tool, status)) return;
  t.written = true;
  info_clear(t.unit, status);
  jferme(status);
}

// ---- in-memory mode ----

void jmemload(const int& tool, int& status) {
  ToolState& t = tools();
  status = 0;
  // An earlier copy is dropped here without being saved.
  t.mem = InfoMemory{};
  if (!jopen(tool, status)) {
    t.mem_read = t.mem_write = false;
    return;
  }
  status = info_memory_load(t.unit, t.table, t.mem);
  if (status != 0) {
    t.mem = InfoMemory{};
    t.mem_read = t.mem_write = false;
    close_for_good();
    return;
  }
  // Only reading is switched on; jmemon adds writing once the load has succeeded. The file stays
  // open and locked after a successful load.
  t.mem_read = true;
  t.mem_tool = tool;
}

void jmemon(const int& tool, int& status) {
  ToolState& t = tools();
  // Marks the file as kept, so the load finds it open and the lock is held while changes gather in
  // memory.
  jouvre(tool, status);
  if (status < 0) return;
  jmemload(tool, status);
  if (status < 0) return;
  t.mem.remove_first = false;
  // Set last, so a failed open or load returns before writes are sent to memory.
  t.mem_write = true;
}

void jmemoff(int& status) {
  ToolState& t = tools();
  status = 0;
  // Closed first, because the save may remove the file or open it anew.
  if (t.open) close_for_good();
  // Must run before the resets below: the save still needs the copy and its tool number.
  if (t.mem_read) status = memory_save();
  t.mem = InfoMemory{};
  t.mem_read = t.mem_write = false;
  t.mem_tool = 0;
}

// Gives the copy up without writing it, so changes made in memory are lost; jmemoff is the call
// that saves.
void jmemfree(int& status) {
  ToolState& t = tools();
  status = 0;
  if (!t.mem_read) {
    status = kWrongUse;
    return;
  }
  t.mem = InfoMemory{};
  t.mem_read = t.mem_write = false;
}

// Reads whatever tool is in memory, with no tool number and no switch.
int jmemlit(int& status, const int& key, char* buf, const int& size) {
  if (!tools().mem_read) {
    status = kWrongUse;
    return 0;
  }
  return memory_get(status, key, buf, size);
}

int jmemlitf(int& status, const int& key, FText buf) {
  char tmp[kInfoTextArea + 1];
  // On a refusal the count is 0, so the unset buffer is never read.
  const int got = jmemlit(status, key, tmp, std::min(buf.len, static_cast<int>(sizeof tmp)));
  info_fill_padded(std::string_view(tmp, static_cast<std::size_t>(got)), status > 0, buf.data,
                   buf.len);
  return status > 0 ? got : 0;
}

void jmemdump() {
  ToolState& t = tools();
  std::string title;
  if (variant() == Variant::contchain)
    title = "outil" + std::to_string(t.mem_tool) + ".inf";
  else
    title = jnom(t.mem_tool);
  std::string out = "\n" + title + " : " + std::to_string(t.mem.entries.size()) + " records\n\n";
  char line[400];
  int k = 0;
  for (const InfoEntry& e : t.mem.entries) {
    ++k;
    if (info_dump_common(e, k, out)) continue;
    // Entries that info_dump_common did not handle are looked up by key: 104 gives row 4, CO.
    const InfoType& ty = t.table.types[e.key - 100];
    InfoItem item;
    info_item_from_bytes(ty.payload, e.data, item);
    switch (ty.payload) {
      case InfoPayload::plunge:
        std::snprintf(line, sizeof line,
                      "[%3d] '%s' : type %d, X = %.4f, Y = %.4f, Zmax = %.4f, Zmin = %.4f\n", k,
                      ty.code, item.ints[0], static_cast<double>(item.reals[0]),
                      static_cast<double>(item.reals[1]), static_cast<double>(item.reals[2]),
                      static_cast<double>(item.reals[3]));
        break;
      case InfoPayload::text:
        // A text too long for the line buffer is cut by snprintf, which then also drops the line
        // end.
        std::snprintf(line, sizeof line, "[%3d] '%s' : %s\n", k, ty.code, e.data.c_str());
        break;
      case InfoPayload::pair:
        std::snprintf(line, sizeof line, "[%3d] '%s' : %d %d\n", k, ty.code, item.ints[0],
                      item.ints[1]);
        break;
      default:
        std::snprintf(line, sizeof line, "[%3d] '%s' (%d)\n", k, ty.code, e.key);
        break;
    }
    out += line;
  }
  // Printed in one go, after the whole listing has been built.
  console_out(out);
}

}  // namespace kvl::support
