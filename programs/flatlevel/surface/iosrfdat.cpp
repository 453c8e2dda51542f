/*
 * Writes and reads the formatted lines of surface data files: headers of three integers and a
 * real, and lines of values of one type. A writer appends the comment that sdcmt left in
 * surface_comment, uses it up and returns a status. A reader passes over lines that begin with '#'
 * and then does a list-directed read; on an error it shows the file name and, when it can be read
 * back, the line, and stops the run. The forms for a fixed count of values go through the array
 * routines.
 */
#include "programs/flatlevel/surface/iosrfdat.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

SurfaceComment surface_comment;

namespace {

using platform::kOk;

ModuleVersion g_version("@(#) iosrfdat 1.3 formatted records of surface data files");

constexpr int kFileNameLength = 64;
constexpr char kCommentMark = '#';

const platform::Format kNarrowSeparator("(I5,I6,I4,F8.2,' * ',A)");
const platform::Format kWideSeparator("(I4,I4,I4,F10.2,' * ',A)");
const platform::Format kContextLine("('file \"',A,'\" line=[',A,']')");

// The pending comment as the A item writes it; using it resets it.
std::string_view take_comment() {
  const int n = std::clamp(surface_comment.length, 0, kCommentLength);
  // Only the length is reset. The characters stay in place, so the returned view holds good until
  // sdcmt stores another text.
  surface_comment.length = 0;
  return {surface_comment.text, static_cast<std::size_t>(n)};
}

// Callers of the writers get 1 for success and 0 for failure.
int line_status(int st) { return st == kOk ? 1 : 0; }

// "(Xi6,' ',a)" and its kin, built for the count.
const platform::Format& values_format(int n, std::string_view descriptor) {
  // The count goes in as a single digit, so it must lie within 1 to 9. For 3 and "i6" the text is
  // (3i6,' ',a).
  std::string text = "(";
  text.push_back(static_cast<char>('0' + n));
  text.append(descriptor);
  text.append(",' ',a)");
  return platform::cached_format(text);
}

template <typename T>
void write_values(int unit, const T* values, int n, std::string_view descriptor, int& status) {
  g_version.check();
  // The comment is taken before the count is tested, so a refused call uses it up too and it
  // cannot turn up on a later line.
  const std::string_view comment = take_comment();
  if (n < 1 || n > kMaxLineValues) {
    status = 0;
    return;
  }
  const std::span<const T> v(values, static_cast<std::size_t>(n));
  status = line_status(platform::write_formatted(unit, values_format(n, descriptor), v, comment));
}

// Passes over comment lines and steps back to the first other line.
int skip_comments(int unit) {
  for (;;) {
    std::string_view record;
    if (const int st = platform::read_record(unit, record); st != kOk) return st;
    // The line that ends the search has already been read, so the unit steps back to let the
    // caller's list read start on it. An empty line ends the search as well.
    if (record.empty() || record[0] != kCommentMark) return platform::unit_backspace(unit);
  }
}

void show_file_context(int unit, int status) {
  char name[kFileNameLength];
  (void)platform::unit_file_name(unit, platform::FText(name));
  char line[kContextLength];
  if (read_back_line(unit, status, platform::FText(line)))
    (void)platform::write_formatted(platform::kConsoleUnit, kContextLine, platform::CFText(name).trimmed(),
                                    platform::CFText(line).trimmed());
}

template <typename T>
int read_checked(int unit, T* values, int n) {
  const int st = platform::read_list(unit, std::span<T>(values, static_cast<std::size_t>(n)));
  if (st != kOk) return st;
  if constexpr (std::is_same_v<T, float>) {
    // A NaN or an infinity is reported as bad syntax, so the callers treat it like any other
    // unreadable value. Integers need no such test.
    for (int k = 0; k < n; ++k)
      if (!std::isfinite(values[k])) return platform::kBadSyntax;
  }
  return kOk;
}

// The readers of n values: an end of file is a read error.
template <typename T>
void read_values(int unit, T* values, int n, const char* routine, const char* message) {
  g_version.check();
  // A count below 1 returns before any comment line is passed over, so the file position and the
  // values stay as they were.
  if (n < 1) return;
  int st = skip_comments(unit);
  if (st == kOk) st = read_checked(unit, values, n);
  if (st != kOk) {
    show_file_context(unit, st);
    stop_fatal(routine, message, {n});
  }
}

}  // namespace

int sdcmt(platform::CFText text) {
  const std::string_view t = text.trimmed();
  if (t.empty()) {
    // A blank text cancels a comment that is still pending.
    surface_comment.length = 0;
    return 0;
  }
  std::string stored = "(" + std::string(t) + ")";
  // The parentheses count towards the limit. "abc" is stored as "(abc)" with length 5.
  stored.resize(std::min<std::size_t>(stored.size(), kCommentLength));
  platform::copy(platform::FText(surface_comment.text), stored);
  surface_comment.length = static_cast<int>(stored.size());
  return surface_comment.length;
}

void sdwsep(const int& unit, const int& a, const int& b, const int& c, const float& r, int& status) {
  g_version.check();
  status = line_status(platform::write_formatted(unit, kNarrowSeparator, a, b, c, r, take_comment()));
}

// The same header in other columns: b gets 4 places instead of 6 and r gets 10 instead of 8, so r
// can go up to 9999999.99 where sdwsep has room for 99999.99.
void sdwsep_wide(const int& unit, const int& a, const int& b, const int& c, const float& r, int& status) {
  g_version.check();
  status = line_status(platform::write_formatted(unit, kWideSeparator, a, b, c, r, take_comment()));
}

void sdwni(const int& unit, const int* values, const int& n, int& status) {
  write_values(unit, values, n, "i6", status);
}
// Fourteen digits are more than the nine a float needs to read back as the same value.
void sdwnr(const int& unit, const float* values, const int& n, int& status) {
  write_values(unit, values, n, "E22.14", status);
}
// A double needs seventeen digits to read back unchanged, so eighteen are written.
void sdwnd(const int& unit, const double* values, const int& n, int& status) {
  write_values(unit, values, n, "E26.18", status);
}

void sdwni1(const int& unit, const int& a, int& status) { sdwni(unit, &a, 1, status); }
// The arguments are gathered in an array so that one call writes them on one line with one
// comment.
void sdwni2(const int& unit, const int& a, const int& b, int& status) {
  const int v[2] = {a, b};
  sdwni(unit, v, 2, status);
}
void sdwni3(const int& unit, const int& a, const int& b, const int& c, int& status) {
  const int v[3] = {a, b, c};
  sdwni(unit, v, 3, status);
}

void sdwnr1(const int& unit, const float& a, int& status) { sdwnr(unit, &a, 1, status); }
void sdwnr2(const int& unit, const float& a, const float& b, int& status) {
  const float v[2] = {a, b};
  sdwnr(unit, v, 2, status);
}
void sdwnr3(const int& unit, const float& a, const float& b, const float& c, int& status) {
  const float v[3] = {a, b, c};
  sdwnr(unit, v, 3, status);
}
void sdwnr4(const int& unit, const float& a, const float& b, const float& c, const float& d, int& status) {
  const float v[4] = {a, b, c, d};
  sdwnr(unit, v, 4, status);
}

void sdwnd1(const int& unit, const double& a, int& status) { sdwnd(unit, &a, 1, status); }
void sdwnd2(const int& unit, const double& a, const double& b, int& status) {
  const double v[2] = {a, b};
  sdwnd(unit, v, 2, status);
}
void sdwnd3(const int& unit, const double& a, const double& b, const double& c, int& status) {
  const double v[3] = {a, b, c};
  sdwnd(unit, v, 3, status);
}
void sdwnd4(const int& unit, const double& a, const double& b, const double& c, const double& d, int& status) {
  const double v[4] = {a, b, c, d};
  sdwnd(unit, v, 4, status);
}

void sdrsep(const int& unit, int& a, int& b, int& c, float& r, int& eof) {
  g_version.check();
  int st = skip_comments(unit);
  if (st == kOk) {
    st = platform::read_list(unit, a, b, c, r);
    if (st == kOk && !std::isfinite(r)) st = platform::kBadSyntax;
  }
  // Unlike the value readers, this one accepts an end of file, since a file may properly end where
  // a header would begin. It may be met while comment lines are passed over or in the list read
  // itself.
  if (st == platform::kEndOfFile) {
    eof = 1;
    return;
  }
  if (st != kOk) {
    show_file_context(unit, st);
    stop_fatal("sdrsep", "Erreur de lecture", {0});
  }
  eof = 0;
}

void sdrni(const int& unit, int* values, const int& n) {
  read_values(unit, values, n, "sdrni", "erreur de lecture de % entiers");
}
void sdrnr(const int& unit, float* values, const int& n) {
  read_values(unit, values, n, "sdrnr", "erreur de lecture de % reels");
}

namespace {

// Lets the readers of N separate variables use the array routines. The array starts with the
// variables' present values, so an item the reader leaves unset keeps its old value when the array
// is copied back.
template <typename T, std::size_t N>
void read_into(void (*reader)(const int&, T*, const int&), int unit, T* const (&out)[N]) {
  T v[N];
  for (std::size_t k = 0; k < N; ++k) v[k] = *out[k];
  reader(unit, v, static_cast<int>(N));
  for (std::size_t k = 0; k < N; ++k) *out[k] = v[k];
}

}  // namespace

// A single value needs no array; its address serves as an array of one.
void sdrni1(const int& unit, int& a) { sdrni(unit, &a, 1); }
void sdrni2(const int& unit, int& a, int& b) { read_into<int, 2>(sdrni, unit, {&a, &b}); }
void sdrni3(const int& unit, int& a, int& b, int& c) { read_into<int, 3>(sdrni, unit, {&a, &b, &c}); }
void sdrni4(const int& unit, int& a, int& b, int& c, int& d) { read_into<int, 4>(sdrni, unit, {&a, &b, &c, &d}); }
void sdrnr1(const int& unit, float& a) { sdrnr(unit, &a, 1); }
void sdrnr2(const int& unit, float& a, float& b) { read_into<float, 2>(sdrnr, unit, {&a, &b}); }
void sdrnr3(const int& unit, float& a, float& b, float& c) { read_into<float, 3>(sdrnr, unit, {&a, &b, &c}); }
void sdrnr4(const int& unit, float& a, float& b, float& c, float& d) {
  read_into<float, 4>(sdrnr, unit, {&a, &b, &c, &d});
}

}  // namespace kvl::flatlevel::surface
