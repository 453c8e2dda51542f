// The pass reordering of a result file, on small files written from
// readable tables: the file before and after, the figures it reports, and
// the cases that leave the file as it was.
#include "programs/levpocket/reorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "testing/result_lines.h"
#include "testing/trace_job.h"

namespace kvl::levpocket {
namespace {

using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;

constexpr float kT = 25.0f;
constexpr const char* kHeader = "      1.30         0\r\n";

// A zone's records as the run writes them: the rapids from the previous
// end up to T and over to the zone, down to the approach height, the
// plunge and the cut to (x1, y).
std::vector<Move> zone(double px, double py, double x0, double x1, double y) {
  return {{px, py, kT, kRapid}, {x0, y, kT, kRapid}, {x0, y, 1.8, kRapid}, {x0, y, -1, kPlunge}, {x1, y, -1, kCut}};
}

std::vector<Move> join(std::initializer_list<std::vector<Move>> parts) {
  std::vector<Move> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class Reorder : public ::testing::Test {
 protected:
  std::string path() const { return job.path(job.tmp_rel("outil3.res")); }
  void put(const std::string& bytes) const { job.write(job.tmp_rel("outil3.res"), bytes); }
  std::string file() const { return job.read(job.tmp_rel("outil3.res")); }
  void TearDown() override { platform::clear_write_faults(); }
  testing::TraceJob job;
};

// Three zones along y = 0: 0..10, then 100..110, then 12..20. From the end
// of the first (10, 0) the third is 2 away and the second 90: the third
// comes second, then the second (80 from (20, 0)). N1 = 90 + 98 = 188,
// N2 = 2 + 80 = 82, T% = 100 x 106 / 188 = 56.
const std::vector<Move> kPre{kBlockMarker};
const std::vector<Move> kZone0{{0, 0, kT, kRapid}, {0, 0, 1.8, kRapid}, {0, 0, -1, kPlunge}, {10, 0, -1, kCut}};
const std::vector<Move> kTail{{20, 0, kT, kRapid}, kBlockMarker};
const std::vector<long long> kStarts{1, 5, 10};

TEST_F(Reorder, TheNearestZoneComesNextWithNewLinks) {
  put(kHeader + testing::result_lines(join({kPre, kZone0, zone(10, 0, 100, 110, 0), zone(110, 0, 12, 20, 0), kTail})));
  const ReorderResult r = reorder_passes(path(), kT, kStarts);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.message, " 188 , 82 , 56");
  // Each moved zone: a rapid at T over the previous end, one at T over its
  // first point, then its own last leading rapid; the final retract goes
  // up above the new last point; the rest byte for byte.
  EXPECT_EQ(file(), kHeader + testing::result_lines(join({kPre, kZone0,
                                                          {{10, 0, kT, kRapid}, {12, 0, kT, kRapid}},
                                                          {{12, 0, 1.8, kRapid}, {12, 0, -1, kPlunge}, {20, 0, -1, kCut}},
                                                          {{20, 0, kT, kRapid}, {100, 0, kT, kRapid}},
                                                          {{100, 0, 1.8, kRapid}, {100, 0, -1, kPlunge}, {110, 0, -1, kCut}},
                                                          {{110, 0, kT, kRapid}, kBlockMarker}})));
  EXPECT_EQ(job.list(job.tmp_rel("")), (std::vector<std::string>{"outil3.res"}));
}

TEST_F(Reorder, AZoneWaitsForTheEarlierZonesItOverlaps) {
  // The third zone (12..20) overlaps the second (5..110 along y 0): it can
  // only follow it (though 2 from the end of the first), so the order
  // stays and the file is left as it was.
  const std::string before =
      kHeader + testing::result_lines(join({kPre, kZone0, zone(10, 0, 110, 5, 0), zone(5, 0, 12, 20, 0), kTail}));
  put(before);
  const ReorderResult r = reorder_passes(path(), kT, kStarts);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, " 107 , 107 , 0");  // 100 + 7
  EXPECT_EQ(file(), before);
}

TEST_F(Reorder, CasesThatLeaveTheFileAsItWas) {
  const std::string good =
      kHeader + testing::result_lines(join({kPre, kZone0, zone(10, 0, 100, 110, 0), zone(110, 0, 12, 20, 0), kTail}));
  std::string big = kHeader;
  for (int i = 0; i < 100001; ++i) big += testing::result_line({static_cast<double>(i % 100), 0, -1, kCut});
  std::string bad = good;
  bad.replace(bad.find("  100.000"), 9, "  1x0.000");
  const struct {
    const char* what;
    std::string bytes;
    std::vector<long long> starts;
    const char* message;
  } cases[] = {
      {"more than 100000 records", big, kStarts, "nb > 100000, no optimization !"},
      {"more than 5000 zones", good, std::vector<long long>(5001, 1), "nb > 100000, no optimization !"},
      {"a line that cannot be read", bad, kStarts, "outil3.res: not reordered"},
      {"a line cut short", good.substr(0, good.size() - 30), kStarts, "outil3.res: not reordered"},
      {"no zone start", good, {}, " 0 , 0 , 0"},
  };
  for (const auto& c : cases) {
    put(c.bytes);
    const ReorderResult r = reorder_passes(path(), kT, c.starts);
    EXPECT_FALSE(r.done) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(file(), c.bytes) << c.what;
  }
}

TEST_F(Reorder, ARewriteThatFailsKeepsTheFileWhole) {
  const std::string before =
      kHeader + testing::result_lines(join({kPre, kZone0, zone(10, 0, 100, 110, 0), zone(110, 0, 12, 20, 0), kTail}));
  for (const bool at_close : {false, true}) {
    put(before);
    platform::WriteFaults faults;
    faults.byte_budget = at_close ? -1 : 100;
    faults.fail_flush = at_close;
    faults.name_suffix = ".new";
    platform::set_write_faults(faults);
    const ReorderResult r = reorder_passes(path(), kT, kStarts);
    platform::clear_write_faults();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, " 188 , 82 , 56\noutil3.res: cannot be rewritten");
    EXPECT_EQ(file(), before);
    EXPECT_EQ(job.list(job.tmp_rel("")), (std::vector<std::string>{"outil3.res"}));
  }
}

TEST_F(Reorder, AFileThatDoesNotOpen) {
  const ReorderResult r = reorder_passes(path(), kT, kStarts);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, "outil3.res: not reordered");
}

}  // namespace
}  // namespace kvl::levpocket
