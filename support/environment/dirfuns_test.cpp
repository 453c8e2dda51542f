/*
 * Checks tool names, wildcard matching, directory listing and directory creation against real
 * directories and fixed tables. VariantGuard and InDirectory change process-wide state for one
 * scope, and DirFiles gives its tests a job directory with a backslashed path to it. Listings are
 * drained through names_of, which sorts them so that the order of the directory does not matter.
 * The last DirFiles test has several processes create one path at the same time.
 */
#include "support/environment/dirfuns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/variant.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/name_table_test.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// The destructor sets standard, not the variant found at construction, so guards are not meant to
// be nested. A test does its checks for the standard variant before it declares one.
struct VariantGuard {
  explicit VariantGuard(platform::Variant v) { platform::set_variant(v); }
  ~VariantGuard() { platform::set_variant(platform::Variant::standard); }
};

// Runs in a directory for the life of the object.
struct InDirectory {
  // The old directory is fetched in the initialiser, before chdir runs. get_current_dir_name
  // allocates its result with malloc, hence the free in the destructor.
  explicit InDirectory(const std::string& dir) : old(get_current_dir_name()) {
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDirectory() {
    EXPECT_EQ(chdir(old), 0);
    free(old);
  }
  char* old;
};

// Reading advances the list's position, so a list can be drained once. The strings are copies and
// outlive dir_free.
std::vector<std::string> names_of(DirList* list) {
  std::vector<std::string> out;
  while (const char* n = dir_next(list)) out.emplace_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ToolNames, NumberTextAndFileNames) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, ""},           {5, "5"},           {10005, "5.1"},        {30012, "12.3"},
               {2147483647, "3647.214748"}, {-2147483647 - 1, "-3648.-214748"}, {-5, "-5"}};
  // 10005 splits into 10005 % 10000 = 5 and 10005 / 10000 = 1, giving "5.1". Division truncates
  // toward zero, so for the smallest int both parts are negative: "-3648.-214748".
  for (const Case& c : cases) EXPECT_STREQ(tool_number_text(c.n), c.text) << c.n;
  EXPECT_STREQ(tool_file_name(0, ".res"), "outil.res");
  EXPECT_STREQ(tool_file_name(10005, nullptr), "outil5.1");
}

TEST(ToolNames, FiveRotatingBuffersOneInBandsweep) {
  // Earlier calls may have left the rotation at any slot. The test compares pointers only with
  // each other, so the starting slot does not matter.
  const char* first = tool_number_text(1);
  const char* kept[4];
  for (int i = 0; i < 4; ++i) kept[i] = tool_number_text(2 + i);
  EXPECT_STREQ(first, "1");
  tool_number_text(6);  // the sixth call reuses the first buffer only
  EXPECT_STREQ(first, "6");
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(kept[i], std::to_string(2 + i).c_str());

  VariantGuard v(platform::Variant::bandsweep);
  // In bandsweep each call writes the same buffer, so the text behind a changes with the next
  // call.
  const char* a = tool_number_text(7);
  tool_number_text(8);
  EXPECT_STREQ(a, "8");
}

TEST(ToolNames, PathsInZoneOrTmp) {
  NameTable names;
  // KVLZONE ends in a separator and the path is formed with another one; the expected text shows
  // that the expansion leaves a single backslash.
  names.vars = {{"KVLZONE", "/job/zone/"}, {"TMP", "/job/tmp"}};
  EXPECT_STREQ(tool_file_path(10005, ".inf"), "\\job\\zone\\outil5.1.inf");
  EXPECT_STREQ(tool_file_path(0, ".res"), "\\job\\tmp\\outil.res");
  // Starts at -1 so that the 0 checked below must have been written by the call.
  int status = -1;
  EXPECT_STREQ(tool_file_path(5, ".inf", &status), "\\job\\zone\\outil5.inf");
  EXPECT_EQ(status, 0);
}

TEST(ToolNames, FailedExpansionGivesNoPathAndItsStatus) {
  testing::MessageCapture messages;
  NameTable names;  // neither KVLZONE nor TMP is defined
  struct Case {
    int n;
    int status;
  } cases[] = {{5, -43}, {0, -43}};
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(tool_file_path(c.n, ".inf", &status), nullptr) << c.n;
    EXPECT_EQ(status, c.status) << c.n;
    // Without a status pointer the failure shows only as a null result.
    EXPECT_EQ(tool_file_path(c.n, ".inf"), nullptr) << c.n;
  }
  // 1101 characters cannot fit the 1024-byte path buffer. The name is defined this time, so the
  // status differs from that of an undefined one.
  names.vars = {{"KVLZONE", "/" + std::string(1100, 'z')}};
  int status = 0;
  EXPECT_EQ(tool_file_path(5, ".inf", &status), nullptr);
  EXPECT_EQ(status, -32);
}

TEST(ToolNames, NumberFromFileName) {
  struct Case {
    const char* name;
    int standard;
    int flatlevel;
  } cases[] = {
      {"outil5.res", 5, 5},          {"outil5.1.res", 10005, 10005}, {"c:\\x\\outil7.res", 7, 7},
      {"outil.res", 0, 0},           {"", 0, 0},                     {"12.3.x", 30012, 30012},
      {"c:\\x\\outils\\outil5.res", 5, 0}, {"outil9/a5.res", 0, 9},  {"outil99999999999", 2147483647, 2147483647},
  };
  // The standard search runs backwards within the last component. "outil9/a5.res" has no "outil"
  // after the slash, so reading starts at the front of the name, finds no digit and gives 0.
  // "12.3.x" is read from the front too: 3 * 10000 + 12 = 30012.
  for (const Case& c : cases) EXPECT_EQ(tool_number(c.name), c.standard) << c.name;
  EXPECT_EQ(tool_number(nullptr), 0);
  VariantGuard v(platform::Variant::flatlevel);
  // flatlevel takes the first "outil" anywhere: in "c:\x\outils\outil5.res" that is the one in
  // "outils", where an "s" follows instead of a digit, so the result is 0.
  for (const Case& c : cases) EXPECT_EQ(tool_number(c.name), c.flatlevel) << c.name;
}

TEST(WildMatch, Table) {
  struct Case {
    const char* pattern;
    const char* text;
    int exact;
    int expect;
  } cases[] = {
      {"*.RES", "OUTIL5.res", 0, 1}, {"*.RES", "OUTIL5.res", 1, 0}, {"a?c", "abc", 1, 1},
      {"a?c", "ac", 1, 0},           {"a*b*c", "aXbYbc", 1, 1},     {"a*b*c", "aXbYbd", 1, 0},
      {"", "", 1, 1},                {"", "a", 1, 0},               {"*", "", 1, 1},
      {"abc", "ab", 1, 0},           {"ab", "abc", 1, 0},           {"*.*", "noext", 1, 0},
  };
  // In "a*b*c" on "aXbYbc" the second star first takes nothing, then "Y", then "Yb", until the c
  // fits. "*.*" needs a real point, so "noext" does not match.
  for (const Case& c : cases) EXPECT_EQ(wild_match(c.pattern, c.text, c.exact), c.expect) << c.pattern << " " << c.text;
  EXPECT_EQ(wild_match(nullptr, "a", 0), 0);
  EXPECT_EQ(wild_match("a", nullptr, 0), 0);
}

class DirFiles : public ::testing::Test {
 protected:
  testing::JobDir job_;
  // Backslashes are needed because dir_list splits directory and pattern at the last backslash
  // only.
  std::string dir() const { return backslashed(job_.path("w")); }
};

TEST_F(DirFiles, ListsMatchingNamesWithOrWithoutPrefix) {
  for (const char* f : {"abc1.tmp", "ABC2.TMP", "abd.tmp", "abc3.dat"}) job_.write(std::string("w/") + f, "x");
  // Directories are listed like files when their name matches.
  job_.mkdir("w/abcdir.tmp");
  DirList* list = dir_list((dir() + "\\abc*.tmp").c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dir_count(list), 3);
  // The sort is by byte value, so the upper-case name comes first.
  EXPECT_EQ(names_of(list), (std::vector<std::string>{dir() + "\\ABC2.TMP", dir() + "\\abc1.tmp",
                                                      dir() + "\\abcdir.tmp"}));
  EXPECT_EQ(dir_next(list), nullptr);
  EXPECT_EQ(dir_free(list), 0);

  InDirectory here(job_.path("w"));
  // Without a backslash the current directory is searched and the names come back without a
  // prefix.
  list = dir_list(" \t*.dat");  // leading blanks and controls are skipped
  EXPECT_EQ(names_of(list), std::vector<std::string>{"abc3.dat"});
  dir_free(list);
}

TEST_F(DirFiles, GrowsPastFiftyAndEmptyCases) {
  for (int i = 0; i < 120; ++i) job_.write("w/f" + std::to_string(i), "");
  DirList* list = dir_list((dir() + "\\f*").c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dir_count(list), 120);
  // Room grows in steps of 50: 50, 100, then 150 for the 101st name.
  EXPECT_EQ(list->capacity, 150u);
  EXPECT_EQ(names_of(list).size(), 120u);
  dir_free(list);

  list = dir_list((dir() + "\\missing\\*").c_str());
  // A directory that cannot be read gives an empty list; null is kept for a null path or lack of
  // memory.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dir_count(list), 0);
  dir_free(list);
  list = dir_list("");
  // An empty path gives a list without a names array, which dir_free must accept as well.
  EXPECT_EQ(list->capacity, 0u);
  dir_free(list);
  EXPECT_EQ(dir_count(nullptr), -1);
  EXPECT_EQ(dir_next(nullptr), nullptr);
  EXPECT_EQ(dir_free(nullptr), -1);

  // Matches f10 to f19 with case folded; f1 is too short, since '?' needs a character.
  EXPECT_EQ(file_exists((dir() + "\\F1?").c_str()), 1);
  EXPECT_EQ(file_exists((dir() + "\\g*").c_str()), 0);
  EXPECT_EQ(file_exists((dir() + "\\.*").c_str()), 0);  // "." and ".." are not listed
}

// Exact names are told by a status call; what they find must stay what the
// listing finds.
TEST_F(DirFiles, FileExistsOnExactNames) {
  job_.write("w/Level.tmp", "");
  job_.write("w/sub/inner.tmp", "");
  // The "sub/inner.tmp" row has a slash in its name part, so it skips the status call, and the
  // listing of the directory has no entry of that name.
  struct Case {
    std::string path;
    int found;
  } const cases[] = {
      {dir() + "\\Level.tmp", 1},
      {dir() + "\\LEVEL.TMP", 1},  // another letter case: through the listing
      {"  " + dir() + "\\Level.tmp", 1},
      {dir() + "\\sub", 1},        // a directory is an entry as in the listing
      {dir() + "\\missing.tmp", 0},
      {dir() + "\\.", 0},          // "." and ".." are not listed
      {dir() + "\\..", 0},
      {dir() + "\\sub/inner.tmp", 0},  // only backslashes part the name
      {dir() + "\\missing\\Level.tmp", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(file_exists(c.path.c_str()), c.found) << c.path;
}

TEST_F(DirFiles, ContchainMatcher) {
  for (const char* f : {"pm1.25", "PM12.3", "pm.5", "p#x", "pmx.tmp", "level.tmp", "a.b.tmp"})
    job_.write(std::string("w/") + f, "");
  VariantGuard v(platform::Variant::contchain);
  auto match = [&](const char* pattern) {
    DirList* list = dir_list((dir() + "\\" + pattern).c_str());
    std::vector<std::string> out = names_of(list);
    dir_free(list);
    // Drops the directory and the backslash after it, leaving the bare name.
    for (std::string& s : out) s = s.substr(dir().size() + 1);
    return out;
  };
  // The name is folded before matching, yet is listed as written. "pm.5" fails because '#' needs
  // at least one digit.
  EXPECT_EQ(match("pm#.#"), (std::vector<std::string>{"PM12.3", "pm1.25"}));
  EXPECT_EQ(match("p##x"), std::vector<std::string>{"p#x"});
  // On "a.b.tmp" the star stops at the first point; the pattern's t then meets b, and no later
  // point is tried.
  EXPECT_EQ(match("*.tmp"), (std::vector<std::string>{"level.tmp", "pmx.tmp"}));  // no backtracking
  // On "pm.5" the star has to take the point itself, so none is left for the pattern's own.
  EXPECT_EQ(match("pm*.5"), std::vector<std::string>{});  // '*' needs one character
}

TEST_F(DirFiles, DirectoryCreation) {
  // A directory named "c:" stands in for a drive. It has to exist already, because make_path skips
  // the drive part and never creates it.
  job_.mkdir("w/c:/a");
  InDirectory here(job_.path("w"));
  EXPECT_EQ(make_path("c:/a//b/c"), 0);
  EXPECT_EQ(dir_exists("c:\\a\\b"), 1);
  EXPECT_EQ(dir_exists("c:/a//b\\c"), 1);
  EXPECT_EQ(make_path("c:\\a\\b\\c"), 0);  // already there
  // make_directory reports an existing directory as a failure, where make_path above returns 0.
  EXPECT_EQ(make_directory("c:\\a\\b"), -1);
  EXPECT_EQ(make_directory("new1"), 0);
  EXPECT_EQ(dir_exists("new1"), 1);
  EXPECT_EQ(make_path("rel/x/y"), 0);  // a missing first component is created too
  EXPECT_EQ(dir_exists("rel\\x\\y"), 1);
  job_.write("w/plain", "x");
  // "plain" is a file: creating that level fails and no directory is there afterwards, so
  // make_path stops before "sub".
  EXPECT_EQ(make_path("plain/sub"), -1);
  EXPECT_EQ(dir_exists("plain"), 0);

  // The longest temporary directory the system forms.
  std::string deep = backslashed(job_.path("w/deep"));
  while (deep.size() < 383) deep += "\\abcdefgh";
  // Each turn of the loop adds 9 characters and can overshoot by up to 8, so the path is cut back
  // to exactly 383.
  deep.resize(383);
  EXPECT_EQ(make_path(deep.c_str()), 0);
  EXPECT_EQ(dir_exists(deep.c_str()), 1);
}

// Processes that create the same missing directories at the same moment:
// whichever loses the race to create a level finds it made by another, and
// that is success.
TEST_F(DirFiles, ConcurrentCreationOfOnePathSucceedsEverywhere) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 20;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    // A new name each round makes the processes start with levels r<round> to e missing, so they
    // can collide at each of them.
    const std::string path = dir() + "\\r" + std::to_string(round) + "\\a\\b\\c\\d\\e";
    // The check of dir_exists in the same process also catches a make_path that returns 0 before
    // the last level is there.
    failed += testing::run_side_by_side(kProcesses, [&](int) {
      return make_path(path.c_str()) == 0 && dir_exists(path.c_str()) == 1;
    });
  }
  EXPECT_EQ(failed, 0) << "of " << kProcesses * kRounds << " creations";
}

TEST(FullPath, CurrentDirectoryAndLastComponent) {
  // full_path is given no size and relies on 128 bytes; a longer current directory would make it
  // return null and fail the test.
  char buf[128];
  char* last = full_path(buf);
  ASSERT_NE(last, nullptr);
  char* here = get_current_dir_name();
  const std::string cwd = backslashed(here);
  free(here);
  EXPECT_EQ(std::string(buf), cwd);
  // The returned pointer points into buf, just past its last backslash.
  EXPECT_EQ(std::string(last), cwd.substr(cwd.rfind('\\') + 1));
}

}  // namespace
}  // namespace kvl::support
