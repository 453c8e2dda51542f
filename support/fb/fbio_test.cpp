/*
 * Drives fb record I/O on real files in a job directory and compares either the exact file bytes
 * or the statuses and values read back. Most tests open a unit, begin records, put items and
 * close, because the close writes the last begun record and the header. Expected files are
 * assembled with FbBytes, where a frame gives a record's length and that of the record before.
 * Write and heap faults are installed for some tests, and the fixture clears them afterwards.
 */
#include "support/fb/fbio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/heap.h"
#include "support/fb/fbunit.h"
#include "testing/fbbytes.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using platform::ftext;
using testing::FbBytes;

class FbIoTest : public ::testing::Test {
 protected:
  // Faults are cleared first, so closing the units a test left open is not disturbed by them and
  // the next test starts without them.
  void TearDown() override {
    platform::clear_write_faults();
    platform::set_heap_fault({});
    fb_closeall();
  }
  std::string path(const std::string& rel) const { return jd.path(rel); }
  // Returns the status of the open alone; tests hand their own variable to the record-level
  // entries that follow.
  int open_seq(int& unit, const std::string& rel, int mode) {
    int status = 0;
    fbopens(unit, ftext(path(rel)), mode, status);
    return status;
  }
  int open_direct(int& unit, const std::string& rel, int mode, const std::string& desc) {
    int status = 0;
    fbopend(unit, ftext(path(rel)), mode, ftext(desc), status);
    return status;
  }
  testing::JobDir jd;
};

// Pins the layout of sequential records. The first holds 3 + 4 + 16 = 23 data bytes, 15 of
// descriptor and a zero, together 39; with its 4-byte frame the second starts at 160 + 43. The
// integer follows the three characters directly, with no padding for alignment.
TEST_F(FbIoTest, SequentialRecordBytes) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  fbputcn(ftext("abc"));
  fbputi(-2);
  const float r[4] = {1.0f, -2.5f, 0.0f, 3.25f};
  fbputrn(4, r);
  // Beginning this record writes the first one. Without items its descriptor is just the
  // terminating zero, hence length 1, and its frame names 39 as the length before.
  fbwrite(unit, status);  // an empty second record
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(status, 0);
  const std::string expected = FbBytes()
                                   .header(1, 160 + 43, 160, 2)
                                   .frame(39, 0)
                                   .text("003C 001I 004R ")
                                   .zeros(1)
                                   .text("abc")
                                   .i32(-2)
                                   .f32(1.0f)
                                   .f32(-2.5f)
                                   .f32(0.0f)
                                   .f32(3.25f)
                                   .frame(1, 39)
                                   .zeros(1)
                                   .str();
  EXPECT_EQ(jd.read("s.fb"), expected);
}

TEST_F(FbIoTest, DescriptorRunsAndTypedGets) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  // Four single puts extend one open run, giving 004R and not four runs of one.
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) fbputr(v);
  fbputi(77);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 1), 0);
  fbread(unit, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(fb_desc(unit)->descriptor, "004R 001I ");
  // 20 data bytes, 10 of descriptor text and the zero: the record length includes the descriptor.
  EXPECT_EQ(fb_desc(unit)->record_length, 31);
  float got[5] = {};
  EXPECT_EQ(fbgetrn(5, got), -33);  // more than the run holds
  EXPECT_EQ(status, -33);           // reported in the registered variable
  status = 0;
  std::int32_t i = 0;
  EXPECT_EQ(fbgeti(i), -33);  // the run is of R items
  // The refused gets consumed nothing, so the run still has its four items, and two gets can share
  // it.
  EXPECT_EQ(fbgetrn(2, got), 0);
  EXPECT_EQ(fbgetrn(2, got + 2), 0);
  EXPECT_EQ(fbgeti(i), 0);
  EXPECT_EQ(i, 77);
  EXPECT_EQ(got[3], 4.0f);
  EXPECT_EQ(fbgeti(i), -34);  // no run left
  // The failures stay: the next record-level entry reports them.
  status = 0;
  fbread(unit, status);
  // The file has one record, so the index has reached the header's count and the read gives -23.
  EXPECT_EQ(status, -23);
}

TEST_F(FbIoTest, RecordLimits) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  // Runs alternate: the 13th run is refused at the put that opens it.
  for (int k = 0; k < 12; ++k) ASSERT_EQ(k % 2 ? fbputr(1.0f) : fbputl(1), 0) << k;
  // Eleven runs are in the text and the twelfth is open; an L would close it and open a
  // thirteenth.
  EXPECT_EQ(fbputl(1), -31);
  EXPECT_EQ(status, -31);
  // The open run is of R items, so this adds to it and needs no new run.
  EXPECT_EQ(fbputr(2.0f), 0);  // the open run takes more
  // A run of more than 999 items is refused.
  fbwrite(unit, status);
  std::vector<float> many(999, 1.0f);
  EXPECT_EQ(fbputrn(999, many.data()), 0);
  // 999 + 1 exceeds the run limit, and a full run is not split into two of the same letter.
  EXPECT_EQ(fbputr(1.0f), -31);
  // A record above 32767 bytes is refused.
  fbwrite(unit, status);
  // Each 999D block takes 7992 bytes. The integer between blocks ends the run, since two blocks in
  // a row would break the count limit before the byte limit is reached.
  std::vector<double> d(999, 0.5);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(fbputdn(999, d.data()), 0);
    ASSERT_EQ(fbputi(k), 0);
  }
  ASSERT_EQ(fbputdn(999, d.data()), 0);
  ASSERT_EQ(fbputi(7), 0);  // 31984 data bytes, 8 runs
  // 31984 + 800 data bytes already exceed 32767 before the descriptor is added. The refusal leaves
  // the record usable for the smaller put that follows.
  EXPECT_EQ(fbputdn(100, d.data()), -32);
  EXPECT_EQ(fbputdn(90, d.data()), 0);  // 32704 + 45 + 1 = 32750
  // Writes the long record by beginning a fourth, which stays empty.
  fbwrite(unit, status);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 1), 0);
  status = 0;
  // The third read lands on the long record, after the two from the run limits.
  for (int k = 0; k < 3; ++k) fbread(unit, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fb_desc(unit)->record_length, 32750);
  EXPECT_EQ(fb_desc(unit)->descriptor.size(), 45u);
  ASSERT_EQ(fb_close(unit), 0);
}

// S items carry a length byte and lose trailing blanks. The refused text leaves no trace, and the
// two accepted ones share the run 002S. Data is 3 + 1 + 4 = 8 bytes, and with 10 of descriptor and
// the zero the frame says 19.
TEST_F(FbIoTest, StringItems) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  EXPECT_EQ(fbputs(ftext(std::string(300, 'a'))), -32);
  EXPECT_EQ(fbputs(ftext("ab   ")), 0);
  EXPECT_EQ(fbputs(ftext("")), 0);
  fbputi(9);
  ASSERT_EQ(fb_close(unit), 0);
  const std::string expected = FbBytes()
                                   .header(1, 160, 160, 1)
                                   .frame(19, 0)
                                   .text("002S 001I ")
                                   .zeros(1)
                                   .u8(2)
                                   .text("ab")
                                   .u8(0)
                                   .i32(9)
                                   .str();
  EXPECT_EQ(jd.read("s.fb"), expected);

  ASSERT_EQ(open_seq(unit, "s.fb", 1), 0);
  fbread(unit, status);
  char one[1];
  // One position for a stored "ab": the first character arrives with -32, and the cursor still
  // moves by 3 to the empty text.
  EXPECT_EQ(fbgets(one), -32);  // the first letter, and the item is passed
  EXPECT_EQ(one[0], 'a');
  char four[4];
  EXPECT_EQ(fbgets(four), 0);
  // An empty item overwrites the whole text with blanks.
  EXPECT_EQ(std::string(four, 4), "    ");
  std::int32_t i = 0;
  EXPECT_EQ(fbgeti(i), 0);
  EXPECT_EQ(i, 9);
}

// Bounds come from the record and not from what its descriptor or a length byte claims.
TEST_F(FbIoTest, GetsNeverReadPastTheRecord) {
  // A record whose descriptor claims more than its data holds.
  jd.write("c.fb", FbBytes().header(1, 160, 160, 1).frame(12, 0).text("002I 001S ").zeros(1).u8(5).str());
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "c.fb", 1), 0);
  fbread(unit, status);
  ASSERT_EQ(status, 0);
  std::int32_t v[2];
  // The 12-byte record has 11 bytes of descriptor and zero, leaving one data byte where 8 are
  // asked for.
  EXPECT_EQ(fbgetin(2, v), -34);
  // The failed get left the run unread as well, so this one is refused for its bytes, 4 against 1,
  // and not for its type.
  EXPECT_EQ(fbgeti(v[0]), -34);  // the cursor did not move
  ASSERT_EQ(fb_close(unit), 0);
  // A stored S item longer than the record.
  jd.write("t.fb", FbBytes().header(1, 160, 160, 1).frame(8, 0).text("001S ").zeros(1).u8(200).text("x").str());
  ASSERT_EQ(open_seq(unit, "t.fb", 1), 0);
  fbread(unit, status);
  char text[10];
  // The length byte asks for 201 bytes in all, but one character follows it.
  EXPECT_EQ(fbgets(text), -34);
  EXPECT_EQ(fb_close(unit), 0);
}

// The first record of each file is good and the second is damaged, so the open and the first read
// succeed and the failure belongs to the second read. A length of 0 is damage too: even an empty
// record has the descriptor's zero byte.
TEST_F(FbIoTest, CorruptFramesAreShortReads) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative length", FbBytes().header(1, 160, 160, 2).frame(1, 0).zeros(1).frame(-4, 1).zeros(8).str()},
      {"zero length", FbBytes().header(1, 160, 160, 2).frame(1, 0).zeros(1).frame(0, 1).str()},
      {"cut frame", FbBytes().header(1, 160, 160, 2).frame(1, 0).zeros(1).i16(3).str()},
      {"cut data", FbBytes().header(1, 160, 160, 2).frame(1, 0).zeros(1).frame(9, 1).text("001C").str()},
      {"unterminated descriptor",
       FbBytes().header(1, 160, 160, 2).frame(1, 0).zeros(1).frame(80, 1).text(std::string(80, 'R')).str()},
  };
  for (const Case& c : cases) {
    jd.write("c.fb", c.bytes);
    int unit = 0, status = 0;
    // Opening for reading does not look at the damaged frame.
    ASSERT_EQ(open_seq(unit, "c.fb", 1), 0) << c.what;
    fbread(unit, status);
    EXPECT_EQ(status, 0) << c.what;
    fbread(unit, status);
    // Each kind of damage gives the same status as data that ends too early.
    EXPECT_EQ(status, -25) << c.what;
    EXPECT_EQ(fb_close(unit), 0);
  }
}

// Mode 3 continues a sequential file, including one that has no records yet. The first record
// takes 4 + 8 bytes, so the second starts at 172, and its frame gives 8 as the length before,
// taken from the file and not from the earlier session.
TEST_F(FbIoTest, UpdateAppendsAfterTheLastRecord) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 3), -21);  // mode 3 needs the file
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 3), 0);
  fbwrite(unit, status);  // the first record goes to 160
  fbputw(5);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 3), 0);
  fbwrite(unit, status);
  fbputd(0.5);
  ASSERT_EQ(fb_close(unit), 0);
  EXPECT_EQ(status, 0);
  const std::string expected = FbBytes()
                                   .header(1, 160 + 12, 160, 2)
                                   .frame(8, 0)
                                   .text("001W ")
                                   .zeros(1)
                                   .i16(5)
                                   .frame(14, 8)
                                   .text("001D ")
                                   .zeros(1)
                                   .f64(0.5)
                                   .str();
  EXPECT_EQ(jd.read("s.fb"), expected);
}

TEST_F(FbIoTest, KeptStatusIsReportedUntilReopened) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  fbputi(1);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 3), 0);
  // After a mode 3 open the unit stands behind the last record, so this read finds nothing
  // although the file has one.
  fbread(unit, status);
  EXPECT_EQ(status, -23);
  status = 0;
  fbwrite(unit, status);  // succeeds, and reports the kept status
  // The record is begun all the same; the status variable alone cannot tell that this call worked.
  EXPECT_EQ(status, -23);
  fbputi(2);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 1), 0);
  status = 0;
  // The reopened unit starts with no kept failure, so two reads leave 0.
  fbread(unit, status);
  fbread(unit, status);
  EXPECT_EQ(status, 0);
  std::int32_t v = 0;
  EXPECT_EQ(fbgeti(v), 0);
  // The second record proves that the write after the failed read took place.
  EXPECT_EQ(v, 2);
}

TEST_F(FbIoTest, WrongUseAndNoUnit) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  // Entries that take a record number are refused on a sequential unit.
  fbwrited(unit, 1, status);
  EXPECT_EQ(status, -13);
  status = 0;
  fbreadd(unit, 1, status);
  EXPECT_EQ(status, -13);
  ASSERT_EQ(fb_close(unit), 0);
  status = 0;
  fbwrite(unit, status);
  EXPECT_EQ(status, -12);
  EXPECT_EQ(fbputi(1), -12);  // the current unit is closed
  status = 0;
  // Number 0 is refused with a status of its own and leaves no unit current.
  fbwrite(0, status);
  EXPECT_EQ(status, -11);
  EXPECT_EQ(fbputi(1), -12);  // no current unit
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "s.fb", 3), 0);
  ASSERT_EQ(fb_close(unit), 0);
  jd.write("r.fb", FbBytes().header(1, 160, 160, 1).frame(1, 0).zeros(1).str());
  ASSERT_EQ(open_seq(unit, "r.fb", 1), 0);
  status = 0;
  // Mode 1 allows reading only.
  fbwrite(unit, status);
  EXPECT_EQ(status, -13);
}

// Twelve R items make a 48-byte record. Header, descriptor and zero end at 166, record 0 takes 128
// bytes up to 294, and records 1 to 5 start at 294, 342, 390, 438 and 486, ending at 534.
TEST_F(FbIoTest, DirectRecordOffsetsAndGapFill) {
  int unit = 0, status = 0;
  // Nothing has created the file here, yet mode 3 opens a direct one; the sequential open in mode
  // 3 gives -21 in that case.
  ASSERT_EQ(open_direct(unit, "d.fb", 3, "12R"), 0);
  float rec[12];
  for (int k = 0; k < 12; ++k) rec[k] = static_cast<float>(k);
  fbwrited(unit, 1, status);
  fbputrn(12, rec);
  fbwrite(unit, status);  // record 2
  fbputrn(6, rec);        // the rest keeps the template
  // Flushes record 2, then writes 3 and 4 from the template before beginning 5.
  fbwrited(unit, 5, status);
  fbputr(9.0f);
  // Going back to record 0 flushes record 5 and leaves the count at 5.
  fbwrited(unit, 0, status);
  fbputcn(ftext("zero"));
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(status, 0);
  const std::string file = jd.read("d.fb");
  ASSERT_EQ(file.size(), 166u + 128 + 5 * 48);
  FbBytes r0;
  r0.text("zero");
  // 0x7F7FFFFF is the largest finite float, the pattern of an R item that was not put.
  const std::string tmpl = [] {
    FbBytes b;
    for (int k = 0; k < 12; ++k) b.i32(0x7F7FFFFF);
    return b.str();
  }();
  EXPECT_EQ(file.substr(0, 160), FbBytes().header(0, 166 + 128 + 5 * 48, 166, 5).str());
  EXPECT_EQ(file.substr(160, 6), std::string("012R \0", 6));
  EXPECT_EQ(file.substr(166, 4), "zero");
  FbBytes rec1;
  for (int k = 0; k < 12; ++k) rec1.f32(static_cast<float>(k));
  EXPECT_EQ(file.substr(294, 48), rec1.str());
  FbBytes rec2;
  for (int k = 0; k < 6; ++k) rec2.f32(static_cast<float>(k));
  for (int k = 6; k < 12; ++k) rec2.i32(0x7F7FFFFF);
  EXPECT_EQ(file.substr(342, 48), rec2.str());
  EXPECT_EQ(file.substr(390, 48), tmpl);  // records 3 and 4 fill the gap
  EXPECT_EQ(file.substr(438, 48), tmpl);
  EXPECT_EQ(file.substr(486, 4), FbBytes().f32(9.0f).str());

  ASSERT_EQ(open_direct(unit, "d.fb", 1, "12R"), 0);
  fbreadd(unit, 6, status);
  // One past the count of 5.
  EXPECT_EQ(status, -23);
  ASSERT_EQ(open_direct(unit = 0, "d.fb", 1, "12R"), 0);
  status = 0;
  fbreadd(unit, 0, status);
  ASSERT_EQ(status, 0);
  char text[126];
  EXPECT_EQ(fbgetcn(text), 0);  // record 0 is untyped
  EXPECT_EQ(std::string(text, 4), "zero");
  std::int32_t i;
  EXPECT_EQ(fbgeti(i), -34);  // offset 126: past its 128 bytes
  // The read itself works, as the gets below show; -34 is the earlier failure still kept.
  fbreadd(unit, 2, status);
  EXPECT_EQ(status, -34);  // kept
  float got[12];
  EXPECT_EQ(fbgetrn(12, got), 0);
  EXPECT_EQ(got[5], 5.0f);
  // Compared as bits, so the template value must match exactly.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(got[6]), 0x7F7FFFFFu);
  // The twelve items have used up the only run.
  EXPECT_EQ(fbgetr(got[0]), -34);
}

// In a numbered record the descriptor is fixed in advance, so each put must match the run at hand
// in letter and count. The refused puts change nothing, which is why the correct ones still fit
// afterwards.
TEST_F(FbIoTest, DirectFixedRecordPutsFollowTheDescriptor) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_direct(unit, "d.fb", 2, "2I,R"), 0);
  fbwrited(unit, 1, status);
  EXPECT_EQ(fbputr(1.0f), -33);  // the first run is of I items
  const std::int32_t three[3] = {1, 2, 3};
  // The run has two items; a put is refused whole and not stored in part.
  EXPECT_EQ(fbputin(3, three), -32);
  EXPECT_EQ(fbputin(2, three), 0);
  EXPECT_EQ(fbputr(1.5f), 0);
  EXPECT_EQ(fbputr(1.5f), -34);  // no run left
  // Record 0 takes anything within its 128 bytes.
  fbwrited(unit, 0, status);
  // Leaves 2 of the 128 bytes, too few for the integer below.
  EXPECT_EQ(fbputcn(ftext(std::string(126, 'c'))), 0);
  EXPECT_EQ(fbputi(1), -34);
  EXPECT_EQ(status, -34);
  ASSERT_EQ(fb_close(unit), 0);
}

// Counts seeks to show that records taken in order use the place where the stream already stands.
TEST_F(FbIoTest, ConsecutiveDirectRecordsNeedNoSeek) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_direct(unit, "d.fb", 2, "I"), 0);
  fbwrited(unit, 1, status);
  // Record 1 is still pending here, so its own write falls under the comparison too. The write of
  // record 50 does not: it waits for the close.
  const std::int64_t after_first = fb_desc(unit)->seeks;
  for (std::int32_t k = 2; k <= 50; ++k) {
    fbwrited(unit, k, status);
    fbputi(k);
  }
  EXPECT_EQ(fb_desc(unit)->seeks, after_first);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_direct(unit, "d.fb", 1, "I"), 0);
  fbreadd(unit, 1, status);
  // Taken after the first read, which may have to seek; the reads of 2 to 50 may not.
  const std::int64_t after_read = fb_desc(unit)->seeks;
  for (std::int32_t k = 2; k <= 50; ++k) {
    fbreadd(unit, k, status);
    std::int32_t v = 0;
    fbgeti(v);
    ASSERT_EQ(v, k);
  }
  EXPECT_EQ(fb_desc(unit)->seeks, after_read);
  EXPECT_EQ(status, 0);
}

// A file in the other byte order is read and extended in that order: header, frames and items
// alike. The first record is 4 + 2 + 11 = 17 bytes long, so the second starts at 160 + 21, and its
// frame names 17 as the length before.
TEST_F(FbIoTest, SwappedFileIsReadAndAppendedInItsOrder) {
  const std::string first = FbBytes(true)
                                .header(1, 160, 160, 1)
                                .frame(17, 0)
                                .text("001R 001W ")
                                .zeros(1)
                                .f32(1.0f)
                                .i16(-3)
                                .str();
  jd.write("b.fb", first);
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "b.fb", 1), 0);
  EXPECT_TRUE(fb_desc(unit)->swapped);
  fbread(unit, status);
  float r = 0;
  std::int16_t w = 0;
  EXPECT_EQ(fbgetr(r), 0);
  EXPECT_EQ(fbgetw(w), 0);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(w, -3);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open_seq(unit, "b.fb", 3), 0);
  fbwrite(unit, status);
  fbputr(1.0f);
  fbputi(0x01020304);
  ASSERT_EQ(fb_close(unit), 0);
  const std::string expected = FbBytes(true)
                                   .header(1, 160 + 21, 160, 2)
                                   .frame(17, 0)
                                   .text("001R 001W ")
                                   .zeros(1)
                                   .f32(1.0f)
                                   .i16(-3)
                                   .frame(19, 17)
                                   .text("001R 001I ")
                                   .zeros(1)
                                   .f32(1.0f)
                                   .i32(0x01020304)
                                   .str();
  EXPECT_EQ(jd.read("b.fb"), expected);
  EXPECT_EQ(expected.substr(0, 4), "LVRK");
  // Header, frame and descriptor take 160 + 4 + 11 = 175 bytes. There 1.0f is stored with its
  // highest byte first.
  EXPECT_EQ(expected.substr(175, 4), std::string("\x3F\x80\x00\x00", 4));
}

// The template follows the file's byte order as well. One W is put and the other keeps 32767,
// stored swapped like the item beside it.
TEST_F(FbIoTest, SwappedDirectFileTemplate) {
  // The 129 zeros are the descriptor's terminating zero and the 128 bytes of record 0.
  jd.write("b.fb", FbBytes(true).header(0, 166 + 128, 166, 0).text("002W ").zeros(129).str());
  int unit = 0, status = 0;
  ASSERT_EQ(open_direct(unit, "b.fb", 3, "2W"), 0);
  fbwrited(unit, 1, status);
  fbputw(1);
  ASSERT_EQ(fb_close(unit), 0);
  EXPECT_EQ(jd.read("b.fb"),
            FbBytes(true).header(0, 166 + 128 + 4, 166, 1).text("002W ").zeros(129).i16(1).i16(32767).str());
}

TEST_F(FbIoTest, MemoryFailuresAreReported) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_seq(unit, "s.fb", 2), 0);
  fbwrite(unit, status);
  platform::set_heap_fault([](std::size_t size) { return size > 1000; });
  std::vector<std::int32_t> many(300, 1);
  // 300 integers need a buffer of at least 1200 bytes, which the fault refuses.
  EXPECT_EQ(fbputin(300, many.data()), -41);
  // The failed put opened no run and moved no cursor, so a small one goes through while the fault
  // is still set.
  EXPECT_EQ(fbputin(3, many.data()), 0);
  platform::set_heap_fault({});
  ASSERT_EQ(fb_close(unit), 0);
  // Fails requests of exactly 128 bytes, so the open is refused without stopping larger
  // allocations.
  platform::set_heap_fault([](std::size_t size) { return size == 128; });
  unit = 0;
  EXPECT_EQ(open_seq(unit, "s.fb", 3), -41);
  platform::set_heap_fault({});
  // A refused open must not leave the unit in use.
  EXPECT_FALSE(fb_desc(unit)->in_use);
}

// Old file: one record. New file: a second record appended. Every way the
// writes can fail is reported, and the file read back is one of the two.
TEST_F(FbIoTest, FailedWritesLeaveTheOldOrTheNewFile) {
  const std::string old_file = FbBytes().header(1, 160, 160, 1).frame(10, 0).text("001I ").zeros(1).i32(1).str();
  const std::string new_file = FbBytes()
                                   .header(1, 174, 160, 2)
                                   .frame(10, 0)
                                   .text("001I ")
                                   .zeros(1)
                                   .i32(1)
                                   .frame(10, 10)
                                   .text("001I ")
                                   .zeros(1)
                                   .i32(2)
                                   .str();
  // The update writes 4 + 10 bytes of record and then 160 of header. Budgets 0 to 13 cut the
  // record, 14 to 173 cut the header, and 174 lets both through; -1 stands for a failing flush
  // instead.
  const int needed = 14 + 160;  // the record, then the header
  for (int budget = -1; budget <= needed; ++budget) {
    jd.write("f.fb", old_file);
    platform::WriteFaults faults;
    faults.name_suffix = "f.fb";
    if (budget == -1)
      faults.fail_flush = true;
    else
      faults.byte_budget = budget;
    platform::set_write_faults(faults);
    int unit = 0, status = 0;
    ASSERT_EQ(open_seq(unit, "f.fb", 3), 0);
    fbwrite(unit, status);
    fbputi(2);
    // The record is begun but not written until here, so both kinds of failure first show at the
    // close.
    const int first_close = fb_close(unit);
    int close_status = first_close;
    // fb_flush cleared pending before its write failed, so no begun record is left for this second
    // close.
    if (fb_desc(unit)->in_use) close_status = fb_close(unit);  // the begun record failed: again
    platform::clear_write_faults();
    const bool complete = budget == needed;
    // Only a full budget has to give the new file; otherwise one of the closes must have reported
    // -26.
    if (complete)
      EXPECT_EQ(jd.read("f.fb"), new_file);
    else
      EXPECT_TRUE(first_close == -26 || close_status == -26) << budget;
    // Read back: records 1 (value 1) and maybe 2 (value 2).
    ASSERT_EQ(open_seq(unit, "f.fb", 1), 0) << budget;
    const int count = fb_desc(unit)->header.count;
    // A record cut short is not counted, since the header is raised only after the whole record
    // was taken.
    ASSERT_TRUE(count == 1 || count == 2) << budget;
    for (std::int32_t k = 1; k <= count; ++k) {
      status = 0;
      fbread(unit, status);
      std::int32_t v = 0;
      ASSERT_EQ(status, 0) << budget;
      ASSERT_EQ(fbgeti(v), 0) << budget;
      EXPECT_EQ(v, k) << budget;
    }
    ASSERT_EQ(fb_close(unit), 0);
    // An update open finds the true end and appends there.
    ASSERT_EQ(open_seq(unit, "f.fb", 3), 0) << budget;
    fbwrite(unit, status);
    // Appending count + 1 keeps each value equal to its record number, whichever of the two files
    // was left behind.
    fbputi(count + 1);
    ASSERT_EQ(fb_close(unit), 0);
    ASSERT_EQ(open_seq(unit, "f.fb", 1), 0);
    // The append lands right after the last counted record, so leftover bytes of a cut record do
    // not count as one.
    EXPECT_EQ(fb_desc(unit)->header.count, count + 1) << budget;
    for (std::int32_t k = 1; k <= count + 1; ++k) {
      fbread(unit, status);
      std::int32_t v = 0;
      fbgeti(v);
      EXPECT_EQ(v, k) << budget;
    }
    EXPECT_EQ(status, 0) << budget;
    ASSERT_EQ(fb_close(unit), 0);
  }
}

// A fill towards a distant record must end at the first failure instead of trying nearly a million
// writes.
TEST_F(FbIoTest, GapFillStopsAtTheFirstFailedWrite) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_direct(unit, "g.fb", 2, "I"), 0);
  // The file is created before the fault is set, so the budget goes to gap records alone.
  ASSERT_EQ(fb_close(unit), 0);
  platform::set_write_faults({8, false, "g.fb"});  // two records' worth
  ASSERT_EQ(open_direct(unit, "g.fb", 3, "I"), 0);
  fbwrited(unit, 1000000, status);
  EXPECT_EQ(status, -26);
  // Two 4-byte records fit the budget of 8, the third fails, and the count stays at what was
  // written.
  EXPECT_EQ(fb_desc(unit)->header.count, 2);
  // The budget is used up, so the close cannot write the header either and reports it.
  EXPECT_EQ(fb_close(unit), -26);
  platform::clear_write_faults();
}

}  // namespace
}  // namespace kvl::support
