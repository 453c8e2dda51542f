/*
 * Checks the table of coordinate frame slots: a slot is loaded from a built-in name, a matrix file
 * or raw matrices, then points and vectors are mapped from its frame into the CALCUL frame and
 * back. The tests write small frame files into a JobDir, load them inside expect_in_child and
 * compare the results with coordinates worked out by hand. The slots are state that one call
 * leaves for the next, so the order of loads matters: a mapping succeeds only when both its own
 * slot and CALCUL are loaded.
 */
#include "support/frames/reperes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "support/frames/matrix.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using Mat = std::array<float, 16>;
using Vec3 = std::array<float, 3>;

Mat identity() {
  Mat m;
  mat_identity(m.data());
  return m;
}

// The offsets sit in elements 12 to 14 because a point multiplies the matrix as a row: x' = x*m[0]
// + y*m[4] + z*m[8] + m[12]. With translation(10, 0, 0), (1, 2, 3) becomes (11, 2, 3).
Mat translation(float x, float y, float z) {
  Mat m = identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// A frame file in the 4x4 form: a title, then F and I, column i on line i.
std::string frame_file(const Mat& f, const Mat& i) {
  std::string s = "frame title\r\n";
  for (const Mat* m : {&f, &i})
    for (int column = 0; column < 4; ++column) {
      char line[128];
      // Takes elements a stride of 4 apart, so an offset ends its line: translation(10, 0, 0)
      // gives " 1 0 0 10" as the first matrix line.
      std::snprintf(line, sizeof line, " %g %g %g %g\r\n", (*m)[column], (*m)[4 + column],
                    (*m)[8 + column], (*m)[12 + column]);
      s += line;
    }
  return s;
}

// Returns the output even when a failure is expected, so the caller can check what a refused call
// leaves there. Status starts at 99, which no test expects, so a call that never set it is caught.
Vec3 point(int slot, Vec3 p, int want_status = 0) {
  Vec3 out{};
  int status = 99;
  frame_point(slot, p.data(), out.data(), status);
  EXPECT_EQ(status, want_status) << "frame_point slot " << slot;
  return out;
}

Vec3 point_inv(int slot, Vec3 p) {
  Vec3 out{};
  int status = 99;
  frame_point_inv(slot, p.data(), out.data(), status);
  EXPECT_EQ(status, 0) << "frame_point_inv slot " << slot;
  return out;
}

// The tolerance is absolute. Near 90004 neighbouring floats are about 0.0078 apart, so for such
// values it amounts to exact equality.
void expect_vec(const Vec3& got, const Vec3& want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << what << " [" << k << "]";
}

void select(int slot, const char* name, int want = 0) {
  int s = slot, status = 99;
  frame_select_unscaled(s, platform::ftext(name), status);
  EXPECT_EQ(status, want) << "select " << name << " into " << slot;
}

// Needs slots that nothing has loaded yet. A refused mapping still fills its output: coordinates
// come back as they went in and the matrix is the identity, with status -1.
TEST(Frames, NothingTransformsBeforeCalcul) {
  testing::JobDir dir;
  testing::expect_in_child(dir, [] {
    EXPECT_EQ(point(kSlotCad, {1, 2, 3}, -1), (Vec3{1, 2, 3}));
    Mat m;
    // The 7s make sure that the identity found afterwards was written by the getter.
    m.fill(7);
    EXPECT_EQ(frame_matrix_get(kSlotCad, m.data()), -1);
    EXPECT_EQ(m, identity());
    int status = 0;
    float pts[6] = {1, 2, 3, 4, 5, 6}, out[6] = {};
    frame_points_inv(kSlotCad, 2, pts, out, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(std::memcmp(pts, out, sizeof pts), 0);
  });
}

// Slot 4 is loaded before CALCUL, so its composed matrix can only be formed once CALCUL arrives,
// and must be formed again when CALCUL is replaced.
TEST(Frames, TranslationRoundTripWhateverTheLoadOrder) {
  testing::JobDir dir;
  dir.write("zone/shift.ref", frame_file(translation(10, 0, 0), translation(-10, 0, 0)));
  testing::expect_in_child(dir, [&] {
    int slot = 4, status = 99;
    // The trailing blanks must be dropped from the name, or shift.ref would not be found.
    lirep(slot, platform::ftext(dir.zone() + "/shift.ref   "), status);
    EXPECT_EQ(status, 0);
    point(4, {1, 2, 3}, -1);  // CALCUL is not loaded yet
    select(kSlotCalcul, "CAD");
    expect_vec(point(4, {1, 2, 3}), {11, 2, 3}, "point");
    expect_vec(point_inv(4, {11, 2, 3}), {1, 2, 3}, "point back");
    Vec3 v{1, 2, 3}, out{};
    // A vector is a direction, so the offset of 10 leaves it alone.
    frame_vector(4, v.data(), out.data(), status);
    expect_vec(out, {1, 2, 3}, "vector");
    Mat c, d;
    EXPECT_EQ(frame_matrix_get(4, c.data()), 0);
    EXPECT_EQ(frame_inverse_get(4, d.data()), 0);
    EXPECT_EQ(mat_equal(c.data(), translation(10, 0, 0).data()), 1);
    EXPECT_EQ(mat_equal(d.data(), translation(-10, 0, 0).data()), 1);

    // CALCUL moved onto the user frame: every composed matrix follows.
    slot = kSlotCalcul;
    lirep(slot, platform::ftext(dir.zone() + "/shift.ref"), status);
    EXPECT_EQ(status, 0);
    // Slot 4 and CALCUL now hold the same frame, so the offsets cancel: 1 + 10 - 10 = 1. The model
    // frame gets only the inverse: 11 - 10 = 1.
    expect_vec(point(4, {1, 2, 3}), {1, 2, 3}, "user frame is CALCUL");
    expect_vec(point(kSlotCad, {11, 2, 3}), {1, 2, 3}, "model into CALCUL");
    expect_vec(point_inv(kSlotCad, {1, 2, 3}), {11, 2, 3}, "CALCUL into model");
  });
}

TEST(Frames, MarkersPassUnchanged) {
  testing::JobDir dir;
  testing::expect_in_child(dir, [] {
    // A quarter turn plus 5 on each axis: (x, y, z) becomes (5 - y, 5 + x, 5 + z), so (1, 0, 0)
    // gives (5, 6, 5) and (0, 1, 0) gives (4, 5, 5).
    const float f[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1};
    float inv[16];
    mat_inverse(f, inv);
    EXPECT_EQ(frame_set_matrices(5, f, inv), 0);
    select(kSlotCalcul, "CAO");
    EXPECT_EQ(point(5, {90000, 1, 2}), (Vec3{90000, 1, 2}));
    EXPECT_EQ(point(5, {99999, 99999, 99999}), (Vec3{99999, 99999, 99999}));
    expect_vec(point(5, {89999, 0, 0}), {5, 89999 + 5, 5}, "just below the marker");
    // The marker stands between two ordinary points: it must neither end the loop nor shift its
    // neighbours.
    float pts[9] = {1, 0, 0, 90000, 7, 8, 0, 1, 0}, out[9];
    int status = 99;
    frame_points(5, 3, pts, out, status);
    EXPECT_EQ(status, 0);
    expect_vec({out[0], out[1], out[2]}, {5, 6, 5}, "first");
    EXPECT_EQ(out[3], 90000);
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(out[5], 8);
    expect_vec({out[6], out[7], out[8]}, {4, 5, 5}, "third");
    // Undoing the turn means solving (-y, x) = (1, 0), which gives (0, -1, 0). Input and output
    // share the array, so a triple has to be read in full before it is overwritten.
    frame_vectors_inv(5, 3, pts, pts, status);  // in place
    EXPECT_EQ(status, 0);
    expect_vec({pts[0], pts[1], pts[2]}, {0, -1, 0}, "vector back");
    EXPECT_EQ(pts[3], 90000);
  });
}

// A missing file fails silently, while a path that exists but cannot be used gives one message
// ending in that path.
TEST(Frames, FileForms) {
  testing::JobDir dir;
  dir.write("zone/full.ref", frame_file(translation(1, 2, 3), translation(-1, -2, -3)) + "part box 0 1 0 1\r\n");
  dir.write("zone/small.ref", "title\n0 1 0\n-1 0 0\n0 0 1\n0 -1 0\n1 0 0\n0 0 1\n");
  dir.write("zone/words.ref", "title\nnot a matrix\n");
  dir.write("zone/empty.ref", "");
  dir.mkdir("zone/dir.ref");
  testing::expect_in_child(dir, [&] {
    // With CALCUL equal to the model frame, slot 6 maps by the file's own matrix.
    select(kSlotCalcul, "CAD");
    struct Case {
      const char* file;
      int want;
      const char* message;  // nullptr: no message
      Vec3 origin_maps_to;
      Vec3 x_axis_maps_to;
    } cases[] = {
        {"full.ref", 0, nullptr, {1, 2, 3}, {1, 0, 0}},
        {"small.ref", 0, nullptr, {0, 0, 0}, {0, -1, 0}},
        {"missing.ref", -1, nullptr, {}, {}},
        {"dir.ref", -1, "cannot open ", {}, {}},
        {"words.ref", -1, "read error ", {}, {}},
        {"empty.ref", -1, "read error ", {}, {}},
    };
    for (const auto& c : cases) {
      const std::string path = dir.zone() + "/" + c.file;
      testing::MessageCapture messages;
      EXPECT_EQ(frame_load(6, "CAD"), 0);  // loaded before, so a failure must unload it
      EXPECT_EQ(frame_load(6, path.c_str()), c.want) << c.file;
      if (c.message == nullptr) {
        EXPECT_TRUE(messages.errors.empty()) << c.file;
      } else {
        // ASSERT leaves the body here, before errors[0] could be read from an empty list.
        ASSERT_EQ(messages.errors.size(), 1u) << c.file;
        EXPECT_EQ(messages.errors[0], c.message + path);
      }
      if (c.want != 0) {
        point(6, {1, 2, 3}, -1);
        continue;
      }
      expect_vec(point(6, {0, 0, 0}), c.origin_maps_to, c.file);
      Vec3 x{1, 0, 0}, out{};
      int status;
      frame_vector(6, x.data(), out.data(), status);
      expect_vec(out, c.x_axis_maps_to, c.file);
    }
  });
}

// The user slots are 4 to 8. Passing 0 asks for the lowest free one, whose number comes back
// through the argument.
TEST(Frames, SlotZeroTakesTheFirstFreeUserSlot) {
  testing::JobDir dir;
  dir.write("zone/a.ref", frame_file(translation(1, 0, 0), translation(-1, 0, 0)));
  testing::expect_in_child(dir, [&] {
    const std::string file = dir.zone() + "/a.ref";
    int slot = 0, status = 99;
    lirep(slot, platform::ftext(dir.zone() + "/nothing.ref"), status);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(status, -1);  // a failed load does not take the slot
    // Starts at 4 again because the failed load left it free; five loads then fill the user slots.
    for (int want = 4; want <= 8; ++want) {
      slot = 0;
      lirep(slot, platform::ftext(file), status);
      EXPECT_EQ(slot, want);
      EXPECT_EQ(status, 0);
    }
    slot = 0;
    status = 99;
    lirep(slot, platform::ftext(file), status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(slot, 0);
    float scale = 2;
    slot = 0;
    status = 99;
    frame_select(slot, scale, platform::ftext("CAD"), status);
    EXPECT_EQ(status, -1);

    // Slot 1 is never reloaded and the status is left alone.
    slot = kSlotCad;
    status = 1234;
    lirep(slot, platform::ftext(file), status);
    frame_select(slot, scale, platform::ftext("MACHINE"), status);
    EXPECT_EQ(status, 1234);
    // Slot 1 maps only once CALCUL is loaded. The unchanged point then shows that neither call
    // above replaced the model frame.
    select(kSlotCalcul, "CAD");
    expect_vec(point(kSlotCad, {1, 2, 3}), {1, 2, 3}, "model frame untouched");
    // Bad slot numbers.
    EXPECT_EQ(frame_load(9, "CAD"), -1);
    EXPECT_EQ(frame_load(-1, "CAD"), -1);
    point(9, {1, 2, 3}, -1);
    point(0, {1, 2, 3}, -1);
  });
}

TEST(Frames, ScaledLoadDividesBeforeTheForwardMatrix) {
  testing::JobDir dir;
  dir.write("zone/mm.ref", frame_file(translation(0, 0, 10), translation(0, 0, -10)));
  testing::expect_in_child(dir, [&] {
    select(kSlotCalcul, "CAD");
    EXPECT_EQ(frame_load_scaled(4, 25.4f, "CAD"), 0);
    expect_vec(point(4, {25.4f, 0, 0}), {1, 0, 0}, "scaled");
    expect_vec(point_inv(4, {1, 0, 0}), {25.4f, 0, 0}, "scaled back");
    // A scale of 0 is refused and changes nothing.
    EXPECT_EQ(frame_load_scaled(4, 0.0f, "CAD"), -1);
    // Unlike a file that fails to load, which empties the slot, a refused scale keeps the earlier
    // frame.
    expect_vec(point(4, {25.4f, 0, 0}), {1, 0, 0}, "after the refused scale");
    int slot = 5, status = 99;
    const float scale = 2;
    lirep_scaled(slot, scale, platform::ftext(dir.zone() + "/mm.ref"), status);
    EXPECT_EQ(status, 0);
    // (2, 4, 6) / 2 = (1, 2, 3), and the offset then makes z 13. Dividing after the matrix would
    // give z = (6 + 10) / 2 = 8.
    expect_vec(point(5, {2, 4, 6}), {1, 2, 13}, "file frame scaled");
    expect_vec(point_inv(5, {1, 2, 13}), {2, 4, 6}, "file frame scaled back");
  });
}

// The machine frame is read from transfo.dat in the zone as a side effect of the first load by
// name. Without that file it becomes the identity, with status 0.
TEST(Frames, MachineFrameLoadsWithTheFirstUserFrame) {
  testing::JobDir without, with;
  with.write("zone/transfo.dat", frame_file(translation(0, 0, 5), translation(0, 0, -5)));
  testing::expect_in_child(without, [] {
    Mat m;
    // Matrices set directly are no load: the machine frame waits.
    EXPECT_EQ(frame_set_matrices(kSlotCalcul, identity().data(), identity().data()), 0);
    EXPECT_EQ(frame_matrix_get(kSlotMachine, m.data()), -1);
    select(4, "CAD");
    EXPECT_EQ(frame_matrix_get(kSlotMachine, m.data()), 0);
    EXPECT_EQ(m, identity());
  });
  // Expects the machine frame to be unloaded again, so no slot state may carry over from the body
  // above.
  testing::expect_in_child(with, [&] {
    Mat m;
    EXPECT_EQ(frame_matrix_get(kSlotMachine, m.data()), -1);
    select(kSlotCalcul, "CAD");
    expect_vec(point(kSlotMachine, {0, 0, 0}), {0, 0, 5}, "machine");
    select(7, "MACHINE");
    expect_vec(point(7, {0, 0, 0}), {0, 0, 5}, "machine by name");
  });
}

TEST(Frames, SelectExpandsFileNames) {
  testing::JobDir dir;
  dir.write("zone/tool.mul", frame_file(translation(3, 0, 0), translation(-3, 0, 0)));
  testing::expect_in_child(dir, [&] {
    select(kSlotCalcul, "CAD");
    select(4, "$KVLZONE/tool.mul");
    expect_vec(point(4, {0, 0, 0}), {3, 0, 0}, "expanded name");
    int slot = 5, status = 0;
    frame_select_unscaled(slot, platform::ftext("$KVLZONE/none.mul"), status);
    EXPECT_LT(status, 0);
    point(5, {0, 0, 0}, -1);
    frame_select_unscaled(slot, platform::ftext("cad"), status);  // names are exact
    EXPECT_LT(status, 0);
  });
}

}  // namespace
}  // namespace kvl::support
