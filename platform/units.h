// Record I/O on numbered units, the way the numeric code expects it.
//
// A unit number (1 to kMaxUnit) names an open file; kConsoleUnit ("*") is
// the console, written through console_out. Every operation returns a
// status: kOk, kEndOfFile at the end of a file, or an error (see each entry).
//
// Record kinds:
// - formatted sequential: text records ending with CR LF (LF accepted on
//   reading), written and read with edit-descriptor formats or
//   list-directed;
// - unformatted sequential: first byte 0x4B; each record as blocks
//   [L, L data bytes, L], L = 1..128 for the last block of a record and 129
//   for a full block of 128 bytes after which the record goes on; one byte
//   0x82 after the last record, written when the unit is closed, rewound or
//   stepped back after writing (an empty file is 4B 82). Words are 32-bit
//   little-endian integers and floats;
// - direct access: fixed-length records, record i at byte (i-1)*length, no
//   header.
//
// A write on a sequential unit makes the file end after the record written
// (after a rewind or a backspace the rest of the file is cut). A read that
// meets the end of file leaves the unit there: a backspace then only clears
// the end-of-file state, so that a following write appends. A formatted
// write after a last line without line end (on appending, or after reading
// that line) ends that line with CR LF first, so that it stays a record.
//
// A read error (an I/O failure, a record over 16 MB, broken or cut
// unformatted framing) leaves the unit at no known record boundary: writes
// and backspaces on it give kWrongUse, and the file stays as it is, until
// the unit is rewound or closed. Reads go on as before.
//
// Open units are closed (kept) by the ordered shutdown, at the fb stage.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/edit_format.h"
#include "platform/record_items.h"
#include "platform/text.h"

namespace kvl::platform {

inline constexpr int kConsoleUnit = -1;  // the console, "*"
inline constexpr int kMaxUnit = 999;

enum class FileStatus {
  old_file,  // must exist
  new_file,  // must not exist; created
  unknown,   // opened when it exists, created otherwise
  replace,   // created, or emptied when it exists
};
enum class FilePosition { rewind, append };
enum class RecordForm { formatted, unformatted };
enum class FileAccess { sequential, direct };

struct OpenOptions {
  FileStatus status = FileStatus::unknown;
  FilePosition position = FilePosition::rewind;
  RecordForm form = RecordForm::formatted;
  FileAccess access = FileAccess::sequential;
  int record_length = 0;  // bytes, direct access only
};

enum class CloseMode { keep, remove };

// Opens the unit on the file. A unit already open is closed first (kept).
// Statuses: kNoUnit (bad unit number), kWrongUse (bad options: direct access
// needs an unformatted record length above 0), kCannotOpen (old file
// missing, new file existing, or the file cannot be opened or created),
// kWriteShort (the leading byte of a new unformatted file cannot be
// written), or the status of closing the unit's previous file.
int unit_open(int unit, std::string_view name, const OpenOptions& options = {});

// Closes the unit, keeping or deleting its file. kNotOpen when it is not
// open; kWriteShort when pending data could not be written (the unit is
// closed all the same); kCannotOpen when the file cannot be deleted.
int unit_close(int unit, CloseMode mode = CloseMode::keep);

// Back to the first record. kNotOpen, kWrongUse (direct or console unit),
// kWriteShort (the end byte of an unformatted file cannot be written).
int unit_rewind(int unit);

// Steps back one record: a formatted unit to the start of the last record
// read or written (of the last line of a read that spanned several), an
// unformatted unit over one record. After a read that met the end of file
// it only clears that state. At the first record it does nothing.
// kNotOpen, kWrongUse (direct or console unit, or after a read error),
// kBadSyntax (unformatted framing broken), kReadShort or kWriteShort on I/O
// failure.
int unit_backspace(int unit);

// Pending writes to the file. kWriteShort when they fail.
int unit_flush(int unit);

bool unit_is_open(int unit);
// The name the unit was opened with ("" when not open).
std::string_view unit_file_name(int unit);
// The same into a blank-padded text: kNotOpen, kNameTooLong (cut).
int unit_file_name(int unit, FText name);
// The first unit number from `from` upward that is not open; -1 when none.
int free_unit(int from = 3);
// Closes every open unit (kept); the shutdown sequence calls it.
void close_all_units();

// ---- Formatted records -------------------------------------------------

// Core entry points; the templates below build the item lists.
int write_formatted_items(int unit, const Format& format, std::span<const OutItem> values);
int read_formatted_items(int unit, const Format& format, std::span<const InItem> vars);
int write_internal_items(FText out, const Format& format, std::span<const OutItem> values);
int read_internal_items(CFText in, const Format& format, std::span<const InItem> vars);
int write_list_items(int unit, std::span<const OutItem> values);
int read_list_items(int unit, std::span<const InItem> vars);
int write_list_internal_items(FText out, std::span<const OutItem> values);
int read_list_internal_items(CFText in, std::span<const InItem> vars);

// Writes the values through the format, to a file unit or the console.
// Statuses: kNotOpen, kWrongUse (unit not formatted sequential, or after a
// read error), kWriteShort, and those of format_write.
template <typename... A>
int write_formatted(int unit, const Format& format, const A&... values) {
  const std::array<OutItem, sizeof...(A)> items{as_out_item(values)...};
  return write_formatted_items(unit, format, items);
}
// The same with a format text, compiled once and cached.
template <typename... A>
int write_formatted(int unit, std::string_view format, const A&... values) {
  return write_formatted(unit, cached_format(format), values...);
}

// Reads the variables through the format from the next record(s).
// Statuses: kEndOfFile, kNotOpen, kWrongUse (console or unformatted unit),
// kReadShort (I/O error), kTooLong (a record over 16 MB), and those of
// format_read.
template <typename... A>
int read_formatted(int unit, const Format& format, A&&... vars) {
  const std::array<InItem, sizeof...(A)> items{in_item(std::forward<A>(vars))...};
  return read_formatted_items(unit, format, items);
}
template <typename... A>
int read_formatted(int unit, std::string_view format, A&&... vars) {
  return read_formatted(unit, cached_format(format), std::forward<A>(vars)...);
}

// Internal write: one record into the blank-padded text. A record longer
// than the text (or a second record) is kTooLong; the text then holds what
// fitted.
template <typename... A>
int write_internal(FText out, const Format& format, const A&... values) {
  const std::array<OutItem, sizeof...(A)> items{as_out_item(values)...};
  return write_internal_items(out, format, items);
}
template <typename... A>
int write_internal(FText out, std::string_view format, const A&... values) {
  return write_internal(out, cached_format(format), values...);
}

// Internal read: the text is one record; reading past it is kEndOfFile.
template <typename... A>
int read_internal(CFText in, const Format& format, A&&... vars) {
  const std::array<InItem, sizeof...(A)> items{in_item(std::forward<A>(vars))...};
  return read_internal_items(in, format, items);
}
template <typename... A>
int read_internal(CFText in, std::string_view format, A&&... vars) {
  return read_internal(in, cached_format(format), std::forward<A>(vars)...);
}

// List-directed write of one record (see list_directed.h for the form).
template <typename... A>
int write_list(int unit, const A&... values) {
  const std::array<OutItem, sizeof...(A)> items{as_out_item(values)...};
  return write_list_items(unit, items);
}
// List-directed read starting at the next record.
template <typename... A>
int read_list(int unit, A&&... vars) {
  const std::array<InItem, sizeof...(A)> items{in_item(std::forward<A>(vars))...};
  return read_list_items(unit, items);
}
template <typename... A>
int write_list_internal(FText out, const A&... values) {
  const std::array<OutItem, sizeof...(A)> items{as_out_item(values)...};
  return write_list_internal_items(out, items);
}
template <typename... A>
int read_list_internal(CFText in, A&&... vars) {
  const std::array<InItem, sizeof...(A)> items{in_item(std::forward<A>(vars))...};
  return read_list_internal_items(in, items);
}

// The next formatted record as it is (without its line end); the view holds
// until the next operation on the unit.
int read_record(int unit, std::string_view& record);
// One formatted record written as it is.
int write_record(int unit, std::string_view text);

// ---- Unformatted and direct records -----------------------------------

static_assert(std::endian::native == std::endian::little, "words are stored little-endian");

struct WordsIn {  // bytes of words to write
  const void* p;
  std::size_t n;
};
struct WordsOut {  // room for words read
  void* p;
  std::size_t n;
};
inline WordsIn words_in(const int& v) { return {&v, 4}; }
inline WordsIn words_in(const float& v) { return {&v, 4}; }
inline WordsIn words_in(std::span<const int> v) { return {v.data(), v.size() * 4}; }
inline WordsIn words_in(std::span<const float> v) { return {v.data(), v.size() * 4}; }
inline WordsIn words_in(std::span<int> v) { return {v.data(), v.size() * 4}; }
inline WordsIn words_in(std::span<float> v) { return {v.data(), v.size() * 4}; }
inline WordsOut words_out(int& v) { return {&v, 4}; }
inline WordsOut words_out(float& v) { return {&v, 4}; }
inline WordsOut words_out(std::span<int> v) { return {v.data(), v.size() * 4}; }
inline WordsOut words_out(std::span<float> v) { return {v.data(), v.size() * 4}; }

int write_unformatted_parts(int unit, std::span<const WordsIn> parts);
int read_unformatted_parts(int unit, std::span<const WordsOut> parts);
int write_direct_parts(int unit, int record, std::span<const WordsIn> parts);
int read_direct_parts(int unit, int record, std::span<const WordsOut> parts);

// Writes one unformatted record of the words (int, float, or spans of them).
// Statuses: kNotOpen, kWrongUse (also after a read error), kWriteShort.
template <typename... W>
int write_unformatted(int unit, const W&... words) {
  const std::array<WordsIn, sizeof...(W)> parts{words_in(words)...};
  return write_unformatted_parts(unit, parts);
}
// Reads the first words of the next record and skips the rest. Statuses:
// kEndOfFile (at the 0x82 byte or the physical end), kReadShort (record
// shorter than the read, or cut short by the end of the file), kBadSyntax
// (first byte not 0x4B, or a broken block), kNotOpen, kWrongUse.
template <typename... W>
int read_unformatted(int unit, W&&... words) {
  const std::array<WordsOut, sizeof...(W)> parts{words_out(std::forward<W>(words))...};
  return read_unformatted_parts(unit, parts);
}

// Writes record `record` (from 1) of a direct-access unit; a shorter write
// is padded with zero bytes; writing past the end extends the file.
// Statuses: kNotOpen, kWrongUse (not direct, record below 1), kTooLong (more
// than the record length), kWriteShort.
template <typename... W>
int write_direct(int unit, int record, const W&... words) {
  const std::array<WordsIn, sizeof...(W)> parts{words_in(words)...};
  return write_direct_parts(unit, record, parts);
}
// Reads the first words of record `record`. kPastEnd when the record lies
// past the end of the file; kReadShort when the read is longer than the
// record or the file fails; kNotOpen, kWrongUse.
template <typename... W>
int read_direct(int unit, int record, W&&... words) {
  const std::array<WordsOut, sizeof...(W)> parts{words_out(std::forward<W>(words))...};
  return read_direct_parts(unit, record, parts);
}

}  // namespace kvl::platform
