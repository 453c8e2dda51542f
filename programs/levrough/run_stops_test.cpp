// The stops of levrough's run, each on a job built from readable tables and
// run with the program: the exact text on the console and in the error
// report, the error marker left, exit code 1, and the input files not yet
// consumed still there.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "programs/levrough/run.h"
#include "programs/levrough/run_job_test.h"
#include "testing/framed_file.h"

namespace kvl::levrough {
namespace {

using testing::LevroughJobTables;
using testing::Record;

// A file of the tables' $TMP as its bytes would be, cut or damaged.
std::string cut(const std::vector<Record>& records, std::size_t drop) {
  // A drop shorter than one record damages the last one alone, so the records before it still read
  // and the message names the last record's number.
  const std::string bytes = testing::framed_file(records);
  return bytes.substr(0, bytes.size() - drop);
}

// One large contour numbered 1, then count small ones numbered from 2, laid out 300 to a row at a
// pitch of 3 so that they do not touch. For i = 301 the column and row are both 1, which puts the
// square at 13, 13; i / 300 is an integer division on purpose.
std::vector<Record> small_squares(int count) {
  std::vector<Record> f;
  testing::add_contour(f, 1, 1, 1, square_loop(0, 0, 1000));
  for (int i = 0; i < count; ++i)
    testing::add_contour(f, 1, 1, i + 2, square_loop(10.0f + 3.0f * static_cast<float>(i % 300), 10.0f + 3.0f * (i / 300), 1));
  return f;
}

TEST_F(LevroughRun, EveryStopLeavesTheMarkerAndTheInputs) {
  // Shared by all cases. The lambdas that cut or damage its bytes capture it by reference, so it
  // has to outlive the table of cases.
  const std::vector<Record> square_file = contour_file(1, {square_loop(0, 0, 20)});
  // Each case takes a complete job and spoils one input, so the expected text can come from that
  // input alone. The texts are compared in full, record numbers included.
  const struct Case {
    const char* text;
    std::function<void(LevroughJobTables&)> change;
  } cases[] = {
      {"rdata(1)=0", [](LevroughJobTables& t) { t.parameters[1] = 0; }},
      {"iconf=1 lizsecu", [](LevroughJobTables& t) { t.safety_z.reset(); }},
      {"opt02 ???", [](LevroughJobTables& t) { t.opt02.reset(); }},
      {"opt02: record 1 cannot be read", [](LevroughJobTables& t) { t.opt02 = "7.2 x 1 7.2"; }},
      {"level.tmp ???", [](LevroughJobTables& t) { t.levels.reset(); }},
      {"level.tmp: record 2 cannot be read", [](LevroughJobTables& t) { t.levels_text = "1 -1.2\r\n2 abc\r\n"; }},
      {"level.tmp: record 1: level 0 out of range", [](LevroughJobTables& t) { t.levels_text = "0 -1.2\r\n"; }},
      {"level.tmp: record 2: level 1000 out of range",
       [](LevroughJobTables& t) { t.levels_text = "1 -1.2\r\n1000 -3\r\n"; }},
      {"level.tmp: level 1 missing", [](LevroughJobTables& t) { t.levels_text = "2 -1.2\r\n"; }},
      {"percage.tmp ???", [](LevroughJobTables& t) { t.plunge_points.reset(); }},
      {"nb > 1000", [](LevroughJobTables& t) { t.plunge_points = std::vector<testing::PlungeRecord>{{1000, 0, 0, 0}}; }},
      {"percage.tmp: record 2: group -1 out of range",
       [](LevroughJobTables& t) { t.plunge_points = std::vector<testing::PlungeRecord>{{1, 0, 0, 0}, {-1, 0, 0, 0}}; }},
      {"optimiz.tmp ???", [](LevroughJobTables& t) { t.pass_order.reset(); }},
      {"optimiz.tmp: record 1: level 2 out of range",
       [](LevroughJobTables& t) { t.pass_order = std::vector<testing::PassOrderRecord>{{2, 1, 1}}; }},
      {"optimiz.tmp: record 2: zone 100 out of range",
       [](LevroughJobTables& t) { t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {1, 100, 1}}; }},
      {"optimiz.tmp: record 1: group 1000 out of range",
       [](LevroughJobTables& t) { t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1000}}; }},
      {"optimiz.tmp: record 2 cannot be read",
       [](LevroughJobTables& t) {
         // The table is removed so that the cut bytes are the only source of optimiz.tmp. The
         // first record is whole, and the error must name record 2.
         t.pass_order.reset();
         t.raw_tmp_files["optimiz.tmp"] = cut({{1, 1, 1}, {9999, 9999, 9999}}, 4);
       }},
      {"niv1.tmp: record 7 cannot be read",
       [](LevroughJobTables& t) {
         // As with the pass order, the ready-made limits give way to the raw bytes.
         t.level_limits.clear();
         t.raw_tmp_files["niv1.tmp"] = cut(testing::level_limit_records(1, kLevel1, {square_loop(0, 0, 5)}), 8);
       }},
      {"niv1.tmp: more than 10000 points",
       [](LevroughJobTables& t) {
         testing::XyLoop loop;
         // The bound is inclusive: 0 to 10000 makes 10001 points, one more than the table takes.
         for (int i = 0; i <= 10000; ++i) loop.push_back({static_cast<float>(i), 0.0f});
         t.level_limits[1] = testing::level_limit_records(1, kLevel1, {loop});
       }},
      {"usict.tmp: record 1 cannot be read",
       [](LevroughJobTables& t) { t.raw_tmp_files["usict.tmp"] = cut({{1.0f, 2.0f, 3.0f}}, 3); }},
      {"outil3.per: record 2 cannot be read",
       [](LevroughJobTables& t) { t.user_points_text = "1 2 3\r\n4 5\r\n"; }},
      {"pm1.1: record 6 cannot be read",
       [&](LevroughJobTables& t) { t.raw_tmp_files["pm1.1"] = cut(square_file, 7); }},
      {"pm1.1: record 2 cannot be read",
       [&](LevroughJobTables& t) {
         // Here the file keeps its full length and one length byte is wrong, so the reader has to
         // notice the mismatch and not merely a file that ends early.
         std::string bytes = testing::framed_file(square_file);
         bytes[14 + 14] = '\x05';  // the second record's closing length byte
         t.raw_tmp_files["pm1.1"] = bytes;
       }},
      {"nb > 50000",
       [](LevroughJobTables& t) {
         testing::XyLoop loop;
         // 50001 points, one over the limit. x starts again every 1000 points while y goes up by
         // one, so the last point, i = 50000, is at 0, 50.
         for (int i = 0; i <= 50000; ++i) loop.push_back({static_cast<float>(i % 1000), static_cast<float>(i / 1000)});
         t.contour_files[{1, 1}] = contour_file(1, {loop});
       }},
      {"pm1.1: more than 1000 contours",
       [](LevroughJobTables& t) {
         std::vector<XyLoop> lines;
         // 1001 separate two-point lines, at y from 0 to 1000, pass the contour limit by one while
         // staying far below the point limit.
         for (int i = 0; i <= 1000; ++i) lines.push_back({{0, static_cast<float>(i)}, {5, static_cast<float>(i)}});
         t.contour_files[{1, 1}] = contour_file(1, lines);
       }},
      {"nbres > 500 !", [](LevroughJobTables& t) { t.contour_files[{1, 1}] = small_squares(501); }},
  };
  for (const Case& c : cases) {
    LevroughJobTables t = base();
    // Put in before the change is applied, so that a case can replace it with a file of its own.
    t.contour_files[{1, 1}] = square_file;
    c.change(t);
    testing::LevroughJob run_job;
    run_job.build(t);
    // Listed after the job is built and before it runs, so the check below covers exactly the
    // inputs of this case, without those it removed.
    const std::vector<std::string> before = run_job.list(run_job.tmp_rel(""));
    const testing::ChildResult r = run_job.run();
    EXPECT_EQ(r.exit_code, 1) << c.text << "\n" << r.out << r.err;
    // The leading space and the line end make this match the end of a console line, not a piece of
    // a longer message.
    EXPECT_NE(r.out.find(" " + std::string(c.text) + "\n"), std::string::npos) << c.text << "\n" << r.out;
    EXPECT_TRUE(run_job.has_tmp("erreur.tmp")) << c.text;
    // A missing report is compared as an empty text, so the case fails with its name shown and the
    // loop goes on to the next one.
    EXPECT_EQ(run_job.has_tmp("kvlerror.prg") ? run_job.tmp_file("kvlerror.prg") : "", " " + std::string(c.text) + "\r\n")
        << c.text;
    // Every input is still there, the contour file included.
    for (const std::string& name : before) EXPECT_TRUE(run_job.has_tmp(name)) << c.text << ": " << name;
    // Named on its own as well, so the contour file is required even if the listing had missed it.
    EXPECT_TRUE(run_job.has_tmp("pm1.1")) << c.text;
  }
}

// The first run fails for want of opt02 and leaves the marker; the second, in the same job, has to
// stop on that marker before doing any work.
TEST_F(LevroughRun, ARunAfterAFailedOneIsRefused) {
  LevroughJobTables t = base();
  t.opt02.reset();
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  ASSERT_EQ(build_and_run(t).exit_code, 1);
  // Kept from before the second run, so that the comparison shows the refused run left the marker
  // unchanged.
  const std::string marker = job.tmp_file("erreur.tmp");
  const testing::ChildResult again = job.run();
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.out, " A previous error has been detected. Previous program was:\n - " + std::string(kVersion) + "\n");
  EXPECT_EQ(job.tmp_file("erreur.tmp"), marker);
  EXPECT_TRUE(job.has_tmp("pm1.1"));
  // The first run stops at the step width, before the result file is created, and the refused run
  // must not create it either.
  EXPECT_FALSE(job.exists(job.zone_rel("outil3.res")));
}

TEST_F(LevroughRun, ARecordWithoutLevelLimitsIsSkipped) {
  LevroughJobTables t = base();
  t.levels = std::vector<float>{kLevel1, -3.7f};
  // Level 2 has a contour file and a valid level but no limits, which is the one thing that makes
  // its record skip. The 9999 record ends the group.
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {2, 1, 1}, {9999, 9999, 9999}};
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  t.contour_files[{2, 1}] = contour_file(2, {square_loop(0, 0, 20)});
  const testing::ChildResult r = build_and_run(t);  // no niv2.tmp
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n niv2.tmp ??? pm2.1 skipped\n"), std::string::npos) << r.out;
  // A skipped record returns before its contour file is queued for deletion, so pm2.1 stays, while
  // pm1.1 was machined and is removed.
  EXPECT_TRUE(job.has_tmp("pm2.1"));
  EXPECT_FALSE(job.has_tmp("pm1.1"));
  // No height of level 2 may appear in the result, and the cut at level 1 shows that the run
  // machined the other record normally.
  EXPECT_EQ(result().find("-3.700"), std::string::npos);
  EXPECT_NE(result().find("-1.200 -1003"), std::string::npos);
}

// Covers two ways to end a record without moves: no contour found, whether the file is empty or
// holds breaks only, and every contour small against parameter 58. In the last case 5 gives a half
// of 2.5 and a limit of 2.25.
TEST_F(LevroughRun, RecordsWithoutMoves) {
  const struct {
    const char* what;
    std::vector<Record> file;
    float p58;
  } cases[] = {
      {"a contour file of breaks only", {{99999.0f, 1.0f, 1.0f}, {99999.0f, 0.0f, 0.0f}}, 0.0f},
      {"an empty contour file", {}, 0.0f},
      {"every contour within 0.9 of half parameter 58", contour_file(1, {square_loop(0, 0, 2), square_loop(5, 5, 1)}),
       5.0f},
  };
  for (const auto& c : cases) {
    LevroughJobTables t = base();
    // The first two cases set parameter 58 to 0, so their outcome does not depend on the size
    // test.
    t.parameters[58] = c.p58;
    t.contour_files[{1, 1}] = c.file;
    testing::LevroughJob run_job;
    run_job.build(t);
    const testing::ChildResult r = run_job.run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    // No moves: no current point, so the end writes the block marker alone.
    EXPECT_EQ(run_job.zone_file("outil3.res"), result_file({testing::kBlockMarker})) << c.what;
    // The file was queued for deletion as soon as it was read, so it goes even though nothing was
    // cut.
    EXPECT_FALSE(run_job.has_tmp("pm1.1")) << c.what;
  }
}

}  // namespace
}  // namespace kvl::levrough
