// Stops of the programs on bad work files, and the outcome of the steps
// that read or rewrite them.
//
// The texts, with <name> the file's name without its directory:
//   "<name>: record <n> cannot be read"         broken framing, a record cut
//        short or shorter than the words read, a text line that does not
//        read as the numbers asked for; records and lines counted from 1,
//        a bad first byte being record 1
//   "<name>: record <n>: <what> <value> out of range"   a value that would
//        index a table or build a name (what: level, zone, group, ...)
//   "level.tmp: level <L> missing"               a level up to the count
//        that no line gave
//   "<name>: cannot be rewritten"                a rewrite that failed; the
//        old file stays
//   "<name>: more than <limit> <what>"           a fixed table is full
//
// A stop shows its text through errmsg (console and error report), leaves
// the error marker and ends the process with exit code 1 through the
// ordered shutdown; the file is kept. The end of a file is never a stop:
// it ends a reading loop.
//
// The readers and rewriters come in two forms: a load step that never
// stops and gives an Outcome (for tests, fuzz targets and callers that
// clean up first), and the form the programs call, which stops on failure.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kvl::workfiles {

struct Outcome {
  enum Kind { done, absent, failed };
  Kind kind = done;
  std::string failure;  // the stop text when failed

  static Outcome ok() { return {}; }
  static Outcome missing() { return {absent, {}}; }
  static Outcome fail(std::string text) { return {failed, std::move(text)}; }
  bool is_done() const { return kind == done; }
};

std::string cannot_be_read(std::string_view name, int record);
std::string out_of_range(std::string_view name, int record, std::string_view what, long long value);
std::string level_missing(int level);
std::string cannot_be_rewritten(std::string_view name);
std::string more_than(std::string_view name, long long limit, std::string_view what);

// errmsg with the text, then the end of the process (exit code 1).
[[noreturn]] void stop_run(std::string_view text);

// Stops the run on a failed outcome; otherwise true when done, false when
// the file was absent.
bool settle(const Outcome& outcome);

}  // namespace kvl::workfiles
