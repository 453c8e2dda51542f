// Every file levrough's run writes, with the write-fault seam: the run
// stops with the file's name, the error marker stays, and no input is lost
// (the contour files are deleted only once the toolpath is complete).
#include <filesystem>

#include "platform/files.h"
#include "platform/variant.h"
#include "programs/levrough/run.h"
#include "programs/levrough/run_job_test.h"
#include "testing/framed_file.h"

namespace kvl::levrough {
namespace {

class LevroughFaults : public LevroughRun {
 protected:
  // The run's steps in a child with the job's environment and the faults.
  testing::ChildResult run_with_faults(const platform::WriteFaults& faults) const {
    testing::ChildOptions options;
    options.env = testing::levrough_env(job.root());
    options.unset = testing::levrough_env_unset();
    return testing::run_in_child(
        [&] {
          platform::set_variant(platform::Variant::standard);
          platform::set_write_faults(faults);
          run_levrough();
          return 0;
        },
        options);
  }
};

TEST_F(LevroughFaults, AWriteThatFailsStopsTheRunAndKeepsTheInputs) {
  const struct {
    const char* file;  // the file whose writes fail
    const char* text;  // the stop
    bool zone_mode, user_point;
    bool contours_kept;
  } cases[] = {
      {"outil3.res", "Fatal error in crfres : ", false, false, true},
      {"journal.tmp", "journal.tmp: cannot be written", false, false, false},
      {"list.tmp", "list.tmp: cannot be written", false, true, true},
      {"zone1.tmp", "zone1.tmp: cannot be written", true, false, true},
      {".new", "optimiz.tmp: cannot be rewritten", false, false, true},
  };
  for (const auto& c : cases) {
    testing::LevroughJobTables t = base();
    t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}};
    t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
    if (c.zone_mode) t.parameters[27] = 3, t.parameters[46] = 1, t.parameters[56] = 0.5f;
    if (c.user_point) {
      t.user_points = std::vector<testing::Xyz>{{5, 5, 0}};
      t.parameters[42] = 0;
      t.parameters[27] = 3;
      t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 40), square_loop(15, 15, 10)});
    }
    job.build(t);
    const std::string order = job.tmp_file("optimiz.tmp");
    platform::WriteFaults faults;
    faults.fail_flush = true;
    faults.byte_budget = 0;
    faults.name_suffix = c.file;
    const testing::ChildResult r = run_with_faults(faults);
    EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.file << "\n" << r.out << r.err;
    EXPECT_TRUE(job.has_tmp("erreur.tmp")) << c.file;
    EXPECT_EQ(job.has_tmp("pm1.1"), c.contours_kept) << c.file;
    if (std::string(c.file) == ".new") {
      EXPECT_EQ(job.tmp_file("optimiz.tmp"), order);
    }
    for (const std::string& name : job.list(job.tmp_rel("")))
      EXPECT_EQ(name.find(".new"), std::string::npos) << c.file << ": a scratch file is left: " << name;
    // Fresh job for the next case.
    std::filesystem::remove_all(job.path("tmp"));
    std::filesystem::remove_all(job.path("zone"));
  }
}

}  // namespace
}  // namespace kvl::levrough
