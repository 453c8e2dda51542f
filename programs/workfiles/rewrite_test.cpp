/*
 * Exercises the rewrite against real files in the job's $TMP: success, a fault at successive
 * points of the writing, a blocked rename, an abandoned object and a stop of the run. Nearly every
 * test checks two things at the end, the bytes of the target and the full list of names in the
 * directory. The list is what shows a scratch left behind, since its name differs from the
 * target's.
 */
#include "programs/workfiles/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/test_job.h"
#include "testing/run_stop.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;

const std::string kOld = framed_file({{9999, 9999, 9999}});
const std::string kNew = framed_file({{1, 1, 1}, {2, 1, 1}});

class Rewriting : public WorkFilesTest {
 protected:
  // Rewrites optimiz.tmp with two records; the result of commit.
  bool rewrite_two(Rewrite& rewrite) {
    if (!rewrite.begin("$TMP/optimiz.tmp", platform::RecordForm::unformatted)) return false;
    // A failed write ends the loop but not the function: commit is still called, because it closes
    // the unit and removes the spoiled scratch.
    for (const PassRecord& r : {PassRecord{1, 1, 1}, PassRecord{2, 1, 1}})
      if (!rewrite.wrote(write_pass_record(rewrite.unit(), r))) break;
    return rewrite.commit();
  }
};

TEST_F(Rewriting, CompleteFileReplacesTheOld) {
  put("optimiz.tmp", kOld);
  Rewrite rewrite;
  ASSERT_TRUE(rewrite_two(rewrite));
  EXPECT_EQ(get("optimiz.tmp"), kNew);
  EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
}

// No old file is put first, so the rename has nothing to replace and must still succeed.
TEST_F(Rewriting, FileNotThereYetIsCreated) {
  Rewrite rewrite;
  ASSERT_TRUE(rewrite_two(rewrite));
  EXPECT_EQ(get("optimiz.tmp"), kNew);
  EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
}

TEST_F(Rewriting, FormattedFile) {
  put("list.tmp", "old\r\n");
  Rewrite rewrite;
  ASSERT_TRUE(rewrite.begin("$TMP/list.tmp", platform::RecordForm::formatted));
  ASSERT_TRUE(rewrite.wrote(write_plunge_use(rewrite.unit(), {1.0f, 2.0f, 3.0f, 0})));
  ASSERT_TRUE(rewrite.commit());
  EXPECT_EQ(get("list.tmp"), crlf_lines({"         1.00         2.00         3.00 0"}));
}

TEST_F(Rewriting, FailedWritesLeaveTheOldFile) {
  struct Case {
    const char* what;
    platform::WriteFaults faults;
    bool begins;
  };
  // The first number grows from 0 to 29 so that the fault comes later each time: with 0 even begin
  // fails, with 29 both records are written and only the end byte is lost. The last case fails the
  // close instead. The suffix is the one that scratch names end in.
  const Case cases[] = {
      {"nothing can be written", {0, false, ".new"}, false},
      {"the first record fails", {1, false, ".new"}, true},
      {"the second record fails", {20, false, ".new"}, true},
      {"the end byte fails", {29, false, ".new"}, true},
      {"the close fails", {-1, true, ".new"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("optimiz.tmp", kOld);
    platform::set_write_faults(c.faults);
    Rewrite rewrite;
    EXPECT_EQ(rewrite.begin("$TMP/optimiz.tmp", platform::RecordForm::unformatted), c.begins);
    if (c.begins) {
      // The second record is written even when the first failed, so commit must remember the
      // earlier failure and not just the last status.
      for (const PassRecord& r : {PassRecord{1, 1, 1}, PassRecord{2, 1, 1}})
        (void)rewrite.wrote(write_pass_record(rewrite.unit(), r));
      EXPECT_FALSE(rewrite.commit());
    }
    platform::clear_write_faults();
    EXPECT_EQ(rewrite.failure().failure, "optimiz.tmp: cannot be rewritten");
    EXPECT_EQ(get("optimiz.tmp"), kOld);
    EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
  }
}

TEST_F(Rewriting, ScratchOrRenameThatFailsLeavesTheOldFile) {
  // No directory for the scratch.
  Rewrite rewrite;
  EXPECT_FALSE(rewrite.begin("$TMP/none/optimiz.tmp", platform::RecordForm::unformatted));
  // With no unit open, commit returns false at once and touches no file.
  EXPECT_FALSE(rewrite.commit());
  // A name that does not expand.
  EXPECT_FALSE(rewrite.begin("$KVLNOSUCHNAME/optimiz.tmp", platform::RecordForm::unformatted));
  // A directory in the way of the rename.
  job().mkdir(job().tmp_rel("pm1.1"));
  // The scratch gets its own name beside the directory, so begin and the write succeed; only the
  // rename onto pm1.1 can fail.
  ASSERT_TRUE(rewrite.begin("$TMP/pm1.1", platform::RecordForm::unformatted));
  ASSERT_TRUE(rewrite.wrote(write_contour_record(rewrite.unit(), 1.0f, 2.0f, 3.0f)));
  EXPECT_FALSE(rewrite.commit());
  EXPECT_EQ(rewrite.failure().failure, "pm1.1: cannot be rewritten");
  EXPECT_EQ(files(), std::vector<std::string>{"pm1.1"});
}

TEST_F(Rewriting, UnfinishedRewriteIsDiscarded) {
  put("optimiz.tmp", kOld);
  {
    Rewrite rewrite;
    ASSERT_TRUE(rewrite.begin("$TMP/optimiz.tmp", platform::RecordForm::unformatted));
    ASSERT_TRUE(rewrite.wrote(write_pass_record(rewrite.unit(), {1, 1, 1})));
    // The old file and the scratch exist side by side while the rewrite is open. Leaving the block
    // runs the destructor, which must bring this back to one.
    EXPECT_EQ(files().size(), 2u);
  }
  EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
  Rewrite rewrite;
  ASSERT_TRUE(rewrite.begin("$TMP/optimiz.tmp", platform::RecordForm::unformatted));
  rewrite.discard();
  // After discard there is nothing left to commit, and the old file must not be replaced.
  EXPECT_FALSE(rewrite.commit());
  EXPECT_EQ(get("optimiz.tmp"), kOld);
  EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
}

TEST_F(Rewriting, StopRemovesTheScratch) {
  put("optimiz.tmp", kOld);
  testing::expect_run_stop(
      job(),
      [] {
        auto* rewrite = new Rewrite;  // never goes: only the shutdown can remove the scratch
        if (!rewrite->begin("$TMP/optimiz.tmp", platform::RecordForm::unformatted)) return;
        (void)rewrite->wrote(write_pass_record(rewrite->unit(), {1, 1, 1}));
        stop_run("stopped while rewriting");
      },
      "stopped while rewriting");
  EXPECT_EQ(get("optimiz.tmp"), kOld);
  // The two other names are left by the stop itself; what counts is that no name ending in .new is
  // among them.
  EXPECT_EQ(files(), (std::vector<std::string>{"erreur.tmp", "kvlerror.prg", "optimiz.tmp"}));
}

}  // namespace
}  // namespace kvl::workfiles
