/*
 * Checks the wording of the stops and that the stopping forms of the readers really end the run
 * with it. Each bad file is put in $TMP, the reader runs through the run-stop helper, and the file
 * must be the same afterwards. The last test covers the opposite side: missing and good files let
 * the program go on to a normal exit without output.
 */
#include "programs/workfiles/stops.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "programs/workfiles/passorder.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/test_job.h"
#include "testing/run_stop.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::Record;

TEST(StopTexts, Forms) {
  EXPECT_EQ(cannot_be_read("$TMP/pm12.10", 3), "pm12.10: record 3 cannot be read");
  // A backslash must end the directory part just as a slash does.
  EXPECT_EQ(out_of_range("$TMP\\optimiz.tmp", 7, "zone", -1), "optimiz.tmp: record 7: zone -1 out of range");
  EXPECT_EQ(level_missing(4), "level.tmp: level 4 missing");
  EXPECT_EQ(cannot_be_rewritten("$TMP/optimiz.tmp"), "optimiz.tmp: cannot be rewritten");
  EXPECT_EQ(more_than("$TMP/pm1.1", 1000, "contours"), "pm1.1: more than 1000 contours");
}

class Stops : public WorkFilesTest {};

TEST_F(Stops, BadWorkFilesStopTheRunAndStay) {
  std::vector<Record> crowded;
  // The loop includes the limit itself, so the file holds one point more than the table takes, the
  // smallest number that must stop.
  for (int i = 0; i <= kMaxLimitPoints; ++i) crowded.push_back({static_cast<float>(i), 0.0f, -1.0f, 3});
  struct Case {
    std::string file;
    std::string bytes;
    std::function<void()> body;
    std::string text;
  };
  // The level cases differ in what goes wrong: 1 and 3 without 2 leaves a gap, 1000 is refused as
  // a number, and "x" does not read at all. For percage.tmp, group -2 gives the standard text,
  // while group 1000 against a table of 1000 entries gives the text the caller passed in.
  const Case cases[] = {
      {"level.tmp", "1 -1\r\n3 -3\r\n", [] { LevelTable t; (void)read_levels(t); }, "level.tmp: level 2 missing"},
      {"level.tmp", "1 -1\r\n1000 -3\r\n", [] { LevelTable t; (void)read_levels(t); },
       "level.tmp: record 2: level 1000 out of range"},
      {"level.tmp", "1 -1\r\n2 x\r\n", [] { LevelTable t; (void)read_levels(t); },
       "level.tmp: record 2 cannot be read"},
      {"opt02", "7.2 2\r\n", [] { Opt02 v; (void)read_opt02(v, 4); }, "opt02: record 1 cannot be read"},
      {"percage.tmp", framed_file({{-2, 0, 0, 1.0f, 1.0f, 0.0f}}),
       [] { std::array<Point2, 1000> t; (void)read_percage(t, "nb > 1000"); },
       "percage.tmp: record 1: group -2 out of range"},
      {"percage.tmp", framed_file({{1000, 0, 0, 1.0f, 1.0f, 0.0f}}),
       [] { std::array<Point2, 1000> t; (void)read_percage(t, "nb > 1000"); }, "nb > 1000"},
      {"niv3.tmp", framed_file(crowded), [] { std::vector<Point2> p; (void)read_level_limits(3, p); },
       "niv3.tmp: more than 10000 points"},
      {"usict.tmp", framed_file({{1.0f, 2.0f, 3.0f}}, false) + "\x0C\x01",
       [] { std::vector<Point3> p; (void)read_contact_points(p); }, "usict.tmp: record 2 cannot be read"},
      {"list.tmp", "        12.50        -4.25        10.00 1\r\n***\r\n",
       [] { std::vector<PlungeUse> u; (void)read_plunge_uses(u); }, "list.tmp: record 2 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put(c.file, c.bytes);
    testing::expect_run_stop(job(), c.body, c.text);
    // The bad file must survive the stop byte for byte.
    EXPECT_EQ(get(c.file), c.bytes);
  }
}

TEST_F(Stops, PassRecordOutOfRange) {
  LevelTable levels;
  // Two levels make 2 the highest valid one in the records below.
  levels.count = 2;
  testing::expect_run_stop(
      job(),
      [&] {
        // This record and the next must pass: level 2 is just within the count, and 9999 is
        // accepted although it is far above it. Only level 3 stops, and the expected text names
        // record 5, so an earlier stop would show.
        require_pass_record(kPassOrderFile, 3, {2, 99, 999}, levels);
        require_pass_record(kPassOrderFile, 4, {9999, -1, -1}, levels);
        require_pass_record(kPassOrderFile, 5, {3, 1, 1}, levels);
      },
      "optimiz.tmp: record 5: level 3 out of range");
}

TEST_F(Stops, MissingFilesAndGoodFilesGoOn) {
  const testing::ChildResult r = testing::run_with_trace(job(), [&] {
    LevelTable t;
    Opt02 v;
    std::array<Point2, 10> g{};
    std::vector<Point2> limits;
    std::vector<Point3> contacts;
    // With no files in place every reader returns false instead of stopping, so the lines after it
    // are reached.
    EXPECT_FALSE(read_levels(t));
    EXPECT_FALSE(read_opt02(v, 5));
    EXPECT_FALSE(read_percage(g, "nb > 10"));
    EXPECT_FALSE(read_level_limits(1, limits));
    EXPECT_FALSE(read_contact_points(contacts));
    // The same table is read again once the file exists, and now gives true with one level.
    put("level.tmp", "1 -1.5\r\n");
    EXPECT_TRUE(read_levels(t));
    EXPECT_EQ(t.count, 1);
  });
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // Empty output shows that an absent file is passed over without a message.
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace kvl::workfiles
