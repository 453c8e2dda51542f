/*
 * Checks the unit and scale answers and the stored form of the gap against a temporary zone. The
 * answers are cached per process, so each combination is asked for in its own child, after the
 * parent has prepared the variables and the zone. The gap tests look at record 31 directly as well
 * as through ligap, so that duplicates and padding show.
 */
#include "machining/trace/liunite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using testing::ChildResult;

class UnitsAndScale : public ::testing::Test {
 protected:
  void TearDown() override {
    int st = 0;
    support::zferme(st);
  }
  void put_scale(float s) {
    int n = 0;
    support::zputec(n, s);
    ASSERT_GT(n, 0);
  }
  // Record 31 as stored, and how many records 31 the zone holds.
  std::string gap_record(int& records) {
    records = 0;
    // Starting from 0, each call moves n on to the next record 31, and n drops to 0 or below after
    // the last.
    for (int n = 0;;) {
      support::zsuivant(n, 31);
      if (n <= 0) break;
      ++records;
    }
    char text[80];
    int n = 0;
    support::zlitf(n, 31, platform::FText(text));
    return n > 0 ? std::string(text, 80) : std::string();
  }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
};

TEST_F(UnitsAndScale, UnitCodeAndScaleFactor) {
  struct Case {
    std::optional<std::string> units;
    std::optional<float> scale;
    int code;
    float s;
    float display;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 1, 1.0f, 1.0f},
      {"mm", 0.0f, 1, 1.0f, 1.0f},
      {"inches", -2.0f, 1, 1.0f, 1.0f},
      {"INCH", 4.0f, 1, 4.0f, 0.25f},
      {"inch", std::nullopt, 2, 1.0f, 0.03937008f},
      {"inch", 2.0f, 2, 2.0f, 0.01968504f},
      {"mm", 2.5f, 1, 2.5f, 0.4f},
  };
  for (const Case& c : cases) {
    int st = 0;
    // Removes the previous row's zone, whose scale would otherwise still be found by a row that
    // sets none.
    support::zdetruit(st, -1);
    if (c.units) bound.names.vars["KVLUNITS"] = *c.units;
    else bound.names.vars.erase("KVLUNITS");
    if (c.scale) put_scale(*c.scale);
    testing::expect_in_child([&] {
      int code = 0;
      float s = 0.0f, f = 0.0f;
      unites(code);
      facunit(s);
      convunit(f);
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(s, c.s);
      EXPECT_EQ(f, c.display);
    });
  }
  EXPECT_EQ(codunit(2), 2);
  EXPECT_EQ(codunit(3), 1);
}

TEST_F(UnitsAndScale, FirstAnswerHoldsForTheRun) {
  bound.names.vars["KVLUNITS"] = "inch";
  put_scale(2.0f);
  testing::expect_in_child([&] {
    float f = 0.0f;
    // This one call fixes both the code and the scale, so the changes below must not show in the
    // other two queries.
    convunit(f);
    bound.names.vars["KVLUNITS"] = "mm";
    put_scale(8.0f);
    int code = 0;
    float s = 0.0f;
    unites(code);
    facunit(s);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(s, 2.0f);
  });
}

TEST_F(UnitsAndScale, GapIsStoredOnceAsText) {
  float gap = 7.0f;
  ligap(gap);
  EXPECT_EQ(gap, 0.0f);
  ecgap(1.5f);
  ecgap(-2.25f);
  ligap(gap);
  EXPECT_EQ(gap, -2.25f);
  int records = 0;
  const std::string stored = gap_record(records);
  EXPECT_EQ(records, 1);
  // The 80 characters are the value in 10, the label right-justified in 20 (14 blanks and 6
  // characters), and 50 blanks.
  EXPECT_EQ(stored, "    -2.250" + std::string(14, ' ') + "   gap" + std::string(50, ' '));
}

TEST_F(UnitsAndScale, GapThatCannotBeStoredOrReadStops) {
  ecgap(3.0f);
  const ChildResult wide = bound.job.run([] {
    ecgap(1.0e7f);
    return 0;
  });
  EXPECT_EQ(wide.exit_code, 1);
  EXPECT_EQ(wide.out, "Fatal error in ecgap : \nThe gap 10000000.000000 does not fit zone record 31\nProgram terminated.\n");
  // The child stopped before writing, so the parent still reads the 3 stored earlier.
  float gap = 0.0f;
  ligap(gap);
  EXPECT_EQ(gap, 3.0f);

  char old[60];
  int n = 0;
  support::zlitf(n, 31, platform::FText(old));
  ASSERT_GT(n, 0);
  // Overwrites the found record directly, because ecgap would never store text that is not a
  // number.
  support::zecritc(n, 31, "abc");
  const ChildResult bad = bound.job.run([] {
    float g = 0.0f;
    ligap(g);
    return 0;
  });
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "Fatal error in ligap : \nZone record 31 does not read as a gap: \"abc\"\nProgram terminated.\n");
}

}  // namespace
}  // namespace kvl::machining
