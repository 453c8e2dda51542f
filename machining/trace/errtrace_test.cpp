/*
 * Checks the run's marker, the error report and the fatal stops by running each scenario in a
 * child process, since most of these calls end the process they run in. The parent then compares
 * the exit code, the console text and the files left behind. The ErrTrace tests go through the
 * fixture's run, which sets version text and clock first; the FatalStop tests start their child
 * directly, as the fatal texts contain neither.
 */
#include "machining/trace/errtrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using testing::crlf_lines;
using testing::ChildResult;
using testing::TraceJob;

constexpr const char* kVersion = "@(#) levrough 4.2 2024-01-09 Korvel";
// Day, month, minute and second have one digit each, so the expected date line shows the blank
// that fills every two-wide field: " 5/ 3/2024 - 14: 7: 9".
constexpr std::int64_t kMarch5 = 1709647629;  // 2024-03-05 14:07:09 UTC

// Lines as the console shows them, each ended by LF.
std::string console_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Parent and child work on the same job files: a test can prepare them before run and read them
// after it.
class ErrTrace : public ::testing::Test {
 protected:
  // Runs the body in a child with the version text set and the clock fixed.
  ChildResult run(const std::function<void()>& body) const {
    return job.run([&] {
      set_version_text(kVersion);
      platform::ProcessSeams seams;
      seams.clock = [] { return kMarch5; };
      platform::set_process_seams(seams);
      body();
      // A body that returns gives exit code 0, which sets it apart from a stop with 1.
      return 0;
    });
  }
  std::string marker() const { return job.read(job.tmp_rel("erreur.tmp")); }
  bool has_marker() const { return job.exists(job.tmp_rel("erreur.tmp")); }
  TraceJob job;
};

// The second errinit(0) meets the marker of its own run. If it repeated the check, the child would
// refuse and exit with 1 instead of 0.
TEST_F(ErrTrace, MarkerLivesFromStartToNormalEnd) {
  job.write(job.tmp_rel("journal"), "old report");
  const ChildResult r = run([&] {
    errinit(0);
    // Read inside the child, because errfin removes the marker before the parent could look.
    EXPECT_EQ(marker(), crlf_lines({std::string(" ") + kVersion}));
    EXPECT_FALSE(job.exists(job.tmp_rel("journal")));
    // A second start in the same process does nothing, not even the check.
    errinit(0);
    errfin();
    EXPECT_FALSE(has_marker());
  });
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(ErrTrace, RefusesToRunAfterACrashedPredecessor) {
  struct Case {
    std::string marker;
    std::string shown;
  };
  // An empty file makes the read fail and a blank line reads as blanks; both are shown as
  // "<unknown>". The last case has neither leading blank nor line end and still comes out whole.
  const Case cases[] = {
      {crlf_lines({" @(#) levpocket 3.1 Korvel"}), "@(#) levpocket 3.1 Korvel"},
      {"", "<unknown>"},
      {"   \r\n", "<unknown>"},
      {"no line end", "no line end"},
  };
  for (const Case& c : cases) {
    job.write(job.tmp_rel("erreur.tmp"), c.marker);
    // Written anew for each case, since every refused start deletes it.
    job.write(job.tmp_rel("journal"), "x");
    const ChildResult r = run([] {
      errinit(0);
      ADD_FAILURE() << "errinit returned";
    });
    EXPECT_EQ(r.exit_code, 1) << c.shown;
    EXPECT_EQ(r.out, console_lines({" A previous error has been detected. Previous program was:", " - " + c.shown}));
    // A refusal leaves the marker byte for byte, so a further start would be refused as well.
    EXPECT_EQ(marker(), c.marker);
    EXPECT_FALSE(job.exists(job.tmp_rel("journal")));
  }
}

// The old line is replaced, not added to. The child ends without errfin, so its marker is still
// there for the parent.
TEST_F(ErrTrace, SkipFlagPassesTheOldMarker) {
  job.write(job.tmp_rel("erreur.tmp"), " old\r\n");
  const ChildResult r = run([] { errinit(1); });
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(marker(), crlf_lines({std::string(" ") + kVersion}));
}

TEST_F(ErrTrace, MarkerThatCannotBeWrittenStopsTheRun) {
  const ChildResult r = run([] {
    platform::set_write_faults({0, false, "erreur.tmp"});
    errinit(0);
    ADD_FAILURE() << "errinit returned";
  });
  EXPECT_EQ(r.exit_code, 1);
  // Both lines lack the leading blank of list-directed output because they go straight to the
  // console.
  EXPECT_EQ(r.out, console_lines({kVersion, "Cannot open erreur.tmp"}));
}

// The version text held 6 characters, so 6 of the name are kept; the blank in front belongs to the
// marker's record.
TEST_F(ErrTrace, NameReplacesTheVersionWithinItsLength) {
  const ChildResult r = run([&] {
    set_version_text("abcdef");
    errinit_name(0, ftext("contchain-build"));
    EXPECT_EQ(marker(), crlf_lines({" contch"}));
  });
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// errprog is called without errinit, so it opens the trace itself. The number 10 fills four
// positions as "  10", and the blanks after "outil.par" are dropped. The "occurred" header goes to
// the console but not into the file.
TEST_F(ErrTrace, ErrorReportOnConsoleAndAppendedToTheReport) {
  job.write(job.tmp_rel("kvlerror.prg"), "earlier\r\n");
  const ChildResult r = run([] { errprog(10, ftext("outil.par   ")); });
  EXPECT_EQ(r.exit_code, 1);
  const std::vector<std::string> report = {" 5/ 3/2024 - 14: 7: 9", " Error number   10 : outil.par",
                                           std::string(" in program : ") + kVersion};
  std::vector<std::string> shown = {" *** The following error(s) occurred ***"};
  shown.insert(shown.end(), report.begin(), report.end());
  EXPECT_EQ(r.out, console_lines(shown));
  EXPECT_EQ(job.read(job.tmp_rel("kvlerror.prg")), "earlier\r\n" + crlf_lines(report));
  // The trace was opened by the report, and the marker stays.
  EXPECT_EQ(marker(), crlf_lines({std::string(" ") + kVersion}));
}

TEST_F(ErrTrace, ErrorReportThatCannotBeOpenedIsShown) {
  // A directory under the report's name makes the append fail.
  job.mkdir(job.tmp_rel("kvlerror.prg"));
  const ChildResult r = run([] { errprog(-3, ftext("x")); });
  EXPECT_EQ(r.exit_code, 1);
  // The 1 is opensq's code for a failed open. The 3 is the first free unit, which the marker had
  // used and released before. Of the two blanks before the 1, one ends the message text and one
  // separates the items.
  EXPECT_EQ(r.out, console_lines({" *** The following error(s) occurred ***", " 5/ 3/2024 - 14: 7: 9",
                                  " Error number   -3 : x", std::string(" in program : ") + kVersion,
                                  " Error opening kvlerror.prg.  1 3"}));
  EXPECT_TRUE(has_marker());
}

// The same fault that stops errinit is passed over here: no "Cannot open erreur.tmp" appears and
// the report is written in full.
TEST_F(ErrTrace, ErrorIsReportedWhenTheMarkerCannotBeCreated) {
  const ChildResult r = run([] {
    platform::set_write_faults({0, false, "erreur.tmp"});
    errprog(10, ftext("outil.par"));
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, console_lines({" *** The following error(s) occurred ***", " 5/ 3/2024 - 14: 7: 9",
                                  " Error number   10 : outil.par", std::string(" in program : ") + kVersion}));
  EXPECT_NE(job.read(job.tmp_rel("kvlerror.prg")).find(" Error number   10 : outil.par\r\n"), std::string::npos);
}

// Two calls in one run show that errmsg returns and that each call appends after the existing "a"
// line.
TEST_F(ErrTrace, MessageGoesToConsoleAndReportAndReturns) {
  job.write(job.tmp_rel("kvlerror.prg"), "a\r\n");
  const ChildResult r = run([] {
    errmsg(ftext("rdata(1)=0    "));
    errmsg(ftext("iconf=1 lizsecu"));
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, console_lines({" rdata(1)=0", " iconf=1 lizsecu"}));
  EXPECT_EQ(job.read(job.tmp_rel("kvlerror.prg")), crlf_lines({"a", " rdata(1)=0", " iconf=1 lizsecu"}));
}

// errmsg ignores the results of its writes, so the console line and exit code 0 are unaffected.
TEST_F(ErrTrace, MessageReportWriteFailureIsNoStop) {
  const ChildResult r = run([] {
    platform::set_write_faults({0, true, "kvlerror.prg"});
    errmsg(ftext("nb > 50000"));
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, console_lines({" nb > 50000"}));
}

TEST(FatalStop, ValuesReplaceTheirPlaceholders) {
  struct Case {
    std::string routine;
    std::string message;
    std::vector<int> values;
    std::string shown;
  };
  const std::string long_text(230, 'x');
  // The limit is nine characters with the sign: -99999999 just fits, while -100000000 has ten and
  // becomes asterisks. With fewer values than '%' the rest stay as text, and with none "100% sure"
  // is untouched. Blanks around " (kept) " survive because the message is not trimmed, and the 230
  // characters show that a long line is neither cut nor wrapped.
  const Case cases[] = {
      {"optim0", "nb = % > %", {12, 5000}, "Fatal error in optim0 : \nnb = 12 > 5000\n"},
      {"r  ", "k=%", {-7}, "Fatal error in r : \nk=-7\n"},
      {"r", "v=%", {1000000000}, "Fatal error in r : \nv=*********\n"},
      {"r", "v=%", {-100000000}, "Fatal error in r : \nv=*********\n"},
      {"r", "v=%", {-99999999}, "Fatal error in r : \nv=-99999999\n"},
      {"   ", "no routine %", {3}, "no routine 3\n"},
      {"r", "a % b % c", {1}, "Fatal error in r : \na 1 b % c\n"},
      {"r", "100% sure", {}, "Fatal error in r : \n100% sure\n"},
      {"r", " (kept) ", {}, "Fatal error in r : \n (kept) \n"},
      {"r", long_text + "%)", {42}, "Fatal error in r : \n" + long_text + "42)\n"},
  };
  for (const Case& c : cases) {
    const ChildResult r = testing::run_in_child([&] {
      fatal(ftext(c.routine), ftext(c.message), c.values.data(), static_cast<int>(c.values.size()));
      return 0;
    });
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_EQ(r.out, c.shown + "Program terminated.\n") << c.message;
  }
}

// An index equal to the maximum passes; one more stops.
TEST(FatalStop, TableCheckStopsOnlyPastTheMaximum) {
  const ChildResult fine = testing::run_in_child([] {
    chktab(ftext("trace"), ftext("T"), 5, 5);
    // Neither 0 nor the stop code 1, so 7 proves that chktab came back to the caller.
    return 7;
  });
  EXPECT_EQ(fine.exit_code, 7);
  EXPECT_EQ(fine.out, "");
  const ChildResult over = testing::run_in_child([] {
    chktab(ftext("trace"), ftext("T "), 5, 6);
    return 0;
  });
  EXPECT_EQ(over.exit_code, 1);
  EXPECT_EQ(over.out, "Fatal error in trace : \nTable T overflow, index=6 > max=5\nProgram terminated.\n");
}

TEST(FatalStop, OneValueForm) {
  const ChildResult r = testing::run_in_child([] {
    fatal1(ftext("ecores"), ftext("Error writing to file on unit %"), 12);
    return 0;
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Fatal error in ecores : \nError writing to file on unit 12\nProgram terminated.\n");
}

}  // namespace
}  // namespace kvl::machining
