/*
 * Checks the expansion and path functions against a small table of names, comparing the text left
 * in the buffer, the status and the messages. The tests call the functions through the fixture's
 * run or directly on buffers of their own, and read the errors and traces that the capture object
 * has gathered. Some tests add names to the table as they go, so their later steps build on values
 * set by earlier ones. Several buffer lengths meet the limits exactly.
 */
#include "support/environment/expand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/heap.h"
#include "platform/variant.h"
#include "testing/name_table_test.h"
#include "testing/capture.h"

namespace kvl::support {
namespace {

class Expand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A?B holds the other sign and A-b a character outside the delimiter list, so each must be
    // read as one name.
    names.vars = {{"A", "x"}, {"A?B", "q"}, {"A-b", "dash"}, {"KVLHOME:", "colon"}};
    names.paths = {{"P", "p1;p2"}};
  }
  void TearDown() override {
    // One test switches the variant, which is global state; without this the tests after it could
    // see other message texts.
    platform::set_variant(platform::Variant::standard);
  }
  // Expands `text` in a buffer of `len` (padded); returns the trimmed result.
  std::string run(const std::string& text, int len, int& status) {
    std::string buf = text;
    buf.resize(static_cast<std::size_t>(len), ' ');
    expchaine(platform::FText(buf.data(), len), status);
    last_buffer_ = buf;
    return std::string(platform::FText(buf.data(), len).trimmed());
  }
  std::string last_buffer_;
  NameTable names;
  testing::MessageCapture messages_{true};
};

TEST_F(Expand, FormsAndDelimiters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"$$HOME", "$HOME"},  {"a??b", "a?b"},       {"$A/b", "x/b"},     {"$(A)/b", "x/b"},
      {"${A}/b", "x/b"},    {"$A.dat", "x.dat"},   {"$A?B", "q"},       {"$A-b", "dash"},
      {"$KVLHOME:", "colon"}, {"?P,z", "p1;p2,z"}, {"?(P)x", "p1;p2x"}, {"a$A$A", "axx"},
      {"\xe9$A", "\xe9x"},
  };
  for (const Case& c : cases) {
    int st = 99;
    EXPECT_EQ(run(c.in, 40, st), c.out) << c.in;
    EXPECT_EQ(st, 0) << c.in;
  }
}

TEST_F(Expand, UnclosedBracketIsSyntaxErrorAndLeavesBuffer) {
  for (const char* in : {"$(A", "${A", "?(P", "ab?{P"}) {
    int st = 0;
    messages_.traces.clear();
    EXPECT_EQ(run(in, 20, st), in);
    EXPECT_EQ(st, -31);
    ASSERT_EQ(messages_.traces.size(), 1u);
    EXPECT_EQ(messages_.traces[0], std::string(" expchaine(") + in + ") : syntax error !");
  }
}

TEST_F(Expand, UndefinedNamesUseReplacementAndReport) {
  int st = 0;
  EXPECT_EQ(run("$U/f", 40, st), "Undefined_U/f");
  EXPECT_EQ(st, -43);
  EXPECT_EQ(messages_.errors, std::vector<std::string>{"Undefined variable : '$U'"});
  messages_.errors.clear();
  EXPECT_EQ(run("?Q/f", 40, st), "Undefined_Q/f");
  EXPECT_EQ(messages_.errors, std::vector<std::string>{"Undefined path : '?Q'"});

  names.vars["KVLNULL"] = "nul_$_x";
  EXPECT_EQ(run("$U/f", 40, st), "nul_U_x/f");
  names.vars["KVLNULL"] = "none";
  EXPECT_EQ(run("$U/f", 40, st), "none/f");
  EXPECT_EQ(st, -43);
}

TEST_F(Expand, NestedValuesAndUndefinedStatusSurvives) {
  names.vars["B"] = "$A/y";
  int st = 0;
  set_trace(0);
  EXPECT_EQ(run("$B", 40, st), "x/y");
  EXPECT_EQ(st, 0);
  ASSERT_EQ(messages_.traces.size(), 2u);
  // The trace of B comes before that of A, because a value is reported before its nested
  // references are expanded.
  EXPECT_EQ(messages_.traces[0], "  - B = '$A/y' from environment");
  EXPECT_EQ(messages_.traces[1], "  - A = 'x' from environment");

  names.vars["B"] = "$A";
  // The later success of $B must not clear the mark left by $U.
  EXPECT_EQ(run("$U/$B", 40, st), "Undefined_U/x");
  EXPECT_EQ(st, -43);
}

TEST_F(Expand, SelfReferenceRunsOutOfRoomQuietly) {
  // With length 30, the leading a leaves 28 positions for the value. Each nested level then has
  // one fewer, until $S no longer fits in the single place left and kTooLong comes back through
  // all the levels.
  names.vars["S"] = "$S";
  int st = 0;
  EXPECT_EQ(run("a$S", 30, st), "a$S");
  EXPECT_EQ(st, -32);
  EXPECT_TRUE(messages_.errors.empty());
}

TEST_F(Expand, RoomIsLengthMinusOne) {
  int st = 0;
  EXPECT_EQ(run("abcde ", 6, st), "abcde");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(run("abcdef", 6, st), "abcdef");
  EXPECT_EQ(st, -32);
  EXPECT_TRUE(messages_.errors.empty());
  EXPECT_TRUE(messages_.traces.empty());
  // Six characters against a room of five. A '$' reports this as a trace and a '?' as an error.
  names.vars["L"] = "abcdef";
  EXPECT_EQ(run("$L", 6, st), "$L");
  EXPECT_EQ(st, -32);
  EXPECT_EQ(messages_.traces.back(), " expchaine($L) : buffer is too small !");
  names.paths["L"] = "abcdef";
  EXPECT_EQ(run("?L", 6, st), "?L");
  EXPECT_EQ(messages_.errors.back(), " expchaine(?L) : buffer too small !");
}

TEST_F(Expand, EscapeWithoutRoomMessagesByVariant) {
  // An escape runs out of room only after a value filled the output.
  names.vars["F"] = "xxxxx";
  int st = 0;
  // F takes all five places of a buffer of 6, leaving none for the sign of the escape.
  EXPECT_EQ(run("$F$$", 6, st), "$F$$");
  EXPECT_EQ(st, -32);
  EXPECT_EQ(messages_.errors.back(), " expchaine($F$$...) : buffer too small !");
  run("$(F)??", 6, st);
  EXPECT_EQ(st, -32);
  // The literal is split because two question marks followed by a closing bracket form a trigraph,
  // which some language modes turn into another character.
  EXPECT_EQ(messages_.errors.back(), " expchaine($(F)?" "?) : buffer too small !");
  // The 85 letters and the 5 characters of F fill the room of 90 in a buffer of 91, so the escape
  // fails; the message then quotes only the first 80 characters.
  const std::string long_text = std::string(85, 'b') + "$F$$";
  run(long_text, 91, st);
  EXPECT_EQ(messages_.errors.back(), " expchaine(" + long_text.substr(0, 80) + "...) : buffer too small !");
  platform::set_variant(platform::Variant::flatlevel);
  run("$F$$", 6, st);
  EXPECT_EQ(messages_.errors.back(), " expchaine($F$$) : buffer too small !");
  run(long_text, 91, st);
  EXPECT_EQ(messages_.errors.back(), " expchaine(" + long_text.substr(0, 80) + "...) : buffer too small !");
}

TEST_F(Expand, NoMemoryLeavesTheBuffer) {
  // Each level allocates its work copy, its output, then one block per name.
  struct Case {
    const char* text;
    int failing;  // which allocation fails (0: every one)
    const char* trace;
  } cases[] = {
      {"ab$A", 0, nullptr},
      {"ab$A", 3, " expchaine(ab$A) : no more memeory !"},
      {"ab?P", 3, " expchaine(ab?P) : no more memory !"},
  };
  for (const Case& c : cases) {
    messages_.traces.clear();
    int count = 0;
    const int failing = c.failing;
    // The hook refers to count, a local of this loop, so it has to be removed before the iteration
    // ends. With 3, the two buffers of the level succeed and the name block fails; with 0 the
    // first buffer already fails, which gives no message.
    platform::set_heap_fault([&count, failing](std::size_t) { return failing == 0 || ++count == failing; });
    int st = 0;
    const std::string out = run(c.text, 20, st);
    platform::set_heap_fault(nullptr);
    EXPECT_EQ(st, -41) << c.text;
    EXPECT_EQ(out, c.text);
    if (c.trace != nullptr) {
      EXPECT_EQ(messages_.traces, std::vector<std::string>{c.trace});
    }
  }
}

TEST_F(Expand, PathNormalisation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a//b", "a\\b"},   {"a/./b", "a\\b"},     {"a\\./\\b", "a\\b"}, {"./a", ".\\a"},
      {"a/../b", "a\\..\\b"}, {"a/.b", "a\\.b"}, {"a/.", "a\\."},      {"a/./././b", "a\\b"},
  };
  for (const Case& c : cases) {
    std::string buf = c.in;
    buf.resize(20, ' ');
    int st = 0;
    expfic(platform::FText(buf.data(), 20), st);
    EXPECT_EQ(std::string(platform::FText(buf.data(), 20).trimmed()), c.out) << c.in;
  }
  // Expansion first gives C:/x///b/./c; normalising afterwards joins the separators of the value
  // with those of the text.
  names.vars["A"] = "C:/x/";
  std::string buf = "$A//b/./c";
  buf.resize(30, ' ');
  int st = 0;
  expfic(platform::FText(buf.data(), 30), st);
  EXPECT_EQ(std::string(platform::FText(buf.data(), 30).trimmed()), "C:\\x\\b\\c");
  EXPECT_EQ(st, 0);
}

TEST_F(Expand, NulTerminatedForms) {
  // Nine characters and the NUL fill the array, so the string has size - 1 characters and is
  // refused.
  char buf[10] = "123456789";
  EXPECT_EQ(expfic_c(buf, 10), -42);
  EXPECT_STREQ(buf, "123456789");

  char small[10] = "$A/b";
  EXPECT_EQ(expfic_c(small, 10), 0);
  EXPECT_STREQ(small, "x\\b");

  // expchaine_c reads up to the first NUL; bytes after it are ignored.
  char with_tail[12] = {'$', 'A', '\0', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  EXPECT_EQ(expchaine_c(with_tail, 12), 0);
  EXPECT_STREQ(with_tail, "x");
}

TEST_F(Expand, CopyingFormsCheckTheDestination) {
  char dest[8];
  int st = 0;
  // Eight characters fill the destination but shrink to seven, so the text passes both limits.
  expchaine2(platform::ftext("$A/long/"), platform::FText(dest), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(dest, 8), "x/long/ ");
  std::memset(dest, 'k', sizeof dest);
  expchaine2(platform::ftext("123456789"), platform::FText(dest), st);
  EXPECT_EQ(st, -32);
  EXPECT_EQ(std::string(dest, 8), "kkkkkkkk");
  expfic2(platform::ftext("a//b   "), platform::FText(dest), st);
  EXPECT_EQ(std::string(dest, 8), "a\\b     ");
}

}  // namespace
}  // namespace kvl::support
