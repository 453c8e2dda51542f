/*
 * Checks how files are opened on unit 7, how existence is tested and how tool file names are
 * built, all against a temporary trace job. A typical test puts bytes on disk through the fixture,
 * opens them by a $TMP name that the tested code must expand, closes the units and compares the
 * bytes left behind. Calls expected to end the run go to a child process, whose exit code and
 * console text are compared. Open units and write faults outlive a single call, so the fixture
 * resets both after each test.
 */
#include "machining/trace/fileunits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "platform/variant.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using support::backslashed;
using testing::ChildResult;

constexpr int kUnit = 7;

class FileUnits : public ::testing::Test {
 protected:
  // Units and write faults are held by the platform layer, not by the fixture. Without this reset,
  // a unit left open by a failed assertion would still occupy its number in the next test.
  void TearDown() override {
    platform::close_all_units();
    platform::clear_write_faults();
  }
  // Gives the unexpanded name for the code under test, while read, exists and put go to the same
  // file by its path within the job. The expansion of $TMP is therefore checked along with the
  // open.
  std::string tmp_name(const std::string& name) const { return "$TMP/" + name; }
  std::string read(const std::string& name) const { return bound.job.read(bound.job.tmp_rel(name)); }
  bool exists(const std::string& name) const { return bound.job.exists(bound.job.tmp_rel(name)); }
  void put(const std::string& name, const std::string& bytes) const { bound.job.write(bound.job.tmp_rel(name), bytes); }
  int open(const std::string& name, int mode) {
    // 99 is not an expected result in these tests, so a call that forgets to set the error cannot
    // pass for a success.
    int error = 99;
    opensq(kUnit, ftext(name), mode, error);
    return error;
  }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
};

TEST_F(FileUnits, FreeUnitsStartAtThree) {
  EXPECT_EQ(iulibre(), 3);
  put("a", "");
  ASSERT_EQ(platform::unit_open(3, bound.job.path(bound.job.tmp_rel("a"))), platform::kOk);
  // Both units hold the same file, because only the occupied numbers matter here: with 3 and 4
  // taken, the next free unit is 5.
  ASSERT_EQ(platform::unit_open(4, bound.job.path(bound.job.tmp_rel("a"))), platform::kOk);
  EXPECT_EQ(iulibre(), 5);
}

// Every positive mode on an existing, a missing and a blank name: the error,
// whether the unit stays open, and the file afterwards.
TEST_F(FileUnits, SequentialOpenMatrix) {
  struct Case {
    int mode;
    const char* file;  // nullptr: missing; "": the name is blank
    int error;
    bool open_after;
    const char* content;  // nullptr: no file
  };
  const Case cases[] = {
      {1, "one\r\n", 0, true, "one\r\n"},
      {1, nullptr, 3, false, nullptr},
      {1, "", 3, false, nullptr},
      {2, "one\r\n", 0, true, ""},
      {2, nullptr, 0, true, ""},
      {2, "", 1, false, nullptr},
      {3, "one\r\n", 0, true, "one\r\ntwo\r\n"},
      {3, "one", 0, true, "one\r\ntwo\r\n"},  // the last line gets its line end first
      {3, nullptr, 0, true, "two\r\n"},
      {3, "", 1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " file " << (c.file ? c.file : "(missing)"));
    // The null test has to come first, since a missing file is a null pointer and its first
    // character cannot be read.
    const bool blank = c.file != nullptr && c.file[0] == '\0';
    if (c.file != nullptr && !blank) put("f.txt", c.file);
    EXPECT_EQ(open(blank ? "   " : tmp_name("f.txt"), c.mode), c.error);
    EXPECT_EQ(platform::unit_is_open(kUnit), c.open_after);
    if (c.open_after && c.mode != 1) {
      EXPECT_EQ(platform::write_record(kUnit, "two"), platform::kOk);
    }
    if (c.open_after && c.mode == 1) {
      std::string_view rec;
      EXPECT_EQ(platform::read_record(kUnit, rec), platform::kOk);
      EXPECT_EQ(rec, "one");
    }
    // Closing precedes the byte comparison and the removal, and it frees unit 7 for the next row.
    platform::close_all_units();
    if (c.content == nullptr) {
      EXPECT_FALSE(exists("f.txt"));
    } else {
      std::string expected = c.content;
      // The mode 2 rows give "" only to say that a file exists after the open. The record written
      // above then becomes its whole content, with nothing left of the old "one".
      if (c.mode == 2) expected = "two\r\n";
      EXPECT_EQ(read("f.txt"), expected);
    }
    // Every row uses the same f.txt, so it must be gone before the next one; otherwise a row for a
    // missing file would find the previous row's output.
    if (exists("f.txt")) {
      ASSERT_TRUE(platform::remove_file(bound.job.path(bound.job.tmp_rel("f.txt"))));
    }
  }
}

// The sign changes what a failure does, not what a success reports: the error is 0 and the unit
// stays open, as with the positive mode. Mode -1 needs the file to exist, hence the put before the
// loop.
TEST_F(FileUnits, NegativeModeWritesZeroOnSuccess) {
  put("f.txt", "x\r\n");
  for (int mode : {-1, -2, -3}) {
    EXPECT_EQ(open(tmp_name("f.txt"), mode), 0) << mode;
    EXPECT_TRUE(platform::unit_is_open(kUnit));
    platform::close_all_units();
  }
}

// The old content comes to 63890 bytes: 45000 for the words and line ends, and 18890 for the
// digits. Comparing the whole file shows a lost or overwritten record anywhere, not just a wrong
// last line.
TEST_F(FileUnits, AppendAfterALongFileKeepsEveryRecord) {
  std::string old;
  for (int i = 0; i < 5000; ++i) old += "record " + std::to_string(i) + "\r\n";
  put("big.txt", old);
  ASSERT_EQ(open(tmp_name("big.txt"), 3), 0);
  ASSERT_EQ(platform::write_record(kUnit, "last"), platform::kOk);
  platform::close_all_units();
  EXPECT_EQ(read("big.txt"), old + "last\r\n");
}

TEST_F(FileUnits, FailedExpansionOpensCreatesAndDeletesNothing) {
  // The undefined name is replaced by Undefined_NOWHERE (relative to the
  // working directory): a file there must stay as it is, and none may appear.
  bound.job.write("Undefined_NOWHERE/x.txt", "keep\r\n");
  testing::ChildOptions in_root;
  // The substituted name is relative, so the child must run in the job's root. From another
  // directory a wrongful open would miss the file written above, and the checks after the child
  // would prove nothing.
  in_root.cwd = bound.job.root();
  testing::expect_in_child(
      [&] {
        for (int mode : {1, 2, 3}) {
          int error = 99;
          opensq(kUnit, ftext("$NOWHERE/x.txt"), mode, error);
          EXPECT_EQ(error, platform::kUndefinedName) << mode;
          EXPECT_FALSE(platform::unit_is_open(kUnit));
        }
        int status = 99;
        // Mode 2 replaces an existing file, so this call would destroy x.txt if it went ahead with
        // the substituted name. The append to y.txt below would likewise create a file.
        opennf(kUnit, ftext("$NOWHERE/x.txt"), 2, status);
        EXPECT_EQ(status, platform::kUndefinedName);
        opensq(kUnit, ftext("$NOWHERE/y.txt"), 3, status);
        EXPECT_EQ(status, platform::kUndefinedName);
        // Names too long for the expansion's room or for the search.
        const std::string wide = "$TMP/" + std::string(250, 'w');
        // Before expansion, wide has 255 characters and huge has 405. The two lengths fail with
        // different codes, so callers can tell them apart.
        const std::string huge = "$TMP/" + std::string(400, 'h');
        opensq(kUnit, ftext(wide), 2, status);
        EXPECT_EQ(status, platform::kTooLong);
        opensq(kUnit, ftext(huge), 3, status);
        EXPECT_EQ(status, platform::kNameTooLong);
        // An empty listing shows that neither overlong name left a file behind, not even a
        // shortened one.
        EXPECT_EQ(bound.job.list(bound.job.tmp_rel("")), std::vector<std::string>{});
      },
      in_root);
  EXPECT_EQ(bound.job.read("Undefined_NOWHERE/x.txt"), "keep\r\n");
  EXPECT_FALSE(bound.job.exists("Undefined_NOWHERE/y.txt"));
}

TEST_F(FileUnits, NegativeModeFailureAndBadModeStop) {
  struct Case {
    int mode;
    std::string shown;
  };
  // The % in the name must reach the message unchanged, although fatal messages elsewhere use % as
  // the place for a number.
  const std::string name = backslashed(bound.job.path(bound.job.tmp_rel("none%.txt")));
  // A failed open shows the full expanded path, while a bad mode shows at most 64 characters of
  // it. Both print the mode without its sign, so -5 appears as mode=5.
  const Case cases[] = {
      {-1, "Fatal error in opensq : \nFichier " + name + " iomode= 1, err= 3\n"},
      {4, "Fatal error in opensq(" + name.substr(0, 64) + ") : \nmode=4\n"},
      {-5, "Fatal error in opensq(" + name.substr(0, 64) + ") : \nmode=5\n"},
  };
  for (const Case& c : cases) {
    // The lambda returns 0 only if opensq comes back, so exit code 1 shows that the run was
    // stopped inside it.
    const ChildResult r = bound.job.run([&] {
      int error = 0;
      opensq(kUnit, ftext("$TMP/none%.txt"), c.mode, error);
      return 0;
    });
    EXPECT_EQ(r.exit_code, 1) << c.mode;
    EXPECT_EQ(r.out, c.shown + "Program terminated.\n");
  }
  // When the expansion itself fails, there is no path to show, and the message carries the name as
  // the caller gave it.
  const ChildResult undefined = bound.job.run([&] {
    int error = 0;
    opensq(kUnit, ftext("$NOWHERE/x"), -2, error);
    return 0;
  });
  EXPECT_EQ(undefined.exit_code, 1);
  EXPECT_EQ(undefined.out, "Fatal error in opensq : \nFichier $NOWHERE/x iomode= 2, err= -43\nProgram terminated.\n");
}

TEST_F(FileUnits, UnformattedOpens) {
  put("w.bin", "old");
  int status = 99;
  opennf(kUnit, ftext(tmp_name("w.bin")), 2, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(platform::write_unformatted(kUnit, 7), platform::kOk);
  platform::close_all_units();
  // The length 8 is needed because the bytes contain zeros; built from the pointer alone, the
  // string would end after three bytes. The equality also shows that nothing of "old" survives.
  EXPECT_EQ(read("w.bin"), std::string("\x4B\x04\x07\x00\x00\x00\x04\x82", 8));

  status = 99;
  opennf(kUnit, ftext(tmp_name("new.bin")), 2, status);
  EXPECT_EQ(status, 0);
  platform::close_all_units();
  // A file closed without a record is not empty: it keeps the same first and last byte as the one
  // above.
  EXPECT_EQ(read("new.bin"), "\x4B\x82");

  status = 99;
  // Reads back the value 7 written at the start of this test, so the blocks must stay in this
  // order.
  opennf(kUnit, ftext(tmp_name("w.bin")), 1, status);
  EXPECT_EQ(status, 0);
  int v = 0;
  EXPECT_EQ(platform::read_unformatted(kUnit, v), platform::kOk);
  EXPECT_EQ(v, 7);
  platform::close_all_units();

  status = 99;
  opennf(kUnit, ftext(tmp_name("missing.bin")), 1, status);
  EXPECT_EQ(status, platform::kCannotOpen);
  EXPECT_FALSE(platform::unit_is_open(kUnit));
  EXPECT_FALSE(exists("missing.bin"));
}

// The opens tell existence by the exact name: a file there only in another
// letter case is neither deleted nor opened, whatever the search would say.
TEST_F(FileUnits, OpensBesideANameInAnotherLetterCase) {
  put("W.BIN", "old");
  int status = 99;
  opennf(kUnit, ftext(tmp_name("w.bin")), 1, status);
  EXPECT_EQ(status, platform::kCannotOpen);
  EXPECT_FALSE(platform::unit_is_open(kUnit));
  // For the same absent name, opensq reports 3 where opennf above reports kCannotOpen.
  EXPECT_EQ(open(tmp_name("w.bin"), 1), 3);
  EXPECT_FALSE(platform::unit_is_open(kUnit));

  status = 99;
  // Replacing w.bin must create a second file beside W.BIN. A match that ignored case would delete
  // or overwrite "old".
  opennf(kUnit, ftext(tmp_name("w.bin")), 2, status);
  EXPECT_EQ(status, 0);
  platform::close_all_units();
  EXPECT_EQ(read("w.bin"), "\x4B\x82");
  EXPECT_EQ(read("W.BIN"), "old");

  EXPECT_EQ(open(tmp_name("w.txt"), 3), 0);
  platform::close_all_units();
  EXPECT_TRUE(exists("w.txt"));
  EXPECT_EQ(read("W.BIN"), "old");
}

TEST_F(FileUnits, UnformattedOpenThatFailsStops) {
  // A directory under the file's name exists but cannot be opened for writing. That stops the run,
  // unlike a missing file in mode 1, which only returns a status.
  bound.job.mkdir(bound.job.tmp_rel("dir.bin"));
  const ChildResult r = bound.job.run([&] {
    int status = 0;
    opennf(kUnit, ftext(tmp_name("dir.bin")), 2, status);
    return 0;
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Fatal error in opennf : \nCannot open file " + backslashed(bound.job.path(bound.job.tmp_rel("dir.bin"))) +
                       "\nProgram terminated.\n");
}

TEST_F(FileUnits, ExistenceThroughTheExpansion) {
  put("a.tmp", "");
  struct Case {
    const char* name;
    int result;
  };
  // A pattern counts as existing when a file matches it, here a.tmp. An undefined name and an
  // empty one give 0 and do not stop the run.
  const Case cases[] = {{"$TMP/a.tmp", 1}, {"$TMP/b.tmp", 0}, {"$TMP/*.tmp", 1}, {"$NOWHERE/a.tmp", 0}, {"", 0}};
  for (const Case& c : cases) {
    int result = 99;
    existf(ftext(c.name), result);
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST_F(FileUnits, ToolFileNames) {
  const std::string zone = backslashed(bound.job.zone());
  const std::string tmp = backslashed(bound.job.run_tmp());
  struct Case {
    int number;
    const char* ext;
    std::string name;
  };
  // The numbers split at 10000: 30012 is 3 * 10000 + 12 and gives "12.3", and 10000 gives "0.1".
  // Number 0 has no digits in its name and goes to the temporary directory instead of the zone.
  const Case cases[] = {
      {12, ".res", zone + "\\outil12.res"},
      {30012, ".res", zone + "\\outil12.3.res"},
      {10000, ".par", zone + "\\outil0.1.par"},
      {0, ".res", tmp + "\\outil.res"},
      {5, "", zone + "\\outil5"},
  };
  for (const Case& c : cases) {
    // The # filler shows whether the rest of the buffer is blanked: a leftover # would survive
    // trimming and break the comparison.
    std::string out(200, '#');
    int status = 99;
    nomoutil(c.number, ftext(out), ftext(c.ext), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(platform::FText(ftext(out)).trimmed(), c.name) << c.number;
  }
}

TEST_F(FileUnits, ToolFileNameThatCannotBeBuiltIsBlank) {
  std::string small(10, '#');
  int status = 0;
  nomoutil(12, ftext(small), ftext(".res"), status);
  EXPECT_EQ(status, platform::kTooLong);
  // No partial name may remain, since a caller that ignored the status could open the wrong file
  // with it.
  EXPECT_EQ(small, std::string(10, ' '));

  // With KVLZONE gone, the directory part cannot be expanded, so the failure no longer depends on
  // the room in the buffer.
  bound.names.vars.erase("KVLZONE");
  std::string out(200, '#');
  nomoutil(12, ftext(out), ftext(".res"), status);
  EXPECT_EQ(status, platform::kUndefinedName);
  EXPECT_EQ(out, std::string(200, ' '));
}

TEST_F(FileUnits, ContchainUsesTheWholeNumber) {
  testing::expect_in_child([&] {
    // The variant is set for the whole process, so this runs in a child and the other tests keep
    // theirs.
    platform::set_variant(platform::Variant::contchain);
    struct Case {
      int number;
      std::string name;
    };
    // Here 30012 is not split at 10000, and a negative number is treated like 0.
    const Case cases[] = {
        {30012, backslashed(bound.job.zone()) + "\\outil30012.res"},
        {0, backslashed(bound.job.run_tmp()) + "\\outil.res"},
        {-4, backslashed(bound.job.run_tmp()) + "\\outil.res"},
    };
    for (const Case& c : cases) {
      std::string out(200, ' ');
      nomoutil(c.number, ftext(out), ftext(".res"));
      EXPECT_EQ(platform::FText(ftext(out)).trimmed(), c.name) << c.number;
    }
  });
}

}  // namespace
}  // namespace kvl::machining
