/*
 * Tests the sweep at two levels. The SweepChords and SweepProfilesRead tests call read_profiles
 * and sweep_profiles in the test process on units 3 and 4, and compare the chord file byte for
 * byte with records worked out by hand. The Intbal tests run the whole routine through job.run,
 * because some inputs stop the run, and judge it by exit code, printed results and the files left
 * behind. Each test builds its input in its own SweepJob.
 */
#include "machining/sweeps/intbal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "machining/sweeps/sweep_test_files.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {
namespace {

using namespace test;
using platform::FileStatus;
using platform::FilePosition;
using platform::OpenOptions;
using platform::RecordForm;

// As an x in pk.tmp it is above the 99990 limit that marks a separator; the expected chord and
// pass files carry the same value.
constexpr float S = 99999.0f;  // separator coordinate
// The first point is repeated at the end because the sweep adds no closing edge. Without it the
// left side would be missing, and a line of constant y would cross the square only once.
const Profile kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// The square with its corner (10, 10) cut off by the edge (10, 6)-(6, 10).
const Profile kPentagon = {{0, 0}, {10, 0}, {10, 6}, {6, 10}, {0, 10}, {0, 0}};

// Reads pk.tmp built from the profiles and sweeps them into intsec.tmp.
std::string sweep(const SweepJob& job, const std::vector<Profile>& profiles, SweepParams& s,
                  float* longest = nullptr) {
  // The profiles travel through a real file, so the record layout and the reader are exercised
  // together with the sweep.
  job.put("pk.tmp", profile_records(profiles));
  SweepProfiles p;
  const OpenOptions old{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
  EXPECT_EQ(platform::unit_open(3, job.tmp_file("pk.tmp"), old), platform::kOk);
  EXPECT_EQ(read_profiles(3, p), ProfileRead::ok);
  (void)platform::unit_close(3);
  const OpenOptions fresh{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};
  EXPECT_EQ(platform::unit_open(4, job.tmp_file("intsec.tmp"), fresh), platform::kOk);
  // s is the caller's object: the sweep leaves the direction for a following line in it, which the
  // tests check afterwards.
  const float l = sweep_profiles(p, s, WorkFile{4, "intsec.tmp"});
  if (longest != nullptr) *longest = l;
  EXPECT_EQ(platform::unit_close(4), platform::kOk);
  return job.bytes("intsec.tmp");
}

// Margin mode stays off and the margin 0; a test that needs them sets them on the result.
SweepParams params(int family, int pass_mode, float step, float offset, int direction = 1) {
  SweepParams s;
  s.family = family, s.pass_mode = pass_mode, s.step = step, s.offset = offset, s.direction = direction;
  return s;
}

// Offset 2 and step 2 give (10 - 2 + 2) / 2 = 5 lines, but the fifth lies on the edge of the
// square, where the strict box test finds no crossing. Four chords remain. The empty fifth line
// does not turn the direction, so in the alternating modes four turns bring it back to its
// starting value.
TEST(SweepChords, SquareAtStepTwo) {
  struct Case {
    const char* what;
    SweepParams s;
    int direction_after;
    Records want;
  } cases[] = {
      {"one way: every chord upwards, each joined from the start of the line before",
       params(1, 1, 2, 2),
       1,
       {{2.f, 0.f, 1}, {2.f, 10.f, 1}, {S, S, 1},
        {2.f, 0.f, 1}, {4.f, 0.f, 1}, {4.f, 10.f, 1}, {S, S, 1},
        {4.f, 0.f, 1}, {6.f, 0.f, 1}, {6.f, 10.f, 1}, {S, S, 1},
        {6.f, 0.f, 1}, {8.f, 0.f, 1}, {8.f, 10.f, 1}, {S, S, 1}}},
      {"zig-zag: the chords alternate, each joined from the end of the one before",
       params(1, 4, 2, 2),
       1,
       {{2.f, 0.f, 1}, {2.f, 10.f, 1}, {S, S, 1},
        {2.f, 10.f, 1}, {4.f, 10.f, 1}, {4.f, 0.f, 1}, {S, S, 1},
        {4.f, 0.f, 1}, {6.f, 0.f, 1}, {6.f, 10.f, 1}, {S, S, 1},
        {6.f, 10.f, 1}, {8.f, 10.f, 1}, {8.f, 0.f, 1}, {S, S, 1}}},
      {"zig-zag starting downwards",
       params(1, 2, 2, 2, -1),
       -1,
       {{2.f, 10.f, 1}, {2.f, 0.f, 1}, {S, S, 1},
        {2.f, 0.f, 1}, {4.f, 0.f, 1}, {4.f, 10.f, 1}, {S, S, 1},
        {4.f, 10.f, 1}, {6.f, 10.f, 1}, {6.f, 0.f, 1}, {S, S, 1},
        {6.f, 0.f, 1}, {8.f, 0.f, 1}, {8.f, 10.f, 1}, {S, S, 1}}},
      {"lines of constant y from the top down",
       params(2, 1, 2, 2),
       1,
       {{0.f, 8.f, 1}, {10.f, 8.f, 1}, {S, S, 1},
        {0.f, 8.f, 1}, {0.f, 6.f, 1}, {10.f, 6.f, 1}, {S, S, 1},
        {0.f, 6.f, 1}, {0.f, 4.f, 1}, {10.f, 4.f, 1}, {S, S, 1},
        {0.f, 4.f, 1}, {0.f, 2.f, 1}, {10.f, 2.f, 1}, {S, S, 1}}},
  };
  // Not const, because the sweep writes the final direction into c.s.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    float longest = 0;
    const std::string got = sweep(job, {kSquare}, c.s, &longest);
    EXPECT_EQ(got, testing::framed_file(c.want));
    EXPECT_EQ(c.s.direction, c.direction_after);
    // Each chord runs the full side of the square; joining paths do not count towards the longest
    // length.
    EXPECT_EQ(longest, 10.0f);
  }
}

TEST(SweepChords, JoiningPathFollowsTheProfileThroughItsVertex) {
  SweepJob job;
  // Offset 1 and step 2 give 5.5, cut to 5 lines, at x = 1, 3, 5, 7 and 9. On the cut edge the
  // height is 6 + (7 - 10) * 4 / (6 - 10) = 9 at x = 7, and 7 at x = 9.
  SweepParams s = params(1, 4, 2, 1);
  const std::string got = sweep(job, {kPentagon}, s);
  const Records want = {
      {1.f, 0.f, 1}, {1.f, 10.f, 1}, {S, S, 1},
      {1.f, 10.f, 1}, {3.f, 10.f, 1}, {3.f, 0.f, 1}, {S, S, 1},
      {3.f, 0.f, 1}, {5.f, 0.f, 1}, {5.f, 10.f, 1}, {S, S, 1},
      // From the top edge at x = 5 round the vertex (6, 10) onto the cut edge.
      {5.f, 10.f, 1}, {6.f, 10.f, 1}, {7.f, 9.f, 1}, {7.f, 0.f, 1}, {S, S, 1},
      {7.f, 0.f, 1}, {9.f, 0.f, 1}, {9.f, 7.f, 1}, {S, S, 1},
  };
  EXPECT_EQ(got, testing::framed_file(want));
  EXPECT_EQ(s.direction, -1);  // five lines: the direction has turned
}

TEST(SweepChords, OddCountShiftsTheLineButWritesItUnmoved) {
  // An open profile whose top edge ends just past x = 4: the line x = 4
  // crosses only the bottom edge, the line moved by 0.01 crosses both.
  SweepJob job;
  // A step of 10 from x = 4 gives 1.6, cut to a single line. Both edges crossed are level, so the
  // shifted probe finds the same heights 0 and 10 that belong to x = 4.
  SweepParams s = params(1, 1, 10, 4);
  const std::string got = sweep(job, {{{0, 10}, {0, 0}, {10, 0}, {10, 10}, {4.005f, 10}}}, s);
  EXPECT_EQ(got, testing::framed_file({{4.f, 0.f, 1}, {4.f, 10.f, 1}, {S, S, 1}}));
}

TEST(SweepChords, LineThatStaysOddGivesNoChordAndBreaksTheJoining) {
  // A short open piece across x = 4 .. 4.1 keeps the line x = 4 odd through
  // all ten shifts; the chord at x = 6 is then not joined to the one at 2.
  SweepJob job;
  // At x = 4 the square gives two crossings and the short piece one. Ten shifts reach only about
  // 4.1, still short of the piece's end at 4.2, so the count stays 3.
  SweepParams s = params(1, 1, 2, 2);
  const std::string got = sweep(job, {kSquare, {{3.9f, 5}, {4.2f, 5.5f}}}, s);
  // The chord at x = 6 has no joining points, while the one at x = 8 is joined again: a line that
  // fails breaks the chain only once.
  const Records want = {
      {2.f, 0.f, 1}, {2.f, 10.f, 1}, {S, S, 1},
      {6.f, 0.f, 1}, {6.f, 10.f, 1}, {S, S, 1},
      {6.f, 0.f, 1}, {8.f, 0.f, 1}, {8.f, 10.f, 1}, {S, S, 1},
  };
  EXPECT_EQ(got, testing::framed_file(want));
}

TEST(SweepChords, MarginModeMovesTheLastLineInside) {
  // Box grown by 4 to -4..14; lines at -3.5 and 13.5; the second lies past
  // 14 - 4/2 + 1 and moves to 14 - 4 - 0.2.
  SweepJob job;
  // The count is (14 + 3.5 + 17) / 17, just over 2. The line at -3.5 lies outside the square and
  // gives nothing, so the moved line has no earlier chord to join. Its move of 3.7 is within the
  // permitted 8.5, half the step.
  SweepParams s = params(1, 1, 17, 0.5f);
  s.margin_mode = true, s.margin = 4;
  const std::string got = sweep(job, {kSquare}, s);
  // Computed in float in the same order as the sweep does it, since the file is compared by bytes
  // and a differently rounded 9.8 would not match.
  const float moved = 14.0f - 4.0f - 0.2f;
  EXPECT_EQ(got, testing::framed_file({{moved, 0.f, 1}, {moved, 10.f, 1}, {S, S, 1}}));
}

TEST(SweepChords, EndsWhereTheStepNoLongerMovesTheLine) {
  // A step far below the precision of the position: one line, not 2^31.
  SweepJob job;
  // The computed line count is about 8e30 and saturates at the int maximum. What ends the loop is
  // that 2 + 1e-30 is still 2 in float.
  SweepParams s = params(1, 1, 1.0e-30f, 2);
  const std::string got = sweep(job, {kSquare}, s);
  EXPECT_EQ(got, testing::framed_file({{2.f, 0.f, 1}, {2.f, 10.f, 1}, {S, S, 1}}));
}

TEST(SweepProfilesRead, SeparatorsAndLimits) {
  SweepJob job;
  // p can be reused from call to call because read_profiles resets it before reading.
  auto read = [&](const Records& r, SweepProfiles& p) {
    job.put("pk.tmp", r);
    const OpenOptions old{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
    EXPECT_EQ(platform::unit_open(3, job.tmp_file("pk.tmp"), old), platform::kOk);
    const ProfileRead got = read_profiles(3, p);
    (void)platform::unit_close(3);
    return got;
  };
  SweepProfiles p;
  // One point, a separator (skipped: fewer than 3 points read), then three
  // more points and a last z; an empty last profile goes.
  EXPECT_EQ(read({{1.f, 1.f, 0.f}, {S, S, 0.f}, {2.f, 1.f, 0.f}, {2.f, 2.f, 0.f}, {S, S, 0.f},
                  {5.f, 5.f, 0.f}, {6.f, 5.f, 7.5f}, {S, S, 0.f}, {S, S, 0.f}},
                 p),
            ProfileRead::ok);
  // The single point before the first separator stays in the profile that follows, so the first
  // profile ends at index 2 and the second at index 4.
  EXPECT_EQ(p.last, (std::vector<int>{2, 4}));
  // The separators after the last point carry z = 0 and must not replace its 7.5.
  EXPECT_EQ(p.z, 7.5f);
  EXPECT_EQ(p.box, (std::vector<float>{1, 1, 2, 2, 5, 5, 6, 5}));
  EXPECT_EQ(p.min_x, 1.0f);
  EXPECT_EQ(p.max_x, 6.0f);

  Records full;
  // The remainder and quotient by 100 keep the coordinates between 0 and 99, so none of the points
  // can be taken for a separator. There is no separator at the end either: the end of the file
  // closes the profile.
  for (int i = 0; i < kSweepMaxPoints; ++i) full.push_back({float(i % 100), float(i / 100), 0.f});
  EXPECT_EQ(read(full, p), ProfileRead::ok);
  EXPECT_EQ(p.x.size(), 10000u);
  // Exactly 10000 points are accepted; the limit is tested before a point is stored, so the next
  // one is refused.
  full.push_back({1.f, 1.f, 0.f});
  EXPECT_EQ(read(full, p), ProfileRead::too_many);
  // The second record holds two reals where the reader asks for three, which counts as a bad
  // record and not as the end of the file.
  EXPECT_EQ(read({{1.f, 1.f, 0.f}, {2.f, 2.f}}, p), ProfileRead::bad_record);  // 8-byte record
}

// ---- intbal end to end, in a child process ------------------------------

struct IntbalRun {
  // Both values start as the inputs and are replaced only when the child's result line can be
  // parsed.
  int flag;
  int direction;
  testing::ChildResult child;
};

IntbalRun run_intbal(const SweepJob& job, int flag, float margin, int family, int pass_mode, float step,
               float limit, int direction, float offset) {
  IntbalRun r{flag, direction, {}};
  r.child = job.run([&] {
    int f = flag, d = direction;
    intbal(f, margin, family, pass_mode, step, limit, d, offset);
    // Variables set in the child are not seen by the parent, so the results come back as text on
    // standard output.
    std::printf("flag=%d direction=%d\n", f, d);
    std::fflush(stdout);
    return 0;
  });
  // The last "flag=" is used, after anything printed earlier. If there is none, rfind gives npos
  // and the minimum points at the terminating null, so sscanf matches nothing and the inputs stay
  // in r.
  std::sscanf(r.child.out.c_str() + std::min(r.child.out.size(), r.child.out.rfind("flag=")),
              "flag=%d direction=%d", &r.flag, &r.direction);
  return r;
}

TEST(Intbal, SweepsAndLinksIntoThePassFile) {
  SweepJob job;
  job.put("pk.tmp", profile_records({kSquare}, 5.5f));
  // Pass mode 3 does not alternate, so all four chords run upwards and the direction comes back as
  // 1. The z of 5.5 from pk.tmp must appear in every point of pm.tmp.
  const IntbalRun r = run_intbal(job, 0, 0, 1, 3, 2, 100, 1, 2);
  ASSERT_EQ(r.child.exit_code, 0) << r.child.out << r.child.err;
  EXPECT_EQ(r.flag, 1);
  EXPECT_EQ(r.direction, 1);
  const float z = 5.5f;
  expect_records(job, "pm.tmp",
                 {{2.f, 0.f, z, 1}, {2.f, 10.f, z, 1}, {S, S, S, 999},
                  {2.f, 0.f, z, 1}, {4.f, 0.f, z, 1}, {4.f, 10.f, z, 1}, {S, S, S, 999},
                  {4.f, 0.f, z, 1}, {6.f, 0.f, z, 1}, {6.f, 10.f, z, 1}, {S, S, S, 999},
                  {6.f, 0.f, z, 1}, {8.f, 0.f, z, 1}, {8.f, 10.f, z, 1}, {S, S, S, 999}});
  EXPECT_FALSE(job.has("pk.tmp"));
  EXPECT_FALSE(job.has("intsec.tmp"));
}

// With offset 12 the count is (10 - 12 + 2) / 2 = 0, so the longest chord is 0 and the offset
// exceeds it. Pass mode 2 skips that check and returns 1, yet no pm.tmp appears because there is
// no piece to link. The bad steps are turned away before intsec.tmp is created; not a number is
// caught because step > 0 is false for it.
TEST(Intbal, NoResultCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int pass_mode;
    float step, offset;
    int flag;
    bool pass_file;
  } cases[] = {
      {"offset beyond the longest chord: discarded", 1, 2, 12, 0, false},
      {"offset beyond the longest chord in pass mode 2: linked all the same", 2, 2, 12, 1, false},
      {"a step of 0", 1, 0, 2, 0, false},
      {"a negative step", 1, -2, 2, 0, false},
      {"a step that is not a number", 1, nan, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    job.put("pk.tmp", profile_records({kSquare}));
    const IntbalRun r = run_intbal(job, 0, 0, 1, c.pass_mode, c.step, 100, 1, c.offset);
    ASSERT_EQ(r.child.exit_code, 0) << r.child.out << r.child.err;
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_EQ(job.has("pm.tmp"), c.pass_file);
    EXPECT_FALSE(job.has("intsec.tmp"));
    EXPECT_FALSE(job.has("pk.tmp"));
  }
}

TEST(Intbal, MissingProfileFileGivesNoResult) {
  SweepJob job;
  // The flag goes in as 1, so the 0 expected below shows that intbal clears it even when there is
  // nothing to open.
  const IntbalRun r = run_intbal(job, 1, 0, 1, 1, 2, 100, 1, 2);
  ASSERT_EQ(r.child.exit_code, 0) << r.child.err;
  EXPECT_EQ(r.flag, 0);
  EXPECT_FALSE(job.has("intsec.tmp"));
}

TEST(Intbal, StopsKeepTheProfileFile) {
  Records many;
  // The <= makes 10001 points, one over the limit.
  for (int i = 0; i <= kSweepMaxPoints; ++i) many.push_back({float(i % 100), float(i / 100), 0.f});
  struct Case {
    const char* what;
    Records pk;
    const char* fault_suffix;
    const char* text;
  } cases[] = {
      {"more than 10000 points", many, nullptr, "depassement !\n"},
      {"a record cut short", {{1.f, 1.f, 0.f}, {2.f}}, nullptr, "pk.tmp: read error\n"},
      {"intsec.tmp cannot be written", profile_records({kSquare}), "intsec.tmp", "intsec.tmp: write error\n"},
      {"pm.tmp cannot be written", profile_records({kSquare}), "pm.tmp", "pm.tmp: write error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    job.put("pk.tmp", c.pk);
    const auto child = job.run([&] {
      // Set inside the child, so the write fault does not carry over into the test process or the
      // next case.
      if (c.fault_suffix != nullptr) platform::set_write_faults({20, false, c.fault_suffix});
      // Variables, not literals, because intbal writes the flag and direction back through
      // references.
      int f = 0, d = 1;
      intbal(f, 0, 1, 3, 2, 100, d, 2);
      return 0;
    });
    EXPECT_EQ(child.exit_code, 1) << child.out << child.err;
    EXPECT_NE(child.out.find(c.text), std::string::npos) << child.out;
    // The input must survive a stop byte for byte; intbal deletes it only on the paths that
    // return.
    EXPECT_EQ(job.bytes("pk.tmp"), testing::framed_file(c.pk));
    // Checked only for the cases that stop while reading; with a write fault set, pm.tmp is left
    // out of the check.
    EXPECT_FALSE(job.has("pm.tmp") && c.fault_suffix == nullptr);
  }
}

}  // namespace
}  // namespace kvl::machining
