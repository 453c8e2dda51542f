/*
 * Console progress, fixed-point text, local time and platform codes for callers that pass their
 * arguments by reference. The progress bar and the processor count share one static state:
 * compteur compares each call with the star count of the previous one, so a bar must begin with a
 * call whose current is 0. The other functions keep nothing between calls.
 */
#include "support/core/gcompt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/process.h"

namespace kvl::support {

namespace {

constexpr int kBarStars = 30;
constexpr const char* kRuler = "\r 10-20-30-40-50-60-70-80-90-100%\n\n";
constexpr int kPlatformCode = 4;

struct ProgressState {
  int stars_shown = 0;
  int ncpu_cache = -1;  // 0 or less: not asked yet
};

ProgressState& state() {
  static ProgressState s;
  return s;
}

}  // namespace

void compteur(const int& total, const int& current) {
  const std::int64_t t = total <= 0 ? 1 : total;
  // 64 bits: current x 30 overflows an int for large counts.
  std::int64_t stars = static_cast<std::int64_t>(current) * kBarStars / t;
  // A negative count draws by its size: -5 of 10 gives 15 stars. In 64 bits even INT_MIN can be
  // negated.
  if (stars < 0) stars = -stars;
  stars = std::min<std::int64_t>(stars, kBarStars);
  ProgressState& st = state();
  if (current == 0) {
    platform::console_out(kRuler);
    st.stars_shown = 0;
  }
  if (stars > st.stars_shown) {
    std::string line = "\r ";
    line.append(static_cast<std::size_t>(stars), '*');
    line += '\r';
    platform::console_out(line);
    if (stars == kBarStars) {
      platform::console_out("\n\n");
    } else {
      // The line ends without a newline, so it has to be flushed to show at once.
      platform::console_flush();
    }
  }
  // Stored even when the count falls: after 15 stars, a drop to 6 writes nothing, but a following
  // 9 is drawn.
  st.stars_shown = static_cast<int>(stars);
}

void retchariot() {
  platform::console_out("\r");
  platform::console_flush();
}

void effecran() { platform::console_clear(); }

void rtofix(const float& value, const int& decimals, platform::FText text, float& readback) {
  readback = value;
  const int w = text.len;
  if (w <= 0 || text.data == nullptr) return;
  // The last character is kept for the blank; with w = 1 only that blank is written.
  const int columns = w - 1;
  const int d = std::max(decimals, 0);
  // At least "0." and the decimals: more decimals than columns never fit
  // (compared so that no count overflows).
  bool fits = columns >= 2 && d <= columns - 2;
  std::string formatted;
  if (fits) {
    const double v = static_cast<double>(value);
    // A first pass only measures. The # flag keeps the decimal point even with no decimals, and a
    // number wider than the columns gives a larger n: with 9 columns 123456.00 fits, 1234567.00
    // needs 10.
    const int n = std::snprintf(nullptr, 0, "%#*.*f", columns, d, v);
    fits = n > 0 && n <= columns;
    if (fits) {
      // One character more for the NUL that snprintf writes, cut off again below.
      formatted.resize(static_cast<std::size_t>(n) + 1);
      std::snprintf(formatted.data(), formatted.size(), "%#*.*f", columns, d, v);
      formatted.resize(static_cast<std::size_t>(n));
      // Takes on the rounding of the text: 3.14159 with 2 decimals reads back as 3.14.
      readback = std::strtof(formatted.c_str(), nullptr);
    }
  }
  if (!fits) formatted.assign(static_cast<std::size_t>(columns), '*');
  std::copy(formatted.begin(), formatted.end(), text.data);
  text.data[columns] = ' ';
}

void heure3(int& hour, int& minute, int& second) {
  const auto lt = platform::local_time(platform::wall_clock_seconds());
  // Without a local time the nines stand out, as no real hour or minute reaches 99.
  if (!lt) {
    hour = minute = second = 99;
    return;
  }
  hour = lt->hour;
  minute = lt->minute;
  second = lt->second;
}

void date3(int& day, int& month, int& year) {
  const auto lt = platform::local_time(platform::wall_clock_seconds());
  if (!lt) {
    day = month = 99;
    year = 9999;
    return;
  }
  day = lt->day;
  month = lt->month;
  year = lt->year;
}

void typmach(int& code) { code = kPlatformCode; }

void typconst(int& value) { value = 1; }

void typclasse(const int& code, int& cls) {
  if (code == 1 || code == 10) {
    cls = 1;
  } else if (code == 2) {
    cls = 2;
  } else if (code >= 3 && code <= 8) {
    cls = 3;
  } else {
    cls = 0;
  }
}

int typselect(const int& code) {
  switch (code) {
    case 1: case 2: case 4: case 5: case 8: case 10: return 1;
    default: return 0;
  }
}

int nbproc() {
  ProgressState& st = state();
  // Only a positive count is kept; otherwise the next call asks again.
  if (st.ncpu_cache <= 0) st.ncpu_cache = platform::processor_count();
  return st.ncpu_cache;
}

int getnbproc() { return nbproc(); }

int osindef() { return -1; }

int getosindef() { return osindef(); }

}  // namespace kvl::support
