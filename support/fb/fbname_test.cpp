#include "support/fb/fbname.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/files.h"
#include "support/environment/expand.h"
#include "support/fb/fbunit.h"
#include "testing/name_table_test.h"
#include "testing/capture.h"
#include "testing/fbbytes.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using platform::ftext;
using testing::FbBytes;

class FbNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jd.mkdir("a");
    jd.mkdir("b");
    names.vars = {{"ZD", jd.root()}, {"LST", jd.path("a") + "," + jd.path("b")}};
  }
  void TearDown() override { fb_closeall(); }
  int open(int& unit, const std::string& name, int mode) {
    int status = 0;
    kfbopend(unit, ftext(name), mode, ftext("2R"), status);
    return status;
  }
  testing::JobDir jd;
  testing::MessageCapture messages{false};
  NameTable names;
};

TEST_F(FbNameTest, OpensExpandedNames) {
  int unit = 0;
  ASSERT_EQ(open(unit, "$ZD//base.bas", 3), 0);
  EXPECT_EQ(fb_close(unit), 0);
  EXPECT_TRUE(jd.exists("base.bas"));
  // An undefined name still yields a usable name: opened, -43 kept.
  jd.write("Undefined_U.bas", FbBytes().header(0, 294, 166, 0).text("002R ").zeros(129).str());
  unit = 0;
  ASSERT_EQ(open(unit, "$ZD/$U.bas", 1), -43);
  EXPECT_TRUE(fb_desc(unit)->in_use);
  EXPECT_EQ(fb_close(unit), 0);
}

TEST_F(FbNameTest, SearchesCommaLists) {
  jd.write("b/s.bas", FbBytes().header(0, 294, 166, 0).text("002R ").zeros(129).str());
  int unit = 0;
  ASSERT_EQ(open(unit, "$LST/s.bas", 1), 0);
  EXPECT_EQ(platform::host_path(fb_desc(unit)->name), jd.path("b/s.bas"));
  EXPECT_EQ(fb_close(unit), 0);
  unit = 0;
  EXPECT_EQ(open(unit, "$LST/none.bas", 1), -21);
  EXPECT_EQ(unit, 0);  // no unit taken
  // Bad syntax in the name ends the call.
  EXPECT_EQ(open(unit, "$(ZD/x.bas", 3), -31);
}

TEST_F(FbNameTest, DeletesExpandedNames) {
  jd.write("d.bas", "x");
  jd.write("b/e.bas", "x");
  int status = -99;
  kfbdel(ftext("$ZD/d.bas"), status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(jd.exists("d.bas"));
  kfbdel(ftext("$ZD/d.bas"), status);
  EXPECT_EQ(status, -21);
  kfbdel(ftext("$LST/e.bas"), status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(jd.exists("b/e.bas"));
}

}  // namespace
}  // namespace kvl::support
