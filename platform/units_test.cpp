#include "platform/units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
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

const OpenOptions kUnformattedNew{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};
const OpenOptions kUnformattedOld{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
const OpenOptions kTextNew{FileStatus::replace};
const OpenOptions kTextOld{FileStatus::old_file};

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

class UnitsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    clear_write_faults();
    close_all_units();
  }
  kvl::testing::JobDir job;
};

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
  EXPECT_EQ(two, framed_file({{99999.0f, 5.0f, 3.0f}, {1.5f, -2.0f, 7}}));
  EXPECT_EQ(two.substr(0, 6), bytes({0x4B, 0x0C, 0x80, 0x4F, 0xC3, 0x47}));  // 99999.0f little-endian
  EXPECT_EQ(two.substr(14, 2), bytes({0x0C, 0x0C}));

  // 130 bytes: a continuing block of 128, then one of 2.
  std::vector<int> words(32, 7);
  const short tail = 0x0201;
  ASSERT_EQ(unit_open(10, name, kUnformattedNew), kOk);
  ASSERT_EQ(write_unformatted_parts(10, std::vector<WordsIn>{{words.data(), 128}, {&tail, 2}}), kOk);
  ASSERT_EQ(unit_close(10), kOk);
  const std::string big = job.read("pm5.3");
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
  EXPECT_EQ(static_cast<unsigned char>(blocks[1]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(blocks[131]), 0x81);
  EXPECT_EQ(static_cast<unsigned char>(blocks[131 + 130]), 32);
}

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
  EXPECT_EQ(read_unformatted(11, x), kEndOfFile);
  ASSERT_EQ(unit_rewind(11), kOk);  // a second pass
  int w[6];
  EXPECT_EQ(read_unformatted(11, std::span<int>(w)), kReadShort);  // record shorter than the read
  ASSERT_EQ(read_unformatted(11, x, y), kOk);  // the next read starts at the next record
  EXPECT_EQ(y, 2.0f);
  ASSERT_EQ(unit_close(11), kOk);
  EXPECT_EQ(job.read("niv7.tmp"), framed_file({{99999.0f, 99999.0f, 99999.0f, 999}, {1.0f, 2.0f, 3.0f, 7}}));

  struct Case {
    const char* what;
    std::string file;
    int first, second;  // statuses of two 1-word reads
  };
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

TEST_F(UnitsTest, UnformattedWriteAfterRewindEndsTheFileThere) {
  const std::string name = job.path("optimiz.tmp");
  ASSERT_EQ(unit_open(3, name, kUnformattedNew), kOk);
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(write_unformatted(3, k, k, k), kOk);
  ASSERT_EQ(unit_rewind(3), kOk);
  int a, b, c;
  ASSERT_EQ(read_unformatted(3, a, b, c), kOk);
  EXPECT_EQ(a, 1);
  ASSERT_EQ(unit_rewind(3), kOk);
  ASSERT_EQ(write_unformatted(3, 9999, 9999, 9999), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{9999, 9999, 9999}}));

  // Reopened old with position append: new records follow the old ones.
  ASSERT_EQ(unit_open(3, name, {FileStatus::old_file, FilePosition::append, RecordForm::unformatted}), kOk);
  ASSERT_EQ(write_unformatted(3, 1, 2, 3), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{9999, 9999, 9999}, {1, 2, 3}}));

  // Backspace over a record of several blocks, then rewrite it.
  std::vector<float> many(40, 1.0f);
  ASSERT_EQ(unit_open(3, name, kUnformattedNew), kOk);
  ASSERT_EQ(write_unformatted(3, 1), kOk);
  ASSERT_EQ(write_unformatted(3, std::span<const float>(many)), kOk);
  ASSERT_EQ(unit_backspace(3), kOk);
  float first = 0;
  ASSERT_EQ(read_unformatted(3, first), kOk);
  EXPECT_EQ(first, 1.0f);
  ASSERT_EQ(unit_backspace(3), kOk);
  ASSERT_EQ(unit_backspace(3), kOk);
  int one = 0;
  ASSERT_EQ(read_unformatted(3, one), kOk);
  EXPECT_EQ(one, 1);
  ASSERT_EQ(write_unformatted(3, 2), kOk);
  ASSERT_EQ(unit_close(3), kOk);
  EXPECT_EQ(job.read("optimiz.tmp"), framed_file({{1}, {2}}));
}

TEST_F(UnitsTest, OpenStatusesAndInquiry) {
  const std::string name = job.path("a.txt");
  EXPECT_EQ(unit_open(5, name, kTextOld), kCannotOpen);
  EXPECT_FALSE(unit_is_open(5));
  ASSERT_EQ(unit_open(5, name, {FileStatus::new_file}), kOk);
  EXPECT_TRUE(unit_is_open(5));
  EXPECT_EQ(unit_file_name(5), name);
  char shown[64];
  EXPECT_EQ(unit_file_name(5, FText(shown)), kOk);
  EXPECT_EQ(FText(shown).trimmed(), name);
  char tiny[3];
  EXPECT_EQ(unit_file_name(5, FText(tiny)), kNameTooLong);
  EXPECT_EQ(free_unit(), 3);
  ASSERT_EQ(unit_open(3, job.path("b.txt"), kTextNew), kOk);
  ASSERT_EQ(unit_open(4, job.path("c.txt"), kTextNew), kOk);
  EXPECT_EQ(free_unit(), 6);
  EXPECT_EQ(unit_open(6, name, {FileStatus::new_file}), kCannotOpen);  // exists now
  // Opening an open unit closes it first.
  ASSERT_EQ(write_record(5, "one"), kOk);
  ASSERT_EQ(unit_open(5, job.path("d.txt"), kTextNew), kOk);
  EXPECT_EQ(job.read("a.txt"), "one\r\n");
  EXPECT_EQ(unit_close(5, CloseMode::remove), kOk);
  EXPECT_FALSE(job.exists("d.txt"));
  EXPECT_EQ(unit_close(5), kNotOpen);
  EXPECT_EQ(unit_open(0, name), kNoUnit);
  EXPECT_EQ(unit_open(kMaxUnit + 1, name), kNoUnit);
  EXPECT_EQ(unit_open(7, name, {FileStatus::old_file, FilePosition::rewind, RecordForm::formatted, FileAccess::direct, 4}),
            kWrongUse);
  EXPECT_EQ(unit_open(7, job.path("x"), {FileStatus::unknown, FilePosition::rewind, RecordForm::unformatted,
                                         FileAccess::direct, 0}),
            kWrongUse);
  // Formatted operations on an unformatted unit and back.
  ASSERT_EQ(unit_open(8, job.path("u"), kUnformattedNew), kOk);
  EXPECT_EQ(write_list(8, 1), kWrongUse);
  EXPECT_EQ(write_unformatted(3, 1), kWrongUse);
  EXPECT_EQ(write_unformatted(9, 1), kNotOpen);
}

TEST_F(UnitsTest, FormattedFilesRecordByRecord) {
  const std::string name = job.path("ecores.res");
  ASSERT_EQ(unit_open(20, name, kTextNew), kOk);
  static const Format point("(3F10.3,I6)");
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
  EXPECT_EQ(x, 12.346f);
  EXPECT_EQ(code, -1003);
  // Backspace: the same record again, read another way.
  ASSERT_EQ(unit_backspace(20), kOk);
  char text[8];
  ASSERT_EQ(read_formatted(20, "(A)", FText(text)), kOk);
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

TEST_F(UnitsTest, BackspaceAfterAReadOverSeveralLines) {
  job.write("s.dat", "# c1\n# c2\n1 2\n3\n4\r\nlast");
  ASSERT_EQ(unit_open(15, job.path("s.dat"), kTextOld), kOk);
  // Skip the comment lines as the surface reader does.
  char c[1];
  for (;;) {
    ASSERT_EQ(read_formatted(15, "(a)", FText(c)), kOk);
    if (c[0] != '#') break;
  }
  ASSERT_EQ(unit_backspace(15), kOk);
  int a, b, d;
  ASSERT_EQ(read_list(15, a, b, d), kOk);
  EXPECT_EQ(d, 3);
  ASSERT_EQ(unit_backspace(15), kOk);  // to the start of "3"
  ASSERT_EQ(unit_backspace(15), kOk);  // and of "1 2", by scanning back
  ASSERT_EQ(read_list(15, a), kOk);
  EXPECT_EQ(a, 1);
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
  EXPECT_EQ(job.read("s.dat"), "# c1\nnew\r\n");
  // Append position.
  ASSERT_EQ(unit_open(15, job.path("s.dat"), {FileStatus::old_file, FilePosition::append}), kOk);
  ASSERT_EQ(write_record(15, "more"), kOk);
  ASSERT_EQ(unit_close(15), kOk);
  EXPECT_EQ(job.read("s.dat"), "# c1\nnew\r\nmore\r\n");
}

TEST_F(UnitsTest, DirectAccessRecords) {
  const std::string name = job.path("kvlfin.res");
  const OpenOptions direct{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted, FileAccess::direct, 12};
  ASSERT_EQ(unit_open(30, name, direct), kOk);
  ASSERT_EQ(write_direct(30, 2, 1.5f, 7, 2.5f), kOk);
  ASSERT_EQ(write_direct(30, 1, 3), kOk);  // padded with zeros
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
  EXPECT_EQ(i, 0x40200000);
  ASSERT_EQ(write_direct(30, 8, 5), kOk);
  ASSERT_EQ(read_direct(30, 8, i), kOk);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(read_direct(30, 9, i), kPastEnd);
  ASSERT_EQ(unit_close(30), kOk);
  EXPECT_EQ(job.read("kvlfin.res").size(), 32u);
}

TEST_F(UnitsTest, WriteFailuresComeBackAsStatuses) {
  // A short write: the budget runs out inside a record.
  set_write_faults({20, false, "short.res"});
  ASSERT_EQ(unit_open(21, job.path("short.res"), kTextNew), kOk);
  int st = kOk;
  for (int k = 0; k < 100000 && st == kOk; ++k) st = write_formatted(21, "(3F10.3,I6)", 1.0f, 2.0f, 3.0f, k);
  EXPECT_EQ(st, kWriteShort);
  EXPECT_EQ(unit_close(21), kWriteShort);
  // A full disk seen only when the data goes out at close.
  set_write_faults({-1, true, "full.tmp"});
  ASSERT_EQ(unit_open(22, job.path("full.tmp"), kUnformattedNew), kOk);
  EXPECT_EQ(write_unformatted(22, 1, 2, 3), kOk);
  EXPECT_EQ(unit_close(22), kWriteShort);
  EXPECT_FALSE(unit_is_open(22));
  set_write_faults({-1, true, "direct.bin"});
  ASSERT_EQ(unit_open(23, job.path("direct.bin"),
                      {FileStatus::replace, FilePosition::rewind, RecordForm::unformatted, FileAccess::direct, 4}),
            kOk);
  EXPECT_EQ(write_direct(23, 1, 1), kOk);
  EXPECT_EQ(unit_flush(23), kWriteShort);
  EXPECT_EQ(unit_close(23), kWriteShort);
}

TEST_F(UnitsTest, ConsoleUnitGoesThroughTheConsole) {
  kvl::testing::ConsoleCapture cap;
  ASSERT_EQ(write_list(kConsoleUnit, "*** The following error(s) occurred ***"), kOk);
  ASSERT_EQ(write_formatted(kConsoleUnit, "(' line=[',A,']')", "abc"), kOk);
  EXPECT_EQ(cap.out_text, " *** The following error(s) occurred ***\n line=[abc]\n");
  float f;
  EXPECT_EQ(read_list(kConsoleUnit, f), kWrongUse);
  EXPECT_TRUE(unit_is_open(kConsoleUnit));
}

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
    set_write_faults({-1, true, "full.res"});
    if (unit_open(11, full, kTextNew) != kOk) return 3;
    if (write_record(11, "x") != kOk) return 4;
    return 0;
  });
  EXPECT_EQ(f.exit_code, 0);
  EXPECT_EQ(f.err, "record I/O: unit 11 (" + full + ") could not be written\n");
}

}  // namespace
}  // namespace kvl::platform
