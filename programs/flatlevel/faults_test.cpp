// Every file flatlevel's runs write, with the write-fault seam: the run
// stops naming the file, the error marker stays, no cut level list, level
// file, curve file or stock marker is left for the next program, and the stock pass changes
// no file before its plan is whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/variant.h"
#include "programs/flatlevel/run.h"
#include "testing/flatlevel_job.h"

namespace kvl::flatlevel {
namespace {

using testing::FlatJob;
using testing::flat_face;
using testing::rectangle;

// The run's steps in a child with the job's environment and the faults.
testing::ChildResult run_with_faults(const FlatJob& job, const platform::WriteFaults& faults) {
  testing::ChildOptions options;
  options.env = job.program_env();
  options.unset = {"KVLNULL", "KVLDATA"};
  return testing::run_in_child(
      [&] {
        platform::set_variant(platform::Variant::flatlevel);
        platform::set_write_faults(faults);
        // Process-wide, as in main: the ordered shutdown may run after
        // the run returns.
        static FlatlevelRun* const run = new FlatlevelRun;
        run_flatlevel(*run);
        return 0;
      },
      options);
}

TEST(FlatlevelFaults, AFileOfTheLevelPassThatCannotBeWrittenStopsTheRunWithoutLevelList) {
  const struct {
    const char* file;  // the file whose writes fail
    const char* text;  // the stop
    bool debug;
  } cases[] = {
      {"level.tmp", "level.tmp: cannot be written", false},
      {"niv1.tmp", "niv1.tmp: cannot be written", false},
      {"niv2.tmp", "niv2.tmp: cannot be written", false},
      {"outil3.cur", "outil3.cur: cannot be written", true},
      {"stock.tmp", "stock.tmp: cannot be written", false},
  };
  for (const auto& c : cases) {
    for (const bool at_close : {false, true}) {
      FlatJob job;
      job.model({flat_face({rectangle(0, 0, 10, 10, 5.0f)}), flat_face({rectangle(20, 0, 30, 10, 1.0f)})});
      if (c.debug) job.put_zone("debug.tmp", "");
      platform::WriteFaults faults;
      faults.name_suffix = c.file;
      if (at_close)
        faults.fail_flush = true;
      else
        faults.byte_budget = 3;
      const testing::ChildResult r = run_with_faults(job, faults);
      testing::expect_program_stop(job, r, c.text);
      const std::string what = std::string(c.file) + (at_close ? " at its close" : " on a write");
      // A level list that was closed whole stays when the stock marker fails
      // (the marker left stops the next program anyway).
      EXPECT_EQ(job.has_tmp("level.tmp"), std::string(c.file) == "stock.tmp") << what;
      EXPECT_FALSE(job.has_tmp("stock.tmp")) << what;
      EXPECT_FALSE(job.has_zone("outil3.cur")) << what;
      if (std::string(c.file) == "niv2.tmp") {
        EXPECT_FALSE(job.has_tmp("niv2.tmp")) << what;
      }
    }
  }
}

// Levels at 12 and 7 (faces 10 and 5 with the offset 2): pm1.1 on level 1
// is cleared by stock at 10, which makes level 1 surplus; pm2.1 on level 2
// is kept (the stock stands above it) and moves to level 1.
class StockFaultJob : public FlatJob {
 public:
  StockFaultJob() {
    put_tmp("level.tmp", " 1 12.0000000\r\n 2 7.00000000\r\n");
    put_tmp_records("niv1.tmp", {{99999.0f, 99999.0f, 99999.0f, 999}, {1.0f, 1.0f, 12.0f, 1}});
    put_tmp_records("niv2.tmp", {{99999.0f, 99999.0f, 99999.0f, 999}, {1.0f, 1.0f, 7.0f, 2}});
    pass_file(1, 1, {rectangle(0, 0, 20, 20, 0)});
    pass_file(2, 1, {rectangle(0, 0, 20, 20, 0)});
    pass_order({{1, 1, 1}, {2, 1, 2}, {9999, 9999, 9999}});
    put_tmp("stock.tmp", " 1.00000000\r\n");
    stock(testing::stock_block(1, 19, 1, 19, 2, 10.0f));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const std::string& f : tmp_files())
      if (f != "erreur.tmp" && f != "kvlerror.prg" && f != "stock.tmp") out.push_back(f + get_tmp(f));
    return out;
  }
};

TEST(FlatlevelFaults, AFileOfTheStockPassThatCannotBeRewrittenStopsTheRun) {
  {
    // Without faults: level 1 goes, level 2 becomes level 1.
    StockFaultJob job;
    const std::string kept = job.get_tmp("pm2.1");
    const testing::ChildResult r = run_with_faults(job, {});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(job.get_tmp("level.tmp"), " 1 7.00000000\r\n");
    EXPECT_EQ(job.get_tmp("pm1.1"), kept);
    EXPECT_FALSE(job.has_tmp("pm2.1"));
  }
  // The scratch files of the rewrites (".new"): the first one that fails
  // (the new niv1.tmp) stops the run before level.tmp and optimiz.tmp
  // change; the kept pass file was renamed already, and the old files it
  // names stay readable.
  for (const bool at_close : {false, true}) {
    StockFaultJob job;
    const std::string levels = job.get_tmp("level.tmp"), order = job.get_tmp("optimiz.tmp");
    platform::WriteFaults faults;
    faults.name_suffix = ".new";
    if (at_close)
      faults.fail_flush = true;
    else
      faults.byte_budget = 2;
    const testing::ChildResult r = run_with_faults(job, faults);
    testing::expect_program_stop(job, r, "no toolpath calculated !");
    EXPECT_NE(r.out.find("cannot be rewritten"), std::string::npos) << r.out;
    EXPECT_FALSE(job.has_tmp("stock.tmp"));
    EXPECT_EQ(job.get_tmp("level.tmp"), levels);
    EXPECT_EQ(job.get_tmp("optimiz.tmp"), order);
    for (const std::string& f : job.tmp_files()) EXPECT_EQ(f.find(".new"), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace kvl::flatlevel
