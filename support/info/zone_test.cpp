/*
 * Exercises the zone calls on a real zone.inf in a job directory, checking both the status handed
 * back in n and the bytes left on disk. The fixture points the zone override at that directory;
 * tests then put, get and delete, and read the file back raw or parsed into records. The override,
 * a held file and injected write faults outlive a single call, so they must be undone between
 * tests. Since n carries the start record or put mode in and the result out, tests set it again
 * before a call unless the previous result is meant as input.
 */
#include "support/info/zone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/status.h"
#include "support/info/inforec.h"
#include "testing/inforec_testing.h"
#include "testing/name_table_test.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace testing_info;
using kvl::testing::JobDir;


// The trailing blank belongs to the descriptor: these texts go into expected records that are
// compared byte for byte with the file.
constexpr const char* kText = "001C 002C 001S ";
constexpr const char* kInt = "001C 002C 001I ";
constexpr const char* kReal = "001C 002C 001R ";

// Fixture whose directory outlives TearDown, because members are destroyed after it: a file still
// held is closed while its directory object exists.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(setzone(job.zone().c_str()), 0); }
  void TearDown() override {
    int st = 0;
    // Ends a hold that a test left open, for instance after a failed assertion, so the next test
    // does not start on this test's file.
    zferme(st);
    platform::clear_write_faults();
  }
  std::string file() const { return job.read("zone/zone.inf"); }
  // Besides parsing, checks that the count reported by parse_records equals the number of records
  // it returned, so each test that calls it checks this too.
  std::vector<ParsedRecord> records() const {
    int count = 0;
    auto r = parse_records(file(), count);
    EXPECT_EQ(count, static_cast<int>(r.size()));
    return r;
  }
  bool has_file() const { return job.exists("zone/zone.inf"); }
  bool has_lock() const { return job.exists("zone/zone.lck"); }
  // Appends CN records holding 1 to `count`.
  void put_counts(int count) {
    // Works only on a file without records: the assertion expects value v to land in record v.
    for (int v = 1; v <= count; ++v) {
      int n = 0;
      zputcn(n, v);
      ASSERT_EQ(n, v);
    }
  }
  // The file holds `bytes` and no lock stays behind.
  void expect_left_as(const std::string& bytes) const {
    EXPECT_EQ(file(), bytes);
    EXPECT_FALSE(has_lock());
  }
  // n = 0 appends by default. A fatal assertion in a helper leaves only the helper, so the calling
  // test runs on after a failure here.
  void put_text(int key, const std::string& text, int n = 0) {
    zecritc(n, key, text.c_str());
    ASSERT_GT(n, 0) << text;
  }
  JobDir job;
};

TEST_F(ZoneTest, NamesFollowTheOverrideAndKeepBlanks) {
  EXPECT_EQ(zone_file_name(), backslashed(job.zone()) + "\\zone.inf");
  const std::string spaced = job.root() + "/my job";
  job.mkdir("my job");
  ASSERT_EQ(setzone(spaced.c_str()), 0);
  EXPECT_TRUE(zoneforcee());
  // A name cut at the blank would have put the file in "my"; the two existence checks below tell
  // the cases apart.
  int n = 0;
  zputcn(n, 7);
  ASSERT_EQ(n, 1);
  EXPECT_TRUE(job.exists("my job/zone.inf"));
  EXPECT_FALSE(job.exists("my"));
  // 129 is one past the limit of 128. The refusal must leave the earlier override in force, which
  // the next line checks.
  EXPECT_EQ(setzone(std::string(129, 'a').c_str()), platform::kNameTooLong);
  EXPECT_EQ(getzone(), spaced);
}

// Uses no fixture, since SetUp would set an override. The environment and the current directory
// belong to the whole process, hence the child.
TEST(ZoneNames, WithoutOverrideNorVariableTheCurrentDirectory) {
  JobDir job;
  kvl::testing::ChildOptions opt;
  opt.unset = {"KVLZONE"};
  opt.cwd = job.zone();
  auto r = kvl::testing::run_in_child(
      [] {
        // The distinct exit codes tell which check failed: 3 an override still set, 4 a wrong
        // directory, 5 a put that did not return record 1.
        resetzone();
        if (zoneforcee()) return 3;
        if (getzone() != ".") return 4;
        int n = 0;
        zputec(n, 2.0f);
        return n == 1 ? 0 : 5;
      },
      opt);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(job.exists("zone/zone.inf"));
  EXPECT_FALSE(job.exists("zone/zone.lck"));
}

TEST_F(ZoneTest, GetsOnlyLeaveNoFileAndNoLock) {
  float s = 0;
  int n = 0;
  zgetec(n, s);
  EXPECT_EQ(n, platform::kEndOfFile);
  char buf[60];
  n = 0;
  EXPECT_EQ(zlit(n, 31, buf, sizeof buf), 0);
  EXPECT_EQ(n, platform::kEndOfFile);
  n = 0;
  // The search for the next record is a reading call as well, so it must not leave a file behind
  // either.
  zsuivant(n, 106);
  EXPECT_EQ(n, platform::kEndOfFile);
  EXPECT_FALSE(has_file());
  EXPECT_FALSE(has_lock());
  n = 0;
  zputec(n, 2.5f);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(has_file());
  EXPECT_FALSE(has_lock());
}

TEST_F(ZoneTest, LockOutcomeIsTraced) {
  kvl::testing::MessageCapture cap;
  int n = 0;
  zputcn(n, 1);
  // One put outside a hold opens the file once and so gives exactly one lock trace; the 0 at its
  // end is the lock's outcome.
  ASSERT_EQ(cap.traces.size(), 1u);
  EXPECT_EQ(cap.traces[0], "lock " + zone_lock_name() + ": 0");
}

TEST_F(ZoneTest, RecordsArePinnedByTheirBytes) {
  int n = 0;
  zputec(n, 2.5f);
  ASSERT_EQ(n, 1);
  n = 0;
  zputcb(n, 3, -4);
  ASSERT_EQ(n, 2);
  put_text(231, "12.500");  // numbered record "31"
  // The last argument of record() is the body length of the record before it, 0 for the first, so
  // each expected record depends on its predecessor.
  const std::string ec = record(kReal, ' ', "EC", lef(2.5f), 0);
  const std::string cb = record("001C 002C 002I ", ' ', "CB", le32i(3) + le32i(-4), body_length(ec));
  const std::string gap = record(kText, ' ', "31", text_payload("12.500", 80), body_length(cb));
  const std::string bytes = file();
  // The records start behind a 160-byte header, whose word at offset 16 holds the record count,
  // here 3.
  ASSERT_EQ(bytes.size(), 160 + ec.size() + cb.size() + gap.size());
  EXPECT_EQ(bytes.substr(160), ec + cb + gap);
  EXPECT_EQ(bytes.substr(16, 4), le32i(3));
  EXPECT_EQ(body_length(gap), 100);  // P + 20
}

TEST_F(ZoneTest, PaddedSizesAndTheTextLimit) {
  // The padded length is the next multiple of 80 strictly above the text length: 79 gives 80, but
  // 80 already gives 160. The stored payload is one byte longer, so the four cases take 81, 81,
  // 161 and 241 bytes.
  struct Case {
    int length;
    int padded;
  } cases[] = {{0, 80}, {79, 80}, {80, 160}, {239, 240}};
  int k = 0;
  for (const Case& c : cases) {
    put_text(20 + k, std::string(static_cast<std::size_t>(c.length), 'a'));
    ++k;
  }
  auto r = records();
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[static_cast<std::size_t>(i)].payload.size(), static_cast<std::size_t>(cases[i].padded + 1));
  // 239 characters is the longest text accepted. At 240 the put is refused, and the record count
  // shows that nothing was appended.
  int n = -1;
  zecritc(n, 20, std::string(240, 'a').c_str());
  EXPECT_EQ(n, platform::kNameTooLong);
  EXPECT_EQ(records().size(), 4u);
}

TEST_F(ZoneTest, NumberedKeysShareTheirCode) {
  // Keys 31, 131 and 231 all reduce to code "31" by key mod 100, while key 5 is filled up to the
  // two digits "05".
  put_text(31, "a");
  put_text(5, "b");
  put_text(131, "c");
  auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].code, "31");
  EXPECT_EQ(r[1].code, "05");
  EXPECT_EQ(r[2].code, "31");
  char buf[10];
  // The get searches after record n: from 0 it finds record 1. The same n then goes on to the next
  // call, which therefore skips record 1 and also passes over "05" to reach record 3.
  int n = 0;
  EXPECT_EQ(zlit(n, 231, buf, sizeof buf), 1);
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(buf, "a");
  // After a numbered key, the slot's own key acts on its code.
  EXPECT_EQ(zlit(n, 113, buf, sizeof buf), 1);
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(buf, "c");
}

TEST_F(ZoneTest, SearchSkipsDeletedAndReservedRecords) {
  // Record i + 1 holds the value i, so record 5 is recognised below by the value 4.
  for (int i = 0; i < 6; ++i) {
    int n = 0;
    zputcn(n, i);
    ASSERT_EQ(n, i + 1);
  }
  int n = 4;
  zdelcn(n);
  ASSERT_GE(n, 0);
  int room = 4;
  n = 4;
  zlibre(105, room, n, 1);  // nothing deleted after record 4
  ASSERT_EQ(n, 0);
  // The search begins after n, so only a start before record 4 can find it. With the last argument
  // 1 the find also reserves the record, turning its status from 'X' (deleted) to 'x'.
  n = 0;
  zlibre(105, room, n, 1);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(records()[3].status, 'x');
  int v = -1;
  n = 3;
  zgetcn(n, v);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(v, 4);
  // Record 6 is the last one and 7 lies past the end: both starts answer end of file, as does 8
  // below.
  for (int start : {6, 7}) {
    n = start;
    zgetcn(n, v);
    EXPECT_EQ(n, platform::kEndOfFile) << start;
  }
  n = 8;
  zgetcn(n, v);
  EXPECT_EQ(n, platform::kEndOfFile);
}

TEST_F(ZoneTest, ReuseTakesTheFirstDeletedRecordWithRoom) {
  put_text(101, std::string(10, 'a'));   // 1: P 80
  put_text(102, std::string(100, 'b'));  // 2: P 160
  put_text(103, std::string(10, 'c'));   // 3: P 80
  int n = 1;
  zdelpj(n);
  n = 2;
  zdelpg(n);
  // 120 characters need room 161: record 1 is too small, record 2 fits, and
  // a deleted text record of one type takes another text type.
  n = -1;
  zputsuc(n, std::string(120, 'd').c_str());
  EXPECT_EQ(n, 2);
  auto r = records();
  EXPECT_EQ(r[1].code, "SU");
  EXPECT_EQ(r[1].status, ' ');
  EXPECT_EQ(payload_text(r[1].payload), std::string(120, 'd'));
  // Nothing left that fits: appended.
  n = -1;
  zputsuc(n, std::string(200, 'e').c_str());
  EXPECT_EQ(n, 4);
  // A rewrite beyond the record's room is refused.
  n = 3;
  zputcmc(n, std::string(100, 'f').c_str());
  EXPECT_EQ(n, platform::kTooLong);
  EXPECT_EQ(payload_text(records()[2].payload), std::string(10, 'c'));
}

TEST_F(ZoneTest, ReservationHappensBeforeTheRewrite) {
  put_text(101, "first");
  int n = 1;
  zdelpj(n);
  // The reservation byte gets through, the rewrite does not.
  platform::set_write_faults({1, false, "zone.inf"});
  n = -1;
  zputpjc(n, "second");
  EXPECT_LT(n, 0);
  platform::clear_write_faults();
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  // The interrupted reuse leaves the record reserved: it is neither live nor free, and its old
  // text is intact.
  EXPECT_EQ(r[0].status, 'x');
  EXPECT_EQ(payload_text(r[0].payload), "first");
}

TEST_F(ZoneTest, RefusedTextReservesNothing) {
  put_text(101, "first");
  int n = 1;
  zdelpj(n);
  // The length is checked before the reuse search. Were it the other way round, the refused put
  // would leave record 1 at 'x' and the next put could not take it.
  n = -1;
  zputpjc(n, std::string(240, 'a').c_str());
  EXPECT_EQ(n, platform::kNameTooLong);
  EXPECT_EQ(records()[0].status, 'X');
  n = -1;
  zputpjc(n, "again");
  EXPECT_EQ(n, 1);
}

TEST_F(ZoneTest, DeletesByTypeAndByRecord) {
  int n = 0;
  zputcn(n, 1);
  n = 0;
  zputtb(n, 2);
  n = 0;
  zputcn(n, 3);
  // A positive n deletes just that record and its type must match: record 2 is a TB. With n = 0
  // the call deletes every CN record, here 1 and 3, and returns 0.
  n = 2;
  zdelcn(n);
  EXPECT_EQ(n, platform::kWrongType);
  n = 0;
  zdelcn(n);
  EXPECT_EQ(n, 0);
  auto r = records();
  EXPECT_EQ(r[0].status, 'X');
  EXPECT_EQ(r[1].status, ' ');
  EXPECT_EQ(r[2].status, 'X');
  n = 1;
  zdelcn(n);  // already deleted: nothing
  EXPECT_EQ(n, 1);
  n = 0;
  zdetruit(n, -1);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(has_file());
  EXPECT_FALSE(has_lock());
}

TEST_F(ZoneTest, GapIsRewrittenInPlace) {
  // Get then put, with n passed from one to the other: the first call finds nothing and appends,
  // the second finds record 1 and rewrites it.
  auto ecgap = [](const char* text) {
    char buf[61];
    int n = 0;
    zlit(n, 31, buf, sizeof buf);
    // The get's negative end-of-file status would be read by the put as a request to reuse a
    // deleted record; 0 asks for a plain append.
    if (n < 0) n = 0;
    zecritc(n, 31, text);
    return n;
  };
  EXPECT_EQ(ecgap("     1.000   gap"), 1);
  EXPECT_EQ(ecgap("     2.000   gap"), 1);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(payload_text(r[0].payload), "     2.000   gap");
}

TEST_F(ZoneTest, ByKeyBuffersAndPadding) {
  int n = 0;
  zputcb(n, 5, 6);
  // Numbers are not cut to fit as texts are: a pair takes 8 bytes, so a 4-byte buffer gets 0 bytes
  // and a status.
  char small[4];
  n = 0;
  EXPECT_EQ(zlit(n, 109, small, 4), 0);
  EXPECT_EQ(n, platform::kTooLong);
  int pair[2];
  n = 0;
  EXPECT_EQ(zlit(n, 109, reinterpret_cast<char*>(pair), 8), 8);
  EXPECT_EQ(pair[0], 5);
  EXPECT_EQ(pair[1], 6);
  put_text(32, "base");
  char buf[10];
  // Filling with '#' shows that the call writes the whole buffer: blanks follow the text, and the
  // failed get below leaves nothing but blanks.
  std::memset(buf, '#', sizeof buf);
  n = 0;
  zlitf(n, 32, platform::FText(buf, 10));
  EXPECT_EQ(std::string(buf, 10), "base      ");
  std::memset(buf, '#', sizeof buf);
  n = 0;
  zlitf(n, 33, platform::FText(buf, 10));
  EXPECT_EQ(n, platform::kEndOfFile);
  EXPECT_EQ(std::string(buf, 10), std::string(10, ' '));
}

TEST_F(ZoneTest, UpdateFailureNeverTruncatesAnFbFile) {
  int n = 0;
  zputec(n, 3.0f);
  n = 0;
  zputcn(n, 9);
  const std::string good = file();
  // The last record's frame is cut: the file opens for reading only, gets
  // still work, a put fails and the file stays as it is.
  const std::string cut = good.substr(0, good.size() - 25);
  job.write("zone/zone.inf", cut);
  n = 0;
  zputec(n, 4.0f);
  EXPECT_EQ(n, platform::kWrongUse);
  float s = 0;
  n = 0;
  zgetec(n, s);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s, 3.0f);
  EXPECT_EQ(file(), cut);
  EXPECT_FALSE(has_lock());
  // A short header or no fb file at all: created anew.
  for (const std::string& bad : {good.substr(0, 100), std::string(200, 'z')}) {
    job.write("zone/zone.inf", bad);
    n = 0;
    zputec(n, 4.0f);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(records().size(), 1u);
  }
}

TEST_F(ZoneTest, CutLastRecordOpensForReadingOnly) {
  put_counts(3);
  const std::string good = file();
  const std::string cut = good.substr(0, good.size() - 2);
  job.write("zone/zone.inf", cut);
  // A put would leave a hole where the cut bytes were: refused.
  int n = 0;
  zputcn(n, 4);
  EXPECT_EQ(n, platform::kWrongUse);
  EXPECT_EQ(file(), cut);
  int v = 0;
  // The get takes the record after n: from 1 it reads the whole record 2, from 2 it meets the cut
  // record 3 and reports a short read.
  n = 1;
  zgetcn(n, v);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(v, 2);
  n = 2;
  zgetcn(n, v);
  EXPECT_EQ(n, platform::kReadShort);
  expect_left_as(cut);
}

TEST_F(ZoneTest, CorruptHeaderWithTheMagicIsNeverReplaced) {
  put_counts(3);
  const std::string good = file();
  const auto with_word = [&](std::size_t at, std::int32_t value) {
    std::string b = good;
    b.replace(at, 4, le32i(value));
    return b;
  };
  // A corrupt count is counted anew from the frames: the records stay and
  // the next one is appended behind them.
  job.write("zone/zone.inf", with_word(16, -7));
  int n = 0;
  zputcn(n, 4);
  EXPECT_EQ(n, 4);
  auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].payload, le32i(1));
  EXPECT_EQ(r[3].payload, le32i(4));
  // A header the layer cannot read but with the magic: left as it is.
  std::string bad_kind = good;
  // Offset 154 lies in the 160-byte header. For this byte and for a zero word at offset 12, put
  // and get alike must refuse and leave the bytes alone.
  bad_kind[154] = 7;
  for (const std::string& bad : {with_word(12, 0), bad_kind}) {
    job.write("zone/zone.inf", bad);
    n = 0;
    zputcn(n, 4);
    EXPECT_EQ(n, platform::kNotFb);
    int v = 0;
    n = 0;
    zgetcn(n, v);
    EXPECT_EQ(n, platform::kNotFb);
    expect_left_as(bad);
  }
}

TEST_F(ZoneTest, GetsKeepAFileWhoseCountMissesItsFirstRecord) {
  // The first append's header write stopped before the count: the record
  // is behind a header that counts none. A get does not remove the file.
  int n = 0;
  zputcn(n, 5);
  std::string bytes = file();
  // Unlike a corrupt count, 0 is taken as it stands, so the get answers end of file. The file must
  // still not be taken for an empty one that the get itself created.
  bytes.replace(16, 4, le32i(0));
  job.write("zone/zone.inf", bytes);
  int v = 0;
  n = 0;
  zgetcn(n, v);
  EXPECT_EQ(n, platform::kEndOfFile);
  EXPECT_EQ(file(), bytes);
}

TEST_F(ZoneTest, FailingCloseLosesNothing) {
  int n = 0;
  zputcn(n, 11);
  const std::string before = file();
  platform::set_write_faults({-1, true, "zone.inf"});
  n = 0;
  zputcn(n, 12);
  EXPECT_LT(n, 0);
  platform::clear_write_faults();
  int v = 0;
  n = 0;
  zgetcn(n, v);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(v, 11);
  // The compared prefix includes the header, so the stored count stays 1 as well. Bytes left
  // behind the first record by the failed put are allowed.
  EXPECT_EQ(file().substr(0, before.size()), before);
  EXPECT_FALSE(has_lock());
}

TEST_F(ZoneTest, HeldFileReopensWhenItsLockIsGone) {
  int st = 0;
  zouvre(st);
  ASSERT_EQ(st, 0);
  int n = 0;
  zputcn(n, 1);
  EXPECT_TRUE(has_lock());
  // Removes the lock from outside during the hold. The next put must notice, take the lock again
  // and go on after record 1.
  ASSERT_TRUE(platform::remove_file(job.zone() + "/zone.lck"));
  n = 0;
  zputcn(n, 2);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(has_lock());
  zferme(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(has_lock());
  EXPECT_EQ(records().size(), 2u);
}

TEST_F(ZoneTest, MemoryCopyWritesBackRewritesAndAppends) {
  int n = 0;
  zputcn(n, 1);
  put_text(31, "gap");
  int st = 0;
  zmemouvre(st);
  ASSERT_EQ(st, 0);
  n = 1;
  zputcn(n, 10);  // rewrite of a loaded entry
  EXPECT_EQ(n, 1);
  n = 0;
  zputec(n, 1.5f);  // new entry
  EXPECT_EQ(n, 3);
  // Two bytes are too few for "gap". The memory copy refuses the get with a message and gives 0
  // bytes, where a get from the file cuts the text.
  char buf[2];
  n = 0;
  {
    kvl::testing::ConsoleCapture cap;
    EXPECT_EQ(zlit(n, 31, buf, sizeof buf), 0);
    EXPECT_EQ(n, platform::kMemoryCopyStatusA);
    EXPECT_EQ(cap.out_text, "(MemZone : KF_TOOLONG) nbcar = 3, chaine_len = 2\n");
  }
  n = 0;
  zlit(n, 44, buf, sizeof buf);
  EXPECT_EQ(n, platform::kMemoryCopyStatusB);
  {
    kvl::testing::ConsoleCapture cap;
    zdump();
    EXPECT_EQ(cap.out_text,
              "\nzone.inf : 3 records\n\n"
              "[  1] 'CN' : 10\n"
              "[  2] '31' : gap\n"
              "[  3] 'EC' : 1.5000\n");
  }
  zmemferme(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(has_lock());
  int v = 0;
  n = 0;
  // Read from the file after the hold has ended, so 10 and 1.5 prove that the rewritten entry and
  // the new one were both written back.
  zgetcn(n, v);
  EXPECT_EQ(v, 10);
  float s = 0;
  n = 0;
  zgetec(n, s);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(s, 1.5f);
}

TEST_F(ZoneTest, DiscardedMemoryCopyRemovesTheFileAndReleasesTheLock) {
  int n = 0;
  zputcn(n, 1);
  int st = 0;
  zmemouvre(st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(has_lock());
  n = 0;
  // On the memory copy, key -1 discards the copy; ending the mode then removes the file instead of
  // writing it back.
  zdetruit(n, -1);
  EXPECT_EQ(n, 0);
  zmemferme(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(has_file());
  EXPECT_FALSE(has_lock());
}

TEST_F(ZoneTest, MemoryCopyAfterEmptyingAppendsTheLiveEntries) {
  int n = 0;
  zputcn(n, 1);
  n = 0;
  zputcn(n, 2);
  int st = 0;
  zmemouvre(st);
  ASSERT_EQ(st, 0);
  // Deletes both CN entries, leaving none live. The put with -1 then reuses entry 1, while entry 2
  // stays deleted and TB is added behind it.
  n = 0;
  zdelcn(n);
  n = -1;
  zputcn(n, 7);  // reuses deleted entry 1 in memory
  EXPECT_EQ(n, 1);
  n = 0;
  zputtb(n, 8);
  zmemferme(st);
  EXPECT_EQ(st, 0);
  auto r = records();
  // Only live entries reach the file, so records are renumbered: TB, entry 3 in memory, becomes
  // record 2. Record numbers from the copy must not be kept across zmemferme.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].code, "CN");
  EXPECT_EQ(r[0].payload, le32i(7));
  EXPECT_EQ(r[1].code, "TB");
}

}  // namespace
}  // namespace kvl::support

namespace kvl::support {
namespace {

// A record count far beyond what the file holds (a corrupt header) is
// counted anew at the open: the in-memory load holds the one record and
// sizes nothing by the stored count.
TEST_F(ZoneTest, MemoryLoadIgnoresACorruptRecordCount) {
  int n = 0;
  zputec(n, 3.0f);
  std::string bytes = file();
  // Read as a little-endian integer this is 0x31ffff05, about 839 million records; the dump below
  // must nevertheless report 1.
  const unsigned char huge[4] = {0x05, 0xff, 0xff, 0x31};  // little-endian count word at offset 16
  std::memcpy(bytes.data() + 16, huge, 4);
  job.write("zone/zone.inf", bytes);
  int st = 0;
  zmemouvre(st);
  EXPECT_EQ(st, 0);
  {
    kvl::testing::ConsoleCapture cap;
    zdump();
    EXPECT_EQ(cap.out_text, "\nzone.inf : 1 records\n\n[  1] 'EC' : 3.0000\n");
  }
  zmemferme(st);
  EXPECT_EQ(st, 0);
}

}  // namespace
}  // namespace kvl::support
