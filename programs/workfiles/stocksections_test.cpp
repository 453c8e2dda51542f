/*
 * Checks the section reader on files built record by record: the mapping of coordinates for both
 * axes, each way a file may end or be broken, a missing file and a very long section. The fixture
 * writes the bytes into the job's zone directory and collects what the callback receives, so a
 * test can compare points, first flags and outcome together. Several tests also read the file back
 * to see that it was left unchanged.
 */
#include "programs/workfiles/stocksections.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "programs/workfiles/test_job.h"
#include "testing/stock_sections.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::Record;
using testing::StockSection;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Larger than the section end limit, yet it must be refused as a place and not taken for the end
// of a section.
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Seen {
  float x, y, z;
  bool first;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class StockSections : public WorkFilesTest {
 protected:
  void put_zone(std::string_view name, const std::string& bytes) const { job().write(job().zone_rel(name), bytes); }
  std::string zone_bytes(std::string_view name) const { return job().read(job().zone_rel(name)); }

  // Empties the list first, so what it holds afterwards comes from this read alone, including the
  // points delivered before a failure.
  Outcome read(const char* name, SectionAxis axis, std::vector<Seen>& seen) const {
    seen.clear();
    return for_each_stock_point(name, axis, [&](const StockPoint& p, bool first) {
      seen.push_back({p.x, p.y, p.z, first});
    });
  }
};

TEST_F(StockSections, PointsOfBothKindsOfFile) {
  const std::vector<StockSection> sections = {
      {10.0f, {{0.0f, 5.0f}, {2.0f, 6.0f}, {4.0f, 7.0f}}},
      {12.0f, {{1.0f, 8.0f}}},
      {14.0f, {}},  // start and end only
      {16.0f, {{3.0f, -1.0f}, {5.0f, -2.0f}}},
  };
  // The same bytes serve as both files, so any difference in the results comes from the axis
  // alone: the point 2, 6 of the section at 10 becomes (10, 2, 6) for x and (2, 10, 6) for y.
  const std::string bytes = testing::stock_section_file(sections);
  put_zone("brutx.bin", bytes);
  put_zone("bruty.bin", bytes);

  std::vector<Seen> seen;
  ASSERT_TRUE(read(kStockSectionsX, SectionAxis::x, seen).is_done());
  // The section at 14 has no points and leaves no trace; the first point at 16 must still carry
  // the first flag.
  EXPECT_EQ(seen, (std::vector<Seen>{{10, 0, 5, true},
                                     {10, 2, 6, false},
                                     {10, 4, 7, false},
                                     {12, 1, 8, true},
                                     {16, 3, -1, true},
                                     {16, 5, -2, false}}));
  ASSERT_TRUE(read(kStockSectionsY, SectionAxis::y, seen).is_done());
  EXPECT_EQ(seen, (std::vector<Seen>{{0, 10, 5, true},
                                     {2, 10, 6, false},
                                     {4, 10, 7, false},
                                     {1, 12, 8, true},
                                     {3, 16, -1, true},
                                     {5, 16, -2, false}}));
  EXPECT_EQ(zone_bytes("brutx.bin"), bytes);  // read, never changed
  EXPECT_EQ(zone_bytes("bruty.bin"), bytes);
}

TEST_F(StockSections, EndsAndFailures) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string failure;  // empty: read to its end
    int points;
  };
  const Record header{0.0f, 0};
  // Its u lies above 90000, which is what makes it an end record.
  const Record end{99999.0f, 0.0f};
  // A whole, valid file, from which the damaged cases below are cut or patched. The header counts
  // as record 1 and the section start as record 2, so its points are records 3 and 4.
  const std::string two_points = framed_file({header, {1.0f}, {0.0f, 3.0f}, {1.0f, 3.0f}, end});
  // The end of the file is no failure in any state, even right after a section start. A failure
  // names the record at fault, and the count gives the points delivered before it: a second point
  // that cannot be read gives record 4 and one point.
  const Case cases[] = {
      {"an empty file", "", "", 0},
      {"no record", framed_file({}), "", 0},
      {"the header alone", framed_file({header}), "", 0},
      {"the end in a section", framed_file({header, {1.0f}, {0.0f, 3.0f}, {1.0f, 3.0f}}), "", 2},
      {"the end after a section start", framed_file({header, {1.0f}}), "", 0},
      {"the physical end without end byte", framed_file({header, {1.0f}, {0.0f, 3.0f}}, false), "", 1},
      {"an end record's z is not used", framed_file({header, {1.0f}, {0.0f, 3.0f}, {99999.0f, kNaN}}), "", 1},
      {"the header is not used", framed_file({{kNaN, 7}, {1.0f}, {0.0f, 3.0f}}), "", 1},
      {"words beyond the read are skipped", framed_file({{0.0f, 0, 5}, {1.0f, 9.0f}, {0.0f, 3.0f, 4.0f}}), "", 1},
      {"cut in a record", two_points.substr(0, two_points.size() - 14), "brutx.bin: record 4 cannot be read", 1},
      {"a point record of one word", framed_file({header, {1.0f}, {0.0f, 3.0f}, {2.0f}}),
       "brutx.bin: record 4 cannot be read", 1},
      {"a header of one word", framed_file({{0.0f}, {1.0f}}), "brutx.bin: record 1 cannot be read", 0},
      {"a section start that is not a number", framed_file({header, {kNaN}, {0.0f, 3.0f}}),
       "brutx.bin: record 2 cannot be read", 0},
      {"a place that is not a number", framed_file({header, {1.0f}, {0.0f, 3.0f}, {kInf, 3.0f}}),
       "brutx.bin: record 4 cannot be read", 1},
      {"a height that is not a number", framed_file({header, {1.0f}, {0.0f, kNaN}}),
       "brutx.bin: record 3 cannot be read", 0},
      {"a bad first byte", "\x4C" + two_points.substr(1), "brutx.bin: record 1 cannot be read", 0},
      {"a broken block", two_points.substr(0, 1) + "\x09" + two_points.substr(2), "brutx.bin: record 1 cannot be read",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_zone("brutx.bin", c.bytes);
    std::vector<Seen> seen;
    const Outcome o = read(kStockSectionsX, SectionAxis::x, seen);
    // An empty expected text stands for a good read, so the kind follows from it.
    EXPECT_EQ(o.kind, c.failure.empty() ? Outcome::done : Outcome::failed);
    EXPECT_EQ(o.failure, c.failure);
    EXPECT_EQ(static_cast<int>(seen.size()), c.points);
    EXPECT_EQ(zone_bytes("brutx.bin"), c.bytes);
  }
}

TEST_F(StockSections, MissingFile) {
  std::vector<Seen> seen;
  // A file that is not there is absent and not failed, and the callback is not called.
  EXPECT_EQ(read(kStockSectionsY, SectionAxis::y, seen).kind, Outcome::absent);
  EXPECT_TRUE(seen.empty());
}

TEST_F(StockSections, LongSectionReadWhole) {
  StockSection s{5.0f, {}};
  // The last u is 400004 * 0.2, about 80000.8. That stays below the 90000 that would end the
  // section, so a larger count or step could break the test.
  const int n = 400005;  // beyond the 400000 points a section was once held to
  for (int i = 0; i < n; ++i) s.points.push_back({static_cast<float>(i) * 0.2f, static_cast<float>(i % 7)});
  // The short second section shows that reading goes on properly after the long one.
  put_zone("brutx.bin", testing::stock_section_file({s, {6.0f, {{1.0f, 2.0f}}}}));
  int points = 0, firsts = 0;
  float last_u = -1.0f;
  const Outcome o = for_each_stock_point(kStockSectionsX, SectionAxis::x, [&](const StockPoint& p, bool first) {
    ++points;
    if (first) ++firsts;
    // Takes the place of the long section's points only; the point at x = 6 would otherwise
    // overwrite it.
    if (p.x == 5.0f) last_u = p.y;
  });
  EXPECT_TRUE(o.is_done());
  EXPECT_EQ(points, n + 1);
  EXPECT_EQ(firsts, 2);
  // Exact comparison works because the same float product was written to the file and nothing is
  // computed on the way back.
  EXPECT_EQ(last_u, static_cast<float>(n - 1) * 0.2f);
}

}  // namespace
}  // namespace kvl::workfiles
