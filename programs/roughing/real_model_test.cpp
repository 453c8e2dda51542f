// The links and the plunge-point choice on a real part model (the bases of
// the job directory, the library's tool height queries behind the seam).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machining/partmodel/dimbase.h"
#include "platform/status.h"
#include "platform/units.h"
#include "machining/partmodel/toolframe.h"
#include "programs/roughing/choixper.h"
#include "programs/roughing/liaison.h"
#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/job_dir.h"
#include "testing/name_table_test.h"
#include "testing/part_model.h"
#include "testing/result_lines.h"

namespace kvl::levrough {
namespace {

using testing::ModelFace;

ModelFace flat_face(float x0, float y0, float x1, float y1, float z) {
  ModelFace f;
  f.loops = {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
  return f;
}

// A floor at -10 over 0..60 x -20..20 with a boss whose top stands at 0
// over 20..30 x -5..5; a ball tool of radius 1.
class RealModel : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_part_model(job.zone(), {flat_face(0, -20, 60, 20, -10), flat_face(20, -5, 30, 5, 0)});
  }
  // Runs the body in a child with the model loaded.
  void in_child(const std::function<void()>& body) {
    const testing::ChildResult r = testing::run_in_child([&] {
      support::NameTable names;
      names.vars["TMP"] = job.tmp();
      names.vars["KVLZONE"] = job.zone();
      names.vars["KVLUNITS"] = "mm";
      (void)support::setzone(job.zone().c_str());
      int flag = 1;
      machining::libase(1, 2, flag);
      if (flag != 0) return 2;
      {
        testing::ConsoleCapture quiet;  // the missing .mul is reported
        machining::inioutb(1.0f, 0.0f, 1);
      }
      body();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  testing::JobDir job;
};

TEST_F(RealModel, LinkOverABossIsLiftedAboveIt) {
  in_child([&] {
    const std::string result = job.tmp() + "/link.res";
    ASSERT_EQ(platform::unit_open(9, result, {platform::FileStatus::replace}), platform::kOk);
    LinkState state{2, 0, 5.0f, 1};
    int stay = 9;
    // Later passes: 2 x margin (3) above the highest tool height along the
    // hop, which the boss makes 1 + (-0.2) above its top.
    liaison(9, 0.0f, 0.0f, 50.0f, 0.0f, 25.0f, 3.0f, -5.0f, 25.0f, -2.0f, -1001, -1002, 3.0f, state, stay);
    ASSERT_EQ(platform::unit_close(9), platform::kOk);
    EXPECT_EQ(stay, 0);
    const std::string text = job.read("tmp/link.res");
    ASSERT_EQ(text.size(), 4u * 38u);
    const float h = std::stof(text.substr(20, 10));
    EXPECT_GE(h, 6.8f - 1e-3f);
    EXPECT_LE(h, 6.86f + 1e-3f);
    EXPECT_EQ(text.substr(38, 38), testing::result_line({50, 0, h, -1001}));
    // Over the floor only, the same hop stays low: 2 x 3 + max(-9.2, -5).
    ASSERT_EQ(platform::unit_open(9, result, {platform::FileStatus::replace}), platform::kOk);
    liaison(9, 40.0f, 10.0f, 50.0f, 10.0f, 25.0f, 3.0f, -5.0f, 25.0f, -2.0f, -1001, -1002, 3.0f, state, stay);
    ASSERT_EQ(platform::unit_close(9), platform::kOk);
    EXPECT_EQ(job.read("tmp/link.res").substr(0, 38), testing::result_line({40, 10, 1, -1001}));
  });
}

TEST_F(RealModel, PlungePointOnTheBossIsRejected) {
  in_child([&] {
    const std::vector<float> x = {0, 60, 60, 0, 0}, y = {-20, -20, 20, 20, -20};
    const int end = 5, closed = 1, kind = 0;
    const std::vector<float> ux = {25, 45}, uy = {0, 0};
    int index = -1, chosen = -1;
    // On the boss the tool stands 6 above the level (more than 0.5): the
    // next point, over the floor, is chosen.
    choixper(0, 5, x.data(), y.data(), 1, &end, &closed, &kind, -5.0f, 2, ux.data(), uy.data(), index, chosen);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(chosen, kPlungeEntry);
    choixper(0, 5, x.data(), y.data(), 1, &end, &closed, &kind, -5.0f, 1, ux.data(), uy.data(), index, chosen);
    EXPECT_EQ(index, 0);
  });
}

}  // namespace
}  // namespace kvl::levrough
