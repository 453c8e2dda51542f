#include "programs/flatlevel/flatpass/area.h"

#include <gtest/gtest.h>

#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"

namespace kvl::flatlevel {
namespace {

constexpr float Z = 5.0f;

// A 40 x 40 face at Z walled on its left (x < 0), tool radius 2 (the
// field's reach), o = 2.1, s = 2.
class FinishArea : public ::testing::Test {
 protected:
  FinishArea() {
    field.reach = 2.0f;
    field.rectangle(0, 0, 40, 40, Z);
    field.rectangle(-10, -10, 0, 50, Z + 10);
    run.step = 2.0f;
    run.offset = 2.1f;
    run.flat = 2.0f;
  }
  std::vector<Record3> finish() {
    std::vector<Record3> out;
    finish_area(run, Z, test::records(test::loops({test::rect(0, 0, 40, 40)}), Z), out);
    return out;
  }
  testing::FlatHeights field;
  HeightsScope scope{field};
  FlatSettings run;
};

const Record3 kBreakRecord{kBreak, kBreakY, kBreakThird};

TEST_F(FinishArea, AWalledAreaGetsItsRingsFromTheOffset) {
  const std::vector<Record3> out = finish();
  ASSERT_GT(out.size(), 20u);
  EXPECT_EQ(out.back(), kBreakRecord);
  // No point where the tool would stand in the wall.
  for (const Record3& r : out) {
    if (r[0] == kBreak) continue;
    EXPECT_GE(r[0], 2.0f - 0.01f) << r[0] << " " << r[1];
  }
}

TEST_F(FinishArea, ARingThatCutsThePartLeavesOneBreakRecordAndNothingAfter) {
  // A bump the loops do not show, on the ring at o (x = 2.1) and higher
  // than Z + tz + dz + 0.5 there (tstpass).
  field.rectangle(-1, 18, 0.5f, 22, Z + 1);
  EXPECT_EQ(finish(), (std::vector<Record3>{kBreakRecord}));
}

TEST_F(FinishArea, ARingStartingHighLeavesOneBreakRecord) {
  // The first point of a ring beyond o stands more than 0.5 above Z; the
  // tool reaching it from the ring at 4.1 (2 to its right).
  field.rectangle(5.5f, 5.5f, 6.5f, 6.5f, Z + 0.7f);
  run.contact = 0.075f;
  const std::vector<Record3> out = finish();
  EXPECT_EQ(out, (std::vector<Record3>{kBreakRecord}));
}

}  // namespace
}  // namespace kvl::flatlevel
