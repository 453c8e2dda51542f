/*
 * Drives record I/O on numbered units against real files in a job directory, then compares
 * statuses and file bytes with exact expectations. A typical test opens a unit, writes, reads or
 * repositions it by number, closes it and reads the raw file back through the job directory. The
 * close comes first because data may go out only then, and because it completes the unformatted
 * framing. Open units and injected write faults are shared by the whole process, so the fixture
 * resets both after each of its tests. Behaviour at process end is checked in child processes,
 * whose exit code, output and files the parent inspects.
 */
#include "platform/units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/stop.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/job_dir.h"

namespace kvl::platform {
namespace {

using kvl::testing::framed_file;
using kvl::testing::Record;

// The fields are status, start position, record form, access and, for direct access, the record
// length in bytes. Fields left out take their defaults, which give a text file read or written in
// sequence.
const OpenOptions kUnformattedNew{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};
const OpenOptions kUnformattedOld{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
const OpenOptions kTextNew{FileStatus::replace};
const OpenOptions kTextOld{FileStatus::old_file};

// Takes ints because values such as 0x82 would be a narrowing error in a list of signed char.
// Building a std::string byte by byte also keeps zero bytes, at which a plain C string would end.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

class UnitsTest : public ::testing::Test {
 protected:
  // Faults are cleared before the units are closed, so that a unit left open by a failed assertion
  // is not closed under an injected failure. Without this reset, units and faults would leak into
  // the next test of the process.
  void TearDown() override {
    clear_write_faults();
    close_all_units();
  }
  // A fixture member, so it is still alive in TearDown and outlasts the open units.
  kvl::testing::JobDir job;
};

// Pins the byte layout: 0x4B starts the file, 0x82 ends it, and each block of data stands between
// two equal length bytes. A length byte of 0x81 means 128 data bytes with the record going on in
// the next block.
TEST_F(UnitsTest, UnformattedFramingIsExact) {
  const std::string name = job.path("pm5.3");
  ASSERT_EQ(unit_open(10, name, kUnformattedNew), kOk);
  ASSERT_EQ(unit_close(10), kOk);
  EXPECT_EQ(job.read("pm5.3"), bytes({0x4B, 0x82}));  // an empty file

  ASSERT_EQ(unit_open(10, name, kUnformattedNew), kOk);
  ASSERT_EQ(write_unformatted(10, 99999.0f, 5.0f, 3.0f), kOk);
  ASSERT_EQ(write_unformatted(10, 1.5f, -2.0f, 7), kOk);
  ASSERT_EQ(unit_close(10), kOk);
  const std::string two = job.read("pm5.3");
  EXPECT_EQ(two.size(), 30u);  // 1 + 14 + 14 + 1
  // framed_file builds the same framing independently of the unit code. The literal bytes checked
  // below keep the two from agreeing on a wrong layout.
  EXPECT_EQ(two, framed_file({{99999.0f, 5.0f, 3.0f}, {1.5f, -2.0f, 7}}));
  EXPECT_EQ(two.substr(0, 6), bytes({0x4B, 0x0C, 0x80, 0x4F, 0xC3, 0x47}));  // 99999.0f little-endian
  // Byte 0 is the file start, byte 1 the mark and bytes 2 to 13 the data, so byte 14 closes the
  // first record and byte 15 opens the second.
  EXPECT_EQ(two.substr(14, 2), bytes({0x0C, 0x0C}));

  // 130 bytes: a continuing block of 128, then one of 2.
  std::vector<int> words(32, 7);
  // Two bytes make the record length no multiple of four. Stored little-endian they read 01 02.
  const short tail = 0x0201;
  ASSERT_EQ(unit_open(10, name, kUnformattedNew), kOk);
  // The parts are given with byte counts and form one record, with no boundary in the file where
  // one part ends and the next begins.
  ASSERT_EQ(write_unformatted_parts(10, std::vector<WordsIn>{{words.data(), 128}, {&tail, 2}}), kOk);
  ASSERT_EQ(unit_close(10), kOk);
  const std::string big = job.read("pm5.3");
  // Start byte, 130 data bytes, two marks for each of two blocks and the end byte: 136 in all.
  ASSERT_EQ(big.size(), 1u + 130 + 4 + 1);
  EXPECT_EQ(static_cast<unsigned char>(big[1]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(big[130]), 0x81);
  EXPECT_EQ(big.substr(131), bytes({0x02, 0x01, 0x02, 0x02, 0x82}));

  // Exactly 128 bytes is one block of 0x80; 160 bytes: 0x81 then 32.
  const std::vector<int> w32(32, 1), w40(40, 2);
  ASSERT_EQ(unit_open(10, name, kUnformattedNew), kOk);
  ASSERT_EQ(write_unformatted(10, std::span<const int>(w32)), kOk);
  ASSERT_EQ(write_unformatted(10, std::span<const int>(w40)), kOk);
  ASSERT_EQ(unit_close(10), kOk);
  Record r32(w32.begin(), w32.end()), r40(w40.begin(), w40.end());
  const std::string blocks = job.read("pm5.3");
  EXPECT_EQ(blocks, framed_file({r32, r40}));
  // 0x80 is a full block that ends its record, while 0x81 carries the same 128 bytes but promises
  // more. The first record fills bytes 1 to 130, so the second starts at 131 and its second block
  // at 131 + 130 = 261, with mark 32 for 160 - 128 bytes.
  EXPECT_EQ(static_cast<unsigned char>(blocks[1]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(blocks[131]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(blocks[131 + 130]), 32);
}

// A read takes one whole record however few words it asks for, and reports a record that is too
// small for it. The table then feeds damaged files through two reads, since the second status
// shows whether the first failure persists.
TEST_F(UnitsTest, UnformattedReading) {
  // A niv file: 4-word records read three words at a time.
  job.write("niv7.tmp", framed_file({{99999.0f, 99999.0f, 99999.0f, 999}, {1.0f, 2.0f, 3.0f, 7}}));
  ASSERT_EQ(unit_open(11, job.path("niv7.tmp"), kUnformattedOld), kOk);
  float x, y, z;
  ASSERT_EQ(read_unformatted(11, x, y, z), kOk);
  EXPECT_EQ(x, 99999.0f);
  ASSERT_EQ(read_unformatted(11, x, y, z), kOk);  // the 4th word was skipped
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(z, 3.0f);
  EXPECT_EQ(read_unformatted(11, x), kEndOfFile);
  // The end is reported again on a repeated read, not just once.
  EXPECT_EQ(read_unformatted(11, x), kEndOfFile);
  ASSERT_EQ(unit_rewind(11), kOk);  // a second pass
  int w[6];
  EXPECT_EQ(read_unformatted(11, std::span<int>(w)), kReadShort);  // record shorter than the read
  ASSERT_EQ(read_unformatted(11, x, y), kOk);  // the next read starts at the next record
  EXPECT_EQ(y, 2.0f);
  ASSERT_EQ(unit_close(11), kOk);
  // Reading, rewinding and closing must not alter a single byte of the file.
  EXPECT_EQ(job.read("niv7.tmp"), framed_file({{99999.0f, 99999.0f, 99999.0f, 999}, {1.0f, 2.0f, 3.0f, 7}}));

  struct Case {
    const char* what;
    std::string file;
    int first, second;  // statuses of two 1-word reads
  };
  // The false argument leaves out the end byte, giving 4B 04 05 00 00 00 04. A file that simply
  // stops there is still accepted.
  const std::string rec = framed_file({{5}}, false);
  const Case cases[] = {
      {"no end byte", rec, kOk, kEndOfFile},
      {"empty", "", kEndOfFile, kEndOfFile},
      {"first byte wrong", bytes({0x4C, 4, 1, 0, 0, 0, 4, 0x82}), kBadSyntax, kBadSyntax},
      {"last block cut", rec.substr(0, 4), kReadShort, kEndOfFile},
      {"marks differ", bytes({0x4B, 4, 1, 0, 0, 0, 5}), kBadSyntax, kBadSyntax},
      {"bad mark", bytes({0x4B, 0x90, 1}), kBadSyntax, kBadSyntax},
      {"empty record", bytes({0x4B, 0, 0, 0x82}), kReadShort, kEndOfFile},
      {"record continues past the end", bytes({0x4B, 0x81}) + std::string(128, 'a') + bytes({0x81}), kReadShort,
       kEndOfFile},
  };
  // Framing that contradicts itself gives kBadSyntax on both reads, so the unit does not try to
  // resynchronize. A file that is only cut off gives kReadShort once and then the end of file.
  for (const Case& c : cases) {
    job.write("u.bin", c.file);
    ASSERT_EQ(unit_open(12, job.path("u.bin"), kUnformattedOld), kOk) << c.what;
    int v = 0;
    EXPECT_EQ(read_unformatted(12, v), c.first) << c.what;
    if (c.first == kOk) {
      EXPECT_EQ(v, 5);
    }
    EXPECT_EQ(read_unformatted(12, v), c.second) << c.what;
    ASSERT_EQ(unit_close(12), kOk);
  }
}

// A sequential write makes its record the last one of the file, wherever the unit stood. Three
// records followed by a rewind and one write therefore leave one record, not one new and two old.
TEST_F(UnitsTest, UnformattedWriteAfterRewindEndsTheFileThere) {
  const std::string name = job.path("optimiz.tmp");
  ASSERT_EQ(unit_open(3, name, kUnformattedNew), kOk);
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(write_unformatted(3, k, k, k), kOk);
  ASSERT_EQ(unit_rewind(3), kOk);
  int a, b, c;
  ASSERT_EQ(read_unformatted(3, a, b, c), kOk);
  EXPECT_EQ(a, 1);
  // The read left the unit after record 1, so without this rewind the write would replace record 2
  // instead.
  ASSERT_EQ(unit_rewind(3), kOk);
  ASSERT_EQ(write_unformatted(3, 9999, 9999, 9999), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{9999, 9999, 9999}}));

  // Reopened old with position append: new records follow the old ones.
  ASSERT_EQ(unit_open(3, name, {FileStatus::old_file, FilePosition::append, RecordForm::unformatted}), kOk);
  // The old end byte has to give way to the new record: the expected file has a single 0x82, after
  // the last record.
  ASSERT_EQ(write_unformatted(3, 1, 2, 3), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{9999, 9999, 9999}, {1, 2, 3}}));

  // Backspace over a record of several blocks, then rewrite it.
  std::vector<float> many(40, 1.0f);
  ASSERT_EQ(unit_open(3, name, kUnformattedNew), kOk);
  ASSERT_EQ(write_unformatted(3, 1), kOk);
  ASSERT_EQ(write_unformatted(3, std::span<const float>(many)), kOk);
  // 40 floats are 160 bytes, stored as blocks of 128 and 32. Backspace must go back over both, and
  // stopping at the start of the second block would still yield 1.0f here, which is why the later
  // steps back to record 1 matter.
  ASSERT_EQ(unit_backspace(3), kOk);
  float first = 0;
  ASSERT_EQ(read_unformatted(3, first), kOk);
  EXPECT_EQ(first, 1.0f);
  // The read took one word of 40 but passed the whole record, so this step returns to the start of
  // record 2 and the next one to record 1.
  ASSERT_EQ(unit_backspace(3), kOk);
  ASSERT_EQ(unit_backspace(3), kOk);
  int one = 0;
  ASSERT_EQ(read_unformatted(3, one), kOk);
  EXPECT_EQ(one, 1);
  // Written after record 1, this replaces the long record and ends the file there.
  ASSERT_EQ(write_unformatted(3, 2), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{1}, {2}}));
}

TEST_F(UnitsTest, OpenStatusesAndInquiry) {
  const std::string name = job.path("a.txt");
  // old_file demands an existing file. The failed open must leave the unit closed, so that it can
  // be opened again at once.
  EXPECT_EQ(unit_open(5, name, kTextOld), kCannotOpen);
  EXPECT_FALSE(unit_is_open(5));
  ASSERT_EQ(unit_open(5, name, {FileStatus::new_file}), kOk);
  EXPECT_TRUE(unit_is_open(5));
  EXPECT_EQ(unit_file_name(5), name);
  char shown[64];
  EXPECT_EQ(unit_file_name(5, FText(shown)), kOk);
  // The buffer is longer than the name, so the fill after it is trimmed before the comparison.
  EXPECT_EQ(FText(shown).trimmed(), name);
  char tiny[3];
  EXPECT_EQ(unit_file_name(5, FText(tiny)), kNameTooLong);
  // With only unit 5 open the answer is 3, so the search does not hand out 1 or 2. Once 3, 4 and 5
  // are taken it gives 6.
  EXPECT_EQ(free_unit(), 3);
  ASSERT_EQ(unit_open(3, job.path("b.txt"), kTextNew), kOk);
  ASSERT_EQ(unit_open(4, job.path("c.txt"), kTextNew), kOk);
  EXPECT_EQ(free_unit(), 6);
  EXPECT_EQ(unit_open(6, name, {FileStatus::new_file}), kCannotOpen);  // exists now
  // Opening an open unit closes it first.
  ASSERT_EQ(write_record(5, "one"), kOk);
  ASSERT_EQ(unit_open(5, job.path("d.txt"), kTextNew), kOk);
  EXPECT_EQ(job.read("a.txt"), "one\r\n");
  // Removal happens as part of the close. The unit is then free, and a second close reports
  // kNotOpen.
  EXPECT_EQ(unit_close(5, CloseMode::remove), kOk);
  EXPECT_FALSE(job.exists("d.txt"));
  EXPECT_EQ(unit_close(5), kNotOpen);
  EXPECT_EQ(unit_open(0, name), kNoUnit);
  EXPECT_EQ(unit_open(kMaxUnit + 1, name), kNoUnit);
  // Two direct-access requests are refused before any use: one for formatted records, one with a
  // record length of zero.
  EXPECT_EQ(unit_open(7, name, {FileStatus::old_file, FilePosition::rewind, RecordForm::formatted, FileAccess::direct, 4}),
            kWrongUse);
  EXPECT_EQ(unit_open(7, job.path("x"), {FileStatus::unknown, FilePosition::rewind, RecordForm::unformatted,
                                         FileAccess::direct, 0}),
            kWrongUse);
  // Formatted operations on an unformatted unit and back.
  ASSERT_EQ(unit_open(8, job.path("u"), kUnformattedNew), kOk);
  EXPECT_EQ(write_list(8, 1), kWrongUse);
  // Unit 3 is still open as text from above, hence kWrongUse. Unit 9 was not opened, which gives
  // the different status kNotOpen.
  EXPECT_EQ(write_unformatted(3, 1), kWrongUse);
  EXPECT_EQ(write_unformatted(9, 1), kNotOpen);
}

TEST_F(UnitsTest, FormattedFilesRecordByRecord) {
  const std::string name = job.path("ecores.res");
  ASSERT_EQ(unit_open(20, name, kTextNew), kOk);
  static const Format point("(3F10.3,I6)");
  // The format has four fields but only two values are given, so the record ends after the second:
  // ten columns for 2.50, ten for 0, and no blanks for the unused fields.
  ASSERT_EQ(write_formatted(20, "(F10.2,2I10,I6)", 2.5f, 0), kOk);
  ASSERT_EQ(write_formatted(20, point, 12.3456f, -4.5f, 7.0f, -1003), kOk);
  ASSERT_EQ(write_list(20, 1, 2.5f), kOk);
  ASSERT_EQ(unit_close(20), kOk);
  EXPECT_EQ(job.read("ecores.res"),
            "      2.50         0\r\n    12.346    -4.500     7.000 -1003\r\n 1 2.50000000\r\n");

  ASSERT_EQ(unit_open(20, name, kTextOld), kOk);
  float value = 0, x, y, z;
  int count = -1, code = 0;
  ASSERT_EQ(read_list(20, value, count), kOk);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(read_list(20, x, y, z, code), kOk);
  // The file holds the rounded text 12.346, so the value read back is that one and not the 12.3456
  // written.
  EXPECT_EQ(x, 12.346f);
  EXPECT_EQ(code, -1003);
  // Backspace: the same record again, read another way.
  ASSERT_EQ(unit_backspace(20), kOk);
  char text[8];
  ASSERT_EQ(read_formatted(20, "(A)", FText(text)), kOk);
  // The eight characters of the buffer take the first eight of the record, and the rest of the
  // line is passed over.
  EXPECT_EQ(std::string(text, 8), "    12.3");
  std::string_view rec;
  ASSERT_EQ(read_record(20, rec), kOk);
  EXPECT_EQ(rec, " 1 2.50000000");
  EXPECT_EQ(read_record(20, rec), kEndOfFile);
  // Backspace after the end of file: the next write appends.
  ASSERT_EQ(unit_backspace(20), kOk);
  ASSERT_EQ(write_record(20, "end"), kOk);
  ASSERT_EQ(unit_close(20), kOk);
  EXPECT_EQ(job.read("ecores.res"),
            "      2.50         0\r\n    12.346    -4.500     7.000 -1003\r\n 1 2.50000000\r\nend\r\n");
}

// One list read may use several lines, yet backspace counts lines, not reads. The file mixes LF,
// CR LF and an unterminated last line to show that stepping back copes with each.
TEST_F(UnitsTest, BackspaceAfterAReadOverSeveralLines) {
  job.write("s.dat", "# c1\n# c2\n1 2\n3\n4\r\nlast");
  ASSERT_EQ(unit_open(15, job.path("s.dat"), kTextOld), kOk);
  // Skip the comment lines as the surface reader does.
  char c[1];
  for (;;) {
    ASSERT_EQ(read_formatted(15, "(a)", FText(c)), kOk);
    if (c[0] != '#') break;
  }
  // The loop has already consumed "1 2" to find out that it is no comment, so it is stepped back
  // over and read again as numbers.
  ASSERT_EQ(unit_backspace(15), kOk);
  int a, b, d;
  // Takes 1 and 2 from the first line and 3 from the next.
  ASSERT_EQ(read_list(15, a, b, d), kOk);
  EXPECT_EQ(d, 3);
  ASSERT_EQ(unit_backspace(15), kOk);  // to the start of "3"
  ASSERT_EQ(unit_backspace(15), kOk);  // and of "1 2", by scanning back
  ASSERT_EQ(read_list(15, a), kOk);
  EXPECT_EQ(a, 1);
  // The 2 left on the first line was dropped with its record, so this read gets 3 and 4.
  ASSERT_EQ(read_list(15, a, b), kOk);
  EXPECT_EQ(b, 4);  // CR LF line
  std::string_view rec;
  ASSERT_EQ(read_record(15, rec), kOk);
  EXPECT_EQ(rec, "last");  // a last line without line end
  EXPECT_EQ(read_list(15, a), kEndOfFile);
  // Writing after a rewind: the file ends after the written record.
  ASSERT_EQ(unit_rewind(15), kOk);
  ASSERT_EQ(read_record(15, rec), kOk);
  ASSERT_EQ(write_record(15, "new"), kOk);
  ASSERT_EQ(unit_close(15), kOk);
  // The untouched first line keeps its LF, while the written record ends in CR LF.
  EXPECT_EQ(job.read("s.dat"), "# c1\nnew\r\n");
  // Append position.
  ASSERT_EQ(unit_open(15, job.path("s.dat"), {FileStatus::old_file, FilePosition::append}), kOk);
  ASSERT_EQ(write_record(15, "more"), kOk);
  ASSERT_EQ(unit_close(15), kOk);
  EXPECT_EQ(job.read("s.dat"), "# c1\nnew\r\nmore\r\n");
}

// Record n starts at byte (n - 1) times the record length, without marks or file start and end
// bytes. Records can be written in any order, as record 2 before record 1 here.
TEST_F(UnitsTest, DirectAccessRecords) {
  const std::string name = job.path("kvlfin.res");
  const OpenOptions direct{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted, FileAccess::direct, 12};
  ASSERT_EQ(unit_open(30, name, direct), kOk);
  ASSERT_EQ(write_direct(30, 2, 1.5f, 7, 2.5f), kOk);
  ASSERT_EQ(write_direct(30, 1, 3), kOk);  // padded with zeros
  // Four words are 16 bytes against a record length of 12. The refused write leaves record 1 as it
  // was, which the byte comparison below confirms. Record numbers start at 1.
  EXPECT_EQ(write_direct(30, 1, 1, 2, 3, 4), kTooLong);
  EXPECT_EQ(write_direct(30, 0, 1), kWrongUse);
  float f = 0, g = 0;
  int i = 0;
  ASSERT_EQ(read_direct(30, 2, f, i, g), kOk);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(g, 2.5f);
  EXPECT_EQ(read_direct(30, 3, f), kPastEnd);
  ASSERT_EQ(unit_close(30), kOk);
  std::string expect = bytes({3, 0, 0, 0}) + std::string(8, '\0');
  expect += bytes({0x00, 0x00, 0xC0, 0x3F, 7, 0, 0, 0, 0x00, 0x00, 0x20, 0x40});
  EXPECT_EQ(job.read("kvlfin.res"), expect);
  // Reopened old: writing past the end extends the file.
  ASSERT_EQ(unit_open(30, name, {FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted,
                                 FileAccess::direct, 4}),
            kOk);
  ASSERT_EQ(read_direct(30, 6, i), kOk);
  // With a length of 4, record 6 is bytes 20 to 23, the last word of the former record 2: the bit
  // pattern of 2.5f read as an int.
  EXPECT_EQ(i, 0x40200000);
  // Record 8 covers bytes 28 to 31, so the 24-byte file grows to 32 and record 7 is stepped over.
  ASSERT_EQ(write_direct(30, 8, 5), kOk);
  ASSERT_EQ(read_direct(30, 8, i), kOk);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(read_direct(30, 9, i), kPastEnd);
  ASSERT_EQ(unit_close(30), kOk);
  EXPECT_EQ(job.read("kvlfin.res").size(), 32u);
}

// A failed write may show up in the write itself, in a flush or only at close, so callers must
// check the close status too.
TEST_F(UnitsTest, WriteFailuresComeBackAsStatuses) {
  // A short write: the budget runs out inside a record.
  set_write_faults({20, false, "short.res"});
  ASSERT_EQ(unit_open(21, job.path("short.res"), kTextNew), kOk);
  int st = kOk;
  // Each record is 3 * 10 + 6 characters plus CR LF, 38 bytes, more than the budget of 20. The
  // loop does not assume which call reports the failure, and its bound keeps it finite.
  for (int k = 0; k < 100000 && st == kOk; ++k) st = write_formatted(21, "(3F10.3,I6)", 1.0f, 2.0f, 3.0f, k);
  EXPECT_EQ(st, kWriteShort);
  // The close repeats the earlier failure instead of hiding it.
  EXPECT_EQ(unit_close(21), kWriteShort);
  // A full disk seen only when the data goes out at close.
  set_write_faults({-1, true, "full.tmp"});
  ASSERT_EQ(unit_open(22, job.path("full.tmp"), kUnformattedNew), kOk);
  EXPECT_EQ(write_unformatted(22, 1, 2, 3), kOk);
  EXPECT_EQ(unit_close(22), kWriteShort);
  // Even a failed close frees the unit.
  EXPECT_FALSE(unit_is_open(22));
  set_write_faults({-1, true, "direct.bin"});
  ASSERT_EQ(unit_open(23, job.path("direct.bin"),
                      {FileStatus::replace, FilePosition::rewind, RecordForm::unformatted, FileAccess::direct, 4}),
            kOk);
  EXPECT_EQ(write_direct(23, 1, 1), kOk);
  // For direct access a flush already reveals the loss, and the close after it reports it again.
  EXPECT_EQ(unit_flush(23), kWriteShort);
  EXPECT_EQ(unit_close(23), kWriteShort);
}

TEST_F(UnitsTest, ConsoleUnitGoesThroughTheConsole) {
  kvl::testing::ConsoleCapture cap;
  ASSERT_EQ(write_list(kConsoleUnit, "*** The following error(s) occurred ***"), kOk);
  ASSERT_EQ(write_formatted(kConsoleUnit, "(' line=[',A,']')", "abc"), kOk);
  // List output begins with a blank, whereas the blank before "line" belongs to the quoted text of
  // the format. Console records end in LF alone, not in CR LF as in files.
  EXPECT_EQ(cap.out_text, " *** The following error(s) occurred ***\n line=[abc]\n");
  float f;
  EXPECT_EQ(read_list(kConsoleUnit, f), kWrongUse);
  EXPECT_TRUE(unit_is_open(kConsoleUnit));
  // The console takes text records only.
  int v = 0;
  EXPECT_EQ(write_unformatted(kConsoleUnit, 1), kWrongUse);
  EXPECT_EQ(read_unformatted(kConsoleUnit, v), kWrongUse);
  EXPECT_EQ(write_direct(kConsoleUnit, 1, 1), kWrongUse);
  EXPECT_EQ(read_direct(kConsoleUnit, 1, v), kWrongUse);
  // The refused calls must not have put anything on the console.
  EXPECT_EQ(cap.out_text, " *** The following error(s) occurred ***\n line=[abc]\n");
}

TEST_F(UnitsTest, WritingAfterALastLineWithoutLineEndKeepsThatLine) {
  // The old last line stays a record of its own: it gets its line end
  // before the first record written after it.
  enum class Way { append_open, read_to_end_and_backspace, read_last_line, open_and_close };
  struct Case {
    const char* what;
    std::string before;
    Way way;
    std::string after;
  };
  // A lone CR at the end is completed to one CR LF, not doubled. Old LF line ends stay as they
  // are, and without a write the file keeps its missing line end, because the completion belongs
  // to the first write.
  const Case cases[] = {
      {"append open", "one\r\ntwo", Way::append_open, "one\r\ntwo\r\nthree\r\n"},
      {"read to the end, backspace", "one\r\ntwo", Way::read_to_end_and_backspace, "one\r\ntwo\r\nthree\r\n"},
      {"write after the last line read", "one\r\ntwo", Way::read_last_line, "one\r\ntwo\r\nthree\r\n"},
      {"LF line ends", "one\ntwo", Way::append_open, "one\ntwo\r\nthree\r\n"},
      {"ends with LF", "one\ntwo\n", Way::read_to_end_and_backspace, "one\ntwo\nthree\r\n"},
      {"ends with CR alone", "one\r\ntwo\r", Way::append_open, "one\r\ntwo\r\nthree\r\n"},
      {"one line without line end", "two", Way::read_to_end_and_backspace, "two\r\nthree\r\n"},
      {"empty", "", Way::append_open, "three\r\n"},
      {"nothing written", "one\r\ntwo", Way::open_and_close, "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    job.write("app.txt", c.before);
    const bool append = c.way == Way::append_open || c.way == Way::open_and_close;
    ASSERT_EQ(unit_open(16, job.path("app.txt"), {FileStatus::old_file, append ? FilePosition::append : FilePosition::rewind}),
              kOk)
        << c.what;
    std::string_view rec;
    if (c.way == Way::read_to_end_and_backspace) {
      int st;
      // Reads up to the first status other than kOk, which must be the end of file. The backspace
      // then makes writing possible at the end.
      while ((st = read_record(16, rec)) == kOk) {
      }
      ASSERT_EQ(st, kEndOfFile) << c.what;
      ASSERT_EQ(unit_backspace(16), kOk) << c.what;
    }
    if (c.way == Way::read_last_line) {
      ASSERT_EQ(read_record(16, rec), kOk) << c.what;
      ASSERT_EQ(read_record(16, rec), kOk) << c.what;
      EXPECT_EQ(rec, "two") << c.what;
    }
    if (c.way != Way::open_and_close) {
      ASSERT_EQ(write_record(16, "three"), kOk) << c.what;
    }
    ASSERT_EQ(unit_close(16), kOk) << c.what;
    EXPECT_EQ(job.read("app.txt"), c.after) << c.what;
  }
  // The records read back as they were written.
  ASSERT_EQ(unit_open(16, job.path("app.txt"), {FileStatus::replace}), kOk);
  ASSERT_EQ(write_record(16, "a"), kOk);
  ASSERT_EQ(unit_close(16), kOk);
  job.write("app.txt", "a\r\nb");
  ASSERT_EQ(unit_open(16, job.path("app.txt"), {FileStatus::old_file, FilePosition::append}), kOk);
  ASSERT_EQ(write_list(16, 7), kOk);
  // Going back to read after writing must show the appended record, completed line end included.
  ASSERT_EQ(unit_rewind(16), kOk);
  std::string_view rec;
  ASSERT_EQ(read_record(16, rec), kOk);
  ASSERT_EQ(read_record(16, rec), kOk);
  EXPECT_EQ(rec, "b");
  int seven = 0;
  ASSERT_EQ(read_list(16, seven), kOk);
  EXPECT_EQ(seven, 7);
  ASSERT_EQ(unit_close(16), kOk);
  // A line end that cannot be written is told.
  job.write("app.txt", "one\r\ntwo");
  set_write_faults({0, false, "app.txt"});
  ASSERT_EQ(unit_open(16, job.path("app.txt"), {FileStatus::old_file, FilePosition::append}), kOk);
  const int st = write_record(16, "three");
  const int closed = unit_close(16);
  // Either call may carry the failure, depending on when the data goes out, but one of them must.
  EXPECT_TRUE(st == kWriteShort || closed == kWriteShort);
  clear_write_faults();
  // The first 8 bytes are the whole old content, so the failed append has not damaged it.
  EXPECT_EQ(job.read("app.txt").substr(0, 8), "one\r\ntwo");
}

// Because a write cuts the file at the current place, writing from an uncertain place could
// destroy good records. These cases check that failed reads block it.
TEST_F(UnitsTest, AReadErrorLeavesTheFileAsItWas) {
  // A line over the 16 MB limit: the unit no longer knows where its records
  // are, so writes and backspaces are refused until a rewind.
  const std::string head = "first\r\nsecond\r\n";
  const std::string file = head + std::string(17u << 20, 'x') + "\r\nafter\r\n";
  job.write("long.txt", file);
  ASSERT_EQ(unit_open(17, job.path("long.txt"), kTextOld), kOk);
  std::string_view rec;
  ASSERT_EQ(read_record(17, rec), kOk);
  ASSERT_EQ(read_record(17, rec), kOk);
  EXPECT_EQ(read_record(17, rec), kTooLong);
  EXPECT_EQ(unit_backspace(17), kWrongUse);
  EXPECT_EQ(write_record(17, "new"), kWrongUse);
  EXPECT_EQ(write_list(17, 1), kWrongUse);
  // The refused writes do not restore the place either.
  EXPECT_EQ(unit_backspace(17), kWrongUse);
  ASSERT_EQ(unit_flush(17), kOk);
  EXPECT_EQ(job.read("long.txt").size(), file.size());
  ASSERT_EQ(unit_rewind(17), kOk);  // a known place again
  ASSERT_EQ(read_record(17, rec), kOk);
  EXPECT_EQ(rec, "first");
  ASSERT_EQ(unit_backspace(17), kOk);
  ASSERT_EQ(read_record(17, rec), kOk);
  ASSERT_EQ(write_record(17, "new"), kOk);
  ASSERT_EQ(unit_close(17), kOk);
  EXPECT_EQ(job.read("long.txt"), "first\r\nnew\r\n");
  // Closed and opened again: usable from its start.
  job.write("long.txt", file);
  ASSERT_EQ(unit_open(17, job.path("long.txt"), kTextOld), kOk);
  // The third read fails on the long line, and its status was checked above. What counts here is
  // that the close changes nothing.
  for (int k = 0; k < 3; ++k) (void)read_record(17, rec);
  ASSERT_EQ(unit_close(17), kOk);
  EXPECT_EQ(job.read("long.txt").size(), file.size());

  // Unformatted: broken or cut framing.
  struct Case {
    const char* what;
    std::string file;
    int status;
  };
  const std::string one = framed_file({{5}}, false);
  // Each file starts with one good record, so the first read succeeds and the damage is met by the
  // second.
  const Case cases[] = {
      {"marks differ", one + bytes({4, 6, 0, 0, 0, 5, 0x82}), kBadSyntax},
      {"bad mark", one + bytes({0x90, 1, 0x82}), kBadSyntax},
      {"last block cut", one + bytes({4, 6, 0}), kReadShort},
  };
  for (const Case& c : cases) {
    job.write("u.bin", c.file);
    ASSERT_EQ(unit_open(18, job.path("u.bin"), kUnformattedOld), kOk) << c.what;
    int v = 0;
    ASSERT_EQ(read_unformatted(18, v), kOk) << c.what;
    EXPECT_EQ(read_unformatted(18, v), c.status) << c.what;
    EXPECT_EQ(unit_backspace(18), kWrongUse) << c.what;
    EXPECT_EQ(write_unformatted(18, 9), kWrongUse) << c.what;
    ASSERT_EQ(unit_close(18), kOk) << c.what;
    // Byte for byte the same: the close neither repairs the framing nor adds an end byte.
    EXPECT_EQ(job.read("u.bin"), c.file) << c.what;
  }
  // A record shorter than the read is read whole: the place is known.
  job.write("u.bin", framed_file({{5}, {6}}, false));
  ASSERT_EQ(unit_open(18, job.path("u.bin"), kUnformattedOld), kOk);
  int w[2];
  EXPECT_EQ(read_unformatted(18, std::span<int>(w)), kReadShort);
  // The short read passed record 1 completely, so this write replaces record 2. The file came
  // without an end byte, but after the write the close adds one.
  ASSERT_EQ(write_unformatted(18, 7), kOk);
  ASSERT_EQ(unit_close(18), kOk);
  EXPECT_EQ(job.read("u.bin"), framed_file({{5}, {7}}));
}

// The units and the format cache must outlive every static of the process:
// at a normal end (return from main) the ordered shutdown runs after the
// destructors of statics built after its first hook was registered. Run in
// a child: a hook registered first, then units opened, then std::exit.
bool units_survive_a_normal_end() {
  kvl::testing::JobDir job;
  const std::string bin = job.path("late.tmp"), text = job.path("late.res");
  // Codes 3 to 6 tell which step in the child failed. Results travel through the files and the
  // exit code, since the child's memory is not shared back.
  const auto r = kvl::testing::run_in_child([&]() -> int {
    // An earlier hook (as the information files register), which also
    // writes a record through a cached format.
    register_shutdown(ShutdownStage::information_files, [] { (void)write_formatted(11, "(I3)", 2); });
    if (unit_open(10, bin, kUnformattedNew) != kOk) return 3;
    if (write_unformatted(10, 7) != kOk) return 4;
    if (unit_open(11, text, kTextNew) != kOk) return 5;
    if (write_formatted(11, "(I3)", 1) != kOk) return 6;
    std::exit(0);  // as a return from main
  });
  const std::string got_bin = job.exists("late.tmp") ? job.read("late.tmp") : "(missing)";
  const std::string got_text = job.exists("late.res") ? job.read("late.res") : "(missing)";
  // The final 0x82 proves that unit 10 was properly closed, and the line "  2" that the hook's
  // write arrived before unit 11 was.
  const bool good =
      r.exit_code == 0 && got_bin == bytes({0x4B, 0x04, 0x07, 0, 0, 0, 0x04, 0x82}) && got_text == "  1\r\n  2\r\n";
  if (!good) {
    std::fprintf(stderr, "exit %d signal %d: %s\nunformatted:", r.exit_code, r.signal, r.err.c_str());
    for (const char ch : got_bin) std::fprintf(stderr, " %02X", static_cast<unsigned char>(ch));
    std::fprintf(stderr, "\nformatted: [%s]\n", got_text.c_str());
  }
  return good;
}

TEST(UnitsAtExit, UnitsOpenedAfterAShutdownHookAreClosedAtANormalEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing built yet
  // The helper returns first, so its job directory is destroyed normally. _Exit then ends this
  // process without running its own exit handlers, leaving the result as the only thing passed on.
  EXPECT_EXIT(std::_Exit(units_survive_a_normal_end() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// An error stop must close units as a normal end does: the message goes to standard output, the
// exit code is 1, and the file is completely framed.
TEST_F(UnitsTest, AStopClosesOpenUnits) {
  const std::string name = job.path("first.tmp");
  auto r = kvl::testing::run_in_child([&]() -> int {
    if (unit_open(10, name, kUnformattedNew) != kOk) return 3;
    if (write_unformatted(10, 1.0f, 2.0f, -99999.0f) != kOk) return 4;
    run_time_stop("nn > 5000");
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "nn > 5000\n");
  EXPECT_EQ(job.read("first.tmp"), framed_file({{1.0f, 2.0f, -99999.0f}}));
  // A unit that cannot be written at the end is named, not lost silently.
  const std::string full = job.path("full.res");
  auto f = kvl::testing::run_in_child([&]() -> int {
    // With this fault the write itself still succeeds, so the loss appears only when the unit is
    // closed at the end of the process.
    set_write_faults({-1, true, "full.res"});
    if (unit_open(11, full, kTextNew) != kOk) return 3;
    if (write_record(11, "x") != kOk) return 4;
    return 0;
  });
  // The failed close does not change the exit code. The message on standard error, with unit
  // number and path, is the only sign of it.
  EXPECT_EQ(f.exit_code, 0);
  EXPECT_EQ(f.err, "record I/O: unit 11 (" + full + ") could not be written\n");
}

}  // namespace
}  // namespace kvl::platform
