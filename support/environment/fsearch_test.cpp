/*
 * Checks name expansion, the search along a directory list, the existence test and the listing
 * handles against real files. The fixture makes directories a and b in a job directory and a name
 * table whose CFG lists both. A test then writes the files it needs, calls the function and
 * compares the path, the status and sometimes the captured traces. Expected paths are spelled with
 * backslashes, although the names passed in mostly use slashes.
 */
#include "support/environment/fsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testing/name_table_test.h"
#include "testing/capture.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = backslashed(job_.path("a"));
    b_ = backslashed(job_.path("b"));
    job_.mkdir("a");
    job_.mkdir("b");
    // The second directory ends in a backslash on purpose: the expected b_ + "\\vupt.cnf" proves
    // that no second separator is added there.
    names_.paths["CFG"] = a_ + ";" + b_ + "\\";
  }
  // fornom into a result of `len`; returns the trimmed result.
  std::string find(const std::string& name, int& status, int len = 200) {
    // The '#' fill shows whether fornom wrote to the result at all; a failure that leaves the
    // result alone gives back the whole row of '#'.
    std::string out(static_cast<std::size_t>(len), '#');
    fornom(platform::ftext(name), platform::FText(out.data(), len), status);
    return std::string(platform::FText(out.data(), len).trimmed());
  }
  testing::JobDir job_;
  NameTable names_;
  testing::MessageCapture messages_{true};
  std::string a_, b_;
};

TEST_F(FileSearch, SplitNamesAreSearchedAlongTheList) {
  job_.write("b/vupt.cnf", "x");
  int st = 99;
  set_trace(0);
  EXPECT_EQ(find("?CFG/vupt.cnf", st), b_ + "\\vupt.cnf");
  EXPECT_EQ(st, 0);
  // Compares the last three traces only, since others may come before them. Their order proves
  // that a is tried before b and that the search ends at the match.
  const std::vector<std::string> search_lines(messages_.traces.end() - 3, messages_.traces.end());
  EXPECT_EQ(search_lines, (std::vector<std::string>{
                              "SEARCHING for 'vupt.cnf' in '" + a_ + ";" + b_ + "\\'",
                              "  -'" + a_ + "\\vupt.cnf' -> Not found",
                              "  -'" + b_ + "\\vupt.cnf' -> Exists",
                          }));

  EXPECT_EQ(find("?CFG/other.cnf", st), a_ + "\\other.cnf");  // candidate in the first directory
  EXPECT_EQ(st, -21);
  // A list of nothing but blanks and separators names no directory, so the candidate is the bare
  // file name.
  names_.paths["CFG"] = " ,; ";
  EXPECT_EQ(find("?CFG/other.cnf", st), "other.cnf");
  EXPECT_EQ(st, -21);
  EXPECT_EQ(find("?CFG/other.cnf", st, 9), "#########");  // the file part needs L - 1 at most
  EXPECT_EQ(st, -32);
}

TEST_F(FileSearch, LongListIsShownCut) {
  // The loop makes the list at least 100 characters long, well past the 80 that the trace shows
  // before "...".
  std::string list = a_;
  while (list.size() < 100) list += ";" + a_;
  names_.paths["L"] = list;
  int st = 0;
  find("?L/z", st, 300);
  EXPECT_EQ(st, -21);
  // Without this flag the test would pass when no SEARCHING line was traced, because the loop
  // would then compare nothing.
  bool seen = false;
  for (const std::string& t : messages_.traces)
    if (t.rfind("SEARCHING", 0) == 0) {
      EXPECT_EQ(t, "SEARCHING for 'z' in '" + list.substr(0, 80) + "...'");
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST_F(FileSearch, PlainNamesAndStatuses) {
  job_.write("a/f1", "x");
  int st = 0;
  names_.vars["D"] = a_;
  // The doubled slash must come out as a single backslash.
  EXPECT_EQ(find("$D//f1", st), a_ + "\\f1");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(find("$D/f2", st), a_ + "\\f2");
  EXPECT_EQ(st, -21);
  // $U is defined nowhere, so the value of KVLNULL takes its place. The status tells of that (-43)
  // only when the file exists; for the missing f2 below, -21 wins.
  names_.vars["KVLNULL"] = a_;
  EXPECT_EQ(find("$U/f1", st), a_ + "\\f1");
  EXPECT_EQ(st, -43);
  EXPECT_EQ(find("$U/f2", st), a_ + "\\f2");
  EXPECT_EQ(st, -21);
  // A failed expansion is reported as such, not as a missing file.
  EXPECT_EQ(find("$(D/f1", st), "$(D/f1");
  EXPECT_EQ(st, -31);
  EXPECT_EQ(find(a_ + "/f1", st, 10), "##########");
  EXPECT_EQ(st, -32);

  std::string out(20, '#');
  // 384 characters is the first refused length. The result must keep its fill, unlike the unclosed
  // "$(D/f1" above, which comes back as it was given.
  fornom(platform::ftext(std::string(384, 'n')), platform::FText(out.data(), 20), st);
  EXPECT_EQ(st, -42);
  EXPECT_EQ(out, std::string(20, '#'));
}

// The opens' form: fornom's result for every kind of name, and fornom's
// status but for a missing file of a name not searched along a list (0, not
// -21); a searched name keeps its -21 and its candidate.
TEST_F(FileSearch, OpenFormGivesFornomsNameWithoutTheExistenceTest) {
  job_.write("a/f1", "x");
  job_.write("b/vupt.cnf", "x");
  job_.write("a/UPPER.TXT", "x");
  names_.vars["D"] = a_;
  names_.vars["KVLNULL"] = a_;
  struct Case {
    std::string name;
    int len;
    int fornom_status;
    int open_status;
  };
  const Case cases[] = {
      {"$D//f1", 200, 0, 0},
      {"$D/f2", 200, -21, 0},
      {"$D/upper.txt", 200, 0, 0},  // found by the listing in another letter case
      {"$U/f1", 200, -43, -43},
      {"$U/f2", 200, -21, 0},
      {"?CFG/vupt.cnf", 200, 0, 0},
      {"?CFG/other.cnf", 200, -21, -21},
      {"?CFG/other.cnf", 9, -32, -32},
      {"$(D/f1", 200, -31, -31},
      {a_ + "/f1", 10, -32, -32},
      {a_ + "/f2", 10, -32, -32},
      {std::string(384, 'n'), 20, -42, -42},
  };
  // Both forms get the same name and the same result length, so the paths can be compared directly
  // even where the statuses differ.
  for (const Case& c : cases) {
    int st = 99;
    const std::string searched = find(c.name, st, c.len);
    EXPECT_EQ(st, c.fornom_status) << c.name;
    std::string out(static_cast<std::size_t>(c.len), '#');
    // 99 is not an expected status in the table, so a call that forgets to set it fails the
    // comparison.
    int open_st = 99;
    fornom_open(platform::ftext(c.name), platform::FText(out.data(), c.len), open_st);
    EXPECT_EQ(open_st, c.open_status) << c.name;
    EXPECT_EQ(platform::FText(out.data(), c.len).trimmed(), searched) << c.name;
  }
}

TEST_F(FileSearch, QuestionInLastComponent) {
  names_.paths["X"] = "f1";
  job_.write("a/f1", "x");
  int st = 0;
  // The "?" stands in the last component, so ?X is replaced by its value f1 and no list is
  // searched. The NUL-terminated form refuses the same name with -44.
  EXPECT_EQ(find(a_ + "/?X", st), a_ + "\\f1");
  EXPECT_EQ(st, 0);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%s/?X", a_.c_str());
  EXPECT_EQ(fornom_c(buf, sizeof buf), -44);
}

TEST_F(FileSearch, NulTerminatedForm) {
  job_.write("b/vupt.cnf", "x");
  char buf[400];
  std::snprintf(buf, sizeof buf, "?CFG/vupt.cnf");
  EXPECT_EQ(fornom_c(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), b_ + "\\vupt.cnf");
  std::snprintf(buf, sizeof buf, "%s//vupt.cnf", b_.c_str());
  EXPECT_EQ(fornom_c(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), b_ + "\\vupt.cnf");
  // The buffer has room for 400, so the refusal comes from the length of the name; this form
  // already gives -42 at 382 characters.
  std::string long_name(382, 'n');
  std::snprintf(buf, sizeof buf, "%s", long_name.c_str());
  EXPECT_EQ(fornom_c(buf, sizeof buf), -42);
}

TEST_F(FileSearch, ExistenceTest) {
  job_.write("a/data.res", "x");
  int st = 0;
  // The file is data.res, so this match also shows that letter case is ignored.
  fexiste(platform::ftext(a_ + "/*.RES"), st);
  EXPECT_EQ(st, 0);
  fexiste(platform::ftext(a_ + "/*.dat"), st);
  EXPECT_EQ(st, -21);
  // 128 is the first length refused with -32; the 127 characters below are still looked for and
  // simply not found.
  fexiste(platform::ftext(std::string(128, 'x')), st);
  EXPECT_EQ(st, -32);
  fexiste(platform::ftext(std::string(127, 'x')), st);
  EXPECT_EQ(st, -21);
}

TEST_F(FileSearch, ListingLifecycle) {
  job_.write("a/n1.tmp", "");
  job_.write("a/n2.tmp", "");
  job_.write("a/" + std::string(30, 'l') + ".tmp", "");
  int handle = 0, st = 0, count = 0;
  flist_open(handle, platform::ftext(a_ + "/*.tmp"), st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(handle, 0);
  flist_count(handle, count, st);
  EXPECT_EQ(count, 3);
  std::vector<std::string> got;
  int too_long = 0;
  for (int i = 0; i < 3; ++i) {
    char name[200];
    // The width leaves 20 characters after the directory. "\\n1.tmp" needs 7 and fits, while the
    // long name needs 35 (a backslash, 30 letters and ".tmp") and must give -32 once.
    platform::FText text(name, 20 + static_cast<int>(a_.size()));
    flist_next(handle, text, st);
    if (st == -32) {
      ++too_long;
      EXPECT_EQ(text.trimmed(), "");
    } else {
      EXPECT_EQ(st, 0);
      got.emplace_back(text.trimmed());
    }
  }
  EXPECT_EQ(too_long, 1);
  // Sorted before comparing, so the test does not depend on the order in which the listing gives
  // the names.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{a_ + "\\n1.tmp", a_ + "\\n2.tmp"}));
  char name[40];
  std::memset(name, 'k', sizeof name);
  // The fourth call, after three names, ends the listing: it zeroes the handle and blanks the
  // buffer, and later calls on that handle get -12.
  flist_next(handle, platform::FText(name), st);
  EXPECT_EQ(st, -12);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(std::string(name, 40), std::string(40, ' '));
  flist_count(handle, count, st);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(st, -12);
  flist_close(handle, st);
  EXPECT_EQ(st, -12);

  // A pattern that matches nothing still opens a listing, with a count of 0, and that listing has
  // to be closed like any other.
  flist_open(handle, platform::ftext(a_ + "/none*"), st);
  EXPECT_EQ(st, 0);
  flist_count(handle, count, st);
  EXPECT_EQ(count, 0);
  flist_close(handle, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(handle, 0);
}

// The handle is output only: what it held before the open is another
// caller's business, even when it still names an open listing.
TEST_F(FileSearch, OpenLeavesTheListingItsHandleHeldBefore) {
  job_.write("a/one.tmp", "");
  int mine = 0, st = 0, count = 0;
  flist_open(mine, platform::ftext(a_ + "/*.tmp"), st);
  ASSERT_EQ(st, 0);
  int other = mine;  // a stale copy of a handle
  flist_open(other, platform::ftext(a_ + "/*.tmp"), st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(other, mine);
  flist_count(mine, count, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 1);
  // A failed open empties the handle and closes nothing either.
  int failed = mine;
  // The unclosed "$(" makes the expansion fail before there is anything to list.
  flist_open(failed, platform::ftext("$(" + a_), st);
  EXPECT_EQ(st, -31);
  EXPECT_EQ(failed, 0);
  flist_count(mine, count, st);
  EXPECT_EQ(count, 1);
  flist_close(mine, st);
  EXPECT_EQ(st, 0);
  flist_close(other, st);
  EXPECT_EQ(st, 0);
}

}  // namespace
}  // namespace kvl::support
