// Reading work files record by record, with the end of the file told apart
// from a file that cannot be read.
//
// RecordReader reads unformatted files (framing: platform/units.h): each
// next() takes the first words of the next record and skips the rest. The
// end of the file is the 0x82 byte or the physical end after a whole
// record (an empty file included). Anything else that stops a read is a
// failure: a first byte other than 0x4B, a broken block, a record cut short
// by the end of the file, a record shorter than the words read.
//
// TextReader reads free-format text files (values separated by blanks or
// commas, read as list-directed input). line() takes the values from the
// next line that is not blank and ignores the rest of that line; spanning()
// reads the values over as many lines as they need. A line that does not
// give every value asked for, a value that does not suit its variable, and
// a real that is not a finite number are failures.
//
// An empty unformatted file (no byte at all) is read without opening it on
// a unit, which would write the framing into it: reading never changes a
// file.
//
// A failure keeps the text of the run's stop ("<name>: record <n> cannot be
// read", records and lines counted from 1; stops.h). After the end or a
// failure every further read gives the same. Files open on a free unit; the
// reader closes its file (kept) when it goes, if the caller has not.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

enum class Next { record, end, failed };

// Shared by both readers: the unit, the file's name, the count and the
// failure.
class WorkFileReader {
 public:
  WorkFileReader() = default;
  ~WorkFileReader();
  WorkFileReader(const WorkFileReader&) = delete;
  WorkFileReader& operator=(const WorkFileReader&) = delete;

  bool is_open() const { return unit_ > 0 || !empty_path_.empty(); }
  int unit() const { return unit_; }
  // The file's name without its directory.
  const std::string& file() const { return file_; }
  // Records (or lines) taken so far, the one that failed included.
  int record() const { return count_; }
  const std::string& failure() const { return failure_; }
  Outcome outcome() const { return failure_.empty() ? Outcome::ok() : Outcome::fail(failure_); }

  // Marks the current record as holding a value out of range and returns
  // the failure: "<name>: record <n>: <what> <value> out of range".
  Outcome out_of_range(std::string_view what, long long value);

  // Closes the file, keeping it (or deleting it). A close that fails is
  // reported by the status; the unit is free in every case.
  int close();
  int close_and_delete();

 protected:
  void opened(int unit, std::string_view name);
  Next fail(int at);

  int unit_ = -1;
  std::string empty_path_;  // an empty unformatted file, read without a unit
  std::string file_;
  int count_ = 0;
  Next state_ = Next::record;  // end or failed once met
  std::string failure_;
};

class RecordReader : public WorkFileReader {
 public:
  // Opens the unformatted file (a system name such as "$TMP/pm1.1", see
  // names.h); false when it does not open.
  bool open(std::string_view name);

  // The first words of the next record: ints and floats, or spans of them.
  template <typename... W>
  Next next(W&&... words) {
    if (state_ != Next::record) return state_;
    if (unit_ <= 0) {
      state_ = Next::end;
      return state_;
    }
    ++count_;
    const int st = platform::read_unformatted(unit_, std::forward<W>(words)...);
    if (st == platform::kOk) return Next::record;
    if (st == platform::kEndOfFile) {
      --count_;
      state_ = Next::end;
      return state_;
    }
    return fail(count_);
  }

  // The same, with every float word required to be a finite number.
  template <typename... W>
  Next next_finite(W&&... words) {
    const Next n = next(std::forward<W>(words)...);
    if (n != Next::record || (finite_word(words) && ...)) return n;
    return fail(count_);
  }

 private:
  static bool finite_word(int) { return true; }
  static bool finite_word(float v) { return std::isfinite(v); }
  template <typename T>
  static bool finite_word(std::span<T> v) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, float>) {
      for (float x : v)
        if (!std::isfinite(x)) return false;
    }
    return true;
  }
};

class TextReader : public WorkFileReader {
 public:
  // Opens the text file; false when it does not open.
  bool open(std::string_view name);

  // The values (ints and floats) of the next line that is not blank.
  template <typename... V>
  Next line(V&... values) {
    if (state_ != Next::record) return state_;
    std::string_view text;
    for (;;) {
      const int st = next_line(text);
      if (st == platform::kEndOfFile) {
        state_ = Next::end;
        return state_;
      }
      if (st != platform::kOk) return fail(count_ + 1);
      ++count_;
      if (!blank(text)) break;
    }
    (preset(values), ...);
    const int st = platform::read_list_internal(platform::ftext(text), values...);
    if (st != platform::kOk || !(given(values) && ...)) return fail(count_);
    return Next::record;
  }

  // The values read over as many lines as they need, from the next line on;
  // end when the file has no value left at all.
  template <typename... V>
  Next spanning(V&... values) {
    if (state_ != Next::record) return state_;
    (preset(values), ...);
    const std::array<platform::InItem, sizeof...(V)> items{platform::in_item(values)...};
    const int first = count_;
    bool any = false;
    const int st = read_spanning(items, any);
    if (st == platform::kEndOfFile && !any) {
      state_ = Next::end;
      return state_;
    }
    if (st != platform::kOk || !(given(values) && ...)) return fail(count_ > first ? count_ : first + 1);
    return Next::record;
  }

 private:
  int next_line(std::string_view& text);
  // list_read over the lines; `any` tells whether a line that is not blank
  // was taken.
  int read_spanning(std::span<const platform::InItem> items, bool& any);
  static bool blank(std::string_view text);

  // A value that no item gave keeps its preset: ints the lowest int, reals
  // a NaN (which no finite value is).
  static void preset(int& v) { v = std::numeric_limits<int>::min(); }
  static void preset(float& v) { v = std::numeric_limits<float>::quiet_NaN(); }
  static bool given(int v) { return v != std::numeric_limits<int>::min(); }
  static bool given(float v) { return std::isfinite(v); }
};

}  // namespace kvl::workfiles
