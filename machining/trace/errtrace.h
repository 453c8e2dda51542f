// The run's error trace and the fatal stop.
//
// The trace is the marker file $TMP/erreur.tmp: it exists from a program's
// errinit to its errfin and holds the program's version text. A program that
// stops abnormally leaves it behind; the next program in the zone sees it,
// names the program that failed and refuses to run. Errors that end a run
// are shown on the console and appended with date and time to the job's
// error report $TMP/kvlerror.prg (never truncated here).
//
// Console and file lines quoted with a leading blank (" A previous error has
// been detected. Previous program was:") are written list-directed: that
// blank is the one a list-directed record starts with. The marker's line is
// the list-directed record of the version text, so the file holds a blank,
// the text and CR LF.
//
// Every stop here leaves the marker and ends the process with exit code 1
// through the ordered shutdown. fatal and errprog never return.
//
// The kvlerror.sys marker of platform type 1 is not kept: the platform type
// of this system is 4, so that file never exists.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace kvl::machining {

inline constexpr int kVersionTextLength = 80;
inline constexpr int kStopExitCode = 1;

// The shared area kvlsccs.cmn: the program's version text, which main sets
// first thing (a blank-padded text of 80 characters).
struct Kvlsccs {
  char version[kVersionTextLength];
};
extern Kvlsccs kvlsccs;

// Copies the text into the version text (cut to 80 characters, blank-padded).
void set_version_text(std::string_view text);

// Start of run. Runs once per process; later calls return at once. Deletes
// $TMP/journal; unless skip is 1, refuses to run (the previous program's
// version text on the console, exit 1, marker untouched) when $TMP/erreur.tmp
// exists; then creates the marker holding the version text. A marker that
// cannot be created or written stops the run with "Cannot open erreur.tmp".
void errinit(const int& skip);
// Puts the name into the version text (at most as many characters as the
// version text held), then errinit.
void errinit_name(const int& skip, platform::CFText name);
// End of a normal run: deletes $TMP/erreur.tmp.
void errfin();
void errfin(const int& ignored);

// Reports an error that ends the run: the header, the date and time line,
// " Error number " + number + " : " + message and " in program : " +
// version on the console, the last three lines appended to kvlerror.prg;
// then stops (exit 1, marker kept). Opens the trace first if it was not
// (without the check; a marker that cannot be created does not keep the
// error from being reported).
[[noreturn]] void errprog(const int& number, platform::CFText message);
// The message (trailing blanks removed) on the console and appended to
// kvlerror.prg, both list-directed; returns (the caller stops).
void errmsg(platform::CFText message);

// Fatal stop: "Fatal error in " + routine + " : " (when the routine name is
// not blank), then the message with its first `count` '%' replaced in order
// by the values (decimal; a value of ten or more characters as nine
// asterisks; further '%' stay), then "Program terminated.". Nothing goes to
// the error report; the marker stays; exit 1.
[[noreturn]] void fatal(platform::CFText routine, platform::CFText message, const int* values,
                        const int& count);
[[noreturn]] void fatal1(platform::CFText routine, platform::CFText message, const int& value);
// Plain form without values: the message is shown as it is.
[[noreturn]] void fatal_text(std::string_view routine, std::string_view message);
// When index > max: fatal with "Table " + table + " overflow, index=% > max=%"
// and the values index, max; otherwise returns.
void chktab(platform::CFText routine, platform::CFText table, const int& max, const int& index);

}  // namespace kvl::machining
