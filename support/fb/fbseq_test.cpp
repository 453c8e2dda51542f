/*
 * Exercises list-driven puts and gets on sequential fb files, comparing statuses, unit fields and
 * raw file bytes. The fixture opens files in a job directory, builds records of one status byte,
 * two code characters and an integer, and reads them back by number; the current unit number is
 * shared by its helpers. Most tests build a file, close it so that the header reaches the disk,
 * then reopen it or compare its bytes with an image made by FbBytes. Expected offsets rest on a
 * 160-byte header and a 4-byte frame before each record.
 */
#include "support/fb/fbseq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/fb/fbcore.h"
#include "support/fb/fbio.h"
#include "support/fb/fbunit.h"
#include "testing/fbbytes.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using platform::ftext;
using testing::FbBytes;

// An item takes five characters in the normal form and a descriptor holds at most 63: twelve items
// make 60 and fit, a thirteenth gives -32. Lists that cannot be parsed give -31.
TEST(FbSeqDesc, NormalisesItemLists) {
  struct Case {
    const char* list;
    int status;
    const char* normal;
  } cases[] = {
      {"1C,2C 1S", 0, "001C 002C 001S "},
      {"001C 002C 001S ", 0, "001C 002C 001S "},  // the normal form stays
      {"C 0R ,, 12I", 0, "001C 001R 012I "},     // no count or 0 means 1
      {"2R 3R", 0, "002R 003R "},                 // no merging
      {"", 0, ""},
      {"2X", -31, ""},
      {"3RX", -31, ""},
      {"2r", -31, ""},
      {"12", -31, ""},
      {"1000R", -31, ""},
      {"L L L L L L L L L L L L", 0, "001L 001L 001L 001L 001L 001L 001L 001L 001L 001L 001L 001L "},
      {"L L L L L L L L L L L L L", -32, ""},  // 65 characters
  };
  for (const Case& c : cases) {
    std::string normal;
    EXPECT_EQ(seqdesc(c.list, normal), c.status) << c.list;
    // The text is compared on success only; the empty strings in the failing rows are fillers.
    if (c.status == 0) {
      EXPECT_EQ(normal, c.normal) << c.list;
    }
  }
}

class FbSeqTest : public ::testing::Test {
 protected:
  // Faults are cleared first because fb_closeall writes the headers of units still open for
  // writing. It also frees the unit table, so no FbUnit pointer may be used after it.
  void TearDown() override {
    platform::clear_write_faults();
    fb_closeall();
  }
  // A unit of 0 makes fbopens pick a free one and write its number back. The local status can go
  // out of scope safely for the caller, since the opens drop their registered pointer to it before
  // returning.
  int open(const std::string& rel, int mode) {
    unit = 0;
    int status = 0;
    fbopens(unit, ftext(jd.path(rel)), mode, status);
    return status;
  }
  // Appends an information-style record: status byte, two code characters
  // and an integer.
  int append(std::int32_t value, char code = 'A') {
    // Returns the new record number, or the negative status when the put fails, so one comparison
    // checks both. Passing n as 0 asks for an append; a positive n would rewrite that record.
    const char blank = ' ';
    int n = 0, status = 0;
    const SeqIn v[] = {seq::in(blank), seq::in(code), seq::in(code), seq::in(value)};
    seqput(unit, n, "001C 002C 001I ", status, v);
    return status == 0 ? n : status;
  }
  // A file of `count` records with values 1, 2, ...
  void make_file(const std::string& rel, int count) {
    // A failed ASSERT leaves only this helper, not the test that called it. The close matters as
    // well: the header with the final count is written there.
    ASSERT_EQ(open(rel, 2), 0);
    for (int k = 1; k <= count; ++k) ASSERT_EQ(append(k), k);
    ASSERT_EQ(fb_close(unit), 0);
  }
  // The result stays -1 when the get fails, so records meant for this helper should not hold -1
  // unless the caller also looks at status_out.
  std::int32_t value_of(int n, int* status_out = nullptr) {
    char st = 0, c1 = 0, c2 = 0;
    std::int32_t v = -1;
    int status = 0;
    const SeqOut out[] = {seq::out(st), seq::out(c1), seq::out(c2), seq::out(v)};
    seqget(unit, n, "001C 002C 001I ", status, out);
    if (status_out != nullptr) *status_out = status;
    return v;
  }
  int unit = 0;
  testing::JobDir jd;
};

TEST_F(FbSeqTest, AppendedRecordBytes) {
  make_file("a.fb", 2);
  FbBytes b;
  // The descriptor with its NUL takes 16 bytes and the items 1 + 2 + 4 = 7, so a record is 23
  // long, or 27 with its frame. The second header argument is the offset of the last frame, 187,
  // not the end of the file.
  b.header(1, 160 + 27, 160, 2);
  // A frame holds the record's own length and then the length of the record before it, 0 for the
  // first.
  b.frame(23, 0).text("001C 002C 001I ").zeros(1).text(" AA").i32(1);
  b.frame(23, 23).text("001C 002C 001I ").zeros(1).text(" AA").i32(2);
  EXPECT_EQ(jd.read("a.fb"), b.str());
}

TEST_F(FbSeqTest, PositioningAndTheEnd) {
  ASSERT_EQ(open("e.fb", 2), 0);
  int status = 0;
  seqpos(unit, 1, status);  // an empty file ends at record 1
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fb_desc(unit)->record_length, 0);
  ASSERT_EQ(fb_close(unit), 0);
  make_file("p.fb", 3);
  ASSERT_EQ(open("p.fb", 3), 0);
  struct Case {
    int n;
    int status;
    int length;
  } cases[] = {{1, 0, 23}, {3, 0, 23}, {4, 0, 0}, {5, -23, 0}, {0, -23, 0}, {-1, -23, 0}};
  for (const Case& c : cases) {
    status = 0;
    seqpos(unit, c.n, status);
    EXPECT_EQ(status, c.status) << c.n;
    if (c.status == 0) {
      EXPECT_EQ(fb_desc(unit)->record_length, c.length) << c.n;
    }
  }
  // The list operations do not report the kept failure again.
  status = 0;
  EXPECT_EQ(value_of(2, &status), 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value_of(4, &status), -1);
  EXPECT_EQ(status, -23);
}

TEST_F(FbSeqTest, WalksStartFromAKnownFrame) {
  make_file("m.fb", 300);
  ASSERT_EQ(open("m.fb", 1), 0);
  // The open has already walked the frames to check the count, so the seeks are measured from
  // here.
  const std::int64_t before = fb_desc(unit)->seeks;
  for (int k = 1; k <= 300; ++k) ASSERT_EQ(value_of(k), k);
  // A walk from the first record each time would take 45000 seeks.
  EXPECT_LT(fb_desc(unit)->seeks - before, 3 * 300);
  // Going back must work too: record 1 lies before the frames that the forward reads have found.
  EXPECT_EQ(value_of(150), 150);
  EXPECT_EQ(value_of(1), 1);
}

TEST_F(FbSeqTest, CorruptChainsEndTheWalk) {
  // Each record is 10 bytes long (5 for the list, 1 NUL, 4 for the integer), so the frames stand
  // at 160, 174 and 188.
  const auto rec = [](FbBytes& b, int length, int prev) {
    b.frame(length, prev).text("001I ").zeros(1).i32(7);
  };
  struct Case {
    const char* what;
    int n;
    int status;
    std::string bytes;
  };
  FbBytes self_loop;  // record 2 has length -4: it points at itself
  // No frame begins at 170, so the check in the open does not land on the end pointer and
  // recounts. The recount includes the corrupt record 2 and stops there: the count of 5 becomes 2,
  // and position 4 lies past the end.
  self_loop.header(1, 170, 160, 5);
  rec(self_loop, 10, 0);
  self_loop.frame(-4, 10).text("001I ").zeros(1).i32(7);
  FbBytes backwards;
  backwards.header(1, 170, 160, 3);
  rec(backwards, 10, 0);
  backwards.frame(-200, 10).zeros(10);
  FbBytes cut_header;
  cut_header.header(1, 170, 160, 3);
  rec(cut_header, 10, 0);
  rec(cut_header, 10, 10);
  // Only two bytes of the third frame exist. The recount still counts it, so asking for record 3
  // reaches the cut frame and gives -25 instead of -23.
  cut_header.i16(10);
  FbBytes short_file;  // the count says 4, the file holds 2 records
  short_file.header(1, 174, 160, 4);
  rec(short_file, 10, 0);
  rec(short_file, 10, 10);
  const Case cases[] = {
      {"self loop", 4, -23, self_loop.str()},
      {"self loop, its own number", 2, -25, self_loop.str()},
      {"backwards", 3, -23, backwards.str()},
      {"cut header", 3, -25, cut_header.str()},
      {"fewer records than counted", 4, -23, short_file.str()},
      // The open counts the records anew: record 3 is the end.
      {"fewer records than counted, the first missing", 3, 0, short_file.str()},
  };
  for (const Case& c : cases) {
    jd.write("c.fb", c.bytes);
    // Mode 1 is needed here: mode 3 refuses a file whose last record is cut short or corrupt.
    ASSERT_EQ(open("c.fb", 1), 0) << c.what;
    int status = 0;
    seqpos(unit, c.n, status);
    EXPECT_EQ(status, c.status) << c.what;
    ASSERT_EQ(fb_close(unit), 0);
  }
}

TEST_F(FbSeqTest, GetNeedsTheExactStoredList) {
  ASSERT_EQ(open("l.fb", 2), 0);
  const char a = 'a', b = 'b', c = 'c';
  const std::string text = "hello";
  const SeqIn v[] = {seq::in(a), seq::in(b), seq::in(c), seq::in_text(text)};
  int n = 0, status = 0;
  // The put normalises its list before storing it, while the get compares the list as given. That
  // is why the same text is accepted here and refused with -31 below.
  seqput(unit, n, "1C 2C 1S", status, v);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 1);
  char x = 0, y = 0, z = 0;
  char area[16];
  const SeqOut out[] = {seq::out(x), seq::out(y), seq::out(z), seq::out_text(area, sizeof area)};
  seqget(unit, 1, "1C 2C 1S", status, out);
  EXPECT_EQ(status, -31);
  status = 0;
  seqget(unit, 1, "001C 002C 001S ", status, out);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string({x, y, z}), "abc");
  EXPECT_STREQ(area, "hello");
  // Variables that do not suit the list, or too few or too many of them.
  std::int32_t wrong = 0;
  const SeqOut bad_type[] = {seq::out(x), seq::out(y), seq::out(wrong), seq::out_text(area, 16)};
  // The status is not reset between these calls; each expected code differs from the one before,
  // so a call that left it alone would show.
  seqget(unit, 1, "001C 002C 001S ", status, bad_type);
  EXPECT_EQ(status, -33);
  seqget(unit, 1, "001C 002C 001S ", status, std::span(out).first(3));
  EXPECT_EQ(status, -31);
  char small[5];
  const SeqOut too_small[] = {seq::out(x), seq::out(y), seq::out(z), seq::out_text(small, 5)};
  seqget(unit, 1, "001C 002C 001S ", status, too_small);
  EXPECT_EQ(status, -32);  // "hello" and its NUL need 6 bytes
  // The first put left n at 1. Without the reset these calls would ask for a rewrite of record 1
  // instead of an append.
  seqput(unit, n = 0, "001C 002C 001S ", status, std::span(v).first(3));
  EXPECT_EQ(status, -31);
  seqput(unit, n = 0, "001C 002C 001I ", status, v);
  EXPECT_EQ(status, -33);
  // None of the refused puts may have added a record.
  EXPECT_EQ(fb_desc(unit)->header.count, 1);
}

TEST_F(FbSeqTest, PaddedStrings) {
  ASSERT_EQ(open("s.fb", 2), 0);
  // Trailing \x01 characters count as padding: the stored length byte is 2, yet all 80 characters
  // go into the record. A text made of padding alone keeps a length of 1.
  const std::string padded = "ab" + std::string(78, '\x01');
  const std::string ones(80, '\x01');
  int n = 0, status = 0;
  seqput(unit, n, "001S ", status, std::vector<SeqIn>{seq::in_text(padded)});
  seqput(unit, n = 0, "001S ", status, std::vector<SeqIn>{seq::in_text(ones)});
  seqput(unit, n = 0, "001S ", status, std::vector<SeqIn>{seq::in_text(std::string(256, 'x'))});
  EXPECT_EQ(status, -32);  // 256 significant characters
  ASSERT_EQ(fb_close(unit), 0);
  FbBytes b;
  // Each record takes 5 + 1 + 1 + 80 = 87 bytes, which puts the second frame at 160 + 4 + 87 =
  // 251.
  b.header(1, 160 + 4 + 87, 160, 2);
  b.frame(87, 0).text("001S ").zeros(1).u8(2).text(padded);
  b.frame(87, 87).text("001S ").zeros(1).u8(1).text(ones);
  EXPECT_EQ(jd.read("s.fb"), b.str());
  ASSERT_EQ(open("s.fb", 1), 0);
  char area[256];
  seqget(unit, 1, "001S ", status = 0, std::vector<SeqOut>{seq::out_text(area, 256)});
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(area, "ab");
  int size = 0;
  seqtaille(unit, 2, size);
  // The size is 78, the record length less the five list characters and four more; it is not the
  // 81 bytes that follow the NUL.
  EXPECT_EQ(size, 87 - 5 - 4);
  // Unlike seqpos, seqtaille refuses the position just behind the last record.
  seqtaille(unit, 3, size);
  EXPECT_EQ(size, -23);
  seqtaille(unit, 4, size);
  EXPECT_EQ(size, -23);
}

TEST_F(FbSeqTest, RewritesInPlace) {
  make_file("r.fb", 3);
  const std::string before = jd.read("r.fb");
  ASSERT_EQ(open("r.fb", 3), 0);
  const char blank = ' ', code = 'B';
  const float real = 2.5f;
  int n = 2, status = 0;
  // Same descriptor length, another type: accepted.
  const SeqIn as_real[] = {seq::in(blank), seq::in(code), seq::in(code), seq::in(real)};
  seqput(unit, n, "001C 002C 001R ", status, as_real);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(fb_desc(unit)->header.count, 3);
  // The end pointer still names the third frame at 214; a rewrite of record 2 must not move it.
  EXPECT_EQ(fb_desc(unit)->header.last, 160 + 2 * 27);
  // Another descriptor length: refused.
  const SeqIn short_list[] = {seq::in(blank), seq::in_text("x")};
  seqput(unit, n = 2, "001C 001S ", status, short_list);
  EXPECT_EQ(status, -33);
  // More data than the room: refused, nothing written.
  const std::string long_text = "abcd";
  // The room behind the descriptor is 7 bytes. These items need 1 + 2 + 1 + 4 = 8, the text
  // carrying a length byte; with "ab" they need 6 and one zero is added.
  const SeqIn too_long[] = {seq::in(blank), seq::in(code), seq::in(code), seq::in_text(long_text)};
  seqput(unit, n = 3, "001C 002C 001S ", status = 0, too_long);
  EXPECT_EQ(status, -32);
  // Less data than the room: zeros fill the rest.
  const SeqIn shorter[] = {seq::in(blank), seq::in(code), seq::in(code), seq::in_text("ab")};
  seqput(unit, n = 3, "001C 002C 001S ", status = 0, shorter);
  EXPECT_EQ(status, 0);
  // Although 4 is the next number, a put with a positive n does not append.
  seqput(unit, n = 4, "001C 002C 001S ", status = 0, shorter);
  EXPECT_EQ(status, -23);  // no record 4 to rewrite
  ASSERT_EQ(fb_close(unit), 0);

  std::string expected = before;
  // The replacement starts 4 bytes into the record because its frame, and so the chain, stays
  // unchanged.
  expected.replace(160 + 27 + 4, 23, FbBytes().text("001C 002C 001R ").zeros(1).text(" BB").f32(2.5f).str());
  expected.replace(160 + 54 + 4, 23, FbBytes().text("001C 002C 001S ").zeros(1).text(" BB").u8(2).text("ab").zeros(1).str());
  EXPECT_EQ(jd.read("r.fb"), expected);
}

TEST_F(FbSeqTest, AppendAfterPositioningGoesToTheEnd) {
  make_file("a.fb", 5);
  ASSERT_EQ(open("a.fb", 3), 0);
  int status = 0;
  seqpos(unit, 2, status);
  fbread(unit, status);
  ASSERT_EQ(status, 0);
  std::int32_t v = 0;
  char c[3];
  EXPECT_EQ(fbgetc(platform::FText(c, 1)), 0);
  EXPECT_EQ(fbgetcn(platform::FText(c + 1, 2)), 0);  // gets stay within their run
  EXPECT_EQ(fbgeti(v), 0);
  EXPECT_EQ(v, 2);
  fbwrite(unit, status);  // the next record goes after record 5
  fbputw(6);
  EXPECT_EQ(append(7), 7);
  // A get that fails on its list must not disturb the next one, which reads record 7.
  EXPECT_EQ(value_of(6), -1);  // record 6 holds a W item: the list differs
  EXPECT_EQ(value_of(7), 7);
  ASSERT_EQ(fb_close(unit), 0);
  const std::string file = jd.read("a.fb");
  // Record 6 is 8 long: 5 for its list, 1 NUL and 2 for the W item. With its frame it takes 12
  // bytes, so record 7 starts 12 further on and names 8 as the previous length.
  EXPECT_EQ(file.substr(160 + 5 * 27, 4), FbBytes().frame(8, 23).str());
  EXPECT_EQ(file.substr(160 + 5 * 27 + 12, 4), FbBytes().frame(23, 8).str());
  seqfin(unit, status);
  EXPECT_EQ(status, -12);
}

TEST_F(FbSeqTest, BytesRewrittenInsideARecordKeepTheUnitInStep) {
  make_file("x.fb", 3);
  ASSERT_EQ(open("x.fb", 3), 0);
  int status = 0;
  seqpos(unit, 2, status);
  FbUnit& u = *fb_desc(unit);
  // After seqpos the position is that of record 2's frame, 187, so the status byte is at 207. The
  // direct read and write move the stream away from there, and fbread must still find the frame.
  const std::int64_t status_byte = u.position + 4 + 16;  // frame, descriptor and NUL
  char old_byte = 0;
  ASSERT_EQ(fb::read_at(u, status_byte, &old_byte, 1), 0);
  EXPECT_EQ(old_byte, ' ');
  ASSERT_EQ(fb::write_at(u, status_byte, "X", 1), 0);
  fbread(unit, status);  // record 2, read where the unit stood
  char st = 0;
  EXPECT_EQ(fbgetc(platform::FText(&st, 1)), 0);
  EXPECT_EQ(st, 'X');
  EXPECT_EQ(append(4), 4);
  ASSERT_EQ(fb_close(unit), 0);
  ASSERT_EQ(open("x.fb", 1), 0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(value_of(k), k);
}

TEST_F(FbSeqTest, WrongUse) {
  make_file("w.fb", 1);
  ASSERT_EQ(open("w.fb", 1), 0);
  int n = 0, status = 0;
  const std::int32_t v = 1;
  seqput(unit, n, "001I ", status, std::vector<SeqIn>{seq::in(v)});
  EXPECT_EQ(status, -13);  // opened for reading
  status = 0;
  // A positive number with no open file gives -12; 0 is no unit at all and gives -11.
  seqpos(77, 1, status);
  EXPECT_EQ(status, -12);
  seqpos(0, 1, status);
  EXPECT_EQ(status, -11);
  int d = 0;
  // The first file is still open, so d receives another unit. The status is set to 0 in the call
  // because a successful open does not touch it.
  fbopend(d, ftext(jd.path("d.fb")), 2, ftext("I"), status = 0);
  seqpos(d, 1, status);
  EXPECT_EQ(status, -13);
  int size = 0;
  seqtaille(d, 1, size);
  EXPECT_EQ(size, -13);
}

TEST_F(FbSeqTest, FailedWritesAreReportedAndLeaveTheFile) {
  make_file("f.fb", 2);
  for (int budget : {0, 3, 10, 22}) {
    // The fault can be set before the open, even with a budget of 0, because opening in mode 3
    // only reads.
    platform::set_write_faults({budget, false, "f.fb"});
    ASSERT_EQ(open("f.fb", 3), 0);
    EXPECT_EQ(append(3), -26) << budget;
    int n = 1, status = 0;
    const char blank = ' ', code = 'Z';
    const std::int32_t v = 9;
    const SeqIn values[] = {seq::in(blank), seq::in(code), seq::in(code), seq::in(v)};
    seqput(unit, n, "001C 002C 001I ", status, values);
    EXPECT_EQ(status, -26) << budget;
    EXPECT_EQ(fb_close(unit), -26) << budget;
    platform::clear_write_faults();
    ASSERT_EQ(open("f.fb", 1), 0);
    // Whatever a failed append left behind record 2 is not counted as long as the header keeps its
    // old count and end pointer: the walk over two frames lands on the pointer and no recount
    // follows.
    EXPECT_EQ(fb_desc(unit)->header.count, 2) << budget;
    EXPECT_EQ(value_of(2), 2) << budget;
    ASSERT_EQ(fb_close(unit), 0);
  }
}

}  // namespace
}  // namespace kvl::support
