/*
 * Lays zone files down byte by byte in a job's temporary directory and checks what the zone
 * reader, load_zone and copzone make of them. put() writes the file, a ZoneFileReader opens it
 * through the $TMP name kZone, and zone_bytes() reads it back. Reading goes open, header, then
 * records. ZoneCopy adds an output unit whose bytes are compared with whole expected files once it
 * is closed.
 */
#include "programs/levrough/zonemerge/zonefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/levrough/zonemerge/merge_job.h"
#include "testing/result_lines.h"
#include "testing/trace_job.h"

namespace kvl::levrough {
namespace {

using testing::crlf_lines;
using testing::result_lines;
using workfiles::Next;

constexpr const char* kZone = "$TMP/zone3.tmp";

class ZoneFiles : public ::testing::Test {
 protected:
  // Closes units that a test left open, for instance when an ASSERT returned early. The body runs
  // before bound is destroyed, so the job still exists at that moment.
  ~ZoneFiles() override { platform::close_all_units(); }
  void put(const std::string& bytes) const { job().write(job().tmp_rel("zone3.tmp"), bytes); }
  std::string zone_bytes() const { return job().read(job().tmp_rel("zone3.tmp")); }
  const testing::TraceJob& job() const { return bound.job; }

  // The records of the zone file up to the end or the failure.
  Next read_all(std::vector<ZoneRecord>& out, std::string& failure) const {
    out.clear();
    ZoneFileReader r;
    EXPECT_TRUE(r.open(kZone));
    Next n = r.header();
    // The header's result enters the loop test first: if it is not a record, next() is not called
    // and out stays empty. A line that fails adds nothing to out.
    ZoneRecord rec;
    while (n == Next::record && (n = r.next(rec)) == Next::record) out.push_back(rec);
    failure = r.failure();
    return n;
  }

  testing::BoundTraceJob bound;
};

// The columns are 10, 10, 10 and 6 characters wide. Nothing separates 100000.000 from 123456.789,
// so only a split by width gives the two numbers. Text after character 36 is ignored, and the
// blank line gives no record: seven lines, six records.
TEST_F(ZoneFiles, RecordsReadByTheirColumns) {
  const std::string header = zone_header(2.5);
  put(header +
      "    10.000    20.000    -2.000 -1003\r\n"
      "100000.000123456.789    -2.500 -1003\r\n"  // fields that fill their columns
      "  99999.00  99999.00  99999.00 -1004\r\n"
      "\r\n"                                       // blank lines are passed over
      "   -12.500     0.125     3.000 -1001\n"     // LF alone
      "     1.000     2.000     3.000 -1002 and more\r\n"
      "         7         8         9     5\r\n");  // no decimal point: the number shown
  std::vector<ZoneRecord> recs;
  std::string failure;
  ASSERT_EQ(read_all(recs, failure), Next::end) << failure;
  struct Want {
    float x, y, z;
    int code;
  };
  const Want want[] = {{10, 20, -2, -1003},          {100000, 123456.789f, -2.5f, -1003},
                       {99999, 99999, 99999, -1004}, {-12.5f, 0.125f, 3, -1001},
                       {1, 2, 3, -1002},             {7, 8, 9, 5}};
  ASSERT_EQ(recs.size(), std::size(want));
  for (std::size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].x, want[i].x) << i;
    EXPECT_EQ(recs[i].y, want[i].y) << i;
    EXPECT_EQ(recs[i].z, want[i].z) << i;
    EXPECT_EQ(recs[i].code, want[i].code) << i;
  }
}

// The number in the message counts lines from 1, header and blank lines included, so two blank
// lines alone fail at record 3, the end of the file. The free-format line fails because its first
// ten characters hold both 10.0 and 20.0. A blank third column is a failure, not a zero.
TEST_F(ZoneFiles, LinesThatDoNotRead) {
  const std::string header = zone_header(2.0);
  const std::string good = "    10.000    20.000    -2.000 -1003\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string failure;
  };
  const Case cases[] = {
      {"an overflowed field", header + good + "**********    20.000    -2.000 -1003\r\n",
       "zone3.tmp: record 3 cannot be read"},
      {"letters", header + good + good + "    10.000    2o.000    -2.000 -1003\r\n",
       "zone3.tmp: record 4 cannot be read"},
      {"no code", header + "    10.000    20.000    -2.000\r\n", "zone3.tmp: record 2 cannot be read"},
      {"an empty field", header + "    10.000    20.000           -1003\r\n", "zone3.tmp: record 2 cannot be read"},
      {"a bad code", header + "    10.000    20.000    -2.000 -10.3\r\n", "zone3.tmp: record 2 cannot be read"},
      {"a number beyond single precision", header + "    10.000    20.000   1.0E+99 -1003\r\n",
       "zone3.tmp: record 2 cannot be read"},
      {"free format", header + " 10.0 20.0 -2.0 -1003\r\n", "zone3.tmp: record 2 cannot be read"},
      {"a blank line counts", header + "\r\n" + "abc\r\n", "zone3.tmp: record 3 cannot be read"},
      {"a header that does not read", "******************************     0\r\n" + good,
       "zone3.tmp: record 1 cannot be read"},
      {"no header", "", "zone3.tmp: record 1 cannot be read"},
      {"blank lines only", "\r\n  \r\n", "zone3.tmp: record 3 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.bytes);
    std::vector<ZoneRecord> recs;
    std::string failure;
    EXPECT_EQ(read_all(recs, failure), Next::failed);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(zone_bytes(), c.bytes);  // kept as it was
  }
}

// Pass 1 takes five points, from the first plunge at Z -2 to the cut at (6, 6). The row with x =
// 99995 separates passes 2 and 3 and is a point of neither, which leaves 5 + 1 + 2 = 8. Two
// plunges before the first cut give entry_only 1, a single one gives 0. first = 6 is the number of
// points stored before pass 3.
TEST_F(ZoneFiles, PassesOfAZone) {
  put(zone_header(2.0) + result_lines({
                             {0, 0, 20, kRapid},
                             {0, 0, -1, kRapid},
                             {0, 0, -2, kPlunge},
                             {1, 0, -2, kPlunge},
                             {5, 0, -2, kCut},
                             {5, 5, -2, kPlunge},
                             {6, 6, -2, kCut},
                             {6, 6, 20, kRapid},
                             testing::kBlockMarker,
                             {9, 9, -4, kCut},  // after a marker: a new pass
                             {99995, 1, 1, kCut},
                             {8, 8, -4, kPlunge},
                             {7, 7, -4, kCut},  // the file ends in a pass
                         }));
  ZoneFileReader r;
  ASSERT_TRUE(r.open(kZone));
  ASSERT_EQ(r.header(), Next::record);
  ZonePasses zp;
  ASSERT_EQ(load_zone(r, kRapid, zp), ZoneLoad::loaded);
  ASSERT_EQ(zp.count(), 3);
  EXPECT_EQ(zp.points(), 8);
  EXPECT_EQ(zp.at(1).points(), 5);
  EXPECT_EQ(zp.at(1).entry_only, 1);
  EXPECT_EQ(zp.at(1).zcut, -2.0f);
  EXPECT_EQ(zp.at(1).xmax, 6.0f);
  EXPECT_EQ(zp.at(2).points(), 1);
  EXPECT_EQ(zp.at(2).zcut, -4.0f);
  EXPECT_EQ(zp.at(3).points(), 2);
  EXPECT_EQ(zp.at(3).first, 6);
  EXPECT_EQ(zp.at(3).entry_only, 0);
}

// Both limits are inclusive. With one point in each pass, 10000 passes hold only 10000 points, far
// below the point limit, so there the pass count alone decides.
TEST_F(ZoneFiles, LimitsOfAZone) {
  struct Case {
    const char* what;
    int passes, points_each;
    ZoneLoad load;
  };
  const Case cases[] = {
      {"9999 passes", kMaxZonePasses, 1, ZoneLoad::loaded},
      {"10000 passes", kMaxZonePasses + 1, 1, ZoneLoad::over_limits},
      {"399999 points", 1, kMaxZonePoints, ZoneLoad::loaded},
      {"400000 points", 1, kMaxZonePoints + 1, ZoneLoad::over_limits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = zone_header(2.0);
    for (int p = 0; p < c.passes; ++p) {
      // The rapid separates this pass from the one before. Remainder and quotient keep the
      // coordinates within their columns: point 399998 becomes (998, 399).
      bytes += testing::result_line({static_cast<double>(p % 100), static_cast<double>(p / 100), 20, kRapid});
      for (int i = 0; i < c.points_each; ++i)
        bytes += testing::result_line({static_cast<double>(i % 1000), static_cast<double>(i / 1000), -2, kCut});
    }
    put(bytes);
    ZoneFileReader r;
    ASSERT_TRUE(r.open(kZone));
    ASSERT_EQ(r.header(), Next::record);
    ZonePasses zp;
    EXPECT_EQ(load_zone(r, kRapid, zp), c.load);
    if (c.load == ZoneLoad::loaded) {
      EXPECT_EQ(zp.count(), c.passes);
    }
  }
}

class ZoneCopy : public ZoneFiles {
 protected:
  static constexpr int kUnit = 30;
  void SetUp() override {
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no copy runs without its
    // output unit.
    ASSERT_EQ(platform::unit_open(kUnit, job().path(job().tmp_rel("out.res")), {platform::FileStatus::replace}),
              platform::kOk);
  }
  // Closes the unit before reading, so call it only after copzone has finished writing.
  std::string copied() const {
    (void)platform::unit_close(kUnit);
    return job().read(job().tmp_rel("out.res"));
  }
};

const std::vector<Move> kCopied = {
    {99999, 99999, 99999, kBlock}, {10, 10, 5, kRapid}, {10, 10, -2, kPlunge}, {12, 10, -2, kCut},
    {12, 10, 5, kRapid},           {14, 10, -2, kCut},  {99999, 99999, 99999, kBlock},
};

// From the current point (1, 2, -2) the copy first inserts a rapid to (1, 2, 20), then raises the
// first rapid of the file from Z 5 to 20. The closing marker does not become the current point: x
// and y come from the last cut.
TEST_F(ZoneCopy, VerbatimWithTheFirstRapidLifted) {
  put(zone_header(2.0) + result_lines(kCopied));
  ZoneFileReader r;
  ASSERT_TRUE(r.open(kZone));
  ASSERT_EQ(r.header(), Next::record);
  ZoneRecord rec;
  ASSERT_EQ(r.next(rec), Next::record);  // read some way in: the copy starts over
  CurrentPoint cur{1.0f, 2.0f, -2.0f};
  ASSERT_TRUE(copzone(r, kUnit, 20.0f, kRapid, cur));
  EXPECT_EQ(copied(), result_lines({
                          {99999, 99999, 99999, kBlock},
                          {1, 2, 20, kRapid},    // up above the current point
                          {10, 10, 20, kRapid},  // the first rapid at the clearance
                          {10, 10, -2, kPlunge},
                          {12, 10, -2, kCut},
                          {12, 10, 5, kRapid},  // later rapids unchanged
                          {14, 10, -2, kCut},
                          {99999, 99999, 99999, kBlock},
                      }));
  // Where the copy left the tool: its last point, at the clearance.
  EXPECT_EQ(cur.x, 14.0f);
  EXPECT_EQ(cur.y, 10.0f);
  EXPECT_EQ(cur.z, 20.0f);
}

// A default CurrentPoint stands for no known point, so no rapid is inserted and the first one
// keeps Z 5. header() is not called here: copzone works straight after open.
TEST_F(ZoneCopy, WithoutCurrentPointAllUnchanged) {
  put(zone_header(2.0) + result_lines(kCopied));
  ZoneFileReader r;
  ASSERT_TRUE(r.open(kZone));
  CurrentPoint cur;
  ASSERT_TRUE(copzone(r, kUnit, 20.0f, kRapid, cur));
  EXPECT_EQ(copied(), result_lines(kCopied));
  EXPECT_EQ(cur.x, 14.0f);
  EXPECT_EQ(cur.z, 20.0f);
}

// Header and rapid are records 1 and 2, hence record 3. copzone itself returns only false; the
// reason stays in the reader.
TEST_F(ZoneCopy, ABadLineEndsTheCopy) {
  put(zone_header(2.0) + result_lines({{10, 10, 5, kRapid}}) + "    bad\r\n");
  ZoneFileReader r;
  ASSERT_TRUE(r.open(kZone));
  CurrentPoint cur;
  EXPECT_FALSE(copzone(r, kUnit, 20.0f, kRapid, cur));
  EXPECT_EQ(r.failure(), "zone3.tmp: record 3 cannot be read");
}

}  // namespace
}  // namespace kvl::levrough
