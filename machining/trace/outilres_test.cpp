/*
 * Checks result files both as exact bytes and through the reading functions. Files are written
 * with crfres and ecores, closed, and then either compared as text or reopened with ouvres and
 * read by lipres; damaged files are written by hand instead. Write failures stop the process, so
 * they are provoked in a child under a byte budget. Units and write faults are cleared after each
 * test.
 */
#include "machining/trace/outilres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "testing/capture.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using support::backslashed;
using testing::ChildResult;

constexpr int kUnit = 9;

// A line of the file: its fields right-justified in their widths.
std::string fields(const std::vector<std::pair<std::string, int>>& f) {
  std::string line;
  // A text must not be longer than its width: the subtraction is unsigned and would wrap to a huge
  // count.
  for (const auto& [text, width] : f) line += std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
  return line;
}
std::string point_line(const std::string& x, const std::string& y, const std::string& z, const std::string& code) {
  return fields({{x, 10}, {y, 10}, {z, 10}, {code, 6}});
}

class ResultFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::close_all_units();
    platform::clear_write_faults();
  }
  std::string read(const std::string& name) const { return bound.job.read(bound.job.tmp_rel(name)); }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
};

TEST_F(ResultFiles, HeaderAndPointLinesToTheByte) {
  struct Point {
    float x, y, z;
    int code;
    std::string line;
  };
  // The rows sit on both sides of each limit. 89999.99f is really 89999.992 as a float, still
  // below 90000, so it keeps three decimals. 1234567.000 needs 11 characters and the code 1234567
  // needs 7, one too many for each field, so both turn into asterisks while the other fields of
  // the line stay readable.
  const Point points[] = {
      {12.3456f, -4.5f, 7.0f, -1003, point_line("12.346", "-4.500", "7.000", "-1003")},
      {99999.0f, 99999.0f, 99999.0f, -1004, point_line("99999.00", "99999.00", "99999.00", "-1004")},
      {1.0f, 2.0f, 90000.0f, -1001, point_line("1.00", "2.00", "90000.00", "-1001")},
      {1.0f, 2.0f, 89999.99f, -1002, point_line("1.000", "2.000", "89999.992", "-1002")},
      {-10000.0f, 2.0f, 3.0f, -1003, point_line("-10000.00", "2.00", "3.00", "-1003")},
      {1.0f, -10000.0f, 3.0f, -1003, point_line("1.00", "-10000.00", "3.00", "-1003")},
      {1.0f, 2.0f, -10000.0f, -1003, point_line("1.00", "2.00", "-10000.00", "-1003")},
      {-9999.5f, 0.0f, 0.0f, 0, point_line("-9999.500", "0.000", "0.000", "0")},
      {1234567.0f, 0.0f, 0.0f, 1234567, point_line("**********", "0.000", "0.000", "******")},
  };
  crfres(kUnit, ftext("$TMP/outil.res"), 0, 2.5f);
  for (const Point& p : points) ecores(kUnit, p.x, p.y, p.z, p.code);
  ASSERT_EQ(platform::unit_close(kUnit), platform::kOk);
  // The header has two items, so it ends after 20 characters and the format's remaining fields
  // leave nothing behind.
  std::string expected = fields({{"2.50", 10}, {"0", 10}}) + "\r\n";
  for (const Point& p : points) expected += p.line + "\r\n";
  EXPECT_EQ(read("outil.res"), expected);
}

TEST_F(ResultFiles, ReadBackHeaderAndPoints) {
  crfres(kUnit, ftext("$TMP/r.res"), 17, 3.25f);
  ecores(kUnit, 12.3456f, -4.5f, 7.0f, -1003);
  ecores(kUnit, 99999.0f, 99999.0f, 99999.0f, -1004);
  ASSERT_EQ(platform::unit_close(kUnit), platform::kOk);

  int count = 0;
  float value = 0.0f;
  ouvres(kUnit, ftext("$TMP/r.res"), count, value);
  EXPECT_EQ(count, 17);
  EXPECT_EQ(value, 3.25f);
  float x = 0, y = 0, z = 0;
  int code = 0, status = -1;
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointRead);
  // The file holds three decimals, so 12.3456 comes back as 12.346; a round trip is not exact.
  EXPECT_EQ(x, 12.346f);
  EXPECT_EQ(y, -4.5f);
  EXPECT_EQ(z, 7.0f);
  EXPECT_EQ(code, -1003);
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointRead);
  EXPECT_EQ(code, -1004);
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointEnd);
  // The code still belongs to the previous point, because reaching the end leaves the outputs
  // alone.
  EXPECT_EQ(code, -1004);
}

TEST_F(ResultFiles, DamagedLinesAreNotTheEnd) {
  // Below the header come a line with an overflowed field, a line with only three values, and a
  // good one. Each broken line must use up exactly one call, so that the third call reads the good
  // line.
  bound.job.write(bound.job.tmp_rel("d.res"),
                  "      1.00         2\r\n" + point_line("**********", "1.000", "2.000", "-1003") + "\r\n1.0 2.0 3.0\r\n" +
                      point_line("1.000", "2.000", "3.000", "-1003") + "\r\n");
  int count = 0;
  float value = 0.0f;
  ouvres(kUnit, ftext("$TMP/d.res"), count, value);
  ASSERT_EQ(count, 2);
  float x = 0, y = 0, z = 0;
  int code = 0, status = -1;
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointBroken);
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointBroken);  // three values: the next line is not taken
  EXPECT_EQ(code, 0);
  lipres(kUnit, x, y, z, code, status);
  EXPECT_EQ(status, kPointRead);
  EXPECT_EQ(z, 3.0f);
}

TEST_F(ResultFiles, HeaderThatCannotBeReadGivesMinusOne) {
  bound.job.write(bound.job.tmp_rel("empty.res"), "");
  bound.job.write(bound.job.tmp_rel("bad.res"), "header\r\n");
  // The three names fail at different steps: at the open, at reading the first record, and at
  // parsing it. The caller sees the same result each time, and the starting values of 5 show that
  // the outputs are really set.
  for (const char* name : {"$TMP/missing.res", "$TMP/empty.res", "$TMP/bad.res"}) {
    int count = 5;
    float value = 5.0f;
    ouvres(kUnit, ftext(name), count, value);
    EXPECT_EQ(count, -1) << name;
    EXPECT_EQ(value, -1.0f) << name;
    EXPECT_FALSE(platform::unit_is_open(kUnit)) << name;
  }
  // Opening for reading must not create the file.
  EXPECT_FALSE(bound.job.exists(bound.job.tmp_rel("missing.res")));
}

TEST_F(ResultFiles, ToolResultFileInTheZone) {
  crfresn(kUnit, 30012, 1, 0.5f);
  ecores(kUnit, 1.0f, 2.0f, 3.0f, -1001);
  ASSERT_EQ(platform::unit_close(kUnit), platform::kOk);
  int count = 0;
  float value = 0.0f;
  ouvresn(kUnit, 30012, count, value);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(value, 0.5f);
  // Writing and reading build the name in the same way, so this check is needed to pin the actual
  // file: 30012 gives 12.3.
  EXPECT_TRUE(bound.job.exists(bound.job.zone_rel("outil12.3.res")));
}

TEST_F(ResultFiles, WriteFailuresStopTheRun) {
  const std::string missing_dir = backslashed(bound.job.path(bound.job.tmp_rel("none/x.res")));
  struct Case {
    std::int64_t budget;
    const char* name;
    std::string shown;
  };
  // Each row fails one step later. The first cannot open the file, as its directory is absent; a
  // budget of 0 stops the header; 22 bytes are just enough for the header's 20 characters and CR
  // LF, so the point line fails. The opensq message shows the expanded path, the crfres one the
  // name as given.
  const Case cases[] = {
      {-1, "$TMP/none/x.res", "Fatal error in opensq : \nFichier " + missing_dir + " iomode= 2, err= 1\n"},
      {0, "$TMP/x.res", "Fatal error in crfres : \nUnable to write to file $TMP/x.res\n"},
      {22, "$TMP/x.res", "Fatal error in ecores : \nError writing to file on unit 9\n"},
  };
  for (const Case& c : cases) {
    const ChildResult r = bound.job.run([&] {
      // Set inside the child, so the faults never apply to the parent's own files.
      platform::set_write_faults({c.budget, false, "x.res"});
      crfres(kUnit, ftext(c.name), 0, 1.0f);
      ecores(kUnit, 1.0f, 2.0f, 3.0f, -1003);
      return 0;
    });
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, c.shown + "Program terminated.\n");
  }
}

}  // namespace
}  // namespace kvl::machining
