/*
 * Checks both readers against small files written into a test job: what is read, how reading ends
 * and which failure text is kept. Three tests walk a table that pairs the content of a file with
 * the expected result and the number of the failing record. For unformatted files the bytes are
 * cut or altered at known offsets; for text files blank lines, separators and missing values are
 * varied. The others cover long records, finite reals, closing, deleting and files that do not
 * exist.
 */
#include "programs/workfiles/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/units.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/test_job.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::framed_record;
using testing::Record;

constexpr unsigned char kStart = 0x4B;
constexpr unsigned char kEnd = 0x82;

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// What a reader gave: the records read, then how it ended.
struct Reading {
  std::vector<std::vector<int>> records;
  Next last = Next::record;
  std::string failure;
};

class Readers : public WorkFilesTest {
 protected:
  // Reads the file with reads of `words` integers until it ends.
  Reading read_ints(std::string_view name, int words) {
    RecordReader reader;
    EXPECT_TRUE(reader.open(tmp_path(name)));
    Reading out;
    for (;;) {
      std::vector<int> w(static_cast<std::size_t>(words), -7);
      // One call takes all the words, so a record with fewer fails as a whole and adds nothing to
      // the list.
      out.last = reader.next(std::span<int>(w));
      if (out.last != Next::record) break;
      out.records.push_back(w);
    }
    out.failure = reader.failure();
    return out;
  }
};

TEST_F(Readers, EndOfFileAndFailuresOfUnformattedFiles) {
  const std::string two = framed_file({{1, 2, 3}, {4, 5, 6}});
  // One start byte, two records of 1 + 12 + 1 bytes and one end byte make 30. The second record
  // thus has its length byte at offset 15, its data at 16 to 27 and its closing length at 28, with
  // the end byte at 29; the cuts below rely on this.
  ASSERT_EQ(two.size(), 30u);
  struct Case {
    const char* what;
    std::string file;
    int words;
    std::vector<std::vector<int>> records;
    Next last;
    int failed_record;  // when last is failed
  };
  // A cut at 20 keeps four data bytes of the second record, a cut at 16 only its length byte. The
  // case with 0x0D closes a block of 12 bytes with 13. In the last case 0x81 announces a full
  // block after which the record goes on, and the end byte stands where its next block should
  // start.
  const Case cases[] = {
      {"two records", two, 3, {{1, 2, 3}, {4, 5, 6}}, Next::end, 0},
      {"no end byte: the physical end", two.substr(0, 29), 3, {{1, 2, 3}, {4, 5, 6}}, Next::end, 0},
      {"empty file", "", 3, {}, Next::end, 0},
      {"start byte only", bytes({kStart}), 3, {}, Next::end, 0},
      {"no record", bytes({kStart, kEnd}), 3, {}, Next::end, 0},
      {"bytes after the end byte are not read", two + "junk", 3, {{1, 2, 3}, {4, 5, 6}}, Next::end, 0},
      {"fewer words than the record", framed_file({{1, 2, 3, 4}, {5, 6, 7, 8}}), 3, {{1, 2, 3}, {5, 6, 7}},
       Next::end, 0},
      {"more words than the record", framed_file({{1, 2, 3}, {4, 5}}), 3, {{1, 2, 3}}, Next::failed, 2},
      {"empty record", framed_file({{1, 2, 3}, {}}), 3, {{1, 2, 3}}, Next::failed, 2},
      {"bad first byte", "\x4C" + two.substr(1), 3, {}, Next::failed, 1},
      {"record cut inside its block", two.substr(0, 20), 3, {{1, 2, 3}}, Next::failed, 2},
      {"record cut after its length byte", two.substr(0, 16), 3, {{1, 2, 3}}, Next::failed, 2},
      {"closing length differs", two.substr(0, 28) + "\x0D\x82", 3, {{1, 2, 3}}, Next::failed, 2},
      {"length byte above 129", bytes({kStart, 0x83}) + std::string(131, '\0'), 3, {}, Next::failed, 1},
      {"end byte inside a record", two.substr(0, 15) + "\x81" + std::string(128, '\0') + "\x81\x82", 3,
       {{1, 2, 3}}, Next::failed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("pm1.1", c.file);
    const Reading r = read_ints("pm1.1", c.words);
    EXPECT_EQ(r.records, c.records);
    EXPECT_EQ(r.last, c.last);
    EXPECT_EQ(r.failure, c.last == Next::failed ? "pm1.1: record " + std::to_string(c.failed_record) + " cannot be read"
                                                : "");
    EXPECT_EQ(get("pm1.1"), c.file);  // reading changes nothing, an empty file included
  }
}

TEST_F(Readers, LongRecordsSpanBlocks) {
  // 128 bytes fill one block; 160 bytes take a full block (129) and one of 32.
  std::vector<testing::Word> w32, w40;
  // Despite its name w40 gets just the last eight words, 33 to 40; r40 joins both parts.
  for (int k = 0; k < 40; ++k) (k < 32 ? w32 : w40).push_back(k + 1);
  Record r40 = w32;
  r40.insert(r40.end(), w40.begin(), w40.end());
  Record r32(r40.begin(), r40.begin() + 32);
  const std::string file = framed_file({r32, r40, {7, 8, 9}});
  ASSERT_EQ(framed_record(r32).size(), 130u);
  // 0x81 is 129: the block is full and the record goes on.
  ASSERT_EQ(static_cast<unsigned char>(framed_record(r40)[0]), 0x81);
  // The second block holds the remaining 8 words: 32 bytes and two length bytes.
  ASSERT_EQ(framed_record(r40).size(), 130u + 34u);
  put("long", file);
  const Reading r = read_ints("long", 3);
  // The second row shows that the unread second block of the long record is skipped as well.
  EXPECT_EQ(r.records, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 3}, {7, 8, 9}}));
  EXPECT_EQ(r.last, Next::end);
  const Reading whole = read_ints("long", 32);
  ASSERT_EQ(whole.records.size(), 2u);  // the third record is too short for 32 words
  EXPECT_EQ(whole.records[1], std::vector<int>(whole.records[0]));
  EXPECT_EQ(whole.failure, "long: record 3 cannot be read");
}

TEST_F(Readers, MixedWordsAndFiniteReals) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  put("niv1.tmp", framed_file({{99999.0f, 99999.0f, 99999.0f, 999}, {1.5f, -2.25f, 3.0f, 1}, {nan, 0.0f, 0.0f, 1},
                               {0.0f, 0.0f, 0.0f, 1}}));
  RecordReader reader;
  ASSERT_TRUE(reader.open(tmp_path("niv1.tmp")));
  float x = 0, y = 0, z = 0;
  int k = 0;
  ASSERT_EQ(reader.next_finite(x, y, z, k), Next::record);
  EXPECT_EQ(k, 999);
  // Only three of the four words are asked for; the integer is left unread.
  ASSERT_EQ(reader.next_finite(x, y, z), Next::record);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.25f);
  EXPECT_EQ(reader.record(), 2);
  // The third record is well framed and fails only for the NaN in its first word.
  EXPECT_EQ(reader.next_finite(x, y, z), Next::failed);
  EXPECT_EQ(reader.failure(), "niv1.tmp: record 3 cannot be read");
  EXPECT_EQ(reader.next_finite(x, y, z), Next::failed);  // stays failed

  put("inf", framed_file({{0.0f, inf, 0.0f}}));
  // The same reader is used again: opening clears the failure of the file before.
  ASSERT_TRUE(reader.open(tmp_path("inf")));
  EXPECT_EQ(reader.next_finite(x, y, z), Next::failed);
  EXPECT_EQ(reader.failure(), "inf: record 1 cannot be read");
  // Without the check the word is taken as it is.
  ASSERT_TRUE(reader.open(tmp_path("inf")));
  EXPECT_EQ(reader.next(x, y, z), Next::record);
  EXPECT_TRUE(std::isinf(y));
}

TEST_F(Readers, MissingFilesDoNotOpen) {
  RecordReader records;
  TextReader text;
  EXPECT_FALSE(records.open(tmp_path("pm9.9")));
  EXPECT_FALSE(text.open(tmp_path("level.tmp")));
  EXPECT_FALSE(records.is_open());
  EXPECT_TRUE(files().empty());
}

TEST_F(Readers, CloseKeepsOrDeletes) {
  put("pm1.1", framed_file({{1.0f, 2.0f, 3.0f}}));
  put("pm1.2", framed_file({{1.0f, 2.0f, 3.0f}}));
  {
    RecordReader reader;
    ASSERT_TRUE(reader.open(tmp_path("pm1.1")));
  }  // closed, kept
  EXPECT_TRUE(has("pm1.1"));
  RecordReader reader;
  ASSERT_TRUE(reader.open(tmp_path("pm1.2")));
  // Taken now, because the reader forgets its unit when it closes.
  const int unit = reader.unit();
  EXPECT_EQ(reader.close_and_delete(), platform::kOk);
  EXPECT_FALSE(has("pm1.2"));
  EXPECT_FALSE(platform::unit_is_open(unit));
  EXPECT_FALSE(reader.is_open());
  // An empty file is read and deleted all the same.
  put("pm1.3", "");
  ASSERT_TRUE(reader.open(tmp_path("pm1.3")));
  float x, y, w;
  EXPECT_EQ(reader.next(x, y, w), Next::end);
  // No unit was opened for the empty file, so this deletes it by its path.
  EXPECT_EQ(reader.close_and_delete(), platform::kOk);
  EXPECT_FALSE(has("pm1.3"));
}

TEST_F(Readers, OutOfRangeNamesTheRecord) {
  put("optimiz.tmp", framed_file({{1, 1, 1}, {1, 200, 1}}));
  RecordReader reader;
  ASSERT_TRUE(reader.open(tmp_path("optimiz.tmp")));
  int l, z, k;
  ASSERT_EQ(reader.next(l, z, k), Next::record);
  ASSERT_EQ(reader.next(l, z, k), Next::record);
  const Outcome o = reader.out_of_range("zone", z);
  EXPECT_EQ(o.kind, Outcome::failed);
  EXPECT_EQ(o.failure, "optimiz.tmp: record 2: zone 200 out of range");
  // Both records are already read; without the mark this call would give end.
  EXPECT_EQ(reader.next(l, z, k), Next::failed);
}

// ---- text files -----------------------------------------------------------

struct LineCase {
  const char* what;
  std::string text;
  std::vector<std::pair<int, float>> values;
  Next last;
  // Blank lines count too, so this is the line number in the file.
  int failed_line;
};

TEST_F(Readers, LinesOfAnIntegerAndAReal) {
  // A line must give both values itself: in the case of a value short, -3.7 on the third line does
  // not complete the second. A null value or a slash leaves a variable at its preset, which counts
  // as not given. 1e39 lies above the largest float, about 3.4e38.
  const LineCase cases[] = {
      {"CR LF and LF", "1 -1.2\r\n2 -3.7\n", {{1, -1.2f}, {2, -3.7f}}, Next::end, 0},
      {"last line without line end", "1 -1.2\r\n2 -3.7", {{1, -1.2f}, {2, -3.7f}}, Next::end, 0},
      {"blank lines are passed", "\r\n  \n1 -1.2\n\t\n\n2 -3.7\n\n", {{1, -1.2f}, {2, -3.7f}}, Next::end, 0},
      {"commas and the rest of the line", "1,-1.2, 7 8\n2 , -3.7 what\n", {{1, -1.2f}, {2, -3.7f}}, Next::end, 0},
      {"list-directed leading blank", " 3 -4.69999981\r\n", {{3, -4.7f}}, Next::end, 0},
      {"empty file", "", {}, Next::end, 0},
      {"a value short", "1 -1.2\n2\n-3.7\n", {{1, -1.2f}}, Next::failed, 2},
      {"not a number", "1 -1.2\n\n2 abc\n", {{1, -1.2f}}, Next::failed, 3},
      {"a real for the integer", "1.5 -1.2\n", {}, Next::failed, 1},
      {"a null value", "1 ,\n", {}, Next::failed, 1},
      {"a slash ends the values", "1 /\n", {}, Next::failed, 1},
      {"infinite real", "1 1e39\n", {}, Next::failed, 1},
      {"integer too large", "99999999999 1.0\n", {}, Next::failed, 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    put("level.tmp", c.text);
    TextReader reader;
    ASSERT_TRUE(reader.open(tmp_path("level.tmp")));
    std::vector<std::pair<int, float>> got;
    int l = 0;
    float z = 0;
    Next n;
    while ((n = reader.line(l, z)) == Next::record) got.emplace_back(l, z);
    // Exact comparison works because -4.69999981 and -4.7 round to the same float.
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(n, c.last);
    EXPECT_EQ(reader.failure(),
              c.last == Next::failed ? "level.tmp: record " + std::to_string(c.failed_line) + " cannot be read" : "");
  }
}

TEST_F(Readers, ValuesSpanningLines) {
  struct Case {
    const char* what;
    std::string text;
    Next result;
    int failed_line;
  };
  // A file with some values but too few fails rather than ends. The number is that of the last
  // line taken: in the case over lines the blank third line is read in search of the fourth value,
  // so it is 3.
  const Case cases[] = {
      {"one line", "1.5, 2, 3, 4.5 6.0\r\n", Next::record, 0},
      {"split over lines", "1.5, 2,\r\n\r\n 3\n4.5 6.0\n", Next::record, 0},
      {"no line end", "1.5 2 3 4.5", Next::record, 0},
      {"empty file", "", Next::end, 0},
      {"blank lines only", "\r\n   \n", Next::end, 0},
      {"too few values", "1.5 2 3\n", Next::failed, 1},
      {"too few values over lines", "1.5 2\n3\n\n", Next::failed, 3},
      {"bad value on the second line", "1.5 2\nx 4.5\n", Next::failed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("opt02", c.text);
    TextReader reader;
    ASSERT_TRUE(reader.open(tmp_path("opt02")));
    float a1 = 0, a4 = 0;
    int i2 = 0, i3 = 0;
    EXPECT_EQ(reader.spanning(a1, i2, i3, a4), c.result);
    // After a failure the variables may hold presets, so they are looked at on success only.
    if (c.result == Next::record) {
      EXPECT_EQ(a1, 1.5f);
      EXPECT_EQ(i2, 2);
      EXPECT_EQ(i3, 3);
      EXPECT_EQ(a4, 4.5f);
    }
    EXPECT_EQ(reader.failure(),
              c.result == Next::failed ? "opt02: record " + std::to_string(c.failed_line) + " cannot be read" : "");
  }
}

TEST_F(Readers, SpanningReadsGoOnAtTheNextLine) {
  // The first read takes 1 and 2 and drops 9 9; the second takes 3, goes on to the next line for 4
  // and drops the last 9, which leaves nothing for a third.
  put("pairs", "1 2 9 9\n3\n4 9\n");
  TextReader reader;
  ASSERT_TRUE(reader.open(tmp_path("pairs")));
  int a = 0, b = 0;
  ASSERT_EQ(reader.spanning(a, b), Next::record);
  EXPECT_EQ(a * 10 + b, 12);
  ASSERT_EQ(reader.spanning(a, b), Next::record);
  EXPECT_EQ(a * 10 + b, 34);
  EXPECT_EQ(reader.spanning(a, b), Next::end);
}

}  // namespace
}  // namespace kvl::workfiles
