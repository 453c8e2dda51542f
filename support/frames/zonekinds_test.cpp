/*
 * Checks the lookup of patterns and extensions, the building of paths with its size limits, and
 * the overrides from the file-name database. Tests that change the variant, the environment or the
 * database do so inside expect_in_child, because the table test runs directly and relies on the
 * built-in patterns.
 */
#include "support/frames/zonekinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/status.h"
#include "platform/variant.h"
#include "support/environment/environ.h"
#include "testing/name_table_test.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// 1027 lies just past the last kind, and 0 and 7 are in no range. An unknown kind gives "*" for
// both, as that pattern has no dot to split at.
TEST(ZoneFileKinds, PatternsAndExtensions) {
  struct Case {
    int id;
    const char* pattern;
    const char* ext;
  } cases[] = {
      {101, "$KVLZONE/$KVLDATA/*.trn", "trn"}, {105, "$KVLDATA/*.ref", "ref"},
      {106, "$KVLZONE/$KVLDATA/*.lev", "lev"}, {1010, "$KVLZONE/*.res", "res"},
      {1016, "$KVLZONE/*.mul", "mul"},         {1019, "$KVLZONE/*.cur", "cur"},
      {1020, "$KVLZONE/basepart.bas", "bas"},  {1022, "$KVLZONE/transfo.dat", "dat"},
      {1026, "$KVLZONE/*.hld", "hld"},         {7, "*", "*"},
      {0, "*", "*"},                           {1027, "*", "*"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(zone_file_kind(c.id), c.pattern) << c.id;
    EXPECT_STREQ(zone_file_ext(c.id), c.ext) << c.id;
  }
}

// Kind 1025 is checked as well, to show that only the holder kind drops out.
TEST(ZoneFileKinds, ContchainHasNoHolderKind) {
  testing::expect_in_child([] {
    platform::set_variant(platform::Variant::contchain);
    EXPECT_STREQ(zone_file_kind(kKindHolder), "*");
    EXPECT_STREQ(zone_file_ext(kKindHolder), "*");
    EXPECT_STREQ(zone_file_kind(1025), "$KVLZONE/stock.res");
  });
}

TEST(ZoneFileName, PutsTheNameInThePatternAndExpands) {
  testing::JobDir dir;
  // Expansion normalises the path to backslashes, so the expected prefix has to be converted too.
  const std::string zone = backslashed(dir.zone());
  testing::expect_in_child(dir, [&] {
    char buf[128];
    EXPECT_EQ(zone_file_name(buf, kKindToolpath, "outil5", sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\outil5.res");
    // An empty name and a null one behave alike: the star stays in the expanded path.
    EXPECT_EQ(zone_file_name(buf, kKindToolpath, "", sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\*.res");
    EXPECT_EQ(zone_file_name(buf, kKindToolpath, nullptr, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\*.res");
    // A pattern without "*" ignores the name.
    EXPECT_EQ(zone_file_name(buf, 1020, "ignored", sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\basepart.bas");
    EXPECT_EQ(zone_file_name(buf, kKindView, "top", sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\views\\top.trn");
  }, {{"KVLDATA", "views"}});
}

// The first case fails on the pattern alone, as 14 characters leave no room for the NUL in 14
// bytes. The second passes that check but needs 1 + 3 = 4 bytes and has 3.
TEST(ZoneFileName, TooLongLeavesTheBufferAlone) {
  testing::JobDir dir;
  testing::expect_in_child(dir, [&] {
    struct Case {
      int id;
      const char* name;
      int size;
      int want;
      const char* result;  // nullptr: buffer untouched
    } cases[] = {
        {kKindToolpath, "x", 14, platform::kNameTooLong, nullptr},  // the pattern alone is 14
        {7, "abc", 3, platform::kNameTooLong, nullptr},             // "*" and the name exceed 3
        {7, "abc", 5, 0, "abc"},
        {7, "", 3, 0, "*"},
    };
    for (const auto& c : cases) {
      char buf[32];
      std::memset(buf, '#', sizeof buf);
      EXPECT_EQ(zone_file_name(buf, c.id, c.name, c.size), c.want) << c.id << " " << c.size;
      if (c.result == nullptr) {
        // Compares the full 32 bytes rather than a string, so a write anywhere in the buffer would
        // show, and no NUL is needed.
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'));
      } else {
        EXPECT_STREQ(buf, c.result);
      }
    }
    // The expansion's own failure comes back as it is.
    char buf[24];
    // The unexpanded path needs 14 + 6 = 20 bytes and fits in 24. It is the zone directory put in
    // for $KVLZONE that makes it too long, so the status comes from the expansion.
    EXPECT_LT(zone_file_name(buf, kKindToolpath, "outil5", sizeof buf), 0);
  });
}

// One file covers three cases: a replaced pattern, a key with an empty value, and a right key in
// the wrong section.
TEST(ZoneFileKinds, FileNamesDatabaseOverridesPatterns) {
  testing::JobDir dir;
  dir.write("names/kinds.cfg",
            "[Korvel files names]\n"
            "TOOLPATH = $KVLZONE/results/*.out\n"
            "VIEW =\n"
            "[other]\n"
            "HOLDER = elsewhere/*.h\n");
  const std::string zone = backslashed(dir.zone());
  testing::expect_in_child(dir, [&] {
    // ASSERT ends the body if the database does not load, since the checks below would then only
    // see built-in patterns.
    ASSERT_EQ(load_file_names("kinds.cfg", dir.path("names").c_str()), 0);
    EXPECT_STREQ(zone_file_kind(kKindToolpath), "$KVLZONE/results/*.out");
    EXPECT_STREQ(zone_file_ext(kKindToolpath), "out");
    char buf[128];
    // An override is used like a built-in pattern: its star takes the name and its variable is
    // expanded.
    EXPECT_EQ(zone_file_name(buf, kKindToolpath, "outil5", sizeof buf), 0);
    EXPECT_EQ(std::string(buf), zone + "\\results\\outil5.out");
    // An empty value and a key of another section leave the built-in pattern.
    EXPECT_STREQ(zone_file_kind(kKindView), "$KVLZONE/$KVLDATA/*.trn");
    EXPECT_STREQ(zone_file_kind(kKindHolder), "$KVLZONE/*.hld");
    // An unknown kind has no keyword to look up, so the database cannot give it a pattern.
    EXPECT_STREQ(zone_file_kind(7), "*");
  });
}

}  // namespace
}  // namespace kvl::support
