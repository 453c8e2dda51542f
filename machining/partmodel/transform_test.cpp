/*
 * Checks the transformation file, the point mappings and the box routines against hand-worked
 * values. The file and frame tests run their bodies through expect_in_child with a JobDir, while
 * the merge test calls the box routines directly. Box results are compared with brute_box, which
 * maps all eight corners whatever the frame does and so does not depend on boitrep's choice
 * between five and eight.
 */
#include "machining/partmodel/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/units.h"
#include "support/frames/matrix.h"
#include "support/frames/reperes.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"

namespace kvl::machining {
namespace {

std::vector<float> mapped(float x, float y, float z, bool inverse = false) {
  float a, b, c;
  if (inverse) {
    transi(x, y, z, a, b, c);
  } else {
    trans(x, y, z, a, b, c);
  }
  return {a, b, c};
}

// The matrices are a quarter turn about z and its reverse. Their entries are 0, 1 and -1, so the
// products are exact and the results can be compared with EXPECT_EQ.
TEST(TransformFile, FlagMatricesAndMissingFile) {
  struct Case {
    const char* text;  // nullptr: no file
    bool active;
  };
  // The rejected files fail at different points: no file, flag 0 or 2, an end of file inside the
  // forward matrix, and a word where a real is expected. All of them must end in plain copying.
  const Case cases[] = {
      {nullptr, false},
      {"0\r\nnot a number\r\n", false},  // the matrix lines are not read
      {"1\n0 1 0\n-1 0 0\n0 0 1\n0 -1 0\n1 0 0\n0 0 1\n", true},
      {"1\n0, 1, 0\n-1 0\n0\n0 0 1\n0 -1 0\n1 0 0\n0 0 1\n", true},  // values run on over lines
      {"1\n0 1 0\n-1 0 0\n", false},                                 // cut short
      {"1\n0 1 0\n-1 x 0\n0 0 1\n0 -1 0\n1 0 0\n0 0 1\n", false},     // a bad value
      {"2\n0 1 0\n-1 0 0\n0 0 1\n0 -1 0\n1 0 0\n0 0 1\n", false},
  };
  for (const Case& c : cases) {
    testing::JobDir job;
    if (c.text != nullptr) job.write("zone/transfrm.dat", c.text);
    testing::expect_in_child(job, [&] {
      litrans();
      EXPECT_EQ(transfrm_cmn.active, c.active ? 1 : 0) << (c.text ? c.text : "no file");
      if (c.active) {
        EXPECT_EQ(mapped(1, 0, 0), (std::vector<float>{0, 1, 0}));
        EXPECT_EQ(mapped(2, 3, 4), (std::vector<float>{-3, 2, 4}));
        EXPECT_EQ(mapped(-3, 2, 4, true), (std::vector<float>{2, 3, 4}));
        // Switches the active cases off too, so the pass-through checks below hold for every case
        // and also test notrans.
        notrans();
      }
      EXPECT_EQ(mapped(2, 3, 4), (std::vector<float>{2, 3, 4}));
      EXPECT_EQ(mapped(2, 3, 4, true), (std::vector<float>{2, 3, 4}));
      // The unit is given back.
      EXPECT_EQ(platform::free_unit(), 3);
    });
  }
}

// The box of all eight mapped corners.
std::vector<float> brute_box(const float* box, int k) {
  float out[6];
  empty_box(out);
  // The bits of i pick the corner: bit 0 the x end, bit 1 the y end, bit 2 the z end. For i = 5
  // that is box[1], box[2], box[5]: maximum x, minimum y, maximum z.
  for (int i = 0; i < 8; ++i) {
    float x, y, z;
    repglo(box[i & 1], box[2 + ((i >> 1) & 1)], box[4 + ((i >> 2) & 1)], x, y, z, k);
    boitmrg(x, y, z, out);
  }
  return {out, out + 6};
}

std::vector<float> rep_box(const float* box, int k) {
  float out[6];
  boitrep(box, out, k);
  return {out, out + 6};
}

TEST(TransformFile, BoxesThroughFrames) {
  testing::JobDir job;
  testing::expect_in_child(job, [&] {
    ASSERT_EQ(support::frame_load(3, "CAD"), 0);
    const float box[6] = {1, 4, -2, 3, 0.5f, 7};
    // Slot 4 turns 30 degrees about z and moves by (10, 20, 30).
    float f[16], inv[16];
    support::mat_identity(f);
    support::mat_rotate_xyz(f, 0, 0, 0.5235988);
    f[12] = 10, f[13] = 20, f[14] = 30;
    // The inverse has to be taken after the translation is in f, since the slot stores both
    // matrices and reploc below relies on them undoing each other.
    support::mat_inverse(f, inv);
    ASSERT_EQ(support::frame_set_matrices(4, f, inv), 0);
    const auto about_z = rep_box(box, 4);
    const auto brute_z = brute_box(box, 4);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(about_z[i], brute_z[i], 1e-4f) << i;

    // Slot 5 tilts 40 degrees about x: the five corners would miss the
    // extent, all eight are taken.
    support::mat_identity(f);
    support::mat_rotate_xyz(f, 0.6981317, 0, 0);
    support::mat_inverse(f, inv);
    ASSERT_EQ(support::frame_set_matrices(5, f, inv), 0);
    const auto tilted = rep_box(box, 5);
    // Exact equality holds because both sides map the same eight corners through repglo, and the
    // order of merging does not change a minimum or maximum.
    EXPECT_EQ(tilted, brute_box(box, 5));
    // The five-corner box really is smaller there.
    float five[6];
    empty_box(five);
    const float corners[5][3] = {{1, -2, 0.5f}, {4, -2, 0.5f}, {4, 3, 0.5f}, {1, 3, 0.5f}, {1, -2, 7}};
    for (const auto& c : corners) {
      float x, y, z;
      repglo(c[0], c[1], c[2], x, y, z, 5);
      boitmrg(x, y, z, five);
    }
    // Shows that the frame chosen can tell the two paths apart; if five corners were enough here,
    // the comparison above would pass without the tilt being noticed.
    EXPECT_NE(tilted, std::vector<float>(five, five + 6));

    // reploc undoes repglo; an unknown frame copies the point.
    float x, y, z, bx, by, bz;
    repglo(1, 2, 3, x, y, z, 4);
    reploc(x, y, z, bx, by, bz, 4);
    EXPECT_NEAR(bx, 1, 1e-5f);
    EXPECT_NEAR(by, 2, 1e-5f);
    EXPECT_NEAR(bz, 3, 1e-5f);
    // Slot 9 is never set in this test.
    repglo(1, 2, 3, x, y, z, 9);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
  });
}

TEST(TransformFile, MergeFromTheEmptyBox) {
  float box[6];
  empty_box(box);
  EXPECT_EQ(std::vector<float>(box, box + 6),
            (std::vector<float>{999999, -999999, 999999, -999999, 999999, -999999}));
  // The first point replaces both ends of each axis, because any ordinary coordinate lies below
  // 999999 and above -999999.
  boitmrg(1, -2, 3, box);
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{1, 1, -2, -2, 3, 3}));
  // Only the x minimum and the y maximum move; z = 3 already equals both of its bounds.
  boitmrg(-1, 5, 3, box);
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-1, 1, -2, 5, 3, 3}));
  // The output may be the input.
  boitrep(box, box, 1);
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-1, 1, -2, 5, 3, 3}));
}

}  // namespace
}  // namespace kvl::machining
