/*
 * Drives the tool information files through their public entries and compares both the statuses
 * handed back and the bytes left on disk. The fixture points the zone directory at a job of its
 * own, the entries write records, and parse_records or a raw substr reads the result without
 * passing through those entries. One int carries the record number into each call and the result
 * out of it, so it is set again wherever the next call needs another starting point. Tests that
 * switch the variant or need the process to end do so in a child process, so later tests do not
 * see the change.
 */
#include "support/info/outil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/variant.h"
#include "testing/inforec_testing.h"
#include "testing/name_table_test.h"
#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace testing_info;
using kvl::testing::JobDir;


// Descriptor expected for a numbered text: one status character, a two-character code, one string.
constexpr const char* kText = "001C 002C 001S ";

class ToolTest : public ::testing::Test {
 protected:
  // The directory is process-wide and outlives the test, so each test sets it anew. The assertion
  // keeps a test from running in another directory when setzone refuses a path, as it does above
  // 128 characters.
  void SetUp() override { ASSERT_EQ(setzone(job.zone().c_str()), 0); }
  // The open file, the memory copy and the write faults belong to the process, not to the fixture.
  // A test stopped halfway by an assertion may leave them behind, so they are ended here while the
  // job directory still exists.
  void TearDown() override {
    int st = 0;
    jclose(st);
    jmemfree(st);
    platform::clear_write_faults();
  }
  std::string file(const std::string& name = "outil5.inf") const { return job.read("zone/" + name); }
  // Besides parsing, this checks that the count the file states equals the number of records found
  // in it.
  std::vector<ParsedRecord> records(const std::string& name = "outil5.inf") const {
    int count = 0;
    auto r = parse_records(file(name), count);
    EXPECT_EQ(count, static_cast<int>(r.size()));
    return r;
  }
  JobDir job;
};

TEST_F(ToolTest, NamesOfFilesAndLocks) {
  struct Case {
    int tool;
    const char* file;
    const char* lock;
  } cases[] = {{0, "outil.inf", "outil0.lck"}, {5, "outil5.inf", "outil5.lck"},
               {10005, "outil5.1.inf", "outil10005.lck"}};
  for (const Case& c : cases) {
    EXPECT_EQ(jnom(c.tool), backslashed(job.zone()) + "\\" + c.file);
    EXPECT_EQ(jlock_name(c.tool), backslashed(job.zone()) + "\\" + c.lock);
  }
  // The variant holds for the whole process, hence the child. Under contchain the number 10005
  // stays in one piece, where the parent's variant splits it into 5.1.
  auto r = kvl::testing::run_in_child([&] {
    platform::set_variant(platform::Variant::contchain);
    return jnom(10005) == backslashed(job.zone()) + "\\outil10005.inf" ? 0 : 1;
  });
  EXPECT_EQ(r.exit_code, 0);
}

// The empty listing proves that neither an information file nor a lock remains after gets that
// found nothing.
TEST_F(ToolTest, ReadingAToolWithoutFileLeavesNothing) {
  int st = 0;
  float x, y, zmax, zmin;
  int type;
  jgetpp(5, st, x, y, zmax, zmin, type);
  EXPECT_EQ(st, platform::kEndOfFile);
  char buf[40];
  st = 0;
  EXPECT_EQ(jlit(5, st, 41, buf, sizeof buf), 0);
  EXPECT_EQ(st, platform::kEndOfFile);
  EXPECT_TRUE(job.list("zone").empty());
}

TEST_F(ToolTest, SafetyHeightItemRoundTrips) {
  const std::string text = "  12.5000000    ";  // 16 characters
  int st = 0;
  jecritc(5, st, 41, text.c_str());
  ASSERT_EQ(st, 1);
  // The first record starts at byte 160, so the comparison leaves out what stands before it.
  EXPECT_EQ(file().substr(160), record(kText, ' ', "41", text_payload(text, 80), 0));
  char buf[40];
  st = 0;
  EXPECT_EQ(jlit(5, st, 41, buf, sizeof buf), 16);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(std::string(buf), text);
  st = 0;
  char pad[40];
  // Keys 141 and 41 name the same item, since 141 mod 100 is 41. The 16 characters leave 24 of the
  // 40 bytes to be blanked, with no NUL among them.
  EXPECT_EQ(jlitf(5, st, 141, platform::FText(pad, 40)), 16);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(std::string(pad, 40), text + std::string(24, ' '));
  EXPECT_FALSE(job.exists("zone/outil5.lck"));
}

TEST_F(ToolTest, PlungePointsByKeyAreReordered) {
  const float xyzz[4] = {1.5f, -2.0f, 30.0f, 4.25f};
  char data[20];
  std::memcpy(data, xyzz, 16);
  const int type = 3;
  std::memcpy(data + 16, &type, 4);
  int st = 0;
  jecrit(5, st, 101, platform::CFText(data, 20));
  ASSERT_EQ(st, 1);
  // The type goes in at offset 16 and is stored at offset 0, so X moves from offset 0 to 4 and the
  // other three values follow it.
  const std::string payload = le32i(3) + lef(1.5f) + lef(-2.0f) + lef(30.0f) + lef(4.25f);
  EXPECT_EQ(file().substr(160), record("003C 001I 004R ", ' ', "PP", payload, 0));
  char out[21];
  st = 0;
  // The get wants one byte more than the data: a size of 20 is refused and gives 0 bytes, 21 is
  // accepted and gives 20.
  EXPECT_EQ(jlit(5, st, 101, out, 20), 0);
  EXPECT_EQ(st, platform::kTooLong);
  st = 0;
  EXPECT_EQ(jlit(5, st, 101, out, 21), 20);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(std::memcmp(out, data, 20), 0);
  float x, y, zmax, zmin;
  int t = 0;
  st = 0;
  jgetpp(5, st, x, y, zmax, zmin, t);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(zmin, 4.25f);
}

TEST_F(ToolTest, ReuseDeleteAndTheRefusedKey) {
  int st = 0;
  jputerc(5, st, "error text");
  // The assignment yields st itself, so the same variable asks for an append and receives the new
  // record number.
  jputco(5, st = 0, 1, 2);
  st = 1;
  jdeler(5, st);
  EXPECT_GE(st, 0);
  st = -1;
  jputipc(5, st, "plunge report");
  EXPECT_EQ(st, 1);  // the deleted ER record takes the IP text
  auto r = records();
  EXPECT_EQ(r[0].code, "IP");
  EXPECT_EQ(r[0].status, ' ');
  // Record 2 is the CO pair. Deleting it as an IP text is refused rather than carried out on the
  // wrong type.
  st = 2;
  jdelip(5, st);
  EXPECT_EQ(st, platform::kWrongType);
  for (int key : {107}) {
    char buf[10];
    st = 0;
    jlit(5, st, key, buf, 10);
    EXPECT_EQ(st, platform::kBadSyntax);
    st = 0;
    jecritc(5, st, key, "x");
    EXPECT_EQ(st, platform::kBadSyntax);
    st = 0;
    jdetruit(5, st, key);
    EXPECT_EQ(st, platform::kBadSyntax);
  }
  char buf[12];
  // The filler shows that the blanks found afterwards were written by the call, over the full 12
  // bytes.
  std::memset(buf, '#', sizeof buf);
  st = 0;
  jlitf(5, st, 77, platform::FText(buf, 12));
  EXPECT_EQ(st, platform::kEndOfFile);
  EXPECT_EQ(std::string(buf, 12), std::string(12, ' '));
  st = 0;
  jdetruit(5, st, -1);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(job.list("zone").empty());
}

TEST_F(ToolTest, KeptFileMovesToTheNextTool) {
  int st = 0;
  jouvre(5, st);
  ASSERT_EQ(st, 0);
  jputco(5, st, 1, 1);
  EXPECT_TRUE(job.exists("zone/outil5.lck"));
  st = 0;
  // Naming another tool closes outil5.inf and releases its lock. The keeping carries over to tool
  // 6, whose lock therefore still exists after the call.
  jputco(6, st, 2, 2);
  EXPECT_EQ(st, 1);
  EXPECT_FALSE(job.exists("zone/outil5.lck"));
  EXPECT_TRUE(job.exists("zone/outil6.lck"));
  // With the lock file gone, the next call has to notice the loss and take the lock again. Its
  // record number 2 shows that the record written before is still there.
  ASSERT_TRUE(platform::remove_file(job.zone() + "/outil6.lck"));
  st = 0;
  jputco(6, st, 3, 3);
  EXPECT_EQ(st, 2);
  EXPECT_TRUE(job.exists("zone/outil6.lck"));
  jclose(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(job.exists("zone/outil6.lck"));
  EXPECT_EQ(records("outil6.inf").size(), 2u);
  EXPECT_EQ(records("outil5.inf").size(), 1u);
}

TEST_F(ToolTest, FailingWriteLosesNothing) {
  int st = 0;
  jecritc(5, st, 41, "first");
  ASSERT_EQ(st, 1);
  const std::string before = file();
  // The budgets make the append fail at different points. The old file is compared over its whole
  // former length, so a failed append may leave traces only behind that.
  for (std::int64_t budget : {0, 5, 30}) {
    platform::set_write_faults({budget, false, "outil5.inf"});
    st = 0;
    jecritc(5, st, 42, "second");
    EXPECT_LT(st, 0) << budget;
    platform::clear_write_faults();
    char buf[20];
    st = 0;
    EXPECT_EQ(jlit(5, st, 41, buf, sizeof buf), 5) << budget;
    EXPECT_STREQ(buf, "first");
    EXPECT_EQ(file().substr(0, before.size()), before);
  }
  // Number 2 shows that none of the three failed appends was counted as a record.
  st = 0;
  jecritc(5, st, 42, "second");
  EXPECT_EQ(st, 2);
}

TEST_F(ToolTest, MemoryModeWritesBack) {
  int st = 0;
  jecritc(5, st, 41, "height");
  jputco(5, st = 0, 1, 2);
  jmemon(5, st);
  ASSERT_EQ(st, 0);
  st = 2;
  jputco(5, st, 7, 8);  // rewrite of a loaded entry
  EXPECT_EQ(st, 2);
  st = 0;
  jecritc(5, st, 43, "new");
  EXPECT_EQ(st, 3);
  char buf[4];
  st = 0;
  // The six characters of "height" do not fit in 4 bytes. The memory get refuses the text whole
  // instead of cutting it.
  EXPECT_EQ(jmemlit(st, 41, buf, 4), 0);
  EXPECT_EQ(st, platform::kNameTooLong);
  {
    kvl::testing::ConsoleCapture cap;
    jmemdump();
    EXPECT_EQ(cap.out_text, "\n" + jnom(5) + " : 3 records\n\n" +
                                "[  1] '41' : height\n"
                                "[  2] 'CO' : 7 8\n"
                                "[  3] '43' : new\n");
  }
  jmemoff(st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(job.exists("zone/outil5.lck"));
  // The file is parsed only after jmemoff, which is what carries the rewrite of record 2 and the
  // new record 3 to disk.
  auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].payload, le32i(7) + le32i(8));
  EXPECT_EQ(payload_text(r[2].payload), "new");
}

TEST_F(ToolTest, ReuseSearchKeysAndRoom) {
  int st = 0;
  jputco(5, st, 1, 2);            // 1: pair descriptor
  jecritc(5, st = 0, 5, "five");  // 2: numbered text "05"
  jputcs(5, st = 0, 3, 4);        // 3: pair
  for (int rec : {1, 2, 3}) {
    st = rec;
    // A delete must name the record's own type, hence keys 104, 5 and 105 for records 1, 2 and 3.
    const int key = rec == 2 ? 5 : (rec == 1 ? 104 : 105);
    jdetruit(5, st, key);
    ASSERT_GE(st, 0) << rec;
  }
  // size and after go in, found and room come out. For key 100 with size 81, record 1 has room for
  // 8 only, so record 2 is given; for key 102 with size 82, the 81 of record 2 is too little and
  // size stays as it was.
  struct Case {
    int key;
    int size;
    int after;
    int found;
    int room;
  } cases[] = {
      {104, 8, 0, 1, 8},   // typed: a pair record
      {106, 8, 1, 3, 8},   // another pair type, after record 1
      {5, 8, 0, 2, 81},    // key 5 is a numbered text, not the CS type
      {0, 8, 0, 1, 8},     // any descriptor
      {100, 81, 0, 2, 81}, // any descriptor with the room of a text
      {102, 82, 0, 0, 82}, // no text record that large
  };
  for (const Case& c : cases) {
    int size = c.size;
    st = c.after;
    jlibre(5, c.key, size, st, 0);
    EXPECT_EQ(st, c.found) << c.key;
    EXPECT_EQ(size, c.room) << c.key;
  }
  auto r = records();
  for (const auto& rec : r) EXPECT_EQ(rec.status, 'X');  // no reservation without the flag
  st = 0;
  int size = 0;
  st = 2;
  jtaille(5, st, size);
  EXPECT_EQ(size, 81);
}

TEST_F(ToolTest, NextRecordOfAKey) {
  int st = 0;
  jecritc(5, st, 41, "a");
  jputerc(5, st = 0, "b");
  jecritc(5, st = 0, 141, "c");
  st = 0;
  jsuivant(5, st, 41);
  EXPECT_EQ(st, 1);
  // st still holds 1 from the call before, so the search goes on from there, passes the ER record
  // 2 and stops at 3, which key 141 stored under the same code.
  jsuivant(5, st, 41);
  EXPECT_EQ(st, 3);
  jsuivant(5, st, 41);
  EXPECT_EQ(st, platform::kEndOfFile);
  st = 0;
  jsuivant(5, st, 103);
  EXPECT_EQ(st, 2);
}

TEST_F(ToolTest, SearchHeadAndCodeSteps) {
  int st = 0;
  char state = 0;
  int index = -1;
  EXPECT_EQ(jcherche(2, st), 0);
  EXPECT_EQ(st, platform::kNotOpen);
  EXPECT_EQ(jentete(2, 1, state, index), platform::kNotOpen);
  jputipc(5, st = 0, "a");  // 1
  jputco(5, st = 0, 1, 2);  // 2
  jputipc(5, st = 0, "b");  // 3
  jputipc(5, st = 0, "c");  // 4
  st = 3;
  jdelip(5, st);
  jouvre(5, st = 0);
  ASSERT_EQ(st, 0);
  // The deleted record 3 is passed.
  st = 1;
  EXPECT_EQ(jcherche(2, st), 4);
  EXPECT_EQ(st, 4);
  EXPECT_EQ(jcherche(2, st), 0);
  EXPECT_EQ(st, platform::kEndOfFile);
  // Unlike the search, the head read does not pass over deleted records: it reports their status
  // byte.
  EXPECT_EQ(jentete(2, 3, state, index), 0);
  EXPECT_EQ(state, 'X');
  EXPECT_EQ(index, 2);
  EXPECT_EQ(jentete(4, 2, state, index), 0);
  EXPECT_EQ(state, ' ');
  EXPECT_EQ(index, 4);
  // A type outside 1 to 7 is refused before state is written, so it keeps the 0 set here.
  for (int type : {0, 8}) {
    state = 0;
    EXPECT_EQ(jentete(type, 2, state, index), platform::kWrongType) << type;
    EXPECT_EQ(state, 0) << type;
  }
  EXPECT_EQ(jentete(2, 5, state, index), platform::kEndOfFile);
  jclose(st);
  EXPECT_EQ(jtype("PP"), 1);
  EXPECT_EQ(jtype("CR"), 6);
  EXPECT_EQ(jtype("??"), 0);
  EXPECT_EQ(jtype("zz"), 0);
  jsuivant(5, st = 0, 41);  // the numbered code is now "41"
  EXPECT_EQ(jtype("41"), 7);
}

TEST_F(ToolTest, MemoryCopyEmptiedAndRefilledIsWrittenAnew) {
  int st = 0;
  jecritc(5, st, 41, "one");
  jecritc(5, st = 0, 42, "two");
  jmemon(5, st = 0);
  ASSERT_EQ(st, 0);
  st = 0;
  jdetruit(5, st, 41);
  st = 0;
  jdetruit(5, st, 42);
  st = -1;
  jecritc(5, st, 43, "three");  // the first deleted entry, in memory
  EXPECT_EQ(st, 1);
  st = 0;
  // Entry 1 was reused and entry 2 is still deleted, so the append becomes entry 3. Writing back
  // drops entry 2, which makes this pair the second record of the file.
  jputco(5, st, 5, 6);
  EXPECT_EQ(st, 3);
  jmemoff(st);
  EXPECT_EQ(st, 0);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].code, "43");
  EXPECT_EQ(r[1].code, "CO");
  // A copy whose every entry is deleted removes the file.
  jmemon(5, st = 0);
  jdetruit(5, st = 0, -1);
  jmemoff(st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(job.list("zone").empty());
}

TEST_F(ToolTest, ContchainFillsTextBuffersWithBlanks) {
  int st = 0;
  jputipc(5, st, "ab");
  auto r = kvl::testing::run_in_child([] {
    platform::set_variant(platform::Variant::contchain);
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    int st = 0;
    jgetip(5, st, buf, sizeof buf);
    // The text is followed by its NUL and then by blanks up to the given size. The differing
    // return values tell which of the two checks failed.
    if (st != 1 || std::memcmp(buf, "ab\0   ", 6) != 0) return 1;
    std::memset(buf, '#', sizeof buf);
    // Searching after record 1 finds nothing, and then the whole buffer is blank, without a NUL.
    st = 1;
    jgetip(5, st, buf, sizeof buf);
    if (st != platform::kEndOfFile || std::memcmp(buf, "      ", 6) != 0) return 2;
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(ToolTest, NotAnFbFileIsReplacedExceptInContchain) {
  const std::string junk(300, 'j');
  job.write("zone/outil5.inf", junk);
  auto r = kvl::testing::run_in_child([] {
    platform::set_variant(platform::Variant::contchain);
    int st = 0;
    jecritc(5, st, 41, "x");
    return st == platform::kNotFb ? 0 : 1;
  });
  EXPECT_EQ(r.exit_code, 0);
  // The refusal under contchain must leave all 300 bytes as they were; only the parent's call
  // below starts a new file.
  EXPECT_EQ(file(), junk);
  int st = 0;
  jecritc(5, st, 41, "x");
  EXPECT_EQ(st, 1);
  EXPECT_EQ(records().size(), 1u);
}

TEST(ToolExit, HeldFilesAreClosedAtTheEnd) {
  JobDir job;
  auto r = kvl::testing::run_in_child([&] {
    setzone(job.zone().c_str());
    int st = 0;
    jouvre(7, st);
    jecritc(7, st, 41, "height");
    zouvre(st);
    zputec(st = 0, 2.0f);
    return st == 1 ? 0 : 1;  // ends with both files held
  });
  EXPECT_EQ(r.exit_code, 0);
  // The listing has no lock file, so the end of the process released both locks as well as closing
  // both files.
  EXPECT_EQ(job.list("zone"), (std::vector<std::string>{"outil7.inf", "zone.inf"}));
  int count = 0;
  EXPECT_EQ(parse_records(job.read("zone/outil7.inf"), count).size(), 1u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(parse_records(job.read("zone/zone.inf"), count).size(), 1u);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace kvl::support
