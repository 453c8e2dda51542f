/*
 * Checks the unit table and the open, close and sweep operations, largely by comparing the bytes
 * left on disk with images built by FbBytes. Small helpers turn status arguments into return
 * values and write or read whole files of one-integer records. The unit table and the write faults
 * last as long as the process, so the fixture resets both after a test, while tests that need a
 * fresh table or a real program end run their body in a child. A record started with fbwrite may
 * stay pending until the unit closes, so files are compared after a close or sweep.
 */
#include "support/fb/fbunit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "support/fb/fbio.h"
#include "testing/child.h"
#include "testing/fbbytes.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using platform::ftext;
using testing::FbBytes;

// The unit goes in and out: 0 asks for a free one, whose number comes back in it, while a positive
// number asks for that very unit. Mode 1 reads an existing file, mode 2 creates or empties it, and
// mode 3 appends to an existing one.
int open_seq(int& unit, const std::string& name, int mode) {
  int status = 0;
  fbopens(unit, ftext(name), mode, status);
  return status;
}

// Takes the record descriptor as well. Unlike the sequential form, mode 3 creates a missing file
// here.
int open_direct(int& unit, const std::string& name, int mode, const std::string& desc) {
  int status = 0;
  fbopend(unit, ftext(name), mode, ftext(desc), status);
  return status;
}

class FbUnitTest : public ::testing::Test {
 protected:
  // The faults go first; otherwise the sweep's own writes could still fail or be cut short.
  void TearDown() override {
    platform::clear_write_faults();
    fb_closeall();
  }
  std::string path(const std::string& rel) const { return jd.path(rel); }
  // Destroyed after TearDown has run, so the directory still exists while the sweep writes to its
  // files.
  testing::JobDir jd;
};

// The lambda's return value becomes the child's exit code, so a code from 10 to 17 tells which
// step failed.
TEST(FbUnitTable, AllocatesNewestChunkFirst) {
  const testing::JobDir jd;
  const auto r = testing::run_in_child([&] {
    const std::string name = jd.path("a.fb");
    int unit = 0;
    if (open_seq(unit, name, 2) != 0 || unit != 1) return 10;
    // Units named by number fill the rest of the first chunk, 1 to 16, so the next request for a
    // free unit has to start the chunk of 17.
    for (int u = 2; u <= 16; ++u) {
      int v = u;
      if (open_seq(v, jd.path("f" + std::to_string(u)), 2) != 0) return 11;
    }
    unit = 0;
    if (open_seq(unit, jd.path("f17"), 2) != 0 || unit != 17) return 12;
    if (fb_close(3) != 0) return 13;
    // The chunk of 17 is the newest: its free slot comes before unit 3.
    unit = 0;
    if (open_seq(unit, jd.path("f18"), 2) != 0 || unit != 18) return 14;
    int status = 0;
    // Reports a free unit without opening it: 17 and 18 are taken, so 19 comes next although 3 is
    // free too.
    kfbunit(unit, status);
    if (status != 0 || unit != 19) return 15;
    // A lookup creates the chunk of 97 to 112, which becomes the newest.
    if (fb_desc(100) == nullptr || fb_desc(0) != nullptr || fb_desc(-5) != nullptr) return 16;
    // Chunks hold 16 units and start at 1, 17, 33 and so on. Unit 100 falls in the chunk with base
    // (100 - 1) / 16 * 16 + 1 = 97.
    if (fb_free_unit() != 97) return 17;
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// A new chunk fills the lowest gap among the bases instead of following the highest chunk.
TEST(FbUnitTable, FullChunksTakeTheSmallestFreeBase) {
  const testing::JobDir jd;
  const auto r = testing::run_in_child([&] {
    for (int u = 1; u <= 16; ++u) {
      int v = u;
      if (open_seq(v, jd.path("f" + std::to_string(u)), 2) != 0) return 10;
    }
    fb_desc(40);  // the chunk of 33 to 48
    for (int u = 33; u <= 48; ++u) {
      int v = u;
      if (open_seq(v, jd.path("g" + std::to_string(u)), 2) != 0) return 11;
    }
    // Units 1 to 16 and 33 to 48 are in use, so the answer is 17 and not 49.
    return fb_free_unit() == 17 ? 0 : 12;
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(FbUnitTest, NewSequentialFileIsTheBareHeader) {
  int unit = 0;
  ASSERT_EQ(open_seq(unit, path("s.fb"), 2), 0);
  EXPECT_EQ(fb_close(unit), 0);
  // Without records the words for the last and the first frame both hold 160, the size of the
  // header, and the count is 0.
  EXPECT_EQ(jd.read("s.fb"), FbBytes().header(1, 160, 160, 0).str());
}

TEST_F(FbUnitTest, NewDirectFileHoldsDescriptorAndRecordZero) {
  int unit = 5;
  // The file does not exist yet, so this also covers the creation of a direct file in mode 3.
  ASSERT_EQ(open_direct(unit, path("d.fb"), 3, "12R"), 0);
  EXPECT_EQ(unit, 5);
  EXPECT_EQ(fb_close(unit), 0);
  // The descriptor is stored in normal form, "12R" as "012R " and a zero byte, so the data starts
  // at 160 + 5 + 1 = 166. Record zero takes 128 bytes, which puts the other position word at 294.
  const std::string expected = FbBytes().header(0, 166 + 128, 166, 0).text("012R ").zeros(1).zeros(128).str();
  EXPECT_EQ(jd.read("d.fb"), expected);
  EXPECT_EQ(expected.size(), 160u + 5 + 1 + 128);
}

// One failing open: setup prepares the file or leaves it missing, and desc counts only when direct
// is set.
struct OpenCase {
  const char* what;
  std::function<void(const testing::JobDir&)> setup;
  bool direct;
  int mode;
  const char* desc;
  int status;
};

// A refused open must not keep its unit, whichever check refused it: file kind, mode, magic,
// length or descriptor.
TEST_F(FbUnitTest, OpenFailuresLeaveTheUnitFree) {
  const std::string seq_empty = FbBytes().header(1, 160, 160, 0).str();
  const std::string direct_12r = FbBytes().header(0, 294, 166, 0).text("012R ").zeros(1).zeros(128).str();
  const std::string direct_long = FbBytes().header(0, 304, 176, 0).text("015R 001I ").zeros(1).zeros(128).str();
  const auto put = [](const std::string& bytes) {
    // The returned lambda keeps its own copy of the bytes, because arguments such as the result of
    // substr are gone by the time setup runs.
    return [bytes](const testing::JobDir& j) { j.write("f.fb", bytes); };
  };
  const auto none = [](const testing::JobDir&) {};
  // The statuses keep the causes apart: -13 for a mode or file kind that does not fit, -21 for a
  // missing file, -25 for too few bytes, -27 for the magic, -31 for an unusable descriptor and -33
  // for one that differs from the stored one. A missing direct file in mode 3 has no row, since
  // that open succeeds.
  const OpenCase cases[] = {
      {"sequential without records, mode 1", put(seq_empty), false, 1, "", -25},
      {"bad magic", put("XRVL" + seq_empty.substr(4)), false, 1, "", -27},
      {"bad magic, mode 3", put("XRVL" + seq_empty.substr(4)), false, 3, "", -27},
      {"short header", put(seq_empty.substr(0, 159)), false, 3, "", -25},
      {"direct file as sequential", put(direct_12r), false, 1, "", -13},
      {"direct file as sequential, mode 3", put(direct_12r), false, 3, "", -13},
      {"sequential file as direct", put(seq_empty), true, 1, "12R", -13},
      {"sequential file as direct, mode 3", put(seq_empty), true, 3, "12R", -13},
      {"sequential mode 4", put(seq_empty), false, 4, "", -13},
      {"direct mode 0", put(direct_12r), true, 0, "12R", -13},
      {"missing file, mode 1", none, false, 1, "", -21},
      {"missing direct file, mode 1", none, true, 1, "12R", -21},
      {"missing file, mode 3", none, false, 3, "", -21},
      {"another descriptor", put(direct_12r), true, 1, "11R", -33},
      {"another descriptor, mode 3", put(direct_12r), true, 3, "12I", -33},
      {"a longer stored descriptor", put(direct_long), true, 1, "15R", -33},
      {"bad descriptor input", put(direct_12r), true, 1, "12X", -31},
      {"empty descriptor", put(direct_12r), true, 1, " , ", -31},
      {"cut descriptor", put(direct_12r.substr(0, 200)), true, 1, "12R", -25},
  };
  for (const OpenCase& c : cases) {
    // A new directory for each case keeps the missing-file rows from finding the f.fb of an
    // earlier row.
    testing::JobDir j;
    c.setup(j);
    // A fixed number lets the check below look at the same descriptor after the failure.
    int unit = 7;
    const int status = c.direct ? open_direct(unit, j.path("f.fb"), c.mode, c.desc)
                                : open_seq(unit, j.path("f.fb"), c.mode);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_FALSE(fb_desc(7)->in_use) << c.what;
    // The unit can be opened again at once.
    EXPECT_EQ(open_seq(unit, j.path("other.fb"), 2), 0) << c.what;
    EXPECT_EQ(fb_close(unit), 0) << c.what;
  }
}

TEST_F(FbUnitTest, NameAndUnitChecks) {
  int unit = 0;
  // The directory comes on top of the 128 characters, so the full name is certainly too long.
  const std::string long_name = path(std::string(128, 'n'));
  EXPECT_EQ(open_seq(unit, long_name, 2), -13);
  // A refused name hands out no unit number.
  EXPECT_EQ(unit, 0);
  // Trailing blanks and control characters are not part of the name.
  unit = 2;
  ASSERT_EQ(open_seq(unit, path("t.fb") + "   \t", 2), 0);
  EXPECT_EQ(fb_desc(2)->name, path("t.fb"));
  // Unit 2 is still open, which gives -14 before anything about the open file changes.
  EXPECT_EQ(open_seq(unit, path("u.fb"), 2), -14);
  EXPECT_EQ(fb_desc(2)->name, path("t.fb"));  // the open unit is untouched
  unit = -3;
  EXPECT_EQ(open_seq(unit, path("u.fb"), 2), -11);
  EXPECT_EQ(fb_close(2), 0);
  // A valid number that is not open gives -12, while 0 and negative numbers are outside the range
  // and give -11.
  EXPECT_EQ(fb_close(2), -12);
  EXPECT_EQ(fb_close(0), -11);
  int status = 0;
  // Reports through its argument what fb_close returns.
  kfbclose(2, status);
  EXPECT_EQ(status, -12);
}

// The whole file is compared, so a header rewritten with the same count and positions would still
// show.
TEST_F(FbUnitTest, CloseOfAReadUnitWritesNothing) {
  // Bytes a writer would change: 152/153 zero, reserved text.
  std::string bytes = FbBytes().header(1, 160, 160, 1).frame(1, 0).zeros(1).str();
  bytes[152] = 0;
  bytes[30] = 'q';
  jd.write("r.fb", bytes);
  int unit = 0;
  ASSERT_EQ(open_seq(unit, path("r.fb"), 1), 0);
  EXPECT_EQ(fb_close(unit), 0);
  EXPECT_EQ(jd.read("r.fb"), bytes);
}

// A sweep leaves other bytes than fb_close: the empty sequential file gets two extra ones in its
// header, which a plain close does not write. The file opened for reading keeps its bytes.
TEST_F(FbUnitTest, SweepMarksWrittenFiles) {
  const std::string stored = FbBytes().header(1, 160, 160, 1).frame(1, 0).zeros(1).str();
  jd.write("r.fb", stored);
  int reader = 0, writer = 0, direct = 0;
  ASSERT_EQ(open_seq(reader, path("r.fb"), 1), 0);
  ASSERT_EQ(open_seq(writer, path("w.fb"), 2), 0);
  ASSERT_EQ(open_direct(direct, path("d.fb"), 2, "R"), 0);
  fb_closeall();
  EXPECT_EQ(jd.read("r.fb"), stored);
  EXPECT_EQ(jd.read("w.fb"), FbBytes().header(1, 160, 160, 0, 1, 1).str());
  EXPECT_EQ(jd.read("d.fb")[156], 1);
  // Three units were open before the sweep; getting 1 again shows that their slots were given up.
  EXPECT_EQ(fb_free_unit(), 1);  // a new table
}

TEST_F(FbUnitTest, ProgramEndClosesUnitsThroughTheShutdownSequence) {
  const auto r = testing::run_in_child([&] {
    int unit = 0, status = 0;
    if (open_seq(unit, path("x.fb"), 2) != 0) return 10;
    // Starts a record that is still pending when the lambda returns.
    fbwrite(unit, status);
    fbputi(42);
    return status == 0 ? 0 : 11;  // no close: the shutdown writes the record and header
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The frame gives the length of what follows it, 10 = 5 for the descriptor text + 1 zero byte +
  // 4 for the integer. The only record starts at 160, so the last-frame word equals the first.
  const std::string expected = FbBytes()
                                   .header(1, 160, 160, 1, 1, 1)
                                   .frame(10, 0)
                                   .text("001I ")
                                   .zeros(1)
                                   .i32(42)
                                   .str();
  EXPECT_EQ(jd.read("x.fb"), expected);
}

TEST_F(FbUnitTest, AbortEndsWithCodeOneAfterTheSweep) {
  const auto r = testing::run_in_child([&] {
    int unit = 0;
    if (open_seq(unit, path("y.fb"), 2) != 0) return 10;
    // Ends the child itself, so the exit code of 1 comes from here; a failed open would give 10.
    fb_abort();
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(jd.read("y.fb")[156], 1);
}

// Follows one direct file through creation, continuation and restart, with the record position
// carried over from one open to the next.
TEST_F(FbUnitTest, DirectModesTwoAndThree) {
  int unit = 0, status = 0;
  ASSERT_EQ(open_direct(unit, path("d.fb"), 3, "2I"), 0);
  // Addresses record 1 by number; the plain fbwrite further down takes the record after the
  // current one.
  fbwrited(unit, 1, status);
  const std::int32_t v[2] = {5, 6};
  fbputin(2, v);
  ASSERT_EQ(fb_close(unit), 0);
  // Mode 3 goes on at the end.
  ASSERT_EQ(open_direct(unit, path("d.fb"), 3, "2I"), 0);
  // Reopening finds the last stored record from the file, so the next plain write becomes record
  // 2.
  EXPECT_EQ(fb_desc(unit)->record_index, 1);
  fbwrite(unit, status);
  fbputin(2, v);
  ASSERT_EQ(fb_close(unit), 0);
  // Header 160, descriptor 6, record zero 128, then records 1 and 2 of two 4-byte integers, 8
  // bytes each. Had the second write replaced record 1, the size would be 8 less.
  EXPECT_EQ(jd.read("d.fb").size(), 160u + 6 + 128 + 16);
  // Mode 2 starts the file anew.
  ASSERT_EQ(open_direct(unit, path("d.fb"), 2, "2I"), 0);
  ASSERT_EQ(fb_close(unit), 0);
  // Both records are gone. The 129 zeros are the byte that ends the descriptor and the 128 of
  // record zero.
  EXPECT_EQ(jd.read("d.fb"), FbBytes().header(0, 294, 166, 0).text("002I ").zeros(129).str());
  EXPECT_EQ(status, 0);
}

// A close that cannot write reports -26 but still frees the unit, and the record stored earlier
// stays readable.
TEST_F(FbUnitTest, CloseReportsFailedWrites) {
  struct Case {
    const char* what;
    // The first value is the number of bytes that may still be written, with -1 for no limit; the
    // second makes the flush fail; the third names the file concerned.
    platform::WriteFaults faults;
  } cases[] = {
      {"flush fails", {-1, true, "c.fb"}},
      {"header write fails", {0, false, "c.fb"}},
      {"header write cut short", {100, false, "c.fb"}},
  };
  const std::string old_file = FbBytes().header(1, 160, 160, 1).frame(1, 0).zeros(1).str();
  for (const Case& c : cases) {
    jd.write("c.fb", old_file);
    // Set before the open, which must succeed even with a budget of 0, so opening in mode 3 may
    // not write.
    platform::set_write_faults(c.faults);
    int unit = 0, status = 0;
    ASSERT_EQ(open_seq(unit, path("c.fb"), 3), 0) << c.what;
    EXPECT_EQ(fb_close(unit), -26) << c.what;
    EXPECT_FALSE(fb_desc(unit)->in_use) << c.what;
    // Lifted before the file is opened again, so that the check sees what the failed close left
    // behind.
    platform::clear_write_faults();
    ASSERT_EQ(open_seq(unit, path("c.fb"), 1), 0) << c.what;
    fbread(unit, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(fb_close(unit), 0);
  }
}


// ---- record counts that disagree with the frames ----

// Appends one I record of `value` to the sequential file: the close's status.
int append_int(const std::string& name, std::int32_t value) {
  int unit = 0, status = 0;
  // A failed open returns its own status, since there is no unit to close.
  if (const int rc = open_seq(unit, name, 3); rc != 0) return rc;
  fbwrite(unit, status);
  fbputi(value);
  // The pending record goes out here, so this status covers the data as well as the header.
  return fb_close(unit);
}

// The I values of every record of the file, read until the end; the status
// that ended the reading in `end`.
std::vector<std::int32_t> read_ints(const std::string& name, int& end) {
  std::vector<std::int32_t> out;
  int unit = 0;
  // On a failed open the status goes to the caller with an empty list, and nothing needs closing.
  end = open_seq(unit, name, 1);
  if (end != 0) return out;
  for (;;) {
    int status = 0;
    fbread(unit, status);
    if (status != 0) {
      end = status;
      break;
    }
    std::int32_t v = 0;
    if (fbgeti(v) != 0) {
      // A record came but held no integer; -99 keeps this apart from the statuses a read can end
      // with in these tests.
      end = -99;
      break;
    }
    out.push_back(v);
  }
  fb_close(unit);
  return out;
}

// An I record of the value as the writer stores it (14 bytes).
FbBytes& int_record(FbBytes& b, std::int32_t value, int prev) {
  // A 4-byte frame and 10 bytes of content. The frame also holds the content length of the record
  // before it: 0 for the first record and 10 after that.
  return b.frame(10, prev).text("001I ").zeros(1).i32(value);
}

// A sequential file of `n` I records 0 .. n-1 with the header words given.
std::string int_file(int n, std::int32_t last, std::int32_t count) {
  FbBytes b;
  // The words go in as given, even when they contradict n; the recount tests depend on that.
  b.header(1, last, 160, count);
  for (int k = 0; k < n; ++k) int_record(b, k, k == 0 ? 0 : 10);
  return b.str();
}

std::vector<std::int32_t> iota_ints(int n) {
  std::vector<std::int32_t> v;
  for (int k = 0; k < n; ++k) v.push_back(k);
  return v;
}

TEST_F(FbUnitTest, AppendCutAnywhereLosesNoRecord) {
  // 255 records: the count's change to 256 spans two bytes. Each budget
  // cuts the append's writes (record, then header) at another byte; the
  // next open must find every record the file held before.
  const std::string name = path("c.fb");
  // The last frame lies at 160 + 254 * 14 = 3716. 255 is 0x00FF and 256 is 0x0100, so a cut
  // between the two bytes leaves 0 or 511, depending on the byte order.
  jd.write("c.fb", int_file(255, 160 + 254 * 14, 255));
  const std::string base = jd.read("c.fb");
  // The append writes 14 + 160 = 174 bytes; the last budgets let it finish, so the uncut case is
  // covered too.
  for (int budget = 0; budget <= 14 + 160 + 8; ++budget) {
    jd.write("c.fb", base);
    platform::set_write_faults({budget, false, "c.fb"});
    int unit = 0, status = 0;
    ASSERT_EQ(open_seq(unit, name, 3), 0) << budget;
    fbwrite(unit, status);
    fbputi(1000);
    // Whatever the first close reported, the unit must not stay open, or the file would have two
    // users in the next step.
    if (fb_close(unit) != 0 && fb_desc(unit)->in_use) fb_close(unit);
    platform::clear_write_faults();
    // The next append lands behind every record the file held.
    ASSERT_EQ(append_int(name, 2000), 0) << budget;
    int end = 0;
    std::vector<std::int32_t> got = read_ints(name, end);
    EXPECT_EQ(end, platform::kEndOfFile) << budget;
    // The 255 old records and the 2000 must be there; the record 1000 may be missing if its write
    // was cut.
    ASSERT_GE(got.size(), 256u) << budget;
    EXPECT_EQ(got.back(), 2000) << budget;
    got.pop_back();
    // With 2000 taken off, 256 values mean that the interrupted record survived, and then it has
    // to be whole and in its place.
    if (got.size() == 256) {
      EXPECT_EQ(got.back(), 1000) << budget;
      got.pop_back();
    }
    EXPECT_EQ(got, iota_ints(255)) << budget;
  }
}

TEST_F(FbUnitTest, OpensRecountWhenTheCountDisagreesWithTheLastFrame) {
  // 160 + 28 = 188, the true position; a case that gives another value has a wrong word 8, the
  // others a wrong count.
  const std::int32_t last = 160 + 2 * 14;  // the third record's frame
  struct Case {
    const char* what;
    std::int32_t last;
    std::int32_t count;
  } cases[] = {
      {"count 0, word 8 past the header", last, 0},
      {"count cut to 1", last, 1},
      {"count beyond the frames", last, 7},
      {"count far beyond the frames", last, 0x31FFFF05},
      {"negative count", last, -1},
      {"word 8 before the header", 0, 3},
      {"word 8 on an earlier frame", 160 + 14, 3},
  };
  for (const Case& c : cases) {
    jd.write("r.fb", int_file(3, c.last, c.count));
    int end = 0;
    // A read-only open must find the three records too, although it cannot correct the header.
    EXPECT_EQ(read_ints(path("r.fb"), end), iota_ints(3)) << c.what;
    EXPECT_EQ(end, platform::kEndOfFile) << c.what;
    ASSERT_EQ(append_int(path("r.fb"), 3), 0) << c.what;
    FbBytes expected;
    // The append also repairs the header: the fourth frame at 160 + 42 = 202 and a count of 4,
    // whatever the words held before.
    expected.header(1, 160 + 3 * 14, 160, 4, 1);
    for (int k = 0; k < 4; ++k) int_record(expected, k, k == 0 ? 0 : 10);
    EXPECT_EQ(jd.read("r.fb"), expected.str()) << c.what;
  }
}

// Appending behind a cut record would overwrite what is left of it, so the open is refused and the
// file keeps its bytes.
TEST_F(FbUnitTest, CutLastRecordIsNeverWrittenOver) {
  // 202 bytes. Without the last 2, the third record keeps its frame and 8 of 10 content bytes;
  // without the last 12, only 2 of the 4 frame bytes remain. The rows with count 0 need the cut to
  // be noticed from the frames.
  const std::string whole = int_file(3, 160 + 2 * 14, 3);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"data cut", whole.substr(0, whole.size() - 2)},
      {"data cut, count 0", int_file(3, 160 + 2 * 14, 0).substr(0, whole.size() - 2)},
      {"frame cut", whole.substr(0, whole.size() - 12)},
      {"frame cut, count 0", int_file(3, 160 + 2 * 14, 0).substr(0, whole.size() - 12)},
  };
  // An empty file whose first record would lie past its end.
  FbBytes far_first;
  // The first record would start at 400, but the file ends at 160.
  far_first.header(1, 400, 400, 0);
  jd.write("t.fb", far_first.str());
  int far_unit = 0;
  EXPECT_EQ(open_seq(far_unit, path("t.fb"), 3), platform::kReadShort);
  for (const Case& c : cases) {
    jd.write("t.fb", c.bytes);
    int unit = 0;
    EXPECT_EQ(open_seq(unit, path("t.fb"), 3), platform::kReadShort) << c.what;
    EXPECT_FALSE(fb_desc(unit)->in_use) << c.what;
    EXPECT_EQ(jd.read("t.fb"), c.bytes) << c.what;
    // Read only, the whole records come and the cut one reports it.
    int end = 0;
    EXPECT_EQ(read_ints(path("t.fb"), end), iota_ints(2)) << c.what;
    EXPECT_EQ(end, platform::kReadShort) << c.what;
  }
}

TEST_F(FbUnitTest, NameOf128CharactersIsRefusedAndCreatesNothing) {
  const std::string dir = jd.root() + "/";
  // The lengths are unsigned, so a longer directory would make 127 - dir.size() wrap around to a
  // huge count.
  ASSERT_LT(dir.size(), 120u);
  // The names have exactly 127 and 128 characters, one on either side of the limit.
  const std::string name127 = dir + std::string(127 - dir.size(), 'a');
  const std::string name128 = dir + std::string(128 - dir.size(), 'b');
  int unit = 0;
  EXPECT_EQ(open_seq(unit, name128, 2), platform::kWrongUse);
  // The length must be checked before the file is created, since mode 2 would leave an empty file
  // behind.
  EXPECT_FALSE(platform::file_exists(name128));
  unit = 0;
  EXPECT_EQ(open_seq(unit, name127, 2), 0);
  EXPECT_EQ(fb_close(unit), 0);
  EXPECT_TRUE(platform::file_exists(name127));
}

}  // namespace
}  // namespace kvl::support
