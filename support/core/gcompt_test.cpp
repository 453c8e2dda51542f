#include "support/core/gcompt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testing/capture.h"
#include "testing/child.h"

namespace kvl::support {
namespace {

const std::string kRuler = "\r 10-20-30-40-50-60-70-80-90-100%\n\n";
std::string bar(int stars) { return "\r " + std::string(static_cast<std::size_t>(stars), '*') + "\r"; }
const std::string kFull = bar(30) + "\n\n";

struct Step {
  int total, current;
  std::string out;
};

void run_steps(const std::vector<Step>& steps) {
  for (const auto& s : steps) {
    testing::ConsoleCapture console;
    compteur(s.total, s.current);
    EXPECT_EQ(console.out_text, s.out) << "compteur(" << s.total << ", " << s.current << ")";
  }
}

TEST(Progress, TenStepsDrawTheRulerAndThreeStarsEach) {
  std::vector<Step> steps = {{10, 0, kRuler}};
  for (int c = 1; c <= 9; ++c) steps.push_back({10, c, bar(3 * c)});
  steps.push_back({10, 10, kFull});
  steps.push_back({10, 10, ""});      // a repeat at 100% writes nothing
  steps.push_back({10, 0, kRuler});   // current 0 starts a new bar
  steps.push_back({10, 1, bar(3)});
  run_steps(steps);
}

TEST(Progress, EdgeCases) {
  const std::vector<std::vector<Step>> sequences = {
      {{0, 0, kRuler}, {0, 1, kFull}},                          // total 0 counts as 1
      {{-5, 0, kRuler}, {-5, 1, kFull}},                        // so does a negative one
      {{10, 0, kRuler}, {10, 25, kFull}},                       // more than the total: 30 stars
      {{10, 0, kRuler}, {10, -5, bar(15)}},                     // negative: its absolute value
      {{90, 0, kRuler}, {90, 2, ""}, {90, 3, bar(1)}},          // no new star, no output
      {{10, 0, kRuler}, {10, 5, bar(15)}, {10, 2, ""}, {10, 3, bar(9)}},  // a falling count
      {{100000000, 0, kRuler}, {100000000, 80000000, bar(24)}},  // needs 64 bits
      {{INT_MAX, 0, kRuler}, {INT_MAX, INT_MAX, kFull}},
      {{1, 0, kRuler}, {1, INT_MIN, kFull}},
  };
  for (const auto& s : sequences) run_steps(s);
}

TEST(Console, CarriageReturnAndClear) {
  {
    testing::ConsoleCapture console;
    retchariot();
    EXPECT_EQ(console.out_text, "\r");
  }
  // Standard output of the child is a pipe, not a terminal: nothing is
  // written, and no shell runs.
  const auto r = testing::run_in_child([] {
    effecran();
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(FixedPoint, Table) {
  struct Case {
    float value;
    int decimals;
    int width;
    std::string text;
    float readback;
  } cases[] = {
      {3.14159f, 2, 10, "     3.14 ", 3.14f},
      {42.0f, 0, 10, "      42. ", 42.0f},
      {-2.5f, 1, 6, " -2.5 ", -2.5f},
      {2.7f, -1, 6, "   3. ", 3.0f},  // negative decimals count as none
      {1.5f, 3, 30, std::string(24, ' ') + "1.500 ", 1.5f},
      {123456.0f, 2, 10, "123456.00 ", 123456.0f},  // exactly w - 1 characters
      {1234567.0f, 2, 10, "********* ", 1234567.0f},  // one too many
      {1e10f, 2, 10, "********* ", 1e10f},
      {1.0f, 9, 10, "********* ", 1.0f},  // the decimals alone do not fit
      {5.0f, 0, 2, "* ", 5.0f},            // "5." needs two columns
      {5.0f, 0, 1, " ", 5.0f},
      {0.5f, 2, 5, "0.50 ", 0.5f},         // "0." and the decimals fill the columns exactly
      {0.5f, 3, 5, "**** ", 0.5f},         // one decimal more does not fit
      {1.0f, std::numeric_limits<int>::max(), 10, "********* ", 1.0f},  // no overflow of the count
      {1.0f, std::numeric_limits<int>::max() - 1, 10, "********* ", 1.0f},
  };
  for (const auto& c : cases) {
    // The text sits in a larger buffer whose tail must stay untouched.
    std::string buf(static_cast<std::size_t>(c.width) + 4, '#');
    float back = -1.0f;
    const auto start = std::chrono::steady_clock::now();
    rtofix(c.value, c.decimals, platform::FText(buf.data(), c.width), back);
    // A count that cannot fit is refused at once, never formatted.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.decimals;
    EXPECT_EQ(buf, c.text + "####") << c.value << " " << c.decimals << " " << c.width;
    EXPECT_EQ(back, c.readback) << c.value;
  }
  float back = -1.0f;
  rtofix(7.0f, 2, platform::FText(nullptr, 0), back);
  EXPECT_EQ(back, 7.0f);
}

TEST(TimeAndDate, LocalTimeAtAKnownInstant) {
  const auto r = testing::run_in_child([] {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    platform::ProcessSeams seams;
    seams.clock = [] { return std::int64_t{1700000000}; };  // 2023-11-14 22:13:20 UTC
    platform::set_process_seams(std::move(seams));
    int h, m, s, d, mo, y;
    heure3(h, m, s);
    date3(d, mo, y);
    return h == 22 && m == 13 && s == 20 && d == 14 && mo == 11 && y == 2023 ? 0 : 1;
  });
  EXPECT_EQ(r.exit_code, 0);
}

TEST(TimeAndDate, NowIsInRangeAndFailureGivesNines) {
  int h = -1, m = -1, s = -1, d = -1, mo = -1, y = -1;
  heure3(h, m, s);
  date3(d, mo, y);
  EXPECT_TRUE(h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 60);
  EXPECT_TRUE(d >= 1 && d <= 31 && mo >= 1 && mo <= 12 && y >= 2000 && y <= 9999);

  platform::ProcessSeams seams;
  seams.clock = [] { return std::numeric_limits<std::int64_t>::max(); };  // no local time for it
  platform::set_process_seams(std::move(seams));
  heure3(h, m, s);
  date3(d, mo, y);
  platform::reset_process_seams();
  EXPECT_EQ(h, 99);
  EXPECT_EQ(m, 99);
  EXPECT_EQ(s, 99);
  EXPECT_EQ(d, 99);
  EXPECT_EQ(mo, 99);
  EXPECT_EQ(y, 9999);
}

TEST(PlatformCodes, Tables) {
  struct Case {
    int code, cls, select;
  } cases[] = {
      {-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 3, 0}, {4, 3, 1}, {5, 3, 1},
      {6, 3, 0},  {7, 3, 0}, {8, 3, 1}, {9, 0, 0}, {10, 1, 1}, {11, 0, 0},
  };
  for (const auto& c : cases) {
    int cls = -9;
    typclasse(c.code, cls);
    EXPECT_EQ(cls, c.cls) << c.code;
    EXPECT_EQ(typselect(c.code), c.select) << c.code;
  }
  int code = 0, value = 0;
  typmach(code);
  typconst(value);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(osindef(), -1);
  EXPECT_EQ(getosindef(), -1);
  EXPECT_GE(nbproc(), 1);
  EXPECT_EQ(getnbproc(), platform::processor_count());
}

}  // namespace
}  // namespace kvl::support
