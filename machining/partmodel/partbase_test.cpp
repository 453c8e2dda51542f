/*
 * Tests the part base, its boxes, point runs and parameters on real files in a job directory. A
 * test either lays out base files byte for byte or lets the routines create them, runs the
 * routines inside in_child, and then checks values, statuses or the complete bytes left on disk.
 * The routines share open bases, counts and header data such as gbpiece_cmn, so the order of
 * opening, writing, storing a count and closing is part of what is tested. A body calls
 * modpiece(3) before ouvpiece when that opening is to create a missing base.
 */
#include "machining/partmodel/partbase.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partboxes.h"
#include "machining/partmodel/partparams.h"
#include "machining/partmodel/pointbases.h"
#include "platform/files.h"
#include "support/frames/reperes.h"
#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"
#include "testing/part_model.h"

namespace kvl::machining {
namespace {

using testing::direct_fb_bytes;
using Records = std::vector<std::vector<float>>;

// Keeps the record tables below readable as rows of three. A row of three S is also what debent
// appends in front of a run.
constexpr float S = kSeparator;

// The records of a new part base: nine records, the header naming 9.
Records new_part_base() {
  // Entities start at record 10, so these nine records come before the first one, and value 1 of
  // the header is the last record.
  Records r(9, std::vector<float>(12, 0.0f));
  r[0][0] = 9;
  return r;
}

// Index i holds value i + 1, so r[2] is value 3, the state. The default 0 is what creent leaves;
// the box scans skip such an entity because they want state 1.
std::vector<float> entity(float type, float state = 0) {
  std::vector<float> r(12, 0.0f);
  r[0] = type;
  r[2] = state;
  return r;
}

// One job directory serves the whole test, so files left by one in_child body are there for the
// next body and for zone_file after it.
class PartBaseTest : public ::testing::Test {
 protected:
  void in_child(const std::function<void()>& body) { testing::expect_in_child(job, body); }
  std::string zone_file(const std::string& name) const { return job.read("zone/" + name); }
  bool zone_has(const std::string& name) const { return job.exists("zone/" + name); }
  void put(const std::string& name, const std::string& bytes) const { job.write("zone/" + name, bytes); }
  testing::JobDir job;
};

// Covers both sides of the border: 4999999 stays whole in the first real, while 5000000 becomes
// (-5000, 0).
TEST_F(PartBaseTest, TwoPartNumbers) {
  struct Case {
    int n;
    float a, b;
  };
  // 2147483647 splits into 2147483 and 647, which a float holds exactly; stored as a single float
  // it would round to 2147483648.
  const Case cases[] = {{0, 0, 0},          {4999999, 4999999, 0}, {5000000, -5000, 0},
                        {5000123, -5000, 123}, {2147483647, -2147483, 647}};
  for (const Case& c : cases) {
    // Non-zero starts show that encnum writes both parts, also when a part is 0.
    float a = 1, b = 1;
    encnum(c.n, a, b);
    EXPECT_EQ(a, c.a) << c.n;
    EXPECT_EQ(b, c.b) << c.n;
    int back = 0;
    decnum(a, b, back);
    EXPECT_EQ(back, c.n);
  }
  int n = 0;
  // The sign alone selects the two-part form, however small the number: 5 * 1000 + 123 = 5123,
  // although encnum would store 5123 as (5123, 0).
  decnum(-5.0f, 123.0f, n);
  EXPECT_EQ(n, 5123);
  decnum(12.7f, 999.0f, n);  // a >= 0: b is not read
  EXPECT_EQ(n, 12);
  // Values no integer can hold saturate.
  decnum(3.4028235e38f, 0.0f, n);
  EXPECT_EQ(n, INT_MAX);
  // A negative first part is negated before it is scaled, so this one too saturates at the upper
  // end and not at INT_MIN.
  decnum(-3.4028235e38f, 0.0f, n);
  EXPECT_EQ(n, INT_MAX);
}

// The first body builds a base from nothing and its file is compared byte for byte; the second
// shows that last record and type counts are recovered from that file.
TEST_F(PartBaseTest, CreationAndEntities) {
  in_child([&] {
    modpiece(3);
    // Starts at 1 so that the 0 checked below must have been set by ouvpiece.
    int status = 1;
    ouvpiece(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gbpiece_cmn.last, 9);
    int record = 0;
    creent(1, record, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(record, 10);
    creent(2, record, status);
    EXPECT_EQ(record, 11);
    creent(1, record, status);
    EXPECT_EQ(record, 12);
    {
      testing::ConsoleCapture console;
      // A marker: a refused type must leave record as it was passed.
      record = 77;
      creent(5, record, status);
      EXPECT_EQ(status, 1);
      EXPECT_EQ(record, 77);
      EXPECT_EQ(console.out_text, " Unknown entity type \n");
    }
    // Still 12, so the refused type did not take a record number.
    EXPECT_EQ(gbpiece_cmn.last, 12);
    ferpiece();
  });
  Records expected = new_part_base();
  expected[0][0] = 12;
  // Header values 2 and 3 count types 1 and 2: entities 10 and 12 are of type 1, entity 11 of type
  // 2.
  expected[0][1] = 2;
  expected[0][2] = 1;
  expected.push_back(entity(1));
  expected.push_back(entity(2));
  expected.push_back(entity(1));
  EXPECT_EQ(zone_file("basepart.bas"), direct_fb_bytes(12, expected));

  // Opened again, the types are recounted and the header rewritten with them.
  in_child([&] {
    int status = 1, record = 0;
    ouvpiece(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gbpiece_cmn.type_count[0], 2);
    EXPECT_EQ(gbpiece_cmn.type_count[1], 1);
    creent(2, record, status);  // read-only so far: reopened for update
    EXPECT_EQ(status, 0);
    EXPECT_EQ(record, 13);
    int v = 0;
    // Header value 3 counts type 2: entity 11 from the first body and the new entity 13 make 2.
    lihval(3, v, status);
    EXPECT_EQ(v, 2);
    lihval(1, v, status);
    EXPECT_EQ(v, 13);
    ferbases();
  });
}

// Without modpiece a missing base makes openings and reads fail instead of being created; the last
// two checks look for files left on disk.
TEST_F(PartBaseTest, ReadOnlyNeverCreates) {
  in_child([&] {
    int status = 0;
    ouvpiece(status);
    EXPECT_EQ(status, 1);
    float buf[12] = {};
    lirbase(10, buf, status);
    EXPECT_EQ(status, 1);
    ouvvisu(status);
    EXPECT_EQ(status, 1);
    // The 5 must survive, since a failed read does not assign its output.
    int v = 5;
    lival3(10, v, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(v, 5);
  });
  EXPECT_FALSE(zone_has("basepart.bas"));
  EXPECT_FALSE(zone_has("basevisu.bas"));
}

// Entity 10 carries fractional and two-part values to be read back; entity 11 takes the writes, so
// the two do not disturb each other.
TEST_F(PartBaseTest, RecordsAndValues) {
  Records part = new_part_base();
  part[0][0] = 11;
  std::vector<float> e = entity(1, 1);
  e[3] = 4.4f;       // value 4: nearest 4
  e[4] = 3001.6f;    // value 5: 3002, group 3
  e[6] = -2.25f;     // value 7
  e[7] = 12;         // value 8
  e[9] = -5000;      // values 10, 12: two-part 5000123
  e[11] = 123;
  // Value 11 lies between the two halves of value 10 (indices 9 and 11), so reading one must not
  // pick up the other.
  e[10] = 7;
  part.push_back(e);
  part.push_back(entity(2, 1));
  put("basepart.bas", direct_fb_bytes(12, part));
  in_child([&] {
    int v = 0, status = 1;
    float r = 0;
    lival4(10, v, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(v, 4);
    lival5(10, v, status);
    EXPECT_EQ(v, 3002);
    lival7(10, r, status);
    EXPECT_EQ(r, -2.25f);
    lival8(10, v, status);
    EXPECT_EQ(v, 12);
    lival10(10, v, status);
    EXPECT_EQ(v, 5000123);
    // r still holds -2.25 from lival7, so the 0 expected next is written by this call.
    lival(10, 10, v, r, status);
    EXPECT_EQ(r, 0.0f);
    lival11(10, v, status);
    EXPECT_EQ(v, 7);

    // Out of range: k below 1, beyond the last record, value 13.
    float buf[12] = {42};
    for (int k : {0, -1, 12}) {
      lirbase(k, buf, status);
      EXPECT_EQ(status, 1) << k;
    }
    // Three refused reads have passed by now, and none may have touched the buffer.
    EXPECT_EQ(buf[0], 42.0f);
    lival(10, 13, v, r, status);
    EXPECT_EQ(status, 1);
    const float any[12] = {};
    // Record 12 is one past the last: ecrbase overwrites existing records, while adding one is
    // left to creent.
    ecrbase(12, any, status);
    EXPECT_EQ(status, 1);

    // The smallest number stored in two parts: value 10 becomes -5000 and value 12 becomes 0.
    ecval10(11, 5000000, status);
    EXPECT_EQ(status, 0);
    ecval6(11, 3, status);
    ecval7(11, 1.5f, status);
    // Reads the whole record so that both halves of value 10 can be seen, and that the later
    // ecval6 and ecval7 kept them.
    lirbase(11, buf, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(buf[9], -5000.0f);
    EXPECT_EQ(buf[11], 0.0f);
    EXPECT_EQ(buf[5], 3.0f);
    EXPECT_EQ(buf[6], 1.5f);
    ferbases();
  });
}

TEST_F(PartBaseTest, HeaderThatDoesNotFitIsHandled) {
  // A header naming a last record below 9 is refused; one beyond the
  // file's records is cut to them.
  Records low = new_part_base();
  low[0][0] = 5;
  put("basepart.bas", direct_fb_bytes(12, low));
  // Taken before the body runs, to show that neither the refused opening nor the refused creent
  // changes the file, even after modpiece(3).
  const std::string before = zone_file("basepart.bas");
  in_child([&] {
    modpiece(3);
    int status = 0, record = 0;
    ouvpiece(status);
    EXPECT_EQ(status, 1);
    // creent opens the part base itself when needed, so it has to meet the same refusal as
    // ouvpiece.
    creent(1, record, status);
    EXPECT_EQ(status, 1);
  });
  EXPECT_EQ(zone_file("basepart.bas"), before);

  Records high = new_part_base();
  // The largest float is far beyond any record number; the last record must come out as 10, the
  // nine fixed records and one entity.
  high[0][0] = 3.4028235e38f;
  high.push_back(entity(1, 1));
  put("basepart.bas", direct_fb_bytes(12, high));
  in_child([&] {
    int status = 1;
    ouvpiece(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gbpiece_cmn.last, 10);
    EXPECT_EQ(gbpiece_cmn.type_count[0], 1);
  });
}

// Follows two runs through base 8: debvisu appends a separator and stores the next record number
// in value 8 of the entity, ecrvisu appends points, and ecnbvisu puts the count into the header.
TEST_F(PartBaseTest, PointRunsAndCounts) {
  in_child([&] {
    modpiece(3);
    int status = 1, e1 = 0, e2 = 0;
    creent(1, e1, status);
    creent(1, e2, status);
    debvisu(e1, status);
    EXPECT_EQ(status, 0);
    ecrvisu(1, 2, 3);
    ecrvisu(4, 5, 6);
    // Has to come before fervisu, because ecnb does nothing once its base is closed.
    ecnbvisu();
    debvisu(e2, status);
    ecrvisu(7, 8, 9);
    ecnbvisu();
    fervisu(status);
    EXPECT_EQ(status, 0);
    int v = 0;
    lival8(e1, v, status);
    // Record 1 comes with the new base and record 2 is the separator of debvisu, so the first
    // point is record 3. Points 3 and 4 and the next separator at 5 put the second run at 6.
    EXPECT_EQ(v, 3);
    lival8(e2, v, status);
    EXPECT_EQ(v, 6);
    lihval(8, v, status);
    EXPECT_EQ(v, 6);
    ferbases();
  });
  const Records visu = {{S, S, S}, {S, S, S}, {1, 2, 3}, {4, 5, 6}, {S, S, S}, {7, 8, 9}};
  EXPECT_EQ(zone_file("basevisu.bas"), direct_fb_bytes(3, visu));

  // Opened for update the base gets its closing separator once; read-only
  // it is left alone. Points read back up to the count.
  in_child([&] {
    int status = 1;
    ouvvisu(status);
    float x = 0, y = 0, z = 0;
    lipvisu(4, x, y, z, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(x, 4.0f);
    // Opened read-only, the base still counts 6 records, so 7 is past the end.
    lipvisu(7, x, y, z, status);
    EXPECT_EQ(status, 1);
    fervisu(status);
    modpiece(3);
    ouvvisu(status);
    // Six records plus the closing separator.
    EXPECT_EQ(base_file(8)->count, 7);
    fervisu(status);
    ouvvisu(status);
    // The last record is a separator already, so a second opening for update adds none.
    EXPECT_EQ(base_file(8)->count, 7);
    ecnbvisu();
    ferbases();
  });
  Records closed = visu;
  closed.push_back({S, S, S});
  EXPECT_EQ(zone_file("basevisu.bas"), direct_fb_bytes(3, closed));
}

TEST_F(PartBaseTest, TwoPartBaseCountInTheHeader) {
  Records part = new_part_base();
  part[0][9] = -5000;  // base 10 holds 5000123 records by the header
  part[0][11] = 123;
  put("basepart.bas", direct_fb_bytes(12, part));
  // The file of base 10 really has two records, against the 5000123 claimed by the header.
  put("baseusis.bas", direct_fb_bytes(3, {{S, S, S}, {1, 1, 1}}));
  in_child([&] {
    int v = 0, status = 1;
    lihval(10, v, status);
    EXPECT_EQ(v, 5000123);
    // The header's count is not a record of the file: the file's count holds.
    ouvusis(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(base_file(10)->count, 2);
    ferbases();
  });
}

// ecrvisu has no status of its own, so a failed point shows up in the unchanged count and in the
// status of the later fervisu.
TEST_F(PartBaseTest, FailedPointWriteIsKeptAndReported) {
  in_child([&] {
    modpiece(3);
    int status = 1, e = 0;
    creent(1, e, status);
    debvisu(e, status);
    // Stores the count 2, the first record and the separator of the run, before the fault is set.
    ecnbvisu();
    ASSERT_EQ(base_file(8)->count, 2);
    // The next record cannot be written whole.
    platform::set_write_faults({0, false, "basevisu.bas"});
    int reopened = 0;
    fervisu(reopened);
    ouvvisu(reopened);  // opened after the fault was set
    ASSERT_EQ(reopened, 0);
    ecrvisu(1, 2, 3);
    // append raises the count after a complete write only, so the lost point is not counted.
    EXPECT_EQ(base_file(8)->count, 2);
    ecnbvisu();
    fervisu(status);
    EXPECT_EQ(status, 1);
    platform::clear_write_faults();
    int v = 0;
    lihval(8, v, status);
    // The header agrees with the records that were written, not with the number of ecrvisu calls.
    EXPECT_EQ(v, 2);
    ferbases();
  });
}

TEST_F(PartBaseTest, BoxesOfTheEntities) {
  // low spans x 0 to 10, y 0 to 5, z 0 to 1, and high spans x -2 to 3, y 1 to 8, z 4 to 6, so
  // together they give -2 to 10, 0 to 8, 0 to 6. They become entities 10 and 11; off becomes
  // entity 12 and, in state 3, must not widen that box.
  testing::ModelFace low, high, off;
  low.loops = {{{0, 0, 0}, {10, 0, 0}, {10, 5, 1}}};
  high.loops = {{{-2, 1, 4}, {3, 8, 4}, {3, 1, 6}}, {{0, 2, 4.5f}, {1, 2, 4.5f}, {1, 3, 4.5f}}};
  off.loops = {{{50, 50, 50}, {60, 50, 50}, {60, 60, 50}}};
  off.state = 3;
  testing::write_part_model(job.zone(), {low, high, off});
  in_child([&] {
    // The box routines map what they read out of the CAD frame, so it is loaded before any of them
    // runs.
    ASSERT_EQ(support::frame_load(3, "CAD"), 0);
    float box[6];
    boitsurf(2, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-2, 10, 0, 8, 0, 6}));
    // boitdim takes the stored boxes and boitsurf the points themselves; on a consistent model
    // both give the same result.
    boitdim(2, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-2, 10, 0, 8, 0, 6}));
    // boitent does not look at the state, so an entity that is switched off still gives its box.
    boitent(12, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{50, 60, 50, 60, 50, 50}));

    // Value 6 = 3 leaves an entity out in mode 1 only.
    int status = 1;
    ecval6(10, 3, status);
    // With entity 10 left out, entity 11 alone gives x from -2 to 3; mode 2 below brings back the
    // 10.
    boitdim(1, box);
    EXPECT_EQ(box[0], -2.0f);
    EXPECT_EQ(box[1], 3.0f);
    boitdim(2, box);
    EXPECT_EQ(box[1], 10.0f);

    // An empty box record sets the state to 2 and leaves the entity out.
    const float empty[6] = {99999, 0, 0, 0, 0, 0};
    // ecrdim judges emptiness by the magnitude of the first value alone and sets the state through
    // ecval3. Only entity 10 then counts: 0 to 10, 0 to 5, 0 to 1.
    ecrdim(11, empty, status);
    EXPECT_EQ(status, 0);
    int state = 0;
    lival3(11, state, status);
    EXPECT_EQ(state, 2);
    boitdim(2, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 10, 0, 5, 0, 1}));

    // Through a calculation frame moved by (5, 0, 0) the boxes move by -5.
    float forward[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    // The shift sits at indices 12 to 14. Going from the CAD frame into the moved frame subtracts
    // it, so x from 0 to 10 becomes -5 to 5.
    float inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 0, 0, 1};
    ASSERT_EQ(support::frame_set_matrices(3, forward, inverse), 0);
    boitdim(2, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-5, 5, 0, 5, 0, 1}));

    // The empty starts when nothing counts.
    ecgroup3(0, 3);
    // ecgroup3 has switched off group 0, which holds the entities whose value 5 is below 1000, and
    // closed the part base; boitdim opens it again and finds nothing to merge.
    boitdim(2, box);
    EXPECT_EQ(box[0], 999999.0f);
    EXPECT_EQ(box[1], -999999.0f);
    boitsurf(2, box);
    EXPECT_EQ(box[0], 9999999.0f);
    float lo = 0, hi = 0;
    bornval7(lo, hi);
    EXPECT_EQ(lo, 99999.0f);
    EXPECT_EQ(hi, -99999.0f);
  });
}

TEST_F(PartBaseTest, FaceBaseBlocks) {
  // Entity 10's run in base 11: a grid block of 2 x 2 points (one pen-up),
  // a group block of two groups, the end of the run. Entity 11's run is cut
  // by the base's count before its group ends.
  Records part = new_part_base();
  part[0][0] = 11;
  // The file below has 17 records but the header names 15, and a run must not be read beyond that.
  part[0][10] = 15;  // base 11 count
  std::vector<float> e10 = entity(1, 1), e11 = entity(1, 1);
  e10[10] = 3;
  e11[10] = 15;
  part.push_back(e10);
  part.push_back(e11);
  const Records face = {
      {S, S, S},                              // 1 header
      {S, S, S},                              // 2
      {1, 0, 0},      {2, 2, 0},              // 3-4 grid 2 x 2
      {1, 1, 1},      {2, 1, 1},      {95000, 0, 0}, {1, 2, 3},  // 5-8
      {2, 0, 0},                              // 9 group block
      {1, 0, 0},      {-4, 0, 0},             // 10-11
      {1, 0, 0},      {0, 0, 9},              // 12-13 (ends at the next separator)
      {S, S, S},                              // 14
      {2, 0, 0},                              // 15: entity 11
      {3, 0, 0},      {500, 500, 500},        // beyond the count
  };
  put("basepart.bas", direct_fb_bytes(12, part));
  put("baseface.bas", direct_fb_bytes(3, face));
  in_child([&] {
    ASSERT_EQ(support::frame_load(3, "CAD"), 0);
    float box[6];
    // The grid gives x 1 to 2, y 1 to 2, z 1 to 3; its pen-up record uses up one of the four
    // places but is not merged. The groups add (-4, 0, 0) and (0, 0, 9), which makes -4 to 2, 0 to
    // 2, 0 to 9.
    boitsurf(1, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-4, 2, 0, 2, 0, 9}));
    // The block record at 15 is the last one within the count, so reading the group size fails and
    // the box keeps its empty start; the 500s are not reached.
    boitent(11, box);
    EXPECT_EQ(box[0], 9999999.0f);
  });
}

TEST_F(PartBaseTest, Groups) {
  Records part = new_part_base();
  part[0][0] = 12;
  // The group is value 5 div 1000: 2000 and 2999 are the two ends of group 2, and 3000 is the
  // first value of group 3.
  for (float group5 : {2000.0f, 2999.0f, 3000.0f}) {
    std::vector<float> e = entity(1, 1);
    e[4] = group5;
    part.push_back(e);
  }
  put("basepart.bas", direct_fb_bytes(12, part));
  in_child([&] {
    // Reads the states of entities 10 to 12. lival3 opens the part base again after a group call
    // has closed it.
    auto states = [] {
      std::vector<int> s;
      for (int k = 10; k <= 12; ++k) {
        int v = 0, status = 0;
        lival3(k, v, status);
        s.push_back(v);
      }
      return s;
    };
    offgroup(2);
    EXPECT_FALSE(gbpiece_cmn.part.open);  // closed at the end
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 1}));
    ongroup(2);
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 1}));
    // Group 3 is entity 12 alone, so entity 10 must keep 0.
    ecgroup7(3, 0.75f);
    float r = 0;
    int status = 1;
    lival7(12, r, status);
    EXPECT_EQ(r, 0.75f);
    lival7(10, r, status);
    EXPECT_EQ(r, 0.0f);
    float lo, hi;
    bornval7(lo, hi);
    EXPECT_EQ(lo, 99999.0f);  // value 8 is 0 everywhere
    ferbases();
  });
}

// Each case combines a zone text with a record 2 and lists the a, b, c, d that lipar must return.
TEST_F(PartBaseTest, Parameters) {
  struct Case {
    const char* zone_text;      // nullptr: no zone record 32
    std::vector<float> record2;  // empty: no basepart.bas
    std::vector<int> expected;
  };
  // In the sixth row b is 2 against 9 and becomes 100000, and d is 4 against 8 and becomes 0. In
  // the seventh the text has three integers, so d is 3000 and agrees with the record. The last
  // text is too short for either reading, so the defaults hold although record 2 exists.
  const Case cases[] = {
      {nullptr, {}, {0, 0, 200, 3000}},
      {nullptr, {0, 5, 6, 7, 100}, {0, 0, 200, 3000}},
      {nullptr, {4, 5, 6, 7, 100}, {-1, -2, 0, 0}},  // a and b left as passed
      {"         1         2         3         4       100", {}, {0, 0, 200, 3000}},
      {"         1         2         3         4       100", {1, 2, 3, 4, 100}, {1, 2, 3, 4}},
      {"         1         2         3         4       100", {1, 9, 3, 8, 100}, {1, 100000, 3, 0}},
      {"  1 2 3", {1, 2, 3, 3000, 100}, {1, 2, 3, 3000}},
      {"  1 2", {1, 2, 3, 4, 100}, {0, 0, 200, 3000}},
  };
  for (const Case& c : cases) {
    // A fresh directory per case, since a zone record or part base left by one case would change
    // what lipar finds in the next.
    testing::JobDir dir;
    if (!c.record2.empty()) {
      Records part = new_part_base();
      std::copy(c.record2.begin(), c.record2.end(), part[1].begin());
      dir.write("zone/basepart.bas", direct_fb_bytes(12, part));
    }
    testing::expect_in_child(dir, [&] {
      if (c.zone_text != nullptr) {
        int n = 0;
        support::zecritc(n, 32, c.zone_text);
        ASSERT_GT(n, 0);
      }
      // Distinct negative starts show which values lipar left alone: the third case expects -1 and
      // -2 back.
      int a = -1, b = -2, cc = -3, d = -4;
      lipar(a, b, cc, d);
      EXPECT_EQ((std::vector<int>{a, b, cc, d}), c.expected) << (c.zone_text ? c.zone_text : "-");
    });
  }

  // ecpar writes both copies; lipar then agrees with them.
  in_child([&] {
    int status = 1;
    ecpar(7, 8, 9, 10, status);
    EXPECT_EQ(status, 0);
    ecpar(11, 12, 13, 14, status);  // the zone record is rewritten in place
    EXPECT_EQ(status, 0);
    char text[81] = {};
    int n = 0;
    support::zlit(n, 32, text, sizeof text);
    // Five right-aligned fields of ten characters make the 50 compared here.
    EXPECT_EQ(std::string(text, 50), "        11        12        13        14       100");
    int next = n;
    // A negative result means that no second record 32 follows, so the second ecpar replaced the
    // first text instead of adding one.
    support::zsuivant(next, 32);
    EXPECT_LT(next, 0);
    int a, b, c, d;
    lipar(a, b, c, d);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{11, 12, 13, 14}));
    ferbases();
  });
  Records expected = new_part_base();
  // Only record 2 differs from a new base, as ecpar adds no entity.
  expected[1] = {11, 12, 13, 14, 100, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(zone_file("basepart.bas"), direct_fb_bytes(12, expected));
}

}  // namespace
}  // namespace kvl::machining
