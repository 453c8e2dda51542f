/*
 * Checks the writers byte for byte against whole files and the readers by the values and stop
 * texts they give. The write tests pass a body to written(), which opens a new file on kUnit, runs
 * the body, closes the unit and hands back the bytes, so padding, CRLF and comment placement all
 * count. The pending comment is shared state that the writers clear and SetUp resets. Readers that
 * must stop run through in_child, and their output is then searched for the expected texts.
 */
#include "programs/flatlevel/surface/iosrfdat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/job_dir.h"

namespace kvl::flatlevel::surface {
namespace {

using test::expect_stop;
using test::in_child;
using test::OpenFile;

constexpr int kUnit = 31;

// Writes lines through the body and returns the file's bytes.
class DataLines : public ::testing::Test {
 protected:
  testing::JobDir dir;
  // The unit is closed before the file is read back, so the returned bytes include everything the
  // body wrote. The body must leave kUnit open.
  std::string written(const std::function<void()>& body) {
    platform::OpenOptions o;
    o.status = platform::FileStatus::replace;
    EXPECT_EQ(platform::unit_open(kUnit, dir.path("lines.dat"), o), platform::kOk);
    body();
    EXPECT_EQ(platform::unit_close(kUnit), platform::kOk);
    return dir.read("lines.dat");
  }
  // Clearing the length alone is enough, since a length of 0 means no comment whatever the text
  // array still holds.
  void SetUp() override { surface_comment.length = 0; }
};

TEST_F(DataLines, Comments) {
  // The opening parenthesis counts towards the 30 characters: 1 + 29 letters and digits fill the
  // array, so the text ends at "012" and the closing parenthesis is lost.
  EXPECT_EQ(sdcmt(platform::ftext("abcdefghijklmnopqrstuvwxyz0123456789ABCD")), 30);
  EXPECT_EQ(std::string(surface_comment.text, 30), "(abcdefghijklmnopqrstuvwxyz012");
  EXPECT_EQ(sdcmt(platform::ftext("top   ")), 5);
  EXPECT_EQ(std::string(surface_comment.text, 5), "(top)");
  EXPECT_EQ(sdcmt(platform::ftext("    ")), 0);
  EXPECT_EQ(surface_comment.length, 0);
}

TEST_F(DataLines, LinesByExactBytes) {
  int st = -1;
  const std::string bytes = written([&] {
    sdwni3(kUnit, 1, 22, 333, st);
    EXPECT_EQ(st, 1);
    sdcmt(platform::ftext("knots"));
    sdwni1(kUnit, -7, st);
    // Seven digits do not fit the six columns of I6, so the field becomes six asterisks; the line
    // still counts as written.
    sdwni1(kUnit, 1234567, st);  // the comment went with the line before
    sdwsep(kUnit, 1, 2, 3, 4.5f, st);
    sdcmt(platform::ftext("wide"));
    sdwsep_wide(kUnit, 10, 20, 30, -1.25f, st);
    sdwnr4(kUnit, 1.0f, -0.5f, 0.0f, 0.1f, st);
    sdwnr1(kUnit, 1.0e-30f, st);
    // As 0.1...E-100, the last value needs a three-digit exponent, which takes the place of the
    // letter E and keeps the field 26 wide.
    sdwnd3(kUnit, 0.1, -2.0, 1.0e-101, st);
  });
  EXPECT_EQ(bytes,
            "     1    22   333 \r\n"
            "    -7 (knots)\r\n"
            "****** \r\n"
            "    1     2   3    4.50 * \r\n"
            "  10  20  30     -1.25 * (wide)\r\n"
            "  0.10000000000000E+01 -0.50000000000000E+00  0.00000000000000E+00  0.10000000149012E+00 \r\n"
            "  0.10000000031711E-29 \r\n"
            "  0.100000000000000006E+00 -0.200000000000000000E+01  0.100000000000000005-100 \r\n");
}

TEST_F(DataLines, CountsOutsideOneToNineWriteNothing) {
  const int values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int zero = -1, ten = -1, nine = -1;
  const std::string bytes = written([&] {
    // The refused count of 0 uses up this comment, so the later line of nine values ends in a bare
    // blank.
    sdcmt(platform::ftext("dropped"));
    sdwni(kUnit, values, 0, zero);
    sdwni(kUnit, values, 10, ten);
    sdwni(kUnit, values, 9, nine);
  });
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(ten, 0);
  EXPECT_EQ(nine, 1);
  EXPECT_EQ(bytes, "     1     2     3     4     5     6     7     8     9 \r\n");
}

TEST_F(DataLines, FailedWritesGiveStatusZeroAndResetTheComment) {
  platform::WriteFaults faults;
  // With no bytes allowed, even the first write must fail. The preset -1 in st shows that each
  // writer really sets its status to 0.
  faults.byte_budget = 0;
  faults.name_suffix = "lines.dat";
  platform::set_write_faults(faults);
  platform::OpenOptions o;
  o.status = platform::FileStatus::replace;
  ASSERT_EQ(platform::unit_open(kUnit, dir.path("lines.dat"), o), platform::kOk);
  int st[4] = {-1, -1, -1, -1};
  sdcmt(platform::ftext("lost"));
  sdwsep(kUnit, 1, 2, 3, 0.0f, st[0]);
  EXPECT_EQ(surface_comment.length, 0);
  sdwni1(kUnit, 1, st[1]);
  sdwnr1(kUnit, 1.0f, st[2]);
  sdwnd1(kUnit, 1.0, st[3]);
  (void)platform::unit_close(kUnit);
  platform::clear_write_faults();
  for (int s : st) EXPECT_EQ(s, 0);
}

TEST_F(DataLines, ReadersSkipCommentLines) {
  const OpenFile file(std::string("# one\r\n#two\r\n1 2 3 4.5\r\n#\r\n7\r\n8 9\r\n# last\r\n"), kUnit);
  int a = 0, b = 0, c = 0, eof = -1;
  float r = 0;
  sdrsep(kUnit, a, b, c, r, eof);
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(r, 4.5f);
  int v[2] = {0, 0};
  sdrni(kUnit, v, 0);  // reads nothing
  sdrni1(kUnit, v[0]);
  EXPECT_EQ(v[0], 7);
  // The integers 8 and 9 are valid input for a float read. The next sdrsep passes "# last", finds
  // nothing behind it and reports the end through eof.
  float x = 0, y = 0;
  sdrnr2(kUnit, x, y);
  EXPECT_EQ(x, 8.0f);
  EXPECT_EQ(y, 9.0f);
  sdrsep(kUnit, a, b, c, r, eof);
  EXPECT_EQ(eof, 1);
}

TEST_F(DataLines, ReadErrorsShowTheFileAndLine) {
  struct Case {
    const char* name;
    std::string file;
    int reader;  // 0 sdrsep, 1 sdrni of 2, 2 sdrnr of 3
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"separator", "# c\r\n1 2 x 4\r\n", 0, {"\" line=[1 2 x 4]", "Fatal error in sdrsep : ", "Erreur de lecture"}},
      {"integers", "1 2.5\r\n", 1, {"\" line=[1 2.5]", "Fatal error in sdrni : ", "erreur de lecture de 2 entiers"}},
      {"reals", "1 2 zz\r\n", 2, {"\" line=[1 2 zz]", "Fatal error in sdrnr : ", "erreur de lecture de 3 reels"}},
      {"end of file", "# only\r\n", 2, {"erreur de lecture de 3 reels"}},
      {"short at the end", "1 2\r\n", 2, {"\" line=[1 2]", "erreur de lecture de 3 reels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = in_child([&] {
      const OpenFile file(c.file, kUnit);
      int i[3];
      float f[3];
      switch (c.reader) {
        case 0: {
          int eof = 0;
          sdrsep(kUnit, i[0], i[1], i[2], f[0], eof);
          break;
        }
        case 1: sdrni(kUnit, i, 2); break;
        default: sdrnr(kUnit, f, 3); break;
      }
    });
    expect_stop(r, c.texts);
    // The end-of-file case lists only the message, so the file name is looked for only where a
    // line text is expected too.
    if (c.texts.size() > 1) {
      EXPECT_NE(r.out.find("file \"/"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace kvl::flatlevel::surface
