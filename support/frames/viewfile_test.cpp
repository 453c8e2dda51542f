/*
 * Checks that view and axis-system records are written as exact text, read back within the
 * precision of that text, and left untouched when a read fails. One sample record and its expected
 * bytes serve most tests; malformed inputs are made by replacing or cutting pieces of those bytes.
 * The path forms work directly in a JobDir, while the by-name forms run in expect_in_child because
 * they depend on the environment and the current directory.
 */
#include "support/frames/viewfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "support/frames/matrix.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

std::string lines(std::initializer_list<const char*> ls, const char* end = "\r\n") {
  std::string s;
  for (const char* l : ls) s += std::string(l) + end;
  return s;
}

// The off-diagonal values are placed to expose a transposed layout: a[1] is row 0, column 1, so it
// must open the second line of A, and b[4] must come second on the first line of B. Apart from
// 0.0000004, which is written as 0.000000, the values survive six decimals exactly.
ViewRecord sample_view() {
  ViewRecord v{};
  mat_identity(v.a);
  v.a[1] = 0.5f;       // (0, 1)
  v.a[12] = 1.5f;      // translation x
  v.a[14] = -250.125f; // translation z
  mat_identity(v.b);
  v.b[4] = -3.0f;      // (1, 0)
  const float pairs[6] = {1, 2, 3.25f, -4, 0.0000004f, 99999};
  std::memcpy(v.pairs, pairs, sizeof pairs);
  return v;
}

// The bytes of sample_view(): column i of a matrix on line i.
const std::string kSampleText = lines({
    "  1",
    "  1.000000  0.000000  0.000000  1.500000",
    "  0.500000  1.000000  0.000000  0.000000",
    "  0.000000  0.000000  1.000000  -250.125000",
    "  0.000000  0.000000  0.000000  1.000000",
    "  1.000000  -3.000000  0.000000  0.000000",
    "  0.000000  1.000000  0.000000  0.000000",
    "  0.000000  0.000000  1.000000  0.000000",
    "  0.000000  0.000000  0.000000  1.000000",
    "  1.000000  2.000000",
    "  3.250000  -4.000000",
    "  0.000000  99999.000000",
});

// Matrix A decides the flag line: the sample gives "  1" and an identity gives "  0".
TEST(ViewFile, WritesTheExactLayout) {
  testing::JobDir dir;
  const ViewRecord v = sample_view();
  EXPECT_EQ(view_write_file(dir.path("v.trn").c_str(), &v), 0);
  EXPECT_EQ(dir.read("v.trn"), kSampleText);

  ViewRecord plain{};
  mat_identity(plain.a);
  mat_identity(plain.b);
  EXPECT_EQ(view_write_file(dir.path("id.trn").c_str(), &plain), 0);
  EXPECT_EQ(dir.read("id.trn").substr(0, 5), "  0\r\n");

  AxisRecord axis{};
  std::memcpy(axis.a, v.a, sizeof axis.a);
  std::memcpy(axis.b, v.b, sizeof axis.b);
  EXPECT_EQ(axis_write_file(dir.path("a.ref").c_str(), &axis), 0);
  // An axis-system file is the view text up to the first pair line, so the same bytes serve for
  // both.
  EXPECT_EQ(dir.read("a.ref"), kSampleText.substr(0, kSampleText.find("  1.000000  2.000000")));
}

// Six decimals bound the absolute error, not the relative one: rounding costs up to 5e-7, and the
// conversion back to float adds a little, hence 6e-7 for the small values of a. The values of b
// lie between about 55 and 333, where floats are at least 3.8e-6 apart, so the text still
// identifies the float.
TEST(ViewFile, RoundTripKeepsSixDecimals) {
  testing::JobDir dir;
  ViewRecord v{};
  for (int k = 0; k < 16; ++k) {
    v.a[k] = 0.1234567f * static_cast<float>(k) - 0.77f;
    v.b[k] = 1000.0f / static_cast<float>(k + 3);
  }
  for (int k = 0; k < 6; ++k) v.pairs[k] = -12.3456789f * static_cast<float>(k);
  const std::string path = dir.path("r.trn");
  ASSERT_EQ(view_write_file(path.c_str(), &v), 0);
  ViewRecord back{};
  ASSERT_EQ(view_read_file(path.c_str(), &back), 0);
  for (int k = 0; k < 16; ++k) {
    EXPECT_NEAR(back.a[k], v.a[k], 6e-7f) << "a " << k;
    EXPECT_FLOAT_EQ(back.b[k], v.b[k]) << "b " << k;
  }
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(back.pairs[k], v.pairs[k]) << "pair " << k;

  AxisRecord axis{}, axis_back{};
  // The matrices are swapped so that the small values, which lose digits, now go through the
  // second matrix.
  std::memcpy(axis.a, v.b, sizeof axis.a);
  std::memcpy(axis.b, v.a, sizeof axis.b);
  ASSERT_EQ(axis_write_file(path.c_str(), &axis), 0);
  ASSERT_EQ(axis_read_file(path.c_str(), &axis_back), 0);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(axis_back.b[k], axis.b[k], 6e-7f) << "axis b " << k;
}

TEST(ViewFile, ReadsWhatTheLayoutAllows) {
  testing::JobDir dir;
  std::string lf_only = kSampleText;
  // Erases the CR of one CR LF at a time until none is left, which leaves plain LF line ends.
  for (std::size_t p; (p = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(p, 1);
  std::string three_in_pair = kSampleText;
  // The reader asks for two values and ignores the third. The 20 replaced characters are the whole
  // pair line without its CR LF.
  three_in_pair.replace(three_in_pair.find("  1.000000  2.000000"), 20, "1 2 3");
  std::string loose = kSampleText;
  // The flag line is read but not interpreted, so a title may stand there. It has to fit in one
  // 128-character piece, or its rest would be taken for the first matrix line.
  loose.replace(loose.find("  1\r\n"), 5, "title of the view\r\n");

  for (const std::string& text : {kSampleText, lf_only, three_in_pair, loose}) {
    dir.write("v.trn", text);
    ViewRecord got{};
    ASSERT_EQ(view_read_file(dir.path("v.trn").c_str(), &got), 0) << text;
    const ViewRecord want = sample_view();
    EXPECT_EQ(mat_equal(got.a, want.a), 1);
    EXPECT_EQ(mat_equal(got.b, want.b), 1);
    // pairs[4] is left out because its 0.0000004 reads back as 0.
    EXPECT_EQ(got.pairs[0], 1.0f);
    EXPECT_EQ(got.pairs[1], 2.0f);
    EXPECT_EQ(got.pairs[3], -4.0f);
  }
}

// The reader collects values in local arrays and copies them out only at the end, so a fault in
// the last pair must leave even matrix A unwritten.
TEST(ViewFile, FailuresLeaveTheRecordAlone) {
  testing::JobDir dir;
  std::string short_column = kSampleText;
  // Only three of the four values remain on the second line of A.
  short_column.replace(short_column.find("  0.500000  1.000000  0.000000  0.000000"), 40, "0.5 1 0");
  std::string short_pair = kSampleText;
  short_pair.replace(short_pair.find("  3.250000  -4.000000"), 21, "3.25 x");
  // Keeps both matrices and the first pair, so a view lacks two pair lines while an axis system is
  // still complete.
  const std::string truncated = kSampleText.substr(0, kSampleText.find("  3.250000"));
  struct Case {
    const char* what;
    std::string text;
    bool write;
    int want;
  } cases[] = {
      {"missing", "", false, platform::kCannotOpen},
      {"empty", "", true, platform::kReadShort},
      {"three values in a column of A", short_column, true, platform::kReadShort},
      {"one value in a pair", short_pair, true, platform::kReadShort},
      {"pairs cut short", truncated, true, platform::kReadShort},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path("f.trn");
    // Removes the file of the previous case, so that "missing" really has none and no case sees
    // old text.
    platform::remove_file(path);
    if (c.write) dir.write("f.trn", c.text);
    ViewRecord got;
    // A fill pattern shows up even a partial write, which a zeroed record could hide behind values
    // that are 0 anyway.
    std::memset(&got, 0x5a, sizeof got);
    const ViewRecord before = got;
    EXPECT_EQ(view_read_file(path.c_str(), &got), c.want) << c.what;
    EXPECT_EQ(std::memcmp(&got, &before, sizeof got), 0) << c.what;
  }
  // An axis-system file needs no pairs, but all eight matrix lines.
  dir.write("t.ref", truncated);
  AxisRecord axis;
  EXPECT_EQ(axis_read_file(dir.path("t.ref").c_str(), &axis), 0);
  // The cut falls before the third line of B, leaving six of the eight matrix lines.
  dir.write("t.ref", kSampleText.substr(0, kSampleText.find("  0.000000  0.000000  1.000000  0.000000")));
  EXPECT_EQ(axis_read_file(dir.path("t.ref").c_str(), &axis), platform::kReadShort);
  // A directory opens but cannot be read.
  dir.mkdir("d.trn");
  ViewRecord got{};
  EXPECT_EQ(view_read_file(dir.path("d.trn").c_str(), &got), platform::kReadShort);
}

TEST(ViewFile, WriteFailuresAreReported) {
  testing::JobDir dir;
  const ViewRecord v = sample_view();
  EXPECT_EQ(view_write_file(dir.path("no/such/dir/v.trn").c_str(), &v), platform::kWriteShort);
  platform::set_write_faults({.byte_budget = 40, .fail_flush = false, .name_suffix = "cut.trn"});
  EXPECT_EQ(view_write_file(dir.path("cut.trn").c_str(), &v), platform::kWriteShort);
  platform::set_write_faults({.byte_budget = -1, .fail_flush = true, .name_suffix = "full.ref"});
  AxisRecord axis{};
  EXPECT_EQ(axis_write_file(dir.path("full.ref").c_str(), &axis), platform::kWriteShort);
  // The faults stay set after the calls, so they must be cleared for later tests. The checks above
  // are EXPECT, so a failed one still reaches this line.
  platform::clear_write_faults();
}

// A view goes to zone/data/front.trn and an axis system to data/base.ref below the current
// directory, which is why the body changes to refs first.
TEST(ViewFile, ByNameUsesTheZoneFileKinds) {
  testing::JobDir dir;
  dir.mkdir("zone/data");
  dir.mkdir("refs/data");
  testing::expect_in_child(
      dir,
      [&] {
        // $KVLDATA is relative: views under the zone, axis systems under
        // the current directory.
        ASSERT_EQ(::chdir(dir.path("refs").c_str()), 0);
        const ViewRecord v = sample_view();
        EXPECT_EQ(view_write("front", &v), 0);
        ViewRecord back{};
        EXPECT_EQ(view_read("front", &back), 0);
        EXPECT_EQ(mat_equal(back.a, v.a), 1);
        EXPECT_EQ(view_read("side", &back), platform::kCannotOpen);
        AxisRecord axis{};
        mat_identity(axis.a);
        mat_identity(axis.b);
        EXPECT_EQ(axis_write("base", &axis), 0);
        EXPECT_EQ(axis_read("base", &axis), 0);
        // The pattern has 23 characters, and 23 + 200 exceeds the 128-byte path buffer. The
        // failure comes back before any file is opened.
        EXPECT_EQ(view_write(std::string(200, 'n').c_str(), &v), platform::kNameTooLong);
      },
      {{"KVLDATA", "data"}});
  EXPECT_EQ(dir.read("zone/data/front.trn"), kSampleText);
  EXPECT_TRUE(dir.exists("refs/data/base.ref"));
}

}  // namespace
}  // namespace kvl::support
