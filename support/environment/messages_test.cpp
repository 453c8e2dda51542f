/*
 * Exercises the message database through its public functions, with real files in a job directory
 * and captured fatals, errors and traces. A typical test writes a text, loads it, perhaps overlays
 * or edits it, and then compares looked-up values, origins or the bytes written back. The fixture
 * replaces the source of "/if" variables, keeps a list of the databases still to be released and
 * restores the process-wide settings afterwards. One last test runs outside the fixture, in a
 * child process, because there a fatal really ends the program.
 */
#include "support/environment/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// Variables seen by "/if" lines. SetUp refills the map for each test, so a name absent from it,
// such as OFF, counts as unset.
std::map<std::string, std::string> g_vars;
const char* lookup(const char* name) {
  auto it = g_vars.find(name);
  return it == g_vars.end() ? nullptr : it->second.c_str();
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    g_vars = {{"MODE", "fast"}, {"ON", "1"}};
    old_lookup_ = set_condition_lookup(lookup);
  }
  void TearDown() override {
    // Only databases still owned by the test are in the list. The variant is reset here too, since
    // some tests switch it and it would otherwise carry over into the next one.
    for (MessageDb* db : dbs_) free_messages(db);
    set_condition_lookup(old_lookup_);
    platform::set_variant(platform::Variant::standard);
  }
  std::string file(const std::string& name, const std::string& text) {
    job_.write(name, text);
    return job_.path(name);
  }
  // Keeps dbs_ in step with who owns the database. A new one is recorded once; an overlay returns
  // the same pointer, which is already listed. When an overlay fails, the loader has released the
  // database, so its pointer must leave the list or TearDown would free it a second time.
  MessageDb* load(MessageDb* db, const std::string& path) {
    MessageDb* out = load_messages(db, path.c_str());
    if (out != nullptr && db == nullptr) dbs_.push_back(out);
    if (out == nullptr && db != nullptr) std::erase(dbs_, db);
    return out;
  }
  MessageDb* load_text(const std::string& text) { return load(nullptr, file("m.cfg", text)); }
  static std::string get(MessageDb* db, const char* section, const char* key) {
    const char* v = message_get(db, section_index(db, section), key);
    return v == nullptr ? "<none>" : v;
  }

  testing::JobDir job_;
  testing::MessageCapture messages_{false};
  std::vector<MessageDb*> dbs_;
  ConditionLookup old_lookup_ = nullptr;
};

TEST_F(Messages, ParsesLinesSectionsAndComments) {
  // With "d = " in front the line is 264 characters long. The first read takes 254 of them,
  // leaving 250 for the value, and the last 10 become an entry of their own.
  const std::string long_value(260, 'v');
  MessageDb* db = load_text(
      "early = ignored\n"
      "[s]\r\n"
      "  a = x#y  \n"
      "b = x##y # comment\n"
      "# whole comment\n"
      "\n"
      "//slashes kept\n"
      "c =   spaced value \t\n"
      "[" + std::string(36, 'n') + "] trailing\n"
      "d = " + long_value + "\n"
      "[s]\n"
      "a = second section of the same name\n");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(get(db, "s", "a"), "x");
  EXPECT_EQ(get(db, "s", "b"), "x#y");
  EXPECT_EQ(get(db, "s", "c"), "spaced value");
  EXPECT_EQ(get(db, "s", "early"), "<none>");
  // The entries of [s] are a, b, the slashes line and c, at indexes 0 to 3. Comment and blank
  // lines take no index, and a double slash is plain text although a single one starts a keyword.
  EXPECT_STREQ(section_entry(db, 0, 2), "//slashes kept");
  EXPECT_EQ(section_entry(db, 0, 4), nullptr);
  // Section names are cut to 31 characters, so the 36 written in the text are found under the
  // shortened name.
  const std::string cut(31, 'n');
  ASSERT_EQ(section_index(db, cut.c_str()), 1);
  // A read takes 254 characters; the rest of the line is the next line.
  EXPECT_EQ(get(db, cut.c_str(), "d"), long_value.substr(0, 250));
  EXPECT_EQ(std::string(section_entry(db, 1, 1)), long_value.substr(250));
  // A second section of the same name is appended; lookups find the first.
  EXPECT_EQ(section_index(db, "s"), 0);
  EXPECT_STREQ(section_name(db, 2), "s");
  EXPECT_EQ(section_name(db, 3), nullptr);

  char origin[200];
  EXPECT_EQ(message_origin(origin, sizeof origin, db, message_get(db, 0, "c")), 0);
  // Line numbers count every line of the file, including the comment, the blank line and the entry
  // ahead of the first section.
  EXPECT_EQ(std::string(origin), "from '" + job_.path("m.cfg") + "' line 8");
  EXPECT_EQ(message_origin(origin, sizeof origin, db, "elsewhere"), -1);
  EXPECT_STREQ(origin, "");
}

TEST_F(Messages, MissingFileGivesTheDatabaseBack) {
  EXPECT_EQ(load(nullptr, job_.path("none.cfg")), nullptr);
  MessageDb* db = load_text("[s]\na = 1\n");
  EXPECT_EQ(load(db, job_.path("none.cfg")), db);
  EXPECT_TRUE(messages_.fatals.empty());
}

TEST_F(Messages, OverlayChainAndPlusReferences) {
  // X and F contain a '+' in the first file, where there is no earlier version to stand for, so
  // they yield the null value. Q carries percent signs to show that values are never used as
  // format strings.
  MessageDb* db = load_text("[s]\nP = a\nX = a+b\nF = forged+(0000000C)\nQ = 50%d\n");
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(load(db, file("o1.cfg", "[s]\nP = b;+\nQ=%s+\nY = 1++2\nF = +(0000000C)\n[t]\nZ = new+\n")), db);
  ASSERT_EQ(load(db, file("o2.cfg", "[s]\n  P=c;+\n")), db);
  EXPECT_EQ(get(db, "s", "P"), "c;b;a");
  EXPECT_EQ(get(db, "s", "X"), "a$(KVLNULL)b");
  // A doubled '+' is a literal plus, not a reference.
  EXPECT_EQ(get(db, "s", "Y"), "1+2");
  EXPECT_EQ(get(db, "s", "Q"), "%s50%d");
  // A reference written in a file is text, never an address into the store.
  EXPECT_EQ(get(db, "s", "F"), "forged$(KVLNULL)(0000000C)(0000000C)");
  EXPECT_EQ(get(db, "t", "Z"), "new$(KVLNULL)");
  // The overlay keeps the key's place: P is still the first entry.
  EXPECT_EQ(std::string(section_entry(db, 0, 0)).substr(0, 6), "P=c;+(");
}

// A '+' chain is followed through 4096 earlier versions at most: 4096
// overlays of "P = +" still reach the first value, one more gives the null
// value.
TEST_F(Messages, ReferenceChainAtItsLimit) {
  struct Case {
    int overlays;
    const char* value;
  } cases[] = {{4096, "a"}, {4097, "$(KVLNULL)"}};
  for (const Case& c : cases) {
    MessageDb* db = load_text("[s]\nP = a\n");
    ASSERT_NE(db, nullptr);
    for (int i = 0; i < c.overlays; ++i) ASSERT_EQ(set_parameter(db, 0, "P = +"), 0);
    EXPECT_EQ(get(db, "s", "P"), c.value) << c.overlays;
    // Every step along the chain can leave a trace, so the thousands of captured lines are dropped
    // before the next case.
    messages_.traces.clear();
  }
}

TEST_F(Messages, ReferenceTraces) {
  MessageDb* db = load_text("[s]\nP = a\n");
  load(db, file("o1.cfg", "[s]\nP = b;+\n"));
  const std::string text = section_entry(db, 0, 0);
  // The eight characters after "+(" are the reference. They are read from the stored text because
  // the test cannot know them beforehand, and the trace must show the same ones.
  const std::string ref = text.substr(text.find("+(") + 2, 8);
  messages_.traces.clear();
  EXPECT_EQ(get(db, "s", "P"), "b;a");
  EXPECT_EQ(messages_.traces, (std::vector<std::string>{
                                  "   - " + text + " from '" + job_.path("o1.cfg") + "' line 2",
                                  "   " + ref + " -> P = a from '" + job_.path("m.cfg") + "' line 2",
                              }));
  char origin[200];
  // The value was built in the shared buffer, yet its origin is still that of the newest version,
  // the one from the overlay.
  EXPECT_EQ(message_origin(origin, sizeof origin, db, message_get(db, 0, "P")), 0);
  EXPECT_EQ(std::string(origin), "from '" + job_.path("o1.cfg") + "' line 2");

  platform::set_variant(platform::Variant::contchain);
  messages_.traces.clear();
  // Both '+' signs stand for "b;a". Each is followed to "P = b;+" and from there to "P = a", which
  // makes four reference lines after the entry line.
  set_parameter(db, 0, "P = +;+");
  EXPECT_EQ(get(db, "s", "P"), "b;a;b;a");
  // One entry line for the lookup, then one line per reference followed.
  ASSERT_EQ(messages_.traces.size(), 5u);
  EXPECT_EQ(messages_.traces[0].substr(0, 9), "   - P = ");
  // Three spaces and the eight-character reference come first, so the arrow starts at offset 11.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(messages_.traces[i].substr(11, 4), " -> ");
}

// Each case lists the first letters of the entries that survive. Comparison respects case, and a
// condition may stand in round or curly brackets. Inside a skipped block, nested "/if" lines are
// still counted so that an inner "/else" or "/endif" does not end the skipping. In the last case
// "/iffy" opens such a level too: the first "/else" and "/endif" belong to it, the commented
// "/endif" is ignored, and the second "/else" lets c through.
TEST_F(Messages, Conditions) {
  struct Case {
    const char* text;
    const char* expect;  // keys present, in order
  } cases[] = {
      {"/if ON\na=1\n/else\nb=1\n/endif\n", "a"},
      {"/if OFF\na=1\n/else\nb=1\n/endif\n", "b"},
      {"/if (MODE == fast)\na=1\n/endif\n", "a"},
      {"/if {MODE != fast}\na=1\n/endif\nc=1\n", "c"},
      {"/if MODE == Fast\na=1\n/endif\n", ""},
      {"/if OFF\n/if ON\na=1\n/else\nb=1\n/endif\n/else\nc=1\n/endif\n", "c"},
      {"/if ON\n/if OFF\na=1\n/endif\nb=1\n/endif\n", "b"},
      {"/if OFF\n  /iffy\n /else\nx\n/endif\n# /endif\n/else\nc=1\n/endif\n", "c"},
  };
  for (const Case& c : cases) {
    MessageDb* db = load_text(std::string("[s]\n") + c.text);
    ASSERT_NE(db, nullptr) << c.text;
    std::string keys;
    for (int i = 0; const char* e = section_entry(db, 0, i); ++i) keys += std::string(e).substr(0, 1);
    EXPECT_EQ(keys, c.expect) << c.text;
  }
  EXPECT_TRUE(messages_.fatals.empty());

  // Comparing an unknown variable reports an error and counts as false, while a bare "/if" on one
  // is silently false. Neither fails the load.
  messages_.errors.clear();
  MessageDb* db = load_text("[s]\n/if NOPE == 1\na=1\n/endif\n/if NOPE\nb=1\n/endif\n");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(section_entry(db, 0, 0), nullptr);
  EXPECT_EQ(messages_.errors, std::vector<std::string>{"load_messages: file '" + job_.path("m.cfg") +
                                                       "' line 2, unknown variable : /if NOPE == 1\n"});
}

// Seven open conditions are allowed and the eighth is fatal. An unclosed condition is reported in
// two ways: while lines are being skipped, with the last line read, here 2; after a true
// condition, only at the end of the file, with line -1.
TEST_F(Messages, LoaderFaults) {
  const std::string path = job_.path("m.cfg");
  std::string seven;
  for (int i = 0; i < 7; ++i) seven += "/if ON\n";
  std::string close7;
  for (int i = 0; i < 7; ++i) close7 += "/endif\n";
  struct Case {
    std::string text;
    std::string fatal;
  } cases[] = {
      {"[s]\n/foo bar\n", "line 2 : Unknown keyword : '/foo bar'"},
      {"[s]\n/else\n", "line 2 : '/else' without '/if'"},
      {"/endif\n", "line 1 : '/endif' without '/if'"},
      {seven + "/if ON\n", "line 8 : too many nested conditions: /if ON"},
      {"/if ON <> 1\n", "line 1 : invalid condition: /if ON <> 1"},
      {"/if OFF\na\n", "line 2 : '/if' without '/endif'"},
      {"/if ON\na\n", "line -1 : '/if' without '/endif' at end of file."},
  };
  for (const Case& c : cases) {
    messages_.fatals.clear();
    EXPECT_EQ(load(nullptr, file("m.cfg", c.text)), nullptr) << c.text;
    EXPECT_EQ(messages_.fatals, std::vector<std::string>{"load_messages: file '" + path + "', " + c.fatal}) << c.text;
  }
  messages_.fatals.clear();
  EXPECT_NE(load(nullptr, file("m.cfg", seven + close7)), nullptr);
  EXPECT_TRUE(messages_.fatals.empty());
}

// Under flatlevel the same faults are worded differently, and a failed overlay gives just one
// general message naming the overlay file.
TEST_F(Messages, OldLibraryFaultTexts) {
  platform::set_variant(platform::Variant::flatlevel);
  const std::string path = job_.path("m.cfg");
  load(nullptr, file("m.cfg", "/if ON\n"));
  load(nullptr, file("m.cfg", "[s]\n/bad\n"));
  MessageDb* db = load(nullptr, file("m.cfg", "[s]\na = x\n"));
  EXPECT_EQ(load(db, file("o.cfg", "[s]\nnot a parameter\n")), nullptr);
  EXPECT_EQ(messages_.fatals, (std::vector<std::string>{
                                  "load_messages: file '" + path + "': '/if' without '/endif' at end of file.\n",
                                  "load_messages: file '" + path + "', line 2: Unknown keyword : '/bad'\n",
                                  "fatal error loading file " + job_.path("o.cfg") + "\n",
                              }));
  // flatlevel turns "\n" into a line feed while reading.
  db = load(nullptr, file("m.cfg", "[s]\na = one\\ntwo\n"));
  EXPECT_EQ(get(db, "s", "a"), "one\ntwo");
}

// An overlay finds the entry to replace by its key, so a line without '=' is refused there,
// although a first load keeps such a line as plain text.
TEST_F(Messages, OverlayLineWithoutEqualsFailsTheLoad) {
  MessageDb* db = load_text("[s]\na = 1\n");
  EXPECT_EQ(load(db, file("o.cfg", "[s]\nplain text\n")), nullptr);
  EXPECT_EQ(messages_.errors, std::vector<std::string>{"load_messages: file '" + job_.path("o.cfg") +
                                                       "', trying to modify a non-parameter message: [s] plain text\n"});
  EXPECT_EQ(messages_.fatals, std::vector<std::string>{"load_messages: file '" + job_.path("o.cfg") +
                                                       "', line 0 : Error loading file."});
}

TEST_F(Messages, EditingEntries) {
  MessageDb* db = load_text("[s]\na = 1\nb = 2\n");
  // Only the part before '=' selects the entry. The hidden entry keeps its index and reads as "",
  // so the entries after it do not move.
  EXPECT_EQ(hide_message(db, 0, "a = anything"), 0);
  EXPECT_STREQ(section_entry(db, 0, 0), "");
  EXPECT_EQ(get(db, "s", "a"), "<none>");
  EXPECT_EQ(hide_message(db, 0, "zz"), -2);
  EXPECT_EQ(hide_message(db, 5, "a"), -1);
  EXPECT_EQ(set_parameter(db, 0, "a = 3"), 0);  // a new version is visible again
  EXPECT_EQ(get(db, "s", "a"), "3");
  EXPECT_EQ(set_parameter(db, 0, "no equals"), -1);
  EXPECT_EQ(messages_.errors.back(),
            "set_parameter : The program is trying to modify a non-parameter message: [s] no equals\n");
  EXPECT_EQ(set_parameter(db, 9, "a = 1"), -1);

  // Entries 0 and 1 exist, so writing index 4 also creates 2 and 3 as placeholders.
  EXPECT_EQ(set_entry_at(db, 0, 4, "e = 5"), 0);
  EXPECT_STREQ(section_entry(db, 0, 2), "undefined message");
  EXPECT_STREQ(section_entry(db, 0, 3), "undefined message");
  EXPECT_STREQ(section_entry(db, 0, 4), "e = 5");
  // The '+' stands for the old value "2", so "+0" gives "20".
  EXPECT_EQ(set_entry_at(db, 0, 1, "b = +0"), 0);
  EXPECT_EQ(get(db, "s", "b"), "20");
  EXPECT_EQ(set_entry_at(db, 0, -1, "x"), -1);

  const int t = add_section(db, "new");
  EXPECT_EQ(t, 1);
  EXPECT_EQ(set_parameter(db, t, "k = v"), 0);
  EXPECT_EQ(get(db, "new", "k"), "v");
  char origin[64];
  EXPECT_EQ(message_origin(origin, sizeof origin, db, message_get(db, t, "k")), 0);
  EXPECT_STREQ(origin, "set by program");

  MessageDb* empty = messages_new();
  // This database did not come through load(), so it has to be listed by hand to be freed.
  dbs_.push_back(empty);
  EXPECT_EQ(section_index(empty, "s"), -1);
  EXPECT_EQ(message_get(empty, 0, "a"), nullptr);
  EXPECT_EQ(section_index(nullptr, "s"), -1);
}

TEST_F(Messages, UnescapeTurnsBackslashNIntoLineFeed) {
  // The file holds a backslash followed by n, not a line feed. Other sequences such as backslash z
  // stay as they are.
  MessageDb* db = load_text("[s]\na = x\\ny\\z\n");
  unescape_messages(db);
  EXPECT_EQ(get(db, "s", "a"), "x\ny\\z");
}

TEST_F(Messages, StoreRoundTrip) {
  const std::string a = file("a.cfg", "[s]\nP = a # kept\nQ = q\n[u]\nU = 1\n[empty]\n");
  MessageDb* db = load(nullptr, a);
  load(db, file("b.cfg", "[s]\nP = b;+\nR = r\n[v]\nV = 2\n"));
  set_parameter(db, 0, "S = prog+");
  // The flag applies to the whole process, not to one database, and marks versions made while it
  // is 0 as not storable. It must be set back to 1 or later tests would store nothing they set.
  set_store_flag(0);
  set_parameter(db, 0, "W = hidden from store");
  set_parameter(db, 0, "Q = not stored, older version is");
  EXPECT_EQ(set_store_flag(1), 0);
  set_parameter(db, section_index(db, "v"), "V = 3");
  // For P the version from a.cfg is written, not the newer one from b.cfg. Q falls back to "q"
  // because its newest version is not storable, R belongs to b.cfg, and [empty] is left out since
  // it has nothing to write. Comments are not kept, and lines end in CR LF.
  EXPECT_EQ(store_messages(db, a.c_str()), 0);
  EXPECT_EQ(job_.read("a.cfg"),
            "[s]\r\n"
            "P = a\r\n"
            "Q = q\r\n"
            "S = prog+\r\n"
            "[u]\r\n"
            "U = 1\r\n"
            "[v]\r\n"
            "V = 3\r\n");
  EXPECT_FALSE(job_.exists("messages." + std::to_string(platform::process_id()) + ".tmp"));
  char origin[300];
  message_origin(origin, sizeof origin, db, section_entry(db, 0, 3));
  EXPECT_EQ(std::string(origin), "from '" + a + "' line 4");
  message_origin(origin, sizeof origin, db, message_get(db, section_index(db, "v"), "V"));
  EXPECT_EQ(std::string(origin), "from '" + a + "' line 8");
  // The newest version of P came from b.cfg: still its origin.
  message_origin(origin, sizeof origin, db, section_entry(db, 0, 0));
  EXPECT_EQ(std::string(origin), "from '" + job_.path("b.cfg") + "' line 2");

  const std::string all = job_.path("all.cfg");
  EXPECT_EQ(store_all_messages(db, all.c_str()), 0);
  // Here every section appears, even the empty one, and the store flag does not matter. P is
  // written with a bare '+', without the stored reference.
  EXPECT_EQ(job_.read("all.cfg"),
            "[s]\r\nP = b;+\r\nQ = not stored, older version is\r\nR = r\r\nS = prog+\r\nW = hidden from store\r\n"
            "[u]\r\nU = 1\r\n[empty]\r\n[v]\r\nV = 3\r\n");
}

TEST_F(Messages, FailedStoreKeepsTheOriginal) {
  const std::string a = file("a.cfg", "[s]\nP = a\n");
  MessageDb* db = load(nullptr, a);
  set_parameter(db, 0, "P = changed");
  const std::string temp = "messages." + std::to_string(platform::process_id()) + ".tmp";
  // The faults are aimed at the temporary file by its name. First the write runs out after three
  // bytes, then only the flush fails; both must remove the temporary file.
  platform::set_write_faults({.byte_budget = 3, .fail_flush = false, .name_suffix = temp});
  EXPECT_EQ(store_messages(db, a.c_str()), -1);
  platform::set_write_faults({.byte_budget = -1, .fail_flush = true, .name_suffix = temp});
  EXPECT_EQ(store_messages(db, a.c_str()), -1);
  platform::clear_write_faults();
  // The plain line feeds show that the file was not rewritten, as a store would have used CR LF.
  EXPECT_EQ(job_.read("a.cfg"), "[s]\nP = a\n");
  EXPECT_FALSE(job_.exists(temp));
  char origin[300];
  message_origin(origin, sizeof origin, db, section_entry(db, 0, 0));
  // The origin changes only once a store has succeeded.
  EXPECT_STREQ(origin, "set by program");

  EXPECT_EQ(store_messages(db, job_.path("missing/a.cfg").c_str()), -1);
  // The temporary file is created beside the target, so a missing directory already shows when it
  // is opened, and the message names it rather than a.cfg.
  EXPECT_EQ(messages_.fatals.back(), "Store messages : error opening file '" + job_.path("missing/" + temp) + "'");
  EXPECT_EQ(store_messages(nullptr, a.c_str()), -1);
}

// The temporary file carries the process id, so that another process that
// stores into the same directory at the same moment keeps its own.
TEST_F(Messages, StoreLeavesAnotherProcessTemporaryFileAlone) {
  platform::ProcessSeams seams;
  // A fixed process id makes the temporary name predictable. It has to be in place before the
  // stores and is reset after them.
  seams.pid = [] { return std::uint32_t{4242}; };
  platform::set_process_seams(seams);
  const std::string a = file("d/a.cfg", "[s]\nP = a\n");
  MessageDb* db = load(nullptr, a);
  set_parameter(db, 0, "P = mine");
  job_.write("d/messages.tmp", "another store under way\n");
  job_.write("d/messages.77.tmp", "and another\n");
  // Its own name: messages.<pid>.tmp beside the target.
  platform::set_write_faults({.byte_budget = 0, .fail_flush = false, .name_suffix = "messages.4242.tmp"});
  // The fault touches only messages.4242.tmp, so this failure proves that the store writes under
  // that name.
  EXPECT_EQ(store_messages(db, a.c_str()), -1);
  platform::clear_write_faults();
  EXPECT_EQ(store_messages(db, a.c_str()), 0);
  platform::reset_process_seams();
  EXPECT_EQ(job_.read("d/a.cfg"), "[s]\r\nP = mine\r\n");
  EXPECT_EQ(job_.read("d/messages.tmp"), "another store under way\n");
  EXPECT_EQ(job_.read("d/messages.77.tmp"), "and another\n");
  EXPECT_EQ(job_.list("d"), (std::vector<std::string>{"a.cfg", "messages.77.tmp", "messages.tmp"}));
}

// Without the fixture no capture takes the fatal, so the load must run in a child. Its return of 0
// would be reached only if the load came back, whereas the expected exit code is 255.
TEST(MessagesFatal, DefaultHandlerEndsTheProcess) {
  testing::JobDir job;
  job.write("m.cfg", "[s]\n/oops\n");
  const std::string path = job.path("m.cfg");
  const testing::ChildResult r = testing::run_in_child([&] {
    load_messages(nullptr, path.c_str());
    return 0;
  });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "load_messages: file '" + path + "', line 2 : Unknown keyword : '/oops'\n");
}

}  // namespace
}  // namespace kvl::support
