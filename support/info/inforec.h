// Information-file records: the record design shared by the zone information
// file and the tool information files. Each file is a sequential fb file of
// self-describing records, found by type, read, rewritten in place, deleted
// by marking and reused:
//
//   offset  0  4-byte frame (body length, previous body length)
//   offset  4  15-character descriptor and its NUL ("001C 002C 001S ", ...)
//   offset 20  status byte: blank live, 'X' deleted, 'x' reserved for reuse
//   offset 21  two-character type code
//   offset 23  payload: text (length byte and 80/160/240 bytes padded with
//              0x01), integer, real, integer pair, or a plunge point
//
// Every function here works on an open sequential fb unit; opening, locking
// and closing belong to the file's own module (zone, outil). The record
// number argument `n` carries the result: the record number on success, a
// negative status on failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::support {

enum class InfoPayload : unsigned char { none, text, integer, real, pair, plunge };

struct InfoType {
  char code[3];            // two characters and a NUL
  const char* descriptor;  // 15 characters; empty for the unknown type
  InfoPayload payload;
};

// A file's type table: index 0 is the unknown code "??", the last index the
// numbered-text slot whose code holds the digits of the last numbered key.
struct InfoTable {
  InfoType* types;
  int count;                // entries, index 0 and the slot included
  bool last_key_is_slot;    // key 100 + slot acts on the slot's last code
                            // (otherwise it is refused with -31)
  int slot() const { return count - 1; }
};

inline constexpr int kInfoDescriptorLength = 15;
inline constexpr int kInfoTextLimit = 240;   // texts of this length or more are refused
inline constexpr int kInfoTextArea = 256;    // largest stored text payload
inline constexpr char kInfoLive = ' ';
inline constexpr char kInfoDeleted = 'X';
inline constexpr char kInfoReserved = 'x';

// Padded size of a text of `length` characters: 80, 160 or 240; -42 when the
// text has 240 characters or more.
int info_padded_length(int length);
// Bytes of a payload kind as the by-key calls give and take it (texts: 256).
int info_payload_size(InfoPayload p);
// Room a put of this payload needs in a reused record (texts: P + 1), or -42.
int info_needed_room(InfoPayload p, int text_length);

// Index of the type whose code is `code` (two characters), 0 when none.
int info_type_of_code(const InfoTable& table, const char* code);
// Writes the two digits of (key mod 100), tens first, into the slot's code.
void info_set_number_code(InfoTable& table, int key);
// The type a key selects: 101 to 100 + slot - 1 a typed record; 100 + slot
// the slot with its last code (or -31, see InfoTable); every other key the
// slot, after its digits were written into the slot's code.
int info_key_type(InfoTable& table, int key);

// One record's payload in the caller's terms.
struct InfoItem {
  std::string text;              // texts (a get gives it without its 0x01 padding)
  std::int32_t ints[2] = {0, 0};  // integer: ints[0]; pair: both; plunge: ints[0] = type
  float reals[4] = {0, 0, 0, 0};  // real: reals[0]; plunge: X, Y, Zmax, Zmin
};

// Next live record of `type` after record n (n = 0: from the first). n
// becomes its number, or 0 with the status -23 returned when none follows.
int info_search(int unit, const InfoTable& table, int type, int& n);

// The head of record k read for `type` (1 to the slot): its status byte and
// the type index of its code. 0, -33 when the type is outside the table's
// types, or the read's status.
int info_head(int unit, const InfoTable& table, int type, int k, char& state, int& index);

// Typed get: the next live record of `type` after n into `item`.
void info_get(int unit, const InfoTable& table, int type, int& n, InfoItem& item);

// Typed put: n > 0 rewrites record n, 0 appends, n < 0 reuses a deleted
// record found after record -n-1 (append when none fits). A text's padded
// size is checked before any record is reserved.
void info_put(int unit, const InfoTable& table, int type, int& n, const InfoItem& item);

// Reuse search: the first deleted record after n whose descriptor is the
// type's (type 0: any descriptor) and whose room is at least `room`. n becomes
// its number (0: none, append) and `room` its room; with `reserve` its status
// byte becomes 'x' on disk at once.
void info_reuse(int unit, const InfoTable& table, int type, int& room, int& n, bool reserve);

// Delete: n > 0 marks record n deleted when it is a live record of `type`
// (-33 when of another type, nothing when not live); n = 0 marks every live
// record of the type.
void info_delete(int unit, const InfoTable& table, int type, int& n);

// Marks every record after n deleted.
void info_clear(int unit, int& n);

// Payload room of record n into `room` (a negative status when unreadable).
void info_room(int unit, int n, int& room);

// Number of records of the unit's file, or a negative status.
int info_record_count(int unit);

// The in-memory copy of an information file: one entry per record in file
// order (record number = index + 1).
struct InfoEntry {
  int key = -1;       // 100 + type, the two-digit number, -1 when deleted
  int room = 0;       // payload room
  int state = -1;     // -1 as loaded; -2 new; otherwise the key it had
  bool fresh = false; // created in memory (not on file yet)
  std::string data;   // by-key bytes: 4, 8, 20, or the text
};

struct InfoMemory {
  std::vector<InfoEntry> entries;
  bool changed = false;       // some put or delete since the load
  bool remove_first = false;  // the copy was discarded or no live entry remained:
                              // the file is written anew from the live entries
};

// The statuses a memory copy reports for a buffer too short and for a
// missing entry (the zone and the tool files use different pairs).
struct InfoMemoryStatuses {
  int too_short;
  int missing;
  bool report_too_short;  // print the KF_TOOLONG line for a text
};

// The key an entry has for a record of the given code (100 + type, the
// number of two digits, or -1).
int info_key_of_code(const InfoTable& table, const char* code);
// The key as the memory copy stores it: typed keys stay, numbered keys
// become their two digits (the slot's own key its last code's digits).
int info_memory_key(const InfoTable& table, int key);

// Reads every record of the unit into `mem`; the slot's code goes back to
// "00". Returns 0 or the status that ended the load.
int info_memory_load(int unit, InfoTable& table, InfoMemory& mem);

// Get by key from entry index n on: the data into buf (size bytes). n
// becomes the record number; returns the bytes given (0 on failure, the
// status then in n).
int info_memory_get(const InfoTable& table, const InfoMemory& mem, const InfoMemoryStatuses& st,
                    int& n, int key, char* buf, int size);

// Next live entry of the key after record n: n becomes its number or the
// missing status.
void info_memory_next(const InfoTable& table, const InfoMemory& mem, const InfoMemoryStatuses& st,
                      int& n, int key);

// Put by key: n < 0 the (-n)-th deleted entry with enough room, n > 0 entry
// n, n = 0 (or no such entry) a new entry. `data` is in by-key form.
void info_memory_put(const InfoTable& table, InfoMemory& mem, int& n, int key, std::string_view data);

// Delete by key: key -1 discards the whole copy; n = 0 every entry of the
// key; n > 0 entry n.
void info_memory_delete(const InfoTable& table, InfoMemory& mem, int& n, int key);

// Room of entry n, or -25.
void info_memory_room(const InfoMemory& mem, int n, int& room);

// Reuse search in memory: the first deleted entry after n with room; n
// becomes its number (0: none).
void info_memory_reuse(const InfoMemory& mem, int& room, int& n);

// True when some entry is live.
bool info_memory_has_live(const InfoMemory& mem);

// Writes the changed entries back to the unit's file: rewrites and deletes
// at their record numbers, new entries appended in order. With
// remove_first the file was emptied: every live entry is appended in order.
// Returns 0 or the first failure.
int info_memory_save(int unit, InfoTable& table, const InfoMemory& mem);

// ---- opening, closing, copying out ----

// How an information file is opened: for update when it exists, else
// created. A file that vanished meanwhile is created. With `recreate_bad`
// an update open that finds no fb file (no magic) or a file shorter than
// the 160-byte header creates the file anew; after any other failure (a
// corrupt header behind the magic, a cut last record) the file is left as
// it is and, with `read_only_fallback`, opened for reading.
struct InfoOpenRules {
  bool recreate_bad;
  bool read_only_fallback;
};
// Opens the file on a free fb unit: 0 with unit and mode set, or the status
// of the failed open.
int info_open_file(const char* name, InfoOpenRules rules, int& unit, int& mode);
// Closes the unit; when the close succeeded, the file is the bare header
// (no record, no byte behind it) and nothing was written, the file is
// removed. Returns the close's status.
int info_close_file(int unit, const char* name, bool written);

// The zone directory, a backslash and the file name, cut at 128 characters
// (blanks kept: a directory may contain them) and expanded with path
// normalisation in 128 characters.
std::string info_file_path(std::string_view directory, std::string_view file);
// Traces the outcome of taking a lock.
void info_trace_lock(const std::string& name, int status);
// The dump line of a deleted entry or a numbered text (key below 100), with
// its record number k; false for the other entries.
bool info_dump_common(const InfoEntry& e, int k, std::string& out);

// Copies a text into a C buffer of `size` bytes, cut to size - 1
// characters and NUL-terminated; `blank_first` fills the buffer with blanks
// first. Returns the text's length.
int info_copy_text(std::string_view text, char* buf, int size, bool blank_first);
// Copies the first `length` bytes of `data` into a blank-padded buffer and
// blanks the rest; the whole buffer when `found` is false.
void info_fill_padded(std::string_view data, bool found, char* buf, int len);

// By-key bytes of an item and back (plunge: X, Y, Zmax, Zmin, type).
std::string info_item_bytes(InfoPayload p, const InfoItem& item);
// Fills the item from by-key bytes; false when too few bytes are given.
bool info_item_from_bytes(InfoPayload p, std::string_view bytes, InfoItem& item);

}  // namespace kvl::support
