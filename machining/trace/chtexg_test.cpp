/*
 * Checks catalogue lookup, the label tables and plain line files against small files written into
 * a test job. Loaded catalogues and label tables last as long as the process, so the tests that
 * use them run their calls in a child process and start there with empty tables. Where the run is
 * expected to stop, the parent compares the child's exit code and output. lifitxt and licfg fill
 * only the caller's array and are called directly.
 */
#include "machining/trace/chtexg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using testing::crlf_lines;
using support::backslashed;
using testing::ChildResult;

std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "text " + std::to_string(i) + "\r\n";
  return s;
}

struct Text {
  std::string text;
  int length;
};
// The buffer is 80 wide and full of '#', so the ten characters past a 70-character text must come
// back blank, or they would show in the trimmed result.
Text text_of(const std::string& name, int n) {
  std::string buf(80, '#');
  int length = -1;
  chtext(ftext(name), n, ftext(buf), length);
  return {std::string(platform::FText(ftext(buf)).trimmed()), length};
}

// The no-text message: the line number left-justified in 10 characters.
std::string no_text(const std::string& name, const std::string& n, bool not_found) {
  std::string field = n;
  field.resize(10, ' ');
  std::string m = "No text in file \"" + name + "\" at line " + field + (not_found ? "(file not found)" : "");
  // Cut like the real message, so a long name loses the end of the remark; shorter messages are
  // not padded.
  m.resize(std::min<std::size_t>(m.size(), 70));
  return std::string(platform::CFText(platform::ftext(m)).trimmed());
}

class Catalogues : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) const { bound.job.write(bound.job.tmp_rel(name), bytes); }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
};

TEST_F(Catalogues, TextsByLineNumber) {
  const std::string long_line = std::string(60, 'a') + std::string(15, 'b');
  put("c.txt", crlf_lines({"first", long_line, "  last  "}));
  testing::expect_in_child([&] {
    struct Case {
      int n;
      std::string text;
      int length;
    };
    const Case cases[] = {
        {1, "first", 5},
        {2, long_line.substr(0, 70), 70},
        {3, "  last", 6},
        {0, no_text("$TMP/c.txt", "0", false), 38},
        {4, no_text("$TMP/c.txt", "4", false), 38},
        {-12, no_text("$TMP/c.txt", "-12", false), 40},
    };
    for (const Case& c : cases) {
      const Text t = text_of("$TMP/c.txt", c.n);
      EXPECT_EQ(t.text, c.text) << c.n;
      EXPECT_EQ(t.length, c.length) << c.n;
    }
    // A buffer shorter than the text gets it cut; the length stays the text's.
    char small[3];
    int length = 0;
    chtext(ftext("$TMP/c.txt"), 1, platform::FText(small), length);
    EXPECT_EQ(std::string(small, 3), "fir");
    EXPECT_EQ(length, 5);
  });
}

TEST_F(Catalogues, MissingFileSaysSoOnlyOnTheCallThatTriedIt) {
  testing::expect_in_child([&] {
    const Text first = text_of("$TMP/none.txt", 5);
    EXPECT_EQ(first.text, no_text("$TMP/none.txt", "5", true));
    // 17 + 13 for the name + 10 + the number field of 10 + 16 for the remark.
    EXPECT_EQ(first.length, 66);
    // The second call finds the slot of the missing file with 0 lines and opens nothing, so the
    // remark is gone.
    EXPECT_EQ(text_of("$TMP/none.txt", 5).text, no_text("$TMP/none.txt", "5", false));
  });
}

TEST_F(Catalogues, TenCataloguesLoadTheEleventhStops) {
  for (int i = 0; i < 11; ++i) put("c" + std::to_string(i), crlf_lines({"catalogue " + std::to_string(i)}));
  // The return values 2, 3 and 4 tell at which step the child went wrong; the expected exit code 1
  // comes from the fatal stop itself.
  const ChildResult r = testing::run_in_child([&] {
    for (int i = 0; i < 10; ++i) {
      // One of them missing: it takes its slot all the same.
      const std::string name = i == 4 ? "$TMP/missing" : "$TMP/c" + std::to_string(i);
      const Text t = text_of(name, 1);
      if (i != 4 && t.text != "catalogue " + std::to_string(i)) return 2;
    }
    // With all ten slots taken, a loaded catalogue is still found by its name and needs no new
    // slot.
    if (text_of("$TMP/c3", 1).text != "catalogue 3") return 3;
    (void)text_of("$TMP/c10", 1);
    return 4;
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Fatal error in chtext (chtexg) : \nCannot load \"$TMP/c10\" - maximum of 10 files only.\nProgram terminated.\n");
}

TEST_F(Catalogues, TableOfAThousandTexts) {
  put("full", numbered_lines(1000));
  put("one", numbered_lines(1));
  put("big", numbered_lines(1001));
  const ChildResult r = testing::run_in_child([&] {
    // The last element of the table is usable; the one-line file after it finds no room and must
    // stop the run.
    if (text_of("$TMP/full", 1000).text != "text 1000") return 2;
    (void)text_of("$TMP/one", 1);
    return 3;
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Fatal error in chtext (chtexg) : \nInternal array \"texte\" too small (1000) to load file \"$TMP/one\".\nProgram terminated.\n");
  // A fresh child has an empty table, so here the file fails on its own size, 1001 lines against
  // 1000.
  const ChildResult big = testing::run_in_child([&] {
    (void)text_of("$TMP/big", 1);
    return 3;
  });
  EXPECT_EQ(big.exit_code, 1);
  EXPECT_NE(big.out.find("to load file \"$TMP/big\"."), std::string::npos) << big.out;
}

TEST_F(Catalogues, GeneralCatalogueFoundAlongTheTextPath) {
  bound.job.mkdir("txt1");
  bound.job.write("txt2/textg.fr", crlf_lines({"Roughing", "Finishing"}));
  bound.job.write("txt2/texte.fr", crlf_lines({"Diameter"}));
  // txt1 exists but is empty, so the search has to go on to txt2.
  bound.names.paths["TXT"] = backslashed(bound.job.path("txt1")) + ";" + backslashed(bound.job.path("txt2"));
  bound.names.vars["KVLLANG"] = "fr";
  testing::expect_in_child([&] {
    std::string buf(80, ' ');
    int length = 0;
    txtg(2, ftext(buf), length);
    // The whole buffer is compared: 9 characters of text and 71 blanks make 80.
    EXPECT_EQ(buf, "Finishing" + std::string(71, ' '));
    EXPECT_EQ(length, 9);
    txte(1, ftext(buf), length);
    EXPECT_EQ(length, 8);
    txtg(1, ftext(buf), length);
    EXPECT_EQ(length, 8);
  });
}

TEST_F(Catalogues, LabelTableLines) {
  const std::string pad70 = std::string(70, ' ');
  auto label = [&](const std::string& text, const std::string& len) {
    std::string l = text;
    l.resize(70, ' ');
    return l + len;
  };
  // The sixth line has x in columns 71-72, which is no number, so loading stops there and "Last
  // line" is never reached: count is 5.
  bound.job.write("txt/texte.en",
                  crlf_lines({label("Diameter . . . .", "  "), label("Radius", "12"), label("Wide", "99"),
                            label("Negative", "-5"), label("Plain", ""), std::string(75, 'x')}) +
                      label("Last line", " 4"));
  bound.names.paths["TXT"] = backslashed(bound.job.path("txt"));
  bound.names.vars["KVLLANG"] = "en";
  testing::expect_in_child([&] {
    litexte();
    const LabelTable& t = tbtext.texte;
    EXPECT_EQ(t.loaded, 1);
    ASSERT_EQ(t.count, 5);
    EXPECT_EQ(std::string(t.text[0], 70), label("Diameter . . . .", "").substr(0, 70));
    // A blank length gives the trimmed 16, 12 is kept although "Radius" has 6 letters, 99 is
    // clamped to 70, -5 becomes 0 and then the trimmed 8, and a line without the columns gives 5.
    const int lengths[] = {16, 12, 70, 8, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.length[i], lengths[i]) << i;
    EXPECT_EQ(tbtext.textg.loaded, 0);
  });
  // "b" and 70 blanks put the 3 in column 72, so the length is 3 although the text is one letter.
  bound.job.write("txt/texte.en", crlf_lines({label("a", "1")}) + "b" + pad70 + "3");
  // Needs a new child, because a table is loaded only once in a process.
  testing::expect_in_child([&] {
    litexte();
    ASSERT_EQ(tbtext.texte.count, 2);  // the last line lacks its line end
    EXPECT_EQ(tbtext.texte.length[1], 3);
  });
}

TEST_F(Catalogues, LabelTableLimits) {
  std::string many;
  for (int i = 0; i < 450; ++i) many += "label " + std::to_string(i) + "\r\n";
  bound.job.write("txt/textg.en", many);
  bound.names.paths["TXT"] = backslashed(bound.job.path("txt"));
  bound.names.vars["KVLLANG"] = "en";
  testing::expect_in_child([&] {
    litextg();
    EXPECT_EQ(tbtext.textg.count, 400);
    // The labels are numbered from 0, so element 399 holds "label 399"; the 50 lines after it are
    // left unread.
    EXPECT_EQ(std::string(tbtext.textg.text[399], 9), "label 399");
    litexte();  // no texte file
    // The try counts as loaded even without a file, so it is not repeated.
    EXPECT_EQ(tbtext.texte.loaded, 1);
    EXPECT_EQ(tbtext.texte.count, 0);
  });
}

TEST_F(Catalogues, LineFiles) {
  put("l.txt", crlf_lines({"one", std::string(140, 'x'), "three"}));
  char lines[4][200];
  int count = -1, status = -1;
  lifitxt(ftext("$TMP/l.txt"), &lines[0][0], 200, 4, count, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(count, 3);
  // Elements are wider than the record limit here, so the 140 characters are cut to 128 and 72
  // blanks follow.
  EXPECT_EQ(std::string(lines[1], 200), std::string(128, 'x') + std::string(72, ' '));
  // Three lines against room for two: the status reports it, and the first two are kept.
  lifitxt(ftext("$TMP/l.txt"), &lines[0][0], 200, 2, count, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count, 2);
  lifitxt(ftext("$TMP/none.txt"), &lines[0][0], 200, 4, count, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);

  bound.job.write("cfg/vupt.cnf", crlf_lines({"a b"}));
  bound.names.paths["CFG"] = backslashed(bound.job.path("cfg"));
  // The blanks after the name must be dropped before it is joined to the prefix.
  licfg(ftext("vupt.cnf  "), &lines[0][0], 200, 4, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace kvl::machining
