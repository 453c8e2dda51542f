// The stops of levpocket's run, each on a job built from readable tables
// and run with the program: the exact text on the console and in the error
// report, the error marker left, exit code 1, and every input file still
// there (the contour files included: they are deleted only once the
// toolpath is complete).
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/variant.h"
#include "programs/levpocket/run.h"
#include "programs/levpocket/run_job_test.h"
#include "testing/framed_file.h"

namespace kvl::levpocket {
namespace {

using testing::LevroughJobTables;
using testing::Record;

// Serialises the records as a framed file and drops the last bytes, so a small drop damages only
// the last record and the earlier ones still read whole. The drop must not exceed the file size:
// the unsigned subtraction would wrap and substr would return the whole file.
std::string cut(const std::vector<Record>& records, std::size_t drop) {
  const std::string bytes = testing::framed_file(records);
  return bytes.substr(0, bytes.size() - drop);
}

// One contour of n points (a 100-column grid walk).
std::vector<Record> points_file(int n) {
  // The 99999 record opens the contour and is not one of the n points. Point i lies at (i % 100, i
  // / 100), so i = 5000 gives (0, 50) and no point repeats within the contour.
  std::vector<Record> f{{99999.0f, 1.0f, 1.0f}};
  for (int i = 0; i < n; ++i) f.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f});
  return f;
}

// Each case starts from a fresh base job, makes the one change that provokes its stop, and names
// the exact text expected. The same checks then run for all of them, so a new stop needs a table
// row only.
TEST_F(LevpocketRun, EveryStopLeavesTheMarkerAndTheInputs) {
  const struct Case {
    const char* text;
    std::function<void(LevroughJobTables&)> change;
  } cases[] = {
      {"rdata(1) = 0", [](LevroughJobTables& t) { t.parameters[1] = 0; }},
      {"iconf !=1 lizsecu", [](LevroughJobTables& t) { t.safety_z.reset(); }},
      {"opt02 ???", [](LevroughJobTables& t) { t.opt02.reset(); }},
      {"opt02: record 1 cannot be read", [](LevroughJobTables& t) { t.opt02 = "7.2 x 1 7.2"; }},
      {"level.tmp ???", [](LevroughJobTables& t) { t.levels.reset(); }},
      {"level.tmp: record 2 cannot be read", [](LevroughJobTables& t) { t.levels_text = "1 -1.2\r\n2 abc\r\n"; }},
      {"level.tmp: record 1: level 0 out of range", [](LevroughJobTables& t) { t.levels_text = "0 -1.2\r\n"; }},
      {"level.tmp: level 1 missing", [](LevroughJobTables& t) { t.levels_text = "2 -1.2\r\n"; }},
      {"percage.tmp ???", [](LevroughJobTables& t) { t.plunge_points.reset(); }},
      {"nb > 2000", [](LevroughJobTables& t) { t.plunge_points->push_back({2000, 1, 1, 0}); }},
      {"percage.tmp: record 2: zone -1 out of range",
       [](LevroughJobTables& t) { t.plunge_points->push_back({-1, 1, 1, 0}); }},
      {"percage.tmp: record 2 cannot be read",
       [](LevroughJobTables& t) {
         // The table is removed so that the raw bytes below are what percage.tmp holds. The cut
         // falls in the second of two records, which is why the text names record 2.
         t.plunge_points.reset();
         t.raw_tmp_files["percage.tmp"] = cut({{1, 0, 0, 20.0f, 20.0f, 0.0f}, {2, 0, 0, 5.0f, 5.0f, 0.0f}}, 5);
       }},
      {"optimiz.tmp ???", [](LevroughJobTables& t) { t.pass_order.reset(); }},
      {"optimiz.tmp: record 1: level 3 out of range",
       [](LevroughJobTables& t) { t.pass_order->insert(t.pass_order->begin(), {3, 1, 1}); }},
      {"optimiz.tmp: record 2: zone 100 out of range",
       [](LevroughJobTables& t) { t.pass_order->insert(t.pass_order->begin() + 1, {1, 100, 1}); }},
      {"optimiz.tmp: record 1: group 2000 out of range",
       [](LevroughJobTables& t) { t.pass_order->insert(t.pass_order->begin(), {1, 1, 2000}); }},
      {"optimiz.tmp: record 2 cannot be read",
       [](LevroughJobTables& t) {
         // As for percage.tmp, the table gives way to raw bytes. The first pass stays whole and
         // the 9999 record loses its last 4 bytes.
         t.pass_order.reset();
         t.raw_tmp_files["optimiz.tmp"] = cut({{1, 1, 1}, {9999, 9999, 9999}}, 4);
       }},
      {"usict.tmp: record 1 cannot be read",
       [](LevroughJobTables& t) { t.raw_tmp_files["usict.tmp"] = cut({{1.0f, 2.0f, 3.0f}}, 3); }},
      {"outil3.per: record 2 cannot be read", [](LevroughJobTables& t) { t.user_points_text = "1 2 3\r\n4 5\r\n"; }},
      {"pm1.1: record 6 cannot be read",
       [](LevroughJobTables& t) {
         std::vector<Record> f;
         testing::add_contour(f, 1, 1, 1, square_loop(0, 0, 40));
         // The contour's own entry has to go, or two sources would describe pm1.1. The 7 missing
         // bytes come from the end of the last record, number 6 in the expected text.
         t.contour_files.erase({1, 1});
         t.raw_tmp_files["pm1.1"] = cut(f, 7);
       }},
      // A stop in the second record: the first record's file is kept too.
      {"pm2.1: record 1 cannot be read",
       [](LevroughJobTables& t) {
         t.contour_files.erase({2, 1});
         // Two bytes cannot hold a record, so reading fails at record 1, while pm1.1 is left
         // intact.
         t.raw_tmp_files["pm2.1"] = "\x0c\x01";
       }},
      {"nb > 30000 stop lvp", [](LevroughJobTables& t) { t.contour_files[{1, 1}] = points_file(30001); }},
      {"control 5000", [](LevroughJobTables& t) { t.contour_files[{1, 1}] = points_file(5001); }},
      {"pm1.1: more than 1000 contours",
       [](LevroughJobTables& t) {
         // One point per contour keeps the total at 1001 points, far below the 5001 and 30001 of
         // the cases above, so it is the number of contours that causes this stop.
         std::vector<Record> f;
         for (int c = 0; c < 1001; ++c) {
           f.push_back({99999.0f, 1.0f, 1.0f});
           f.push_back({static_cast<float>(c), 0.0f, 0.0f});
         }
         t.contour_files[{1, 1}] = f;
       }},
  };
  for (const Case& c : cases) {
    LevroughJobTables t = base();
    c.change(t);
    // A job per case is needed because a stop leaves its error marker behind, and a later run in
    // the same directory would be refused for that marker instead of reaching its own stop.
    testing::LevroughJob run_job;
    run_job.build(t);
    // Listed before the run, so the loop below asks for the input files only and not for files the
    // run adds.
    const std::vector<std::string> before = run_job.list(run_job.tmp_rel(""));
    const testing::ChildResult r = run_job.run(testing::program_path("levpocket"));
    EXPECT_EQ(r.exit_code, 1) << c.text << "\n" << r.out << r.err;
    // The newline belongs to the search: a message that merely begins with the expected text does
    // not match.
    EXPECT_NE(r.out.find(" " + std::string(c.text) + "\n"), std::string::npos) << c.text << "\n" << r.out;
    EXPECT_TRUE(run_job.has_tmp("erreur.tmp")) << c.text;
    // The report is compared whole, so a second line in it fails the case. It ends in CR LF where
    // the console has LF. A missing report becomes an empty string, which fails the comparison
    // without a read of an absent file.
    EXPECT_EQ(run_job.has_tmp("kvlerror.prg") ? run_job.tmp_file("kvlerror.prg") : "", " " + std::string(c.text) + "\r\n")
        << c.text;
    for (const std::string& name : before) EXPECT_TRUE(run_job.has_tmp(name)) << c.text << ": " << name;
    // Checked by name as well, since the loop above would pass without a single check if the
    // listing came back empty.
    EXPECT_TRUE(run_job.has_tmp("pm1.1")) << c.text;
  }
}

TEST_F(LevpocketRun, ARunAfterAFailedOneIsRefused) {
  LevroughJobTables t = base();
  t.opt02.reset();
  // An ASSERT, because without a failed first run there is no marker and the rest would test
  // nothing.
  ASSERT_EQ(build_and_run(t).exit_code, 1);
  const std::string marker = job.tmp_file("erreur.tmp");
  const testing::ChildResult again = job.run(testing::program_path("levpocket"));
  EXPECT_EQ(again.exit_code, 1);
  // Equality, not a search: the refusal must be the whole output, with no sign of work begun.
  EXPECT_EQ(again.out, " A previous error has been detected. Previous program was:\n - " + std::string(kVersion) + "\n");
  // The refused run must leave the marker exactly as the first failure wrote it.
  EXPECT_EQ(job.tmp_file("erreur.tmp"), marker);
  EXPECT_TRUE(job.has_tmp("pm1.1"));
}

// Every file the run writes, with the write-fault seam: the run stops with
// the file's name, the marker stays, no input is lost, no scratch is left.
TEST_F(LevpocketRun, AWriteThatFailsStopsTheRunAndKeepsTheInputs) {
  const struct {
    const char* file;  // the file whose writes fail
    const char* text;  // the stop
    bool contours_kept;
  } cases[] = {
      {"outil3.res", "Fatal error in crfres : ", true},
      {"first.tmp", "Cannot open file", true},  // the entry file opens through opennf
      {"list.tmp", "list.tmp: cannot be written", true},
      {"journal.tmp", "journal.tmp: cannot be written", false},
      {".new", "optimiz.tmp: cannot be rewritten", true},
  };
  for (const auto& c : cases) {
    LevroughJobTables t = base();
    t.parameters[46] = 2;  // trioptim first
    testing::LevroughJob run_job;
    run_job.build(t);
    const std::string order = run_job.tmp_file("optimiz.tmp");
    testing::ChildOptions options;
    options.env = testing::levrough_env(run_job.root());
    options.unset = testing::levrough_env_unset();
    const testing::ChildResult r = testing::run_in_child(
        [&] {
          // The variant and the faults are set inside the callback, so they are in place before
          // run_levpocket starts. If the run returned instead of stopping, the 0 would contradict
          // the exit code expected below.
          platform::set_variant(platform::Variant::standard);
          platform::set_write_faults({0, true, c.file});
          run_levpocket();
          return 0;
        },
        options);
    EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.file << "\n" << r.out << r.err;
    EXPECT_TRUE(run_job.has_tmp("erreur.tmp")) << c.file;
    // Only the journal.tmp case expects the contour files gone, as that write fails after they
    // have been deleted. Both files are checked, so a partial deletion shows up.
    EXPECT_EQ(run_job.has_tmp("pm1.1"), c.contours_kept) << c.file;
    EXPECT_EQ(run_job.has_tmp("pm2.1"), c.contours_kept) << c.file;
    // Here the fault hits the scratch copy of the pass order, so optimiz.tmp itself must still
    // hold its former bytes.
    if (std::string(c.file) == ".new") {
      EXPECT_EQ(run_job.tmp_file("optimiz.tmp"), order);
    }
    for (const std::string& name : run_job.list(run_job.tmp_rel("")))
      EXPECT_EQ(name.find(".new"), std::string::npos) << c.file << ": a scratch file is left: " << name;
  }
}

}  // namespace
}  // namespace kvl::levpocket
