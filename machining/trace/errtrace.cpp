/*
 * Guards a run with a marker file and words the messages that end it. errinit and errinit_name go
 * through open_trace, which looks for a marker left by an earlier run and then writes its own;
 * errfin removes it at a normal end. errprog, fatal and the refusals finish in stop, which leaves
 * the marker for the next start to find. The marker takes the version text as it stands when the
 * trace opens, so that text has to be set before errinit.
 */
#include "machining/trace/errtrace.h"

#include <algorithm>
#include <string>

#include "machining/trace/chars.h"
#include "machining/trace/fileunits.h"
#include "platform/console.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/units.h"
#include "support/core/gcompt.h"
#include "support/fb/fbname.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::ftext;
using platform::kConsoleUnit;

constexpr const char* kMarker = "$TMP/erreur.tmp";
constexpr const char* kJournal = "$TMP/journal";
constexpr const char* kReport = "$TMP/kvlerror.prg";
// Room for the marker's line: the list-directed blank plus the 80 characters of version text make
// 81.
constexpr int kMarkerLineLength = 150;

const platform::Format kDateLine("(I2,'/',I2,'/',I4,' - ',I2,':',I2,':',I2)");
const platform::Format kNumberLine("(A,I4,A,A)");
const platform::Format kProgramLine("(A,A)");

// Tells that the opening was begun, not that it succeeded: a marker that could not be created is
// not tried again.
struct ErrTraceState {
  bool opened = false;  // errinit has run in this process
};
ErrTraceState g_trace;

constexpr Kvlsccs blank_version() {
  Kvlsccs k{};
  for (char& c : k.version) c = ' ';
  return k;
}

std::string_view version_trimmed() { return CFText(kvlsccs.version).trimmed(); }

[[noreturn]] void stop() { platform::exit_process(kStopExitCode); }

void console_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  platform::console_out(line);
}

// Shows the version text of the program that left the marker, then stops.
[[noreturn]] void refuse_after_crash() {
  (void)platform::write_list(kConsoleUnit, "A previous error has been detected. Previous program was:");
  // Blanked before the open, so that a marker that cannot be opened also ends as "<unknown>".
  char line[kMarkerLineLength];
  platform::pad(platform::FText(line));
  const int unit = iulibre();
  int error = 0;
  opensq(unit, ftext(kMarker), kModeRead, error);
  if (error == 0) {
    if (platform::read_formatted(unit, "(A)", platform::FText(line)) != platform::kOk)
      platform::pad(platform::FText(line));
    (void)platform::unit_close(unit);
  }
  // The stored line is a list-directed record: its leading blank goes.
  cadrg(platform::FText(line));
  const std::string_view previous = CFText(line).trimmed();
  (void)platform::write_list(kConsoleUnit, "- " + std::string(previous.empty() ? "<unknown>" : previous));
  stop();
}

[[noreturn]] void cannot_create_marker() {
  console_line(version_trimmed());
  console_line("Cannot open erreur.tmp");
  stop();
}

// Opens the report for appending on a free unit; on failure shows the
// status and the unit on the console and returns -1.
int open_report() {
  const int unit = iulibre();
  int error = 0;
  opensq(unit, ftext(kReport), kModeAppend, error);
  // A failed opensq leaves the unit closed, so the failure path has nothing to release.
  if (error == 0) return unit;
  (void)platform::write_list(kConsoleUnit, "Error opening kvlerror.prg. ", error, unit);
  return -1;
}

// The three lines of an error report, on the console or a file unit.
void write_report_lines(int unit, const int (&date)[3], const int (&time)[3], int number, std::string_view message) {
  (void)platform::write_formatted(unit, kDateLine, date[0], date[1], date[2], time[0], time[1], time[2]);
  (void)platform::write_formatted(unit, kNumberLine, " Error number ", number, " : ", message);
  (void)platform::write_formatted(unit, kProgramLine, " in program : ", version_trimmed());
}

// Opens the trace once per process. A marker that cannot be created stops
// the run when `must` is set; otherwise the caller goes on without it.
void open_trace(int skip, bool must) {
  if (g_trace.opened) return;
  g_trace.opened = true;
  int st = 0;
  // Comes before the marker check, so a refused run deletes the journal too. The status is
  // dropped: a journal that is not there does not hinder the start.
  support::kfbdel(ftext(kJournal), st);
  if (skip != 1) {
    int present = 0;
    existf(ftext(kMarker), present);
    // Has to come before the open below, whose mode deletes an existing marker and with it the
    // name of the failed program.
    if (present == 1) refuse_after_crash();
  }
  const int unit = iulibre();
  int error = 0;
  opensq(unit, ftext(kMarker), kModeNew, error);
  bool created = error == 0;
  if (created) {
    created = platform::write_list(unit, version_trimmed()) == platform::kOk;
    // The close stands left of && so that it runs even after a failed write; the other order would
    // leave the unit open.
    created = platform::unit_close(unit) == platform::kOk && created;
  }
  if (!created && must) cannot_create_marker();
}

}  // namespace

Kvlsccs kvlsccs = blank_version();

void set_version_text(std::string_view text) { platform::copy(platform::FText(kvlsccs.version), text); }

void errinit(const int& skip) { open_trace(skip, true); }

void errinit_name(const int& skip, CFText name) {
  // Measured before the blanking, since it also limits the copy: "abcdef" gives 6, so
  // "contchain-build" is stored as "contch". With a blank version text it is 0 and nothing of the
  // name is stored.
  const int had = platform::trimmed_length(CFText(kvlsccs.version));
  std::fill(kvlsccs.version, kvlsccs.version + had, ' ');
  const std::string_view text = name.trimmed();
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(had)), kvlsccs.version);
  errinit(skip);
}

// Leaves g_trace.opened set, so an errinit after this writes no second marker.
void errfin() {
  int st = 0;
  support::kfbdel(ftext(kMarker), st);
}

void errfin(const int&) { errfin(); }

void errprog(const int& number, CFText message) {
  // A marker that cannot be created must not hide the error being reported.
  open_trace(1, false);
  // Read once, so that console and report show the same time.
  int date[3];
  int time[3];
  support::date3(date[0], date[1], date[2]);
  support::heure3(time[0], time[1], time[2]);
  const std::string_view text = message.trimmed();
  (void)platform::write_list(kConsoleUnit, "*** The following error(s) occurred ***");
  write_report_lines(kConsoleUnit, date, time, number, text);
  if (const int unit = open_report(); unit > 0) {
    write_report_lines(unit, date, time, number, text);
    (void)platform::unit_close(unit);
  }
  stop();
}

// Does not open the trace: no marker is checked or written here.
void errmsg(CFText message) {
  const std::string_view text = message.trimmed();
  (void)platform::write_list(kConsoleUnit, text);
  if (const int unit = open_report(); unit > 0) {
    (void)platform::write_list(unit, text);
    (void)platform::unit_close(unit);
  }
}

void fatal(CFText routine, CFText message, const int* values, const int& count) {
  std::string text(message.view());
  std::size_t from = 0;
  for (int k = 0; k < count; ++k) {
    const std::size_t at = text.find('%', from);
    // More values than '%' is no error; the surplus is dropped.
    if (at == std::string::npos) break;
    char digits[9];
    const int n = i9_text(values[k], digits);
    text.replace(at, 1, digits, static_cast<std::size_t>(n));
    // Continues behind the inserted digits. For "nb = % > %" with 12 and 5000 the first '%' is at
    // 5, the search resumes at 7, finds the second at 10 and gives "nb = 12 > 5000".
    from = at + static_cast<std::size_t>(n);
  }
  fatal_text(routine.trimmed(), text);
}

void fatal1(CFText routine, CFText message, const int& value) { fatal(routine, message, &value, 1); }

void fatal_text(std::string_view routine, std::string_view message) {
  // Trims here as well for callers that do not come through fatal; a name of blanks becomes empty
  // and drops the heading line.
  routine = CFText(ftext(routine)).trimmed();
  if (!routine.empty()) console_line("Fatal error in " + std::string(routine) + " : ");
  console_line(message);
  console_line("Program terminated.");
  stop();
}

void chktab(CFText routine, CFText table, const int& max, const int& index) {
  if (index <= max) return;
  // In the order of the two '%' in the message: index first, then max.
  const int values[2] = {index, max};
  const std::string message = "Table " + std::string(table.trimmed()) + " overflow, index=% > max=%";
  fatal(routine, ftext(message), values, 2);
}

}  // namespace kvl::machining
