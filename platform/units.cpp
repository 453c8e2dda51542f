/*
 * Keeps a process-wide table of open files and moves records between them and lists of items or
 * words. An entry point looks its unit up, checks form and access, then works on the Unit, which
 * holds the stream, a read window and flags for where the data ends. Sequential reads go through
 * the window; a sequential write first gives it up and cuts the file at the logical position
 * unless that is already the end. Sinks and sources let the same formatting code serve files, the
 * console and caller texts. The first open hooks the closing into the shutdown.
 */
#include "platform/units.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/list_directed.h"
#include "platform/shutdown.h"
#include "platform/status.h"

namespace kvl::platform {

namespace {

constexpr unsigned char kFileStart = 0x4B;
constexpr unsigned char kFileEnd = 0x82;
// One above the largest block length, and kFileEnd (130) is one above this, so a single byte tells
// a length, a full block that goes on and the end of the file apart.
constexpr unsigned char kBlockGoesOn = 129;
constexpr std::size_t kBlockData = 128;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxRecord = 16u << 20;  // longest formatted record read

// Reads one byte at an absolute offset (for stepping back); -1 on failure.
int byte_at(Stream& s, std::int64_t at) {
  // Moves the stream, so a caller that still needs its old place must seek back.
  if (!s.seek(at)) return -1;
  return s.get();
}

// What a text file whose last byte is `last` needs before a record is added
// after it, so that its last line stays a record of its own.
const char* line_end_due_after(int last) { return last == '\n' ? nullptr : last == '\r' ? "\n" : "\r\n"; }

// One open file. The logical position lies in the window while `reading` is set and in the stream
// otherwise, so code that uses the stream directly calls leave_reading first. As a RecordSource it
// lets the format and list readers pull further records through next.
class Unit final : public RecordSource {
 public:
  Stream s;
  std::string name;
  RecordForm form = RecordForm::formatted;
  FileAccess access = FileAccess::sequential;
  int record_length = 0;
  bool writable = true;

  bool at_eof = false;           // the last read met the end of file
  // While set, prepare_write skips its cut, so a run of records is truncated once at most. Rewind
  // and backspace clear it.
  bool at_end = false;           // positioned at the end of the data: no cut needed
  bool trailer_pending = false;  // unformatted: the end byte is still to be written
  // -1 means unknown; a backspace then searches the file backwards for the line start.
  std::int64_t last_start = -1;  // formatted: start of the last record read or written
  std::int64_t size = 0;         // direct: file size
  // Formatted: the file's last line has no line end; the first record
  // written after it gives it this one first.
  const char* line_end_due = nullptr;
  // A read error left the unit at no known record boundary: writes and
  // backspaces are refused until a rewind, so that nothing is cut.
  bool lost_place = false;

  // Sequential reading: our own window over the file, so that records are
  // cut out of it without a call per byte.
  bool reading = false;
  bool stream_end = false;
  bool read_error = false;
  // The unread bytes are rbuf[rpos] up to rbuf[rlen - 1], and rbuf[0] lies at file offset rbase.
  // Always rpos <= rlen <= rbuf.size().
  std::vector<char> rbuf;
  std::size_t rpos = 0, rlen = 0;
  std::int64_t rbase = 0;

  // The stream runs ahead of the caller while reading: with a 200-byte file wholly in the window
  // and one 12-byte line taken, tell gives 200 but the position is 12.
  std::int64_t position() const { return reading ? rbase + static_cast<std::int64_t>(rpos) : s.tell(); }

  // Gives the read window up and puts the stream at the logical position.
  bool leave_reading() {
    if (!reading) return true;
    // Taken before `reading` is cleared, because position() depends on that flag.
    const std::int64_t p = position();
    reading = false;
    rpos = rlen = 0;
    return s.seek(p);
  }

  // Starts the read window at the stream's position.
  bool start_reading() {
    if (reading) return true;
    rbase = s.tell();
    if (rbase < 0) return false;
    rpos = rlen = 0;
    reading = true;
    stream_end = read_error = false;
    return true;
  }

  // Moves the unread bytes to the front of the window and reads more.
  // False when nothing more came: at the end of the file, on a read error
  // (read_error) or when a record outgrows the window's limit.
  bool refill() {
    if (stream_end) return false;
    if (rpos > 0) {
      // The record under way now starts at index 0, so pointers and views into the window from
      // before a refill no longer hold.
      std::memmove(rbuf.data(), rbuf.data() + rpos, rlen - rpos);
      rbase += static_cast<std::int64_t>(rpos);
      rlen -= rpos;
      rpos = 0;
    }
    // Full with rpos at 0 means that one unfinished record fills the window, or that the buffer is
    // still empty on first use. It starts at 64 KiB and reaches the 16 MiB limit after eight
    // doublings.
    if (rlen == rbuf.size()) {
      if (rbuf.size() >= kMaxRecord) {
        read_error = true;
        return false;
      }
      rbuf.resize(std::max(kReadChunk, rbuf.size() * 2));
    }
    const std::size_t got = s.read(rbuf.data() + rlen, rbuf.size() - rlen);
    rlen += got;
    if (got == 0) {
      stream_end = true;
      read_error = s.failed();
      return false;
    }
    return true;
  }

  // At least n unread bytes in the window, unless the file ends first.
  std::size_t ensure(std::size_t n) {
    // May return more than n. Fewer means the end of the file or a failure, which the caller tells
    // apart by read_error.
    while (rlen - rpos < n && refill()) {
    }
    return rlen - rpos;
  }

  // Looks for a line feed in the window and refills until one turns up or the file ends.
  // "ab\r\ncd" gives "ab", then "cd", then kEndOfFile. The view points into the window, so the
  // record is not copied.
  int next(std::string_view& record) override {
    if (!start_reading()) return lose_place(kReadShort);
    // Counted from rpos, so it stays right when refill moves the bytes, and a long record is not
    // searched again from its start after each refill.
    std::size_t searched = 0;  // bytes from rpos known to hold no line end
    for (;;) {
      const char* b = rbuf.data() + rpos;
      const std::size_t avail = rlen - rpos;
      const void* nl = avail > searched ? std::memchr(b + searched, '\n', avail - searched) : nullptr;
      if (nl != nullptr || (stream_end && avail > 0)) {
        const std::size_t len = nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - b) : avail;
        std::size_t keep = len;
        // Drops one CR only: "a\r\r\n" gives "a\r".
        if (keep > 0 && b[keep - 1] == '\r') --keep;
        record = {b, keep};
        last_start = rbase + static_cast<std::int64_t>(rpos);
        rpos += nl != nullptr ? len + 1 : len;
        return kOk;
      }
      searched = avail;
      if (!refill()) {
        // A read is tried only with room left in the window, so a full window here means that
        // refill refused to grow it: an oversized record, not an I/O failure.
        if (read_error) return lose_place(rlen == rbuf.size() ? kTooLong : kReadShort);
        // refill has set stream_end, so the next turn takes the branch above and returns the
        // remaining bytes as a record.
        if (rlen - rpos > 0) continue;  // a last record without line end
        at_eof = true;
        return kEndOfFile;
      }
    }
  }

  int lose_place(int status) {
    lost_place = true;
    return status;
  }

  // Prepares a sequential write: the file ends after what is written.
  int prepare_write() {
    if (!writable || lost_place) return kWrongUse;
    if (!leave_reading()) return kWriteShort;
    if (!at_end) {
      // leave_reading has put the stream at the logical position, so this is where the file gets
      // cut: after reading two 10-byte lines of five, here is 20 and the other 30 bytes go.
      const std::int64_t here = s.tell();
      if (form == RecordForm::formatted && here > 0) {  // after a last line read without line end?
        const int last = byte_at(s, here - 1);
        // byte_at moved the stream; the cut and the write after it need it back at `here`.
        if (last < 0 || !s.seek(here)) return kWriteShort;
        line_end_due = line_end_due_after(last);
      }
      if (!s.truncate(here)) return kWriteShort;
      at_end = true;
    }
    at_eof = false;
    return kOk;
  }

  int write_text(std::string_view text) {
    if (const int st = prepare_write(); st != kOk) return st;
    if (line_end_due != nullptr) {
      const std::string_view end(line_end_due);
      // Cleared before the write, so that the line end is not sent again for a later record.
      line_end_due = nullptr;
      if (!s.write_all(end)) return kWriteShort;
    }
    // Taken after the due line end, so that a backspace lands on the new record: appending to a
    // file holding just "abc" first writes CR LF, and last_start becomes 5.
    last_start = s.tell();
    if (!s.write_all(text) || !s.write_all("\r\n", 2)) return kWriteShort;
    return kOk;
  }

  // Writes the end byte of an unformatted file when records were written.
  int put_trailer() {
    // Writes at the stream's own position, so a caller must have left the read window before.
    if (!trailer_pending) return kOk;
    trailer_pending = false;
    const unsigned char b = kFileEnd;
    return s.write_all(&b, 1) ? kOk : kWriteShort;
  }
};

// Indexed by the unit number itself; slot 0 stays empty. `line` is the work buffer shared by the
// formatted and list writes to units and the console.
struct UnitTable {
  std::array<std::unique_ptr<Unit>, kMaxUnit + 1> units;
  LineBuffer line;
  bool hooked = false;
};

UnitTable& table() {
  static UnitTable& t = *new UnitTable;  // never destroyed: the shutdown closes the units
  return t;
}

Unit* find(int unit) {
  // The console number is -1 and also gives null here, so callers test for it separately to choose
  // their status.
  if (unit < 1 || unit > kMaxUnit) return nullptr;
  return table().units[static_cast<std::size_t>(unit)].get();
}

// Where a formatted write goes.
class UnitSink final : public RecordSink {
 public:
  explicit UnitSink(Unit* u) : u_(u) {}
  int put(std::string_view record) override {
    // formatted_unit hands out null for the console, which gets a bare line feed where files get
    // CR LF.
    if (u_ == nullptr) {
      console_out(record);
      console_out("\n");
      return kOk;
    }
    return u_->write_text(record);
  }

 private:
  Unit* u_;
};

class InternalSink final : public RecordSink {
 public:
  explicit InternalSink(FText out) : out_(out) {}
  int put(std::string_view record) override {
    // A second record is refused before the text is touched, so the first one stays in it.
    if (records_++ > 0) return kTooLong;
    return copy_checked(out_, record) ? kOk : kTooLong;
  }

 private:
  FText out_;
  int records_ = 0;
};

class InternalSource final : public RecordSource {
 public:
  explicit InternalSource(CFText in) : in_(in) {}
  int next(std::string_view& record) override {
    if (used_) return kEndOfFile;
    used_ = true;
    // The view is untrimmed: a 10-character text holding "12" is a record of 10 characters, its
    // blanks included.
    record = in_.view();
    return kOk;
  }

 private:
  CFText in_;
  bool used_ = false;
};

// Checks a unit for formatted sequential use; null with the console.
int formatted_unit(int unit, Unit*& u, bool for_read) {
  u = nullptr;
  // Only a write can get kOk with a null unit. Readers may therefore use the unit without a test
  // once the status is kOk.
  if (unit == kConsoleUnit) return for_read ? kWrongUse : kOk;
  u = find(unit);
  if (u == nullptr) return kNotOpen;
  if (u->form != RecordForm::formatted || u->access != FileAccess::sequential) return kWrongUse;
  return kOk;
}

int unformatted_unit(int unit, Unit*& u, FileAccess access) {
  u = find(unit);
  if (u == nullptr) return unit == kConsoleUnit ? kWrongUse : kNotOpen;
  if (u->form != RecordForm::unformatted || u->access != access) return kWrongUse;
  return kOk;
}

// Copies the first n bytes of the parts' room from `src`, in order, starting
// at byte `at` of the whole; returns the bytes copied.
std::size_t scatter(std::span<const WordsOut> parts, std::size_t at, const char* src, std::size_t n) {
  // With parts of 100 and 200 bytes, a first block of 128 puts 100 bytes in part one and 28 in
  // part two; the next call, with `at` 128, skips part one and goes on at offset 28 of part two.
  std::size_t done = 0;
  std::size_t base = 0;
  for (const WordsOut& p : parts) {
    if (done == n) break;
    const std::size_t end = base + p.n;
    // at + done never falls below base, so `off` cannot wrap; an empty part fails this test and is
    // passed over.
    if (at + done < end) {
      const std::size_t off = at + done - base;
      const std::size_t k = std::min(p.n - off, n - done);
      if (k == 4)
        std::memcpy(static_cast<char*>(p.p) + off, src + done, 4);
      else
        std::memcpy(static_cast<char*>(p.p) + off, src + done, k);
      done += k;
    }
    base = end;
  }
  return done;
}

std::size_t total_of(std::span<const WordsIn> parts) {
  std::size_t t = 0;
  for (const WordsIn& p : parts) t += p.n;
  return t;
}
std::size_t total_of(std::span<const WordsOut> parts) {
  std::size_t t = 0;
  for (const WordsOut& p : parts) t += p.n;
  return t;
}

// Start of the text record that ends at `end` (a line end just before it
// belongs to that record).
std::int64_t text_record_start(Stream& s, std::int64_t end) {
  // For "ab\ncd\n" and end 6, the line feed at 5 is stepped over, the search finds the one at 2
  // and the result is 3. Without an earlier line feed the record starts at 0.
  std::int64_t q = end - 1;
  if (q >= 0 && byte_at(s, q) == '\n') --q;
  char buf[4096];
  while (q >= 0) {
    // The piece runs from `from` to q inclusive: q = 9999 gives from = 5904 and n = 4096, and the
    // next piece ends at 5903.
    const std::int64_t from = std::max<std::int64_t>(0, q - static_cast<std::int64_t>(sizeof buf) + 1);
    const std::size_t n = static_cast<std::size_t>(q - from + 1);
    if (!s.seek(from) || s.read(buf, n) != n) return -1;
    for (std::size_t k = n; k-- > 0;)
      if (buf[k] == '\n') return from + static_cast<std::int64_t>(k) + 1;
    q = from - 1;
  }
  return 0;
}

// At the end of the process nobody is left to take a status: a unit whose
// data could not be written is named on standard error.
void close_all_at_shutdown() {
  for (int k = 1; k <= kMaxUnit; ++k) {
    if (find(k) == nullptr) continue;
    // A copy, because the view refers to the unit's own string, which goes away when the unit is
    // closed.
    std::string name(unit_file_name(k));
    if (unit_close(k) != kOk) console_err("record I/O: unit " + std::to_string(k) + " (" + name + ") could not be written\n");
  }
}

}  // namespace

// Bad numbers and options are refused before the unit's old file is touched. After that any
// failure leaves the number closed, because the new unit enters the table only at the very end.
int unit_open(int unit, std::string_view name, const OpenOptions& o) {
  if (unit < 1 || unit > kMaxUnit) return kNoUnit;
  if (o.access == FileAccess::direct && (o.form != RecordForm::unformatted || o.record_length <= 0))
    return kWrongUse;
  if (find(unit) != nullptr) {
    // Done before the new file is looked at, so that reopening the same file finds its end byte
    // already written.
    if (const int st = unit_close(unit); st != kOk) return st;
  }
  UnitTable& t = table();
  if (!t.hooked) {
    t.hooked = true;
    register_shutdown(ShutdownStage::fb_units, close_all_at_shutdown);
  }
  auto u = std::make_unique<Unit>();
  const bool exists = file_exists(name);
  bool created = false;
  switch (o.status) {
    case FileStatus::old_file:
      if (!exists) return kCannotOpen;
      break;
    case FileStatus::new_file:
      if (exists) return kCannotOpen;
      created = true;
      break;
    case FileStatus::replace: created = true; break;
    case FileStatus::unknown: created = !exists; break;
  }
  if (created) {
    if (!u->s.open(name, OpenMode::write_truncate)) return kCannotOpen;
  } else if (!u->s.open(name, OpenMode::read_write)) {
    // A file that cannot be opened for writing is still readable; prepare_write and
    // write_direct_parts then answer kWrongUse.
    if (!u->s.open(name, OpenMode::read)) return kCannotOpen;
    u->writable = false;
  }
  u->name = std::string(name);
  u->form = o.form;
  u->access = o.access;
  u->record_length = o.record_length;
  if (o.access == FileAccess::direct) {
    u->size = u->s.size();
    if (u->size < 0) return kCannotOpen;
  } else if (o.form == RecordForm::unformatted) {
    const std::int64_t size = u->s.size();
    if (size < 0) return kCannotOpen;
    if (size == 0 && u->writable) {
      const unsigned char b = kFileStart;
      if (!u->s.write_all(&b, 1)) return kWriteShort;
      // Pending from the start, so that closing without any record still leaves 4B 82.
      u->trailer_pending = true;
      u->at_end = true;
    } else if (o.position == FilePosition::append) {
      std::int64_t at = size;
      // Stands before the end byte, so the next record replaces it. No closing block mark has this
      // value, since a record's last block has a length of at most 128. at_end stays false, so
      // that the first write cuts the byte off.
      if (size > 1 && byte_at(u->s, size - 1) == kFileEnd) at = size - 1;
      if (!u->s.seek(at)) return kCannotOpen;
    }
  } else if (o.position == FilePosition::append) {
    const std::int64_t size = u->s.size();
    if (size < 0) return kCannotOpen;
    if (size > 0) {
      const int last = byte_at(u->s, size - 1);
      if (last < 0) return kCannotOpen;
      // Must be found out here: at_end is set below, and prepare_write then skips its own look at
      // the last byte.
      u->line_end_due = line_end_due_after(last);
    }
    if (!u->s.seek(size)) return kCannotOpen;
    u->at_end = true;
  }
  t.units[static_cast<std::size_t>(unit)] = std::move(u);
  return kOk;
}

int unit_close(int unit, CloseMode mode) {
  Unit* u = find(unit);
  if (u == nullptr) return kNotOpen;
  // Leaves the table first, so the unit counts as closed whatever the steps below return.
  std::unique_ptr<Unit> owned = std::move(table().units[static_cast<std::size_t>(unit)]);
  int st = kOk;
  if (mode == CloseMode::keep) {
    if (owned->leave_reading() && owned->trailer_pending) st = owned->put_trailer();
  }
  // The stream is closed in both modes, and before the removal, since some platforms do not delete
  // an open file. A failed close matters only when the file is kept.
  if (!owned->s.close() && mode == CloseMode::keep) st = kWriteShort;
  if (mode == CloseMode::remove && !remove_file(owned->name)) st = kCannotOpen;
  return st;
}

int unit_rewind(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return unit == kConsoleUnit ? kWrongUse : kNotOpen;
  if (u->access != FileAccess::sequential) return kWrongUse;
  int st = kOk;
  // The end byte goes out before the seek, while the stream still stands behind the last record.
  // Its status is kept, and a failing seek does not replace it.
  if (u->leave_reading()) st = u->put_trailer();
  u->s.clear_state();
  if (!u->s.seek(0) && st == kOk) st = kReadShort;
  // Offset 0 is a known record boundary, which is why a lost place ends here.
  u->at_eof = u->at_end = u->lost_place = false;
  u->line_end_due = nullptr;
  u->last_start = -1;
  return st;
}

int unit_backspace(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return unit == kConsoleUnit ? kWrongUse : kNotOpen;
  if (u->access != FileAccess::sequential || u->lost_place) return kWrongUse;
  u->line_end_due = nullptr;
  // After three records and a read that met the end, the first backspace changes no position and
  // the second goes back to record three.
  if (u->at_eof) {  // only over the end-of-file state
    u->at_eof = false;
    return kOk;
  }
  const std::int64_t here = u->position();
  if (here <= 0) return kOk;
  if (u->form == RecordForm::formatted) {
    std::int64_t start = u->last_start;
    // Known only for the latest record; a second backspace in a row finds -1 and takes the search.
    if (start < 0 || start >= here) {
      if (!u->leave_reading()) return kReadShort;
      start = text_record_start(u->s, here);
      if (start < 0) return kReadShort;
    }
    u->last_start = -1;
    u->at_end = false;
    u->s.clear_state();
    // When the start is still in the window, moving rpos is enough and nothing is read again. A
    // refill may have dropped it, and then the stream has to seek.
    if (u->reading && start >= u->rbase) {
      u->rpos = static_cast<std::size_t>(start - u->rbase);
      return kOk;
    }
    if (!u->leave_reading()) return kReadShort;
    return u->s.seek(start) ? kOk : kReadShort;
  }
  // Unformatted: the end byte goes out first, then back over the blocks of
  // the record before `here`.
  if (!u->leave_reading()) return kReadShort;
  if (const int st = u->put_trailer(); st != kOk) return st;
  u->at_end = false;
  u->s.clear_state();
  if (here <= 1) return u->s.seek(here) ? kOk : kReadShort;
  const int last = byte_at(u->s, here - 1);
  if (last < 0) return kReadShort;
  if (last > static_cast<int>(kBlockData)) return kBadSyntax;
  // Steps over the last block, its data and both marks. For a 300-byte record from offset 1, here
  // is 307 and the last mark 44, so start is 261; the marks at 260 and 130 are both 129, which
  // leads to 131 and then 1.
  std::int64_t start = here - last - 2;
  while (start > 1) {
    const int b = byte_at(u->s, start - 1);
    if (b < 0) return kReadShort;
    if (b != kBlockGoesOn) break;
    start -= static_cast<std::int64_t>(kBlockData) + 2;
  }
  // The lengths led back into the start byte or before it, so the marks do not describe whole
  // blocks.
  if (start < 1) return kBadSyntax;
  return u->s.seek(start) ? kOk : kReadShort;
}

int unit_flush(int unit) {
  if (unit == kConsoleUnit) {
    console_flush();
    return kOk;
  }
  Unit* u = find(unit);
  if (u == nullptr) return kNotOpen;
  // Does not write the end byte of an unformatted file; that waits for a close, rewind or
  // backspace.
  return u->s.flush() ? kOk : kWriteShort;
}

bool unit_is_open(int unit) { return unit == kConsoleUnit || find(unit) != nullptr; }

std::string_view unit_file_name(int unit) {
  // The view refers to the unit's own string and ends with the unit.
  const Unit* u = find(unit);
  return u == nullptr ? std::string_view() : std::string_view(u->name);
}

int unit_file_name(int unit, FText name) {
  const Unit* u = find(unit);
  if (u == nullptr) {
    pad(name);
    return kNotOpen;
  }
  return copy_checked(name, u->name) ? kOk : kNameTooLong;
}

int free_unit(int from) {
  for (int k = std::max(from, 1); k <= kMaxUnit; ++k)
    if (find(k) == nullptr) return k;
  return -1;
}

void close_all_units() {
  // Drops the statuses, unlike close_all_at_shutdown, which reports a failed close on standard
  // error.
  for (int k = 1; k <= kMaxUnit; ++k)
    if (find(k) != nullptr) (void)unit_close(k);
}

int write_formatted_items(int unit, const Format& format, std::span<const OutItem> values) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, false); st != kOk) return st;
  UnitSink sink(u);
  return format_write(format, values, table().line, sink);
}

int read_formatted_items(int unit, const Format& format, std::span<const InItem> vars) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, true); st != kOk) return st;
  return format_read(format, vars, *u);
}

int write_internal_items(FText out, const Format& format, std::span<const OutItem> values) {
  InternalSink sink(out);
  // A line of its own, so that an internal write leaves the table's shared one alone.
  LineBuffer line;
  return format_write(format, values, line, sink);
}

int read_internal_items(CFText in, const Format& format, std::span<const InItem> vars) {
  InternalSource src(in);
  return format_read(format, vars, src);
}

int write_list_items(int unit, std::span<const OutItem> values) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, false); st != kOk) return st;
  LineBuffer& line = table().line;
  list_write(values, line);
  UnitSink sink(u);
  return sink.put(line.view());
}

int read_list_items(int unit, std::span<const InItem> vars) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, true); st != kOk) return st;
  return list_read(vars, *u);
}

int write_list_internal_items(FText out, std::span<const OutItem> values) {
  LineBuffer line;
  list_write(values, line);
  // One list-directed write makes one record, so no sink is needed; a text too short keeps the cut
  // start.
  return copy_checked(out, line.view()) ? kOk : kTooLong;
}

int read_list_internal_items(CFText in, std::span<const InItem> vars) {
  InternalSource src(in);
  return list_read(vars, src);
}

int read_record(int unit, std::string_view& record) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, true); st != kOk) return st;
  return u->next(record);
}

int write_record(int unit, std::string_view text) {
  Unit* u;
  if (const int st = formatted_unit(unit, u, false); st != kOk) return st;
  UnitSink sink(u);
  return sink.put(text);
}

int write_unformatted_parts(int unit, std::span<const WordsIn> parts) {
  Unit* u;
  if (const int st = unformatted_unit(unit, u, FileAccess::sequential); st != kOk) return st;
  if (const int st = u->prepare_write(); st != kOk) return st;
  // At position 0 prepare_write has cut the whole file, start byte included, so it has to be
  // written again.
  if (u->s.tell() == 0) {
    const unsigned char b = kFileStart;
    if (!u->s.write_all(&b, 1)) return kWriteShort;
  }
  std::size_t remaining = total_of(parts);
  unsigned char blk[kBlockData + 2];
  u->trailer_pending = true;
  // Three floats become 12, the 12 data bytes and 12 again, sent in a single write. A record
  // without data is two zero marks.
  if (remaining <= kBlockData) {  // one block: the usual record of a few words
    blk[0] = static_cast<unsigned char>(remaining);
    unsigned char* q = blk + 1;
    for (const WordsIn& p : parts) {
      if (p.n == 4)
        std::memcpy(q, p.p, 4);
      else
        std::memcpy(q, p.p, p.n);
      q += p.n;
    }
    *q = blk[0];
    return u->s.write_all(blk, remaining + 2) ? kOk : kWriteShort;
  }
  std::size_t part = 0, off = 0;  // where the next data byte comes from
  do {
    const std::size_t len = std::min(remaining, kBlockData);
    // False at exactly 128, so 256 bytes make one block marked 129 and a last one marked 128, with
    // no empty block behind.
    const bool goes_on = remaining > kBlockData;
    const unsigned char mark = goes_on ? kBlockGoesOn : static_cast<unsigned char>(len);
    blk[0] = mark;
    std::size_t filled = 0;
    // A block may take bytes from several parts and a part may span several blocks. An empty part
    // moves nothing and is stepped over at once.
    while (filled < len) {
      const WordsIn& p = parts[part];
      const std::size_t k = std::min(p.n - off, len - filled);
      if (k == 4)
        std::memcpy(blk + 1 + filled, static_cast<const char*>(p.p) + off, 4);
      else
        std::memcpy(blk + 1 + filled, static_cast<const char*>(p.p) + off, k);
      filled += k;
      off += k;
      if (off == p.n) {
        ++part;
        off = 0;
      }
    }
    blk[len + 1] = mark;
    if (!u->s.write_all(blk, len + 2)) return kWriteShort;
    remaining -= len;
  } while (remaining > 0);
  return kOk;
}

int read_unformatted_parts(int unit, std::span<const WordsOut> parts) {
  Unit* u;
  if (const int st = unformatted_unit(unit, u, FileAccess::sequential); st != kOk) return st;
  if (!u->start_reading()) return u->lose_place(kReadShort);
  auto end_status = [u](bool at_record_start) -> int {
    if (u->read_error) return u->lose_place(kReadShort);
    if (!at_record_start) return u->lose_place(kReadShort);  // cut short inside a record
    u->at_eof = true;
    return kEndOfFile;
  };
  if (u->position() == 0) {
    if (u->ensure(1) == 0) return end_status(true);
    if (static_cast<unsigned char>(u->rbuf[u->rpos]) != kFileStart) return u->lose_place(kBadSyntax);
    ++u->rpos;
  }
  const std::size_t wanted = total_of(parts);
  std::size_t got = 0;
  for (bool first = true;; first = false) {
    if (u->ensure(1) == 0) return end_status(first);
    const unsigned char mark = static_cast<unsigned char>(u->rbuf[u->rpos]);
    // Only looked for at the start of a record; inside one this byte is a broken mark. As it is
    // not consumed, repeated reads meet it again and a following write cuts it off.
    if (first && mark == kFileEnd) return end_status(true);  // stays before the end byte
    std::size_t len;
    if (mark == kBlockGoesOn)
      len = kBlockData;
    else if (mark <= kBlockData)
      len = mark;
    else
      return u->lose_place(kBadSyntax);
    if (u->ensure(len + 2) < len + 2) {
      u->rpos = u->rlen;
      return u->lose_place(kReadShort);
    }
    // Taken after ensure, which may move or reallocate the window.
    const char* blk = u->rbuf.data() + u->rpos + 1;
    if (static_cast<unsigned char>(blk[len]) != mark) return u->lose_place(kBadSyntax);
    u->rpos += len + 2;
    // Once the parts are full, later blocks are still checked and skipped, so that the next read
    // starts on a record boundary.
    if (got < wanted) got += scatter(parts, got, blk, std::min(len, wanted - got));
    if (mark != kBlockGoesOn) break;
  }
  // A record that is too short keeps its place: it was passed whole, so the unit stands at the
  // next one.
  return got < wanted ? kReadShort : kOk;
}

int write_direct_parts(int unit, int record, std::span<const WordsIn> parts) {
  Unit* u;
  if (const int st = unformatted_unit(unit, u, FileAccess::direct); st != kOk) return st;
  if (record < 1) return kWrongUse;
  if (!u->writable) return kWrongUse;
  const std::size_t total = total_of(parts);
  const std::size_t len = static_cast<std::size_t>(u->record_length);
  // Checked before anything is written, so a record that is too long leaves the file as it was.
  if (total > len) return kTooLong;
  // Widened before the multiplication, so large offsets do not overflow int. Record 3 of length
  // 100 starts at 200.
  const std::int64_t at = static_cast<std::int64_t>(record - 1) * u->record_length;
  if (u->s.tell() != at && !u->s.seek(at)) return kWriteShort;
  for (const WordsIn& p : parts)
    if (!u->s.write_all(p.p, p.n)) return kWriteShort;
  static const char zeros[256] = {};
  // With length 1000 and 300 bytes given, the 700 zeros go out as 256, 256 and 188.
  for (std::size_t left = len - total; left > 0;) {
    const std::size_t k = std::min(left, sizeof zeros);
    if (!u->s.write_all(zeros, k)) return kWriteShort;
    left -= k;
  }
  u->size = std::max(u->size, at + u->record_length);
  return kOk;
}

int read_direct_parts(int unit, int record, std::span<const WordsOut> parts) {
  Unit* u;
  if (const int st = unformatted_unit(unit, u, FileAccess::direct); st != kOk) return st;
  if (record < 1) return kWrongUse;
  const std::size_t total = total_of(parts);
  if (total > static_cast<std::size_t>(u->record_length)) return kReadShort;
  const std::int64_t at = static_cast<std::int64_t>(record - 1) * u->record_length;
  // The whole record must lie in the file: with length 100 and size 250, record 2 can be read and
  // record 3 gives kPastEnd, although half of it exists.
  if (at + u->record_length > u->size) return kPastEnd;
  if (u->s.tell() != at && !u->s.seek(at)) return kReadShort;
  for (const WordsOut& p : parts)
    if (u->s.read(p.p, p.n) != p.n) return kReadShort;
  // Skips the unread rest, so that reading the next record in order needs no seek of its own.
  if (total < static_cast<std::size_t>(u->record_length) && !u->s.seek(at + u->record_length)) return kReadShort;
  return kOk;
}

}  // namespace kvl::platform
