#include "machining/partmodel/dimbase.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "machining/partmodel/basefiles.h"
#include "platform/files.h"
#include "support/info/zone.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"
#include "testing/part_model.h"

namespace kvl::machining {
namespace {

using testing::DirectRecords;
using testing::ModelFace;
using Records = std::vector<std::vector<float>>;

struct Item {
  int first, end;
  float box[6];
  float allowance;
  int value10, entity;
};

Item item(int k) {
  Item it{};
  lidim(k, it.first, it.end, it.box[0], it.box[1], it.box[2], it.box[3], it.box[4], it.box[5], it.allowance,
        it.value10, it.entity);
  return it;
}

std::vector<float> box_of(const Item& it) { return {it.box, it.box + 6}; }

// A base.dim record from its values 1 to 13.
std::vector<float> dim_record(float first, float end, std::vector<float> box, float allowance, float v10,
                              float entity, float first2 = 0, float end2 = 0) {
  std::vector<float> r = {first, end};
  r.insert(r.end(), box.begin(), box.end());
  r.insert(r.end(), {allowance, v10, entity, first2, end2, 0, 0});
  return r;
}

ModelFace square(float x0, float y0, float size, float z, float allowance = 0) {
  ModelFace f;
  f.loops = {{{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}}};
  f.allowance = allowance;
  return f;
}

// The job's unit comes from the process environment, so that no
// environment file is needed.
const testing::EnvList kUnits = {{"KVLUNITS", "mm"}};

class DimBaseTest : public ::testing::Test {
 protected:
  void in_child(const std::function<void()>& body) { testing::expect_in_child(job, body, kUnits); }
  void put(const std::string& name, const std::string& bytes) const { job.write("zone/" + name, bytes); }
  static int load() {
    int flag = -1;
    libase(7, 8, flag);
    return flag;
  }
  testing::JobDir job;
};

TEST_F(DimBaseTest, LoadsAModelWrittenFromFaces) {
  ModelFace holed = square(0, 0, 10, 2, 0.25f);
  holed.loops.push_back({{4, 4, 2}, {6, 4, 2}, {6, 6, 2}});
  testing::write_part_model(job.zone(), {holed, square(20, 0, 5, -1, 0.5f)});
  in_child([&] {
    int st = 0;
    support::zputec(st, 2.0f);  // the unit scale factor
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(basecmn_cmn.count, 3);
    EXPECT_EQ(basecmn_cmn.h, 0.06f);
    EXPECT_EQ(basecmn_cmn.s, 2.0f);
    const Item a = item(2), b = item(3);
    EXPECT_EQ(a.first, 1);
    EXPECT_EQ(box_of(a), (std::vector<float>{0, 10, 0, 10, 2, 2}));
    EXPECT_EQ(a.allowance, 0.5f);  // 0.25 times s
    EXPECT_EQ(a.entity, 10);
    EXPECT_EQ(b.first, a.end);
    EXPECT_EQ(b.allowance, 1.0f);
    EXPECT_EQ(b.entity, 11);

    // The first item's one list: 5 + 1 + 4 points, the normal, the loops.
    float pts[3 * 20], header[3];
    int n = 0, position = a.first;
    lipoints(pts, 20, n, position, header);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(position, a.end);
    EXPECT_EQ((std::vector<float>{header, header + 3}), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>{pts + 12, pts + 18}), (std::vector<float>{0, 0, 2, 99999, 99999, 99999}));
    EXPECT_EQ(pts[27], 4.0f);  // the hole closed on its first point
    // Too small a buffer: refused, position past every item.
    position = a.first;
    lipoints(pts, 9, n, position, header);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(position, INT_MAX);
    // Out of range items have first record 0.
    for (int k : {0, 1, 4, -3}) EXPECT_EQ(item(k).first, 0) << k;
    int v = 0;
    lirint(v, 1);
    EXPECT_EQ(v, 10);
  });
}

TEST_F(DimBaseTest, LoadFailures) {
  struct Case {
    const char* what;
    bool dim, res;
    float last;
  };
  const Case cases[] = {
      {"no base.dim", false, true, 3},
      {"no base.res", true, false, 3},
      {"no item", true, true, 1},
      {"a count no integer holds", true, true, -3.4e38f},
  };
  for (const Case& c : cases) {
    testing::JobDir dir;
    if (c.dim)
      dir.write("zone/base.dim", testing::direct_fb_bytes(15, {{c.last}, dim_record(1, 5, {0, 1, 0, 1, 0, 0}, 0, 0, 10)}));
    if (c.res) dir.write("zone/base.res", testing::direct_fb_bytes(1, {{0}, {0}, {0}, {1}}));
    testing::expect_in_child(dir, [&] {
      EXPECT_EQ(load(), 1) << c.what;
      EXPECT_EQ(basecmn_cmn.count, 0) << c.what;
      EXPECT_EQ(item(2).first, 0);
    }, kUnits);
  }
  // A base that is not a direct file of 15 reals.
  put("base.dim", testing::direct_fb_bytes(6, {{2}, {1, 2, 3, 4, 5, 6}}));
  put("base.res", testing::direct_fb_bytes(1, {{0}}));
  in_child([&] { EXPECT_EQ(load(), 1); });
}

TEST_F(DimBaseTest, ItemDecodingAndEntities) {
  // Items 2 to 7: two-part first and end records, and the entity checks.
  Records part(9, std::vector<float>(12, 0.0f));
  part[0][0] = 12;
  for (float state : {1.0f, 2.0f, 1.4f}) {
    std::vector<float> e(12, 0.0f);
    e[0] = 1;
    e[2] = state;
    part.push_back(e);
  }
  put("basepart.bas", testing::direct_fb_bytes(12, part));
  const std::vector<float> box = {0, 1, 0, 1, 0, 0};
  put("base.dim", testing::direct_fb_bytes(15, {
                                                   {8},
                                                   dim_record(-5, -5, box, 0.5f, 42.9f, 10, 123, 127),
                                                   dim_record(9, 13, box, 0, -7.9f, 11),  // state 2
                                                   dim_record(13, 17, box, 0, 0, 12),     // state 1.4
                                                   dim_record(17, 21, box, 0, 0, 13),     // beyond the last
                                                   dim_record(21, 25, box, 0, 0, 3),      // below 10
                                                   dim_record(25, 29, box, 0, 0, 11),     // state 2 again
                                                   dim_record(29, 33, box, 0, 0, 11),
                                               }));
  put("base.res", testing::direct_fb_bytes(1, Records(32, {0.0f})));
  in_child([&] {
    ASSERT_EQ(load(), 0);
    const Item a = item(2);
    EXPECT_EQ(a.first, 5123);
    EXPECT_EQ(a.end, 5127);
    EXPECT_EQ(a.value10, 42);
    EXPECT_EQ(a.allowance, 0.5f);
    EXPECT_EQ(item(3).first, 0);
    EXPECT_EQ(item(3).end, 13);
    EXPECT_EQ(item(3).value10, -7);
    EXPECT_EQ(item(4).first, 13);
    EXPECT_EQ(item(5).first, 17);  // cannot be read: kept
    EXPECT_EQ(item(6).first, 21);
    EXPECT_EQ(item(7).first, 0);
    EXPECT_EQ(item(8).first, 0);
    // The value count comes from the last item's end (33 - 1), cut to the
    // file's 32 records.
    EXPECT_EQ(basecmn_cmn.loaded_values, 32);
  });
  // Without basepart.bas every item stays enabled.
  platform::remove_file(job.path("zone/basepart.bas"));
  in_child([&] {
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(item(3).first, 9);
    EXPECT_FALSE(job.exists("zone/basepart.bas"));
  });
}

TEST_F(DimBaseTest, ValuesBeyondTheLoadedCountComeFromTheFile) {
  // Item 3 ends first: the last item's end names fewer values than item 2
  // uses. Those are read from base.res, not taken as zero.
  const std::vector<float> box = {0, 1, 0, 1, 0, 0};
  put("base.dim", testing::direct_fb_bytes(15, {{3}, dim_record(1, 8, box, 0, 0, 10), dim_record(1, 4, box, 0, 0, 10)}));
  put("base.res", testing::direct_fb_bytes(1, {{1}, {0}, {0}, {1}, {7}, {8}, {9}, {99}, {-2}}));
  in_child([&] {
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(basecmn_cmn.loaded_values, 3);
    float pts[3], header[3];
    int n = 0, position = 1;
    lipoints(pts, 1, n, position, header);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(position, 8);
    EXPECT_EQ((std::vector<float>{header, header + 3}), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>{pts, pts + 3}), (std::vector<float>{7, 8, 9}));
    float v = 0;
    lirres(v, 8);
    EXPECT_EQ(v, 99.0f);
    lirres(v, 10);  // not a record of the file
    EXPECT_EQ(v, 0.0f);
    // Refused: a count above the buffer, a negative count (which would move
    // backwards), a list running past the file.
    for (int at : {8, 9, 5}) {
      position = at;
      n = 0;
      lipoints(pts, 1, n, position, header);
      EXPECT_EQ(n, -1) << at;
      EXPECT_EQ(position, INT_MAX) << at;
    }
  });
}

TEST_F(DimBaseTest, LargeModelsBeyondTheMemoryCopy) {
  // 10001 items, their lists from record 1499990 on: item 10001 comes from
  // base.dim, values past 1500000 from base.res.
  std::vector<ModelFace> faces;
  for (int i = 0; i < 10000; ++i) faces.push_back(square(static_cast<float>(i), 0, 1, static_cast<float>(i % 7)));
  testing::PartModelOptions options;
  options.first_result_record = 1499990;
  options.record_bases = false;
  testing::write_part_model(job.zone(), faces, options);
  in_child([&] {
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(basecmn_cmn.count, 10001);
    EXPECT_EQ(basecmn_cmn.loaded_values, 1500000);
    const Item a = item(2), z = item(10001);
    EXPECT_EQ(a.first, 1499990);
    EXPECT_EQ(z.first, 1499990 + 9999 * 19);
    EXPECT_EQ(z.end, z.first + 19);
    EXPECT_EQ(box_of(z), (std::vector<float>{9999, 10000, 0, 1, 9999 % 7, 9999 % 7}));
    EXPECT_EQ(z.entity, 10 + 9999);
    // The same item read twice gives the same fields.
    EXPECT_EQ(item(10001).first, z.first);
    float pts[15], header[3];
    int n = 0, position = z.first;
    lipoints(pts, 5, n, position, header);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(position, z.end);
    EXPECT_EQ(pts[0], 9999.0f);
    // A list across the end of the memory copy.
    position = a.first;
    lipoints(pts, 5, n, position, header);
    EXPECT_EQ(n, 5);
    EXPECT_EQ((std::vector<float>{pts + 12, pts + 15}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(pts[3], 1.0f);
  });
}

TEST_F(DimBaseTest, TwoPartRecordNumbers) {
  testing::PartModelOptions options;
  options.first_result_record = 5000100;
  testing::write_part_model(job.zone(), {square(0, 0, 1, 3), square(5, 5, 2, 4)}, options);
  in_child([&] {
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(item(2).first, 5000100);
    EXPECT_EQ(item(3).first, 5000119);
    EXPECT_EQ(item(3).end, 5000138);
    float pts[15], header[3];
    int n = 0, position = item(3).first;
    lipoints(pts, 5, n, position, header);
    EXPECT_EQ(n, 5);
    EXPECT_EQ((std::vector<float>{pts, pts + 3}), (std::vector<float>{5, 5, 4}));
  });
}

}  // namespace
}  // namespace kvl::machining
