/*
 * Checks the record writers by comparing whole files byte for byte, and checks that a write cut
 * short is reported. A test creates a file on a free unit, writes through the functions under
 * test, closes the unit and then compares the content with literal text or with framed_file.
 */
#include "programs/workfiles/records.h"

#include <gtest/gtest.h>

#include <string>

#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/test_job.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;

// Adds to the shared fixture a way to open a new file in the job's temporary directory.
class Records : public WorkFilesTest {
 protected:
  // Creates the file anew on a free unit of the given form.
  int create(std::string_view name, platform::RecordForm form) {
    const int unit = machining::iulibre();
    platform::OpenOptions options;
    options.status = platform::FileStatus::replace;
    options.form = form;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(platform::unit_open(unit, job().path(job().tmp_rel(name)), options), platform::kOk);
    return unit;
  }
};

TEST_F(Records, UnformattedRecordsToTheByte) {
  int u = create("optimiz.tmp", platform::RecordForm::unformatted);
  EXPECT_EQ(write_pass_record(u, {2, 1, 5}), platform::kOk);
  EXPECT_EQ(write_pass_record(u, kGroupEndRecord), platform::kOk);
  // The unit is closed before the file is looked at, so that everything written, including the
  // final framing byte, is in it.
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("optimiz.tmp"), framed_file({{2, 1, 5}, {9999, 9999, 9999}}));
  // Two records of three 4-byte words with a length byte on either side make 2 * 14 bytes, and the
  // two framing bytes bring that to 30.
  EXPECT_EQ(get("optimiz.tmp").size(), 30u);

  u = create("niv4.tmp", platform::RecordForm::unformatted);
  EXPECT_EQ(write_limit_record(u, kBreakValue, kBreakValue, kBreakValue, kLimitBreakLevel), platform::kOk);
  EXPECT_EQ(write_limit_record(u, 12.5f, -3.0f, -4.7f, 4), platform::kOk);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("niv4.tmp"), framed_file({{99999.0f, 99999.0f, 99999.0f, 999}, {12.5f, -3.0f, -4.7f, 4}}));
  // Four words make 16 bytes, or 18 with the two length bytes.
  EXPECT_EQ(get("niv4.tmp").size(), 1u + 18u + 18u + 1u);

  u = create("pm4.1", platform::RecordForm::unformatted);
  EXPECT_EQ(write_contour_record(u, kBreakValue, 4.0f, 1.0f), platform::kOk);
  EXPECT_EQ(write_contour_record(u, 10.0f, 20.0f, 1.0f), platform::kOk);
  EXPECT_EQ(write_contour_record(u, kBreakValue, 90000.0f, kKeepContour), platform::kOk);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("pm4.1"), framed_file({{99999.0f, 4.0f, 1.0f}, {10.0f, 20.0f, 1.0f}, {99999.0f, 90000.0f, 99998.0f}}));

  // A file with no record is the two framing bytes.
  u = create("empty", platform::RecordForm::unformatted);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("empty"), "\x4B\x82");
}

TEST_F(Records, TextLinesToTheByte) {
  int u = create("list.tmp", platform::RecordForm::formatted);
  EXPECT_EQ(write_plunge_use(u, {12.5f, -4.25f, 10.0f, 1}), platform::kOk);
  EXPECT_EQ(write_plunge_use(u, {90.0f, 25.0f, -13.7f, 0}), platform::kOk);
  // Shows the edges of f13.2: -0.004 rounds to zero but keeps its sign, 1.0e11 would need 15
  // columns and becomes asterisks, and 0.006 rounds up to 0.01.
  EXPECT_EQ(write_plunge_use(u, {-0.004f, 1.0e11f, 0.006f, 2}), platform::kOk);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("list.tmp"), crlf_lines({"        12.50        -4.25        10.00 1",
                                         "        90.00        25.00       -13.70 0",
                                         "        -0.00*************         0.01 2"}));

  u = create("zone3.tmp", platform::RecordForm::formatted);
  EXPECT_EQ(write_zone_header(u, 2.5f), platform::kOk);
  // The toolpath line goes to the same unit, straight after the header.
  machining::ecores(u, 10.0f, 20.0f, -1.2f, -1003);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  EXPECT_EQ(get("zone3.tmp"), crlf_lines({"     2.500         0         0     0",
                                          "    10.000    20.000    -1.200 -1003"}));

  u = create("level.tmp", platform::RecordForm::formatted);
  EXPECT_EQ(write_level_line(u, 1, -1.2f), platform::kOk);
  EXPECT_EQ(write_level_line(u, 12, -13.7f), platform::kOk);
  ASSERT_EQ(platform::unit_close(u), platform::kOk);
  // List-directed output writes enough digits to give back the same float, so -1.2f appears as
  // -1.20000005.
  EXPECT_EQ(get("level.tmp"), crlf_lines({" 1 -1.20000005", " 12 -13.6999998"}));
}

TEST_F(Records, WritesThatFailReportIt) {
  // The leading byte takes the first of the budget.
  for (const std::int64_t budget : {1, 5}) {
    SCOPED_TRACE(budget);
    // Set before the file is created, so that the leading byte is counted. A budget of 1 leaves
    // nothing for the record and 5 leaves four of its 14 bytes.
    platform::set_write_faults({budget, false, "pm2.1"});
    const int u = create("pm2.1", platform::RecordForm::unformatted);
    int st = write_contour_record(u, 1.0f, 2.0f, 3.0f);
    // The write may only fill a buffer and succeed; the flush then brings the failure out.
    if (st == platform::kOk) st = platform::unit_flush(u);
    EXPECT_EQ(st, platform::kWriteShort);
    (void)platform::unit_close(u);
    // Lifted so that the limit does not reach later files.
    platform::clear_write_faults();
  }
  // With a budget of 0 not even the first byte of the text line can be written.
  platform::set_write_faults({0, false, "list.tmp"});
  const int u = create("list.tmp", platform::RecordForm::formatted);
  int st = write_plunge_use(u, {1.0f, 2.0f, 3.0f, 0});
  if (st == platform::kOk) st = platform::unit_flush(u);
  EXPECT_EQ(st, platform::kWriteShort);
  (void)platform::unit_close(u);
  platform::clear_write_faults();
}

}  // namespace
}  // namespace kvl::workfiles
